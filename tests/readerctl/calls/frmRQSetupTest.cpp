// The mobile-unit settings window offscreen, with its registry store and working folder
// ("c:\data") under the test's own drive root, and its folder browser, file dialogs and message
// boxes answered from a script.
#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/FakeControlContext.h"

#include "platform/afx/Button.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbSettings.h"
#include "readerctl/calls/frmRQSetup.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace mor::readerctl;
namespace fs = std::filesystem;

namespace {

// Reads in binary so that line ends are compared byte for byte. A file that cannot be opened also
// gives an empty string, so tests that must tell a missing file from an empty one use exists or
// file_size instead.
std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary and closes at the end of the statement, so the text is on disk before
// a window reads it. Missing folders are not created; a test makes them first.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string Registry(const char* key) {
    return mor::vb::GetSetting(kRegistryApp, kRegistrySection, key, "<none>");
}

// Gives each test its own settings and scripted answers. A window works on the settings object it
// is given, so a test can look at settings.Registry after OK or Cancel to see what was taken over.
// The member data is the real folder behind "c:\data": tests write files through it and give the
// window the Windows path.
class frmRQSetupTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        mor::afx::test::EnsureQtApp();
        data = DataFolder();
        settings.DataFolder = "c:\\data";
    }

    std::string Box(frmRQSetup& window, const char* name) {
        return window.Control(name)->GetWindowText();
    }
    // Replaces the whole text of the box, so an empty string clears it.
    void Type(frmRQSetup& window, const char* name, const std::string& text) {
        window.Control(name)->SetWindowText(text);
    }

    fs::path data;
    ControlSettings settings;
    mor::afx::ScriptedPrompts prompts;
};

} // namespace

TEST_F(frmRQSetupTest, WithoutValuesTheWindowShowsItsDefaults) {
    frmRQSetup window(settings);
    window.Show();
    ASSERT_TRUE(window.Loaded());
    EXPECT_EQ(window.GetWindowText(), "Sarovane Setup");
    EXPECT_EQ(Box(window, "txtEventFileName"), "rq9.rqb");
    EXPECT_EQ(Box(window, "txtEventFilePath"), "c:\\data");
    EXPECT_EQ(Box(window, "txtAlarmFilePath"), "c:\\data");
    EXPECT_EQ(Box(window, "txtActionFileName"), "c:\\data\\actions.txt");
    EXPECT_TRUE(window.ButtonValue("chkAutoRecord"));
    EXPECT_TRUE(window.ButtonValue("chkAddrBook"));
    EXPECT_EQ(window.ListView("ListView1")->ItemCount(), 0);
    EXPECT_EQ(window.ListView("ListView1")->ColumnText(0), "Actions");
    // Widths here are in twips, and the expected column is 4235 wide.
    EXPECT_EQ(window.ListView("ListView1")->ColumnWidthTwips(0), 4335 - 100);
    EXPECT_EQ(Box(window, "txtAppFilePath"), "");
    // The cast is not checked at run time, so txtActionItem has to remain an edit box for this
    // line to be valid.
    EXPECT_EQ(static_cast<CEdit*>(window.Control("txtActionItem"))->GetLimitText(), 250u);
    EXPECT_EQ(mor::afx::WindowWidget(window.Control("txtEventFileName"))->toolTip().toStdString(),
              "default file name used to record images");
    window.Unload();
}

TEST_F(frmRQSetupTest, TheProgramPathShowsEvenWhenTheActionsFileIsMissing) {
    // The file named here is never created. The list then stays empty, but the name remains in its
    // box and the loading goes on to the program path.
    ASSERT_TRUE(mor::vb::SaveSetting(kRegistryApp, kRegistrySection, "ActionFileName",
                                     "c:\\data\\gone.txt"));
    ASSERT_TRUE(
        mor::vb::SaveSetting(kRegistryApp, kRegistrySection, "AppFilePath", "c:\\tools\\viewer"));
    ASSERT_TRUE(mor::vb::SaveSetting(kRegistryApp, kRegistrySection, "AutoRecord", "yes"));
    frmRQSetup window(settings);
    window.Show();
    EXPECT_EQ(Box(window, "txtActionFileName"), "c:\\data\\gone.txt");
    EXPECT_EQ(window.ListView("ListView1")->ItemCount(), 0);
    EXPECT_EQ(Box(window, "txtAppFilePath"), "c:\\tools\\viewer");
    EXPECT_TRUE(window.ButtonValue("chkAutoRecord")) << "a value that is no number: the default";
    window.Unload();
}

