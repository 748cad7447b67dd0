// The list dialog of alarm groups and network users, and the data-file dialog's insistence on
// the extension its title names.

#include "SmallWindowsTestSupport.h"
#include "afx/AfxTestSupport.h"

#include "console/dialogs/alarms/CAlarmGroupsDlg.h"
#include "console/dialogs/files/CDataFileDialog.h"
#include "platform/afx/Button.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/archive/StringArray.h"
#include "platform/win/WinPath.h"

#include <gtest/gtest.h>

using mor::afx::ScriptedPrompts;

namespace {

// Runs the list dialog and the data-file dialog modally, with handlers queued on the shared
// ScriptedPrompts that play the user: they read the controls, type names and click buttons. The
// handler must be queued before DoModal, and what it saw is mostly checked after the dialog has
// closed. The rule on file extensions is also tested by itself, through a static function that
// needs no dialog.
class ListDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { mor::afx::test::EnsureQtApp(); }
    ScriptedPrompts prompts;
};

TEST_F(ListDialogsTest, AlarmGroupsAndNetworkUsersShowTheLinesInOrder) {
    struct Case {
        const char* name;
        int kind;
        const char* caption;
        const char* title;
    };
    const Case cases[] = {
        {"alarm groups", CAlarmGroupsDlg::AlarmGroups, "Groups Of Alarms ", "List Of Alarms "},
        {"network users", CAlarmGroupsDlg::NetworkUsers, "Network Users", "List Of Users"},
    };
    CStringArray lines;
    for (const char* line : {"Zeta 3", "Alpha 1", "Mid 2"}) {
        lines.Add(line);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAlarmGroupsDlg dlg;
        // The dialog is given a pointer to the caller's array, so the array has to outlive the
        // modal run; both cases use the same one.
        dlg.m_pStrings = &lines;
        dlg.m_nListKind = c.kind;
        std::string caption;
        std::string title;
        std::vector<std::string> shown;
        prompts.AnswerModal([&](CDialog& d) {
            caption = d.GetWindowText();
            title = d.GetDlgItemText(CAlarmGroupsDlg::IDC_LIST_TITLE);
            auto* list = d.GetDlgItem<CListBox>(CAlarmGroupsDlg::IDC_LIST);
            // If the list control is missing the loop does not run, and the comparison below fails
            // on an empty vector instead of the test crashing.
            for (int i = 0; list && i < list->GetCount(); ++i) {
                shown.push_back(list->GetText(i));
            }
            d.GetDlgItem<CButton>(IDOK)->Click();
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(title, c.title);
        // The lines are not in alphabetical order, so a list box that sorted them would fail here.
        EXPECT_EQ(shown, (std::vector<std::string>{"Zeta 3", "Alpha 1", "Mid 2"}));
    }
    // Both kinds use the same dialog, 165; only the caption and title differ.
    EXPECT_EQ(prompts.Dialogs(), (std::vector<UINT>{165, 165}));
}

TEST(DataFileCheckTest, TheTitleNamesTheExtensionAChosenFileMustHave) {
    struct Case {
        const char* name;
        const char* title;
        const char* path;
        bool accepted;
        const char* message;
    };
    // The title decides which extension is required, and the path must end in it exactly, case
    // included. With "Select *.2nd or *.1st" the required one is .1st although *.2nd is written
    // earlier, so position in the title does not decide. A title naming no extension refuses the
    // file with an empty message.
    const Case cases[] = {
        {"user file", "Select User File *.1st", "c:\\korvan32\\data\\kor.1st", true, ""},
        {"iconic file refuses a user file", "Select Iconic File *.2nd", "kor.1st", false,
         "File Must Have .2nd Extension"},
        {"iconic file", "Select Iconic File *.2nd", "/data/kor.2nd", true, ""},
        {"non-iconic file refuses no extension", "Select Non-Iconic File *.3rd", "kor", false,
         "File Must Have .3rd Extension"},
        {"a dot in a folder name is no extension", "Select User File *.1st", "c:\\old.1st\\kor",
         false, "File Must Have .1st Extension"},
        {"the extension is compared as written", "Select User File *.1st", "KOR.1ST", false,
         "File Must Have .1st Extension"},
        {"the first extension in the title wins", "Select *.2nd or *.1st", "kor.2nd", false,
         "File Must Have .1st Extension"},
        {"a title naming none accepts nothing", "Open", "kor.2nd", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CDataFileDialog::NameCheck check = CDataFileDialog::CheckFileName(c.title, c.path);
        EXPECT_EQ(check.accepted, c.accepted);
        EXPECT_EQ(check.message, c.message);
    }
}

// Adds two files of different extensions and a subfolder holding another kor.2nd, so that tests
// can tell by the resulting path which file was taken.
class DataFileDialogTest : public ListDialogsTest {
protected:
    void SetUp() override {
        // This SetUp replaces the base one, which therefore has to be called explicitly.
        ListDialogsTest::SetUp();
        WriteBytes(folder / "kor.1st", "users");
        WriteBytes(folder / "kor.2nd", "maps");
        std::filesystem::create_directory(folder / "old");
        WriteBytes(folder / "old" / "kor.2nd", "older maps");
        dlg.m_strTitle = "Select Iconic File *.2nd";
        dlg.m_strFilterName = "Iconic Data Files";
        dlg.m_strFilterPattern = "*.2nd";
        // Added with |= so that flags the dialog already carries are kept.
        dlg.m_dwFlags |= CDataFileDialog::OFN_FILEMUSTEXIST | CDataFileDialog::OFN_PATHMUSTEXIST |
                         CDataFileDialog::OFN_NOCHANGEDIR;
    }
    // Acts as typing a name and pressing OK. The dialog may refuse the name and stay open, so
    // callers look at IsModalEnded when that matters.
    static void Choose(CDialog& d, const std::string& name) {
        d.SetDlgItemText(CDataFileDialog::IDC_FILE_NAME, name);
        d.GetDlgItem<CButton>(IDOK)->Click();
    }
    // Declared before dlg, so the temporary folder is already the working folder when the dialog
    // is constructed, and is left only after the dialog is destroyed.
    ScopedWorkingFolder folder;
    CDataFileDialog dlg;
};

TEST_F(DataFileDialogTest, RefusesTheUserFileUnderAnIconicTitleAndAcceptsTheIconicFile) {
    bool stayedOpen = false;
    std::string caption;
    std::vector<std::string> listed;
    prompts.AnswerModal([&](CDialog& d) {
        caption = d.GetWindowText();
        auto* list = d.GetDlgItem<CListBox>(CDataFileDialog::IDC_FILES);
        for (int i = 0; i < list->GetCount(); ++i) {
            listed.push_back(list->GetText(i));
        }
        // Both attempts happen in one modal run: the refused name must leave the dialog open, or
        // the second choice would have nothing to act on.
        Choose(d, "kor.1st");
        stayedOpen = !d.IsModalEnded();
        Choose(d, "kor.2nd");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(caption, "Select Iconic File *.2nd");
    // The parent entry comes first, then folders in brackets, then files. The filter *.2nd keeps
    // kor.1st out of the list, though its name can still be typed.
    EXPECT_EQ(listed, (std::vector<std::string>{"[..]", "[old]", "kor.2nd"}));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"File Must Have .2nd Extension"});
    EXPECT_EQ(std::filesystem::path(dlg.GetPathName()), folder / "kor.2nd");
    EXPECT_EQ(dlg.GetFileName(), "kor.2nd");
    EXPECT_EQ(dlg.GetFileExt(), "2nd");
    // The working folder is not changed by a choice.
    EXPECT_EQ(std::filesystem::current_path(), folder.path());
}

TEST_F(DataFileDialogTest, AMissingFileIsNotTakenAndAFolderIsOpened) {
    prompts.AnswerModal([&](CDialog& d) {
        Choose(d, "kor9.2nd");
        EXPECT_FALSE(d.IsModalEnded());
        // A folder name with OK moves the dialog into that folder instead of ending it, and the
        // list is filled again from there.
        Choose(d, "old");
        EXPECT_FALSE(d.IsModalEnded());
        auto* list = d.GetDlgItem<CListBox>(CDataFileDialog::IDC_FILES);
        EXPECT_EQ(list->GetCount(), 2); // "[..]" and the older file
        list->SetCurSel(1);
        // SetCurSel does not send LBN_SELCHANGE by itself, so the notification a user's click
        // would cause is sent by hand; it copies the selected name into the edit field.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDataFileDialog::IDC_FILES, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
        EXPECT_EQ(d.GetDlgItemText(CDataFileDialog::IDC_FILE_NAME), "kor.2nd");
        d.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Exactly one message means that opening the folder raised none; the assertion also guards the
    // index below.
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_EQ(prompts.Texts()[0], "kor9.2nd\nFile not found.\nCheck the file name and try again.");
    EXPECT_EQ(std::filesystem::path(dlg.GetPathName()), folder / "old" / "kor.2nd");
}

TEST_F(DataFileDialogTest, AFileUnderTheDriveRootComesBackAsAWindowsPath) {
    const std::filesystem::path driveRoot = folder / "drives";
    std::filesystem::create_directories(driveRoot / "c" / "korvan32" / "data");
    WriteBytes(driveRoot / "c" / "korvan32" / "data" / "kor.2nd", "maps");
    // Must be in force before the dialog runs. The first folder below the root stands for the
    // drive letter, so <root>/c/korvan32/data/kor.2nd comes back as c:\korvan32\data\kor.2nd.
    ScopedDriveRoot drives(driveRoot);
    // The working folder has a kor.2nd too, so the expected path also shows that the typed name is
    // resolved against the initial folder.
    dlg.m_initialFolder = driveRoot / "c" / "korvan32" / "data";
    prompts.AnswerModal([&](CDialog& d) { Choose(d, "kor.2nd"); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), "c:\\korvan32\\data\\kor.2nd");
}

TEST_F(DataFileDialogTest, CancelGivesNoPath) {
    prompts.AnswerModal([&](CDialog& d) {
        // A valid name is typed first, so the empty path below is due to the cancel and not to a
        // missing choice.
        d.SetDlgItemText(CDataFileDialog::IDC_FILE_NAME, "kor.2nd");
        d.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetPathName(), "");
}

} // namespace