TEST_F(frmRQSetupTest, OkWritesTheActionsFileThenTheSettingsThenTheRegistry) {
    // The last line has no line end here. It must still be listed, and it gets one when OK writes
    // the file.
    WriteText(data / "actions.txt", "Called police\r\nSent patrol\r\nLast line without end");
    ASSERT_TRUE(
        mor::vb::SaveSetting(kRegistryApp, kRegistrySection, "AppFilePath", "c:\\tools\\viewer"));
    ASSERT_TRUE(mor::vb::SaveSetting(kRegistryApp, kRegistrySection, "PageLayout", "0"));
    frmRQSetup window(settings);
    window.Show();
    EXPECT_EQ(window.Actions(),
              (std::vector<std::string>{"Called police", "Sent patrol", "Last line without end"}));
    EXPECT_EQ(Box(window, "txtAppFilePath"), "c:\\tools\\viewer");

    // Add stores the box's text as it shows; an empty box adds nothing; Remove takes the row
    // chosen, and nothing without one.
    Type(window, "txtActionItem", "Informed  the owner ");
    window.onControlClick("cmdAdd", -1);
    // The box keeps its text after Add, and the double space and the trailing space are kept too;
    // both reach the file below.
    EXPECT_EQ(Box(window, "txtActionItem"), "Informed  the owner ");
    Type(window, "txtActionItem", "");
    window.onControlClick("cmdAdd", -1);
    window.onControlClick("cmdRemove", -1);
    // Three actions were loaded and one was added. The empty Add and the Remove without a chosen
    // row left the count at four, which also shows that adding a row does not select it.
    ASSERT_EQ(window.Actions().size(), 4u);
    // Row 1 is "Sent patrol", so the file written by OK holds the first, the third and the added
    // action.
    window.ListView("ListView1")->SelectItem(1);
    window.onControlClick("cmdRemove", -1);

    window.SetButtonValue("chkAutoRecord", -1, false);
    window.SetButtonValue("chkAddrBook", -1, false);
    Type(window, "txtEventFileName", "van.rqb");
    window.onControlClick("cmdOK", -1);
    EXPECT_FALSE(window.Loaded());

    EXPECT_EQ(FileText(data / "actions.txt"),
              "Called police\r\nLast line without end\r\nInformed  the owner \r\n");
    EXPECT_EQ(settings.Registry.EventFileName, "van.rqb");
    // The check boxes are kept as numbers in the settings and as text in the registry, so both
    // forms are compared.
    EXPECT_EQ(settings.Registry.AutoRecord, 0);
    EXPECT_EQ(settings.Registry.AddrBook, 0);
    EXPECT_EQ(settings.Registry.ActionFileName, "c:\\data\\actions.txt");
    EXPECT_EQ(settings.Registry.AppFilePath, "c:\\tools\\viewer");
    EXPECT_EQ(Registry("AutoRecord"), "0");
    EXPECT_EQ(Registry("AddrBook"), "0");
    // Written as "EventFilename", found again as "EventFileName".
    EXPECT_EQ(Registry("EventFileName"), "van.rqb");
    // PageLayout was stored before the window opened, and OK must leave it as it was.
    EXPECT_EQ(Registry("PageLayout"), "0");

    // Shown again, it loads afresh; OK with an empty list leaves the file empty.
    window.Show();
    EXPECT_FALSE(window.ButtonValue("chkAutoRecord"));
    EXPECT_EQ(Box(window, "txtEventFileName"), "van.rqb");
    window.ListView("ListView1")->ClearItems();
    window.onControlClick("cmdOK", -1);
    EXPECT_EQ(fs::file_size(data / "actions.txt"), 0u);
}

TEST_F(frmRQSetupTest, AnotherActionsFileShowsItsOwnActionsAndOkKeepsThem) {
    WriteText(data / "actions.txt", "Old action\r\n");
    fs::create_directories(data / "other");
    // The first line ends in a carriage return alone. It is read as a line of its own, and OK
    // writes it back with the full "\r\n".
    WriteText(data / "other" / "night.txt", "Night patrol\rCalled depot\r\n");
    frmRQSetup window(settings);
    window.Show();
    ASSERT_EQ(window.Actions(), std::vector<std::string>{"Old action"});

    // A cancelled dialog changes nothing.
    prompts.AnswerFileDialog("");
    window.onControlClick("cmdActionsFilePath", -1);
    EXPECT_EQ(Box(window, "txtActionFileName"), "c:\\data\\actions.txt");

    prompts.AnswerFileDialog("c:\\data\\other\\night.txt");
    window.onControlClick("cmdActionsFilePath", -1);
    EXPECT_EQ(Box(window, "txtActionFileName"), "c:\\data\\other\\night.txt");
    // Choosing a file must reload the list at once. If the old rows stayed, OK would write "Old
    // action" over the contents of night.txt.
    EXPECT_EQ(window.Actions(), (std::vector<std::string>{"Night patrol", "Called depot"}));
    window.onControlClick("cmdOK", -1);
    EXPECT_EQ(FileText(data / "other" / "night.txt"), "Night patrol\r\nCalled depot\r\n");
    // OK writes only to the file named in the box, so the one shown before keeps its contents.
    EXPECT_EQ(FileText(data / "actions.txt"), "Old action\r\n");
    EXPECT_EQ(Registry("ActionFileName"), "c:\\data\\other\\night.txt");
}

TEST_F(frmRQSetupTest, AnActionsFileThatCannotBeWrittenIsSaidAndNothingElseChanges) {
    settings.Registry.EventFilePath = "c:\\before";
    frmRQSetup window(settings);
    window.Show();
    struct Case {
        const char* name;
        const char* actionFile;
    };
    // Each path makes the write fail in its own way. The empty name shows that OK does not fall
    // back to the default file, and "c:\data" is a folder that exists.
    const Case cases[] = {
        {"folder that does not exist", "c:\\missing\\actions.txt"},
        {"no file named", ""},
        {"a folder where the file should be", "c:\\data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up over the cases, so each one counts from here and expects exactly one
        // more.
        const size_t said = prompts.Messages().size();
        Type(window, "txtActionFileName", c.actionFile);
        Type(window, "txtEventFilePath", "c:\\after");
        window.onControlClick("cmdOK", -1);
        ASSERT_EQ(prompts.Messages().size(), said + 1);
        EXPECT_NE(prompts.Messages().back().text.find("could not be saved"), std::string::npos);
        EXPECT_TRUE(window.Loaded()) << "the operator's entries stay";
        // The actions file is written before anything else, so a failure there has to end OK
        // before the settings or the registry are touched. The window stays loaded, which is why
        // the next case can go on using it.
        EXPECT_EQ(settings.Registry.EventFilePath, "c:\\before");
        EXPECT_EQ(Registry("EventFilePath"), "<none>");
        EXPECT_EQ(Registry("ActionFileName"), "<none>");
    }
    window.Unload();
}

TEST_F(frmRQSetupTest, FolderAndProgramButtonsFillTheirBoxesAndCancelKeepsTheSettings) {
    settings.Registry.EventFilePath = "c:\\data";
    fs::create_directories(root.path() / "c" / "tools");
    WriteText(root.path() / "c" / "tools" / "viewer", "#!/bin/sh\n");
    // The execute permission is what makes viewer count as a program; readme.txt is written
    // without it and is refused below.
    fs::permissions(root.path() / "c" / "tools" / "viewer", fs::perms::owner_all);
    WriteText(root.path() / "c" / "tools" / "readme.txt", "not a program");
    frmRQSetup window(settings);
    window.Show();

    // The answer must be queued before the click, because the folder browser is modal and the
    // click does not return until it is closed. The browser opens on the folder now in the box.
    prompts.AnswerModal([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(mor::vb::kFolderBrowserTitleId), "Browse for folder");
        EXPECT_EQ(d.GetDlgItemText(mor::vb::kFolderBrowserPathId), "c:\\data");
        // The test never creates this folder; the path is taken as typed.
        d.GetDlgItem<CEdit>(mor::vb::kFolderBrowserPathId)->SetWindowText("c:\\vans");
        d.GetDlgItem<CButton>(IDOK)->Click();
    });
    window.onControlClick("cmdEventFilePath", -1);
    EXPECT_EQ(Box(window, "txtEventFilePath"), "c:\\vans");
    prompts.AnswerModal([](CDialog& d) { d.GetDlgItem<CButton>(IDCANCEL)->Click(); });
    window.onControlClick("cmdAlarmFilePath", -1);
    EXPECT_EQ(Box(window, "txtAlarmFilePath"), "c:\\data");

    // Any executable file is a program here; another file is not taken.
    prompts.AnswerFileDialog("c:\\tools\\readme.txt");
    window.onControlClick("cmdAppFilePath", -1);
    EXPECT_EQ(Box(window, "txtAppFilePath"), "");
    prompts.AnswerFileDialog("c:\\tools\\viewer");
    window.onControlClick("cmdAppFilePath", -1);
    EXPECT_EQ(Box(window, "txtAppFilePath"), "c:\\tools\\viewer");

    window.onControlClick("cmdCancel", -1);
    EXPECT_FALSE(window.Loaded());
    // The boxes had changed, but only OK stores them: after Cancel the settings still hold the
    // first folder, nothing is in the registry and no actions file has appeared.
    EXPECT_EQ(settings.Registry.EventFilePath, "c:\\data");
    EXPECT_EQ(Registry("EventFilePath"), "<none>");
    EXPECT_FALSE(fs::exists(data / "actions.txt"));
}

TEST_F(frmRQSetupTest, Custom163ShowsOneWindowAndShowsItAgainAfterItCloses) {
    mor::readerctl::test::FakeControlContext control;
    // The command works on the settings of this control context and not on the fixture's, so the
    // data folder has to be set here too.
    control.settings.DataFolder = "c:\\data";
    const CommandRow row = RqSetupCommandRow();
    ASSERT_EQ(row.command, 163);
    // Only loaded forms are counted, by their title, so a window that has been closed counts as
    // none even if its object still exists.
    const auto setupWindows = [] {
        int count = 0;
        for (mor::vb::VbForm* form : mor::vb::VbForm::LoadedForms()) {
            count += form->GetWindowText() == "Sarovane Setup" ? 1 : 0;
        }
        return count;
    };
    ASSERT_TRUE(row.act(control, CommandCall{163, 0, 0, {}}).ok());
    // The second call finds the window already loaded and must not make another.
    ASSERT_TRUE(row.act(control, CommandCall{163, 0, 0, {}}).ok());
    EXPECT_EQ(setupWindows(), 1);
    frmRQSetup* window = nullptr;
    for (mor::vb::VbForm* form : mor::vb::VbForm::LoadedForms()) {
        if (auto* setup = dynamic_cast<frmRQSetup*>(form)) {
            window = setup;
        }
    }
    ASSERT_NE(window, nullptr);
    // These rows are never saved. They fill the picture, and their absence at the end shows that
    // the window was loaded again.
    window->ListView("ListView1")->AddItem("Called police");
    window->ListView("ListView1")->AddItem("Sent patrol");
    window->ListView("ListView1")->SelectItem(1);
    window->Control("txtActionItem")->SetWindowText("Informed the owner");
    EXPECT_TRUE(
        window->SaveScreenshot((fs::path(MOR_TEST_OUTPUT_DIR) / "mobile-unit-setup.png").string()));
    window->onControlClick("cmdCancel", -1);
    EXPECT_EQ(setupWindows(), 0);
    ASSERT_TRUE(row.act(control, CommandCall{163, 0, 0, {}}).ok());
    EXPECT_EQ(setupWindows(), 1);
    // The pointer found before Cancel is used again here, so this relies on closing the window to
    // unload it without destroying it, and on the command showing the same object again.
    EXPECT_EQ(window->Actions(), std::vector<std::string>{}) << "loaded afresh";
}
