// The control host: scripts against the test library's counter, in process on the offscreen
// platform and through the real program.

#include "afx/AfxTestSupport.h"
#include "com/ComTestFolder.h"
#include "com/CounterControl.h"
#include "tools/control-host/CControlHostWnd.h"
#include "tools/control-host/ControlHostScript.h"

#include "platform/afx/FileDialog.h"
#include "platform/afx/Menu.h"
#include "platform/afx/PrintDialog.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/Controls.h"
#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"
#include "platform/vb/VbCommonDialog.h"
#include "platform/vb/VbError.h"
#include "platform/vb/VbFlexGrid.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbListBox.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/FileIo.h"
#include "platform/win/Warning.h"
#include "support/BackgroundProgram.h"
#include "support/ProgramRunner.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

namespace mor::com::test {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kRegister =
    "register {7D3A1F20-4B6C-4E11-8A55-102030405002} ComTest.LibraryCounter ComTestCtl.dll";

class ControlHostTest : public ComTestFolder {
protected:
    void SetUp() override {
        ComTestFolder::SetUp();
        afx::test::EnsureQtApp();
        AfxEnableControlContainer();
    }
    void TearDown() override {
        afx::SetActiveXHost(nullptr);
        ComTestFolder::TearDown();
    }

    // Runs the script in a fresh host; the lines it printed (what the layers log as "log: ...").
    Lines Run(const std::string& script, int* failures = nullptr) {
        Lines lines;
        auto print = [&](const std::string& line) { lines.push_back(line); };
        win::ScopedWarningHandler log(
            [&](std::string_view text) { lines.push_back("log: " + std::string(text)); });
        CControlHostWnd host(print);
        EXPECT_TRUE(host.Create(nullptr));
        {
            ControlHostScript runner(host, print);
            const int failed = runner.Run(script);
            if (failures != nullptr) {
                *failures = failed;
            }
        }
        host.DestroyWindow();
        return lines;
    }
};

TEST_F(ControlHostTest, PutsAndGetsByNameOrIdPrintValuesErrorsEventsAndNotices) {
    int failures = 0;
    const Lines lines = Run(std::string(kRegister) + "\n"
                                                     "create c ComTest.LibraryCounter design\n"
                                                     "put c count 12\n"
                                                     "get c 0x68030001\n"
                                                     "put c Folder \"d:\\x\"\n"
                                                     "mode c run\n"
                                                     "put c Folder \"d:\\x\"\n"
                                                     "get c Folder\n"
                                                     "call c Swap 1 | I2 7\n"
                                                     "call c Ask 4\n"
                                                     "put c Count 70000\n",
                            &failures);
    EXPECT_EQ(lines, (Lines{
                         "registered {7D3A1F20-4B6C-4E11-8A55-102030405002} "
                         "ComTest.LibraryCounter ComTestCtl.dll",
                         "event c.Started(False)",
                         "created c (design mode)",
                         "notice c.Count",
                         "c.count <- 12",
                         "c.0x68030001 = 12",
                         "c.Folder: error 387: 'Set' not permitted",
                         "c in run mode",
                         "c.Folder: error 382: 'Set' not supported at run time",
                         "c.Folder = \"c:\\saves\"",
                         "c.Swap(7, 1) = Empty",
                         "event c.Asked(4)",
                         "c.Ask(4) = 4",
                         "c.Count: error 6: Overflow",
                     }));
    EXPECT_EQ(failures, 3);
}

// Byte arrays written both ways the header documents, and printed whole however long.
TEST_F(ControlHostTest, ByteArraysAreWrittenAsUi1OrBytesAndPrintedWhole) {
    std::string twenty = "UI1()";
    std::string reversed;
    for (int i = 0; i < 20; ++i) {
        twenty += mor::Format(" %02X", i);
        reversed += mor::Format(i == 0 ? "%02X" : " %02X", 19 - i);
    }
    int failures = 0;
    const Lines lines = Run(std::string(kRegister) +
                                "\ncreate c ComTest.LibraryCounter\n"
                                "call c Reverse UI1() 01 02 0A\n"
                                "call c Reverse BYTES FF 00\n"
                                "call c Reverse UI1()\n"
                                "call c Reverse " +
                                twenty + "\ncall c Reverse UI1() 1 2\n",
                            &failures);
    EXPECT_EQ(failures, 1);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - 5, lines.end()),
        (Lines{"c.Reverse(Byte(3){01 02 0A}) = Byte(3){0A 02 01}",
               "c.Reverse(Byte(2){FF 00}) = Byte(2){00 FF}", "c.Reverse(Byte(0){}) = Byte(0){}",
               "c.Reverse(Byte(20){" + twenty.substr(6) + "}) = Byte(20){" + reversed + "}",
               "c.Reverse: bad BYTES value"}));
}

// A call refused for its arguments says what the member takes.
TEST_F(ControlHostTest, AnArgumentCountErrorNamesTheMemberAndTheArgumentsItTakes) {
    struct Case {
        const char* line;
        const char* printed;
    };
    const Case cases[] = {
        {"call c Swap 1",
         "c.Swap(1): error 449: Argument not optional; Swap takes 2 arguments (A, B)"},
        {"call c Ask 1 | 2",
         "c.Ask(1, 2): error 450: Wrong number of arguments or invalid property assignment; Ask "
         "takes 1 argument (Answer)"},
        {"call c Add 1 | 2 | 3",
         "c.Add(1, 2, 3): error 450: Wrong number of arguments or invalid property assignment; "
         "Add takes 1 to 2 arguments (A, B?)"},
        {"call c Ask \"x\"", "c.Ask(\"x\"): error 13: Type mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Lines lines =
            Run(std::string(kRegister) + "\ncreate c ComTest.LibraryCounter\n" + c.line + "\n");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.printed);
    }
}

TEST_F(ControlHostTest, ABagSavedFromOneControlLoadsIntoASecondAndOmitsDefaults) {
    const std::string bag = (m_folder / "c.bag").string();
    const Lines lines =
        Run(std::string(kRegister) + "\ncreate c ComTest.LibraryCounter\n" +
            "put c Count 5\nput c Label \"none\"\nsave c \"" + bag + "\"\n" +
            "create d ComTest.LibraryCounter bag \"" + bag + "\"\nget d Count\n" + "get d Label\n");
    const Lines expected = {"saved c to " + bag, "  Count = I2 5"};
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()),
              lines.end());
    EXPECT_EQ(lines[lines.size() - 2], "d.Count = 5");
    EXPECT_EQ(lines.back(), "d.Label = \"none\"");
}

TEST_F(ControlHostTest, BadLinesAreReportedAndTheScriptGoesOn) {
    struct Case {
        const char* line;
        const char* printed;
    };
    const Case cases[] = {
        {"create e {11111111-2222-3333-4444-555555555555}", "create e failed"},
        {"get nobody Count", "no control nobody"},
        {"frobnicate c", "unknown command frobnicate"},
        {"put c Count I2 x", "c.Count: \"I2 x\" is no value"},
        {"get c NoSuchMember",
         "c.NoSuchMember: error 438: Object doesn't support this property or method"},
        {"create e ComTest.LibraryCounter at 1 2", "create e: at needs X Y W H"},
        {"wait 99999999", "wait needs milliseconds (0 to 60000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int failures = 0;
        const Lines lines = Run(std::string(kRegister) + "\ncreate c ComTest.LibraryCounter\n" +
                                    c.line + "\necho still running\n",
                                &failures);
        EXPECT_EQ(failures, 1);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], c.printed);
        EXPECT_EQ(lines.back(), "still running");
    }
}

// An outside check answers the next file dialogs and questions from the script; prompts it
// queued nothing for go where they went before.
TEST_F(ControlHostTest, AnswersGoToTheNextFileDialogsAndQuestionsInOrder) {
    afx::ScriptedPrompts before;
    before.AnswerFileDialog("/from/before.txt");
    before.AnswerMessageBox(IDNO);
    Lines lines;
    auto print = [&](const std::string& line) { lines.push_back(line); };
    CControlHostWnd host(print);
    ASSERT_TRUE(host.Create(nullptr));
    auto save = [](bool cancelError) {
        vb::VbCommonDialog dialog;
        dialog.FileName = "start.txt";
        dialog.CancelError = cancelError;
        const int result = dialog.ShowSave();
        return std::to_string(result) + " " + dialog.FileName;
    };
    {
        ControlHostScript runner(host, print);
        EXPECT_EQ(runner.Run("answer file \"/tmp/clip one.60D\"\n"
                             "answer file cancel\n"
                             "answer box YES\n"
                             "answer box cancel\n"),
                  0);
        EXPECT_EQ(save(true), "0 /tmp/clip one.60D");
        EXPECT_EQ(save(true), "32755 start.txt");
        EXPECT_EQ(vb::MsgBox("Replace it?", vb::vbYesNo, "Message"), vb::vbYes);
        EXPECT_EQ(vb::MsgBox("Save first?", vb::vbYesNoCancel, "Message"), vb::vbCancel);
        // Nothing queued any more: the handler from before answers.
        EXPECT_EQ(save(true), "0 /from/before.txt");
        EXPECT_EQ(vb::MsgBox("Again?", vb::vbYesNo, "Message"), vb::vbNo);

        int failures = 0;
        for (const char* bad : {"answer box MAYBE", "answer file", "answer paper x"}) {
            failures += runner.RunLine(bad) ? 0 : 1;
        }
        EXPECT_EQ(failures, 3);
        runner.RunLine("answer file /tmp/left.txt");
    }
    // The script's answers end with it.
    before.AnswerFileDialog("/from/after.txt");
    EXPECT_EQ(save(false), "0 /from/after.txt");
    host.DestroyWindow();
    const Lines expected = {
        "answer file /tmp/clip one.60D",
        "answer file cancel",
        "answer box YES",
        "answer box cancel",
        "file dialog answered /tmp/clip one.60D",
        "file dialog cancelled",
        "box answered YES: Replace it?",
        "box answered CANCEL: Save first?",
        "answer box needs OK, YES, NO or CANCEL",
        "answer needs file PATH|cancel or box OK|YES|NO|CANCEL",
        "answer needs file PATH|cancel or box OK|YES|NO|CANCEL",
        "answer file /tmp/left.txt",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(before.Texts(), (std::vector<std::string>{"Again?"}));
}

// A box with only an OK button takes a queued OK, so a script that meets one offscreen goes on;
// a box with no answer queued goes to the handler from before. A queued answer that the next
// box has no button for closes that box unanswered and every one after it (as a close does: OK
// alone OK, else Cancel), so that nothing waits for a person the script never has.
TEST_F(ControlHostTest, AQueuedAnswerGoesToTheNextBoxAndOneItDoesNotFitIsClosed) {
    afx::ScriptedPrompts before;
    Lines lines;
    auto print = [&](const std::string& line) { lines.push_back(line); };
    CControlHostWnd host(print);
    ASSERT_TRUE(host.Create(nullptr));
    {
        ControlHostScript runner(host, print);
        EXPECT_EQ(runner.Run("answer box OK\nanswer box NO\nanswer box OK\n"), 0);
        EXPECT_EQ(vb::MsgBox("Saved.", vb::vbOKOnly, "Message"), vb::vbOK);
        EXPECT_EQ(vb::MsgBox("Replace it?", vb::vbYesNo, "Message"), vb::vbNo);
        EXPECT_EQ(vb::MsgBox("Go on?", vb::vbOKCancel, "Message"), vb::vbOK);
        before.AnswerMessageBox(IDOK);
        EXPECT_EQ(vb::MsgBox("Told.", vb::vbOKOnly, "Message"), vb::vbOK);
        EXPECT_FALSE(runner.UnansweredBox());

        EXPECT_EQ(runner.Run("answer box YES\nanswer box YES\n"), 0);
        EXPECT_EQ(vb::MsgBox("Not found.", vb::vbOKOnly, "Message"), vb::vbOK);
        EXPECT_EQ(vb::MsgBox("Replace it?", vb::vbYesNo, "Message"), vb::vbCancel);
        EXPECT_EQ(vb::MsgBox("Save first?", vb::vbYesNoCancel, "Message"), vb::vbCancel);
        EXPECT_EQ(runner.UnansweredBox(),
                  "the box \"Not found.\" has no button for the answer YES");
    }
    host.DestroyWindow();
    EXPECT_EQ(lines,
              (Lines{"answer box OK", "answer box NO", "answer box OK", "box answered OK: Saved.",
                     "box answered NO: Replace it?", "box answered OK: Go on?", "answer box YES",
                     "answer box YES", "box closed unanswered: Not found."}));
    EXPECT_EQ(before.Texts(), (std::vector<std::string>{"Told."}));
}

// Where nobody can answer a prompt the script queued nothing for (the program offscreen): every
// kind the control can raise (a message box, its UTF-8 form, a file or print dialog, a modal
// dialog, a pop-up menu, a modal form) is closed as a close without a button closes it, named,
// and the script stops there. A wait box, which its own program unloads, still runs.
TEST_F(ControlHostTest, OffscreenAPromptWithNoAnswerQueuedIsClosedAndNamed) {
    constexpr const char* kNobody = " waits for an answer that nobody can give on the offscreen "
                                    "platform";
    struct Case {
        const char* kind;
        std::function<int()> raise;
        int closedAs;
        std::string named;
        std::string printed;
    };
    const Case cases[] = {
        {"box", [] { return int(vb::MsgBox("Not found.", vb::vbOKOnly, "Message")); }, vb::vbOK,
         "the box \"Not found.\"", "box closed unanswered: Not found."},
        {"question", [] { return int(vb::MsgBox("Replace it?", vb::vbYesNo, "Message")); },
         vb::vbCancel, "the box \"Replace it?\"", "box closed unanswered: Replace it?"},
        {"UTF-8 box",
         [] { return afx::Prompts().MessageBoxUtf8("North \u03A9?", "", MB_OKCANCEL); }, IDCANCEL,
         "the box \"North \u03A9?\"", "box closed unanswered: North \u03A9?"},
        {"file dialog",
         [] {
             vb::VbCommonDialog dialog;
             dialog.CancelError = true;
             return dialog.ShowSave();
         },
         vb::VbCommonDialog::cdlCancel, "the file dialog \"Save As\"",
         "file dialog closed unanswered: Save As"},
        {"modal dialog",
         [] {
             CFileDialog dialog(TRUE);
             return dialog.Browse() ? IDOK : IDCANCEL;
         },
         IDCANCEL, "the dialog \"Open\"", "dialog closed unanswered: Open"},
        {"print dialog",
         [] {
             CPrintDialog dialog(FALSE);
             return afx::Prompts().RunPrintDialog(dialog);
         },
         IDCANCEL, "the print dialog \"Print\"", "print dialog closed unanswered: Print"},
        {"pop-up menu",
         [] {
             CMenu menu;
             menu.CreatePopupMenu();
             menu.AppendMenu(MF_STRING, 7, "Copy");
             menu.AppendMenu(MF_STRING, 8, "Paste");
             return int(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr));
         },
         0, "the pop-up menu \"Copy, Paste\"", "pop-up menu closed unanswered: Copy, Paste"},
        {"modal form",
         [] {
             vb::VbForm form("Settings");
             const bool ended = form.ShowModal();
             return ended && !form.Loaded() ? IDCANCEL : IDOK;
         },
         IDCANCEL, "the form \"Settings\"", "form closed unanswered: Settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Lines lines;
        auto print = [&](const std::string& line) { lines.push_back(line); };
        CControlHostWnd host(print);
        ASSERT_TRUE(host.Create(nullptr));
        {
            ControlHostScript runner(host, print, ScriptAnswers::Unqueued::AreClosed);
            // Its program unloads a wait box: it runs, and stops nothing.
            vb::VbForm wait("Processing Request...");
            wait.waitsForItsProgram = true;
            QTimer::singleShot(0, [&wait] { wait.Unload(); });
            EXPECT_TRUE(wait.ShowModal());
            EXPECT_FALSE(runner.UnansweredBox());

            EXPECT_EQ(c.raise(), c.closedAs);
            EXPECT_EQ(runner.UnansweredBox(), c.named + kNobody);
            // Every prompt after it is closed too, without a word.
            EXPECT_EQ(vb::MsgBox("And this?", vb::vbYesNo, "Message"), vb::vbCancel);
            EXPECT_EQ(runner.UnansweredBox(), c.named + kNobody);
        }
        host.DestroyWindow();
        EXPECT_EQ(lines, Lines{c.printed});
    }
}

// A check outside the host works the mouse while the host waits, and says it is done with a file.
TEST_F(ControlHostTest, WaitfileGoesOnOnceTheFileIsThereAndFailsWhenItNeverComes) {
    const std::filesystem::path there = m_folder / "there";
    ASSERT_TRUE(win::WriteFileAtomically(there, "").ok());
    const std::filesystem::path later = m_folder / "later";
    const std::filesystem::path never = m_folder / "never";
    struct Case {
        std::string line;
        std::string printed;
        int failures;
    };
    const Case cases[] = {
        {"waitfile " + there.string() + " 60000", "file " + there.string(), 0},
        {"waitfile " + later.string() + " 60000", "file " + later.string(), 0},
        {"waitfile " + never.string() + " 50", "waitfile: no " + never.string() + " within 50 ms",
         1},
        {"waitfile " + never.string(), "waitfile needs a file and milliseconds (0 to 600000)", 1},
        {"waitfile", "waitfile needs a file and milliseconds (0 to 600000)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The file the host waits for comes while it waits.
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_TRUE(win::WriteFileAtomically(later, "").ok());
        });
        int failures = 0;
        const Lines lines = Run(c.line + "\necho still running\n", &failures);
        writer.join();
        std::filesystem::remove(later);
        EXPECT_EQ(failures, c.failures);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.printed);
        EXPECT_EQ(lines[1], "still running");
    }
}

TEST_F(ControlHostTest, RowsPrintsTheGridListOrListBoxOfAWindowByItsTitle) {
    static const vb::VbFormTemplate kResults{
        .name = "frmSearchResults",
        .caption = "Event Search Results",
        .controls = {vb::VbFlexGridLine("Grid", {60, 60, 4500, 1500})}};
    static const vb::VbFormTemplate kFiles{
        .name = "frmFileSearchResults",
        .caption = "File Search Results",
        .controls = {vb::VbListViewLine("ListView1", {60, 60, 4500, 1500})}};
    static const vb::VbFormTemplate kVolumes{
        .name = "frmVolumes",
        .caption = "Volumes",
        .controls = {vb::VbListBoxLine("lstVolumes", {60, 60, 4500, 1500})}};
    vb::VbForm results(kResults);
    vb::VbForm files(kFiles);
    vb::VbForm volumes(kVolumes);
    ASSERT_TRUE(results.Load());
    ASSERT_TRUE(files.Load());
    ASSERT_TRUE(volumes.Load());
    volumes.ListBox("lstVolumes")->AddItem("Disk 1");
    volumes.ListBox("lstVolumes")->AddItem("Disk 2\t(full)");
    vb::VbFlexGrid& grid = *results.FlexGrid("Grid");
    grid.SetCols(3);
    grid.SetRows(2);
    for (int c = 0; c < 3; ++c) {
        grid.SetTextMatrix(0, c, std::string("Head ") + char('A' + c));
        grid.SetTextMatrix(1, c, c == 1 ? "" : std::to_string(c));
    }
    vb::VbListView& list = *files.ListView("ListView1");
    list.AddColumn("#", 700);
    list.AddColumn("Text", 3000);
    list.SetItemText(list.AddItem("000000").value, 1, "VOID");

    int failures = 0;
    const Lines lines = Run("rows Event Search Results\nrows File Search Results\n"
                            "rows Volumes\nrows No Such Window\n",
                            &failures);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(lines, (Lines{"row Head A\tHead B\tHead C", "row 0\t\t2",
                            "rows Event Search Results: 2", "row #\tText", "row 000000\tVOID",
                            "rows File Search Results: 2", "row Disk 1", "row Disk 2\t(full)",
                            "rows Volumes: 2", "rows: no window \"No Such Window\""}));
}

TEST_F(ControlHostTest, ControlsPrintsEachControlOfAWindowWithItsScreenRectangle) {
    static const vb::VbFormTemplate kView{
        .name = "frmDiskView",
        .caption = "Disk Analysis",
        .width = 3000,
        .height = 2000,
        .startUp = vb::VbStartUpPosition::Manual,
        .controls = {vb::VbButtonLine("cmdExit", {150, 300, 975, 375}, 0),
                     vb::VbPictureLine("picBarGraph", 0, {1500, 150, 1200, 300}, "")}};
    vb::VbForm view(kView);
    ASSERT_TRUE(view.Load());
    ASSERT_TRUE(view.LoadControl("picBarGraph", 1));
    view.Control("picBarGraph", 1)->MoveWindow(100, 60, 80, 20);
    CRect form;
    view.GetWindowRect(&form);
    CRect client(0, 0, 0, 0);
    view.ClientToScreen(&client);
    int failures = 0;
    const Lines lines = Run("controls Disk Analysis\ncontrols Nowhere\n", &failures);
    EXPECT_EQ(failures, 1);
    auto at = [&client](int x, int y, int w, int h) {
        return std::to_string(client.left + x) + " " + std::to_string(client.top + y) + " " +
               std::to_string(w) + " " + std::to_string(h);
    };
    EXPECT_EQ(lines, (Lines{"control cmdExit " + at(10, 20, 65, 25),
                            "control picBarGraph(0) " + at(100, 10, 80, 20),
                            "control picBarGraph(1) " + at(100, 60, 80, 20),
                            "controls Disk Analysis: 3", "controls: no window \"Nowhere\""}));
}

// Runs the program with its output in a file; returns the exit code.
int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& output) {
    return programrunner::RunProgram(MOR_CONTROL_HOST_PROGRAM, args, output,
                                     programrunner::StandardError::Discarded);
}

TEST_F(ControlHostTest, TheProgramRunsAScriptFileAndTakesAScreenshot) {
    const std::filesystem::path script = m_folder / "script.txt";
    const std::filesystem::path shot = m_folder / "host.png";
    ASSERT_TRUE(win::WriteFileAtomically(script, std::string(kRegister) +
                                                     "\ncreate c ComTest.LibraryCounter\n"
                                                     "get c Version\nscreenshot " +
                                                     shot.string() + "\n")
                    .ok());
    const std::filesystem::path output = m_folder / "out.txt";
    const std::string registry = (m_folder / "program-registry.txt").string();
    ASSERT_EQ(RunProgram({"--registry", registry, script.string()}, output), 0);
    const std::string printed = win::ReadFileIfExists(output).value().value_or("");
    EXPECT_NE(printed.find("c.Version = 3\n"), std::string::npos) << printed;
    EXPECT_TRUE(std::filesystem::exists(shot)) << printed;

    EXPECT_EQ(RunProgram({(m_folder / "missing.txt").string()}, output), 2);
    EXPECT_EQ(RunProgram({}, output), 2);
}

// A script is UTF-8 (an editor's byte order mark too), and what the control hands back prints
// as the UTF-8 it is; a character the control cannot hold is refused naming it. The control
// keeps its own 1252, which its saved bag shows byte by byte.
TEST_F(ControlHostTest, TheProgramTakesAndPrintsUtf8Text) {
    const std::filesystem::path script = m_folder / "utf8.txt";
    const std::string bag = (m_folder / "utf8.bag").string();
    ASSERT_TRUE(win::WriteFileAtomically(script, "\xEF\xBB\xBF" + std::string(kRegister) +
                                                     "\ncreate c ComTest.LibraryCounter\n"
                                                     "put c Label \"Caf\u00E9 \u20AC5\"\n"
                                                     "get c Label\n"
                                                     "save c \"" +
                                                     bag +
                                                     "\"\n"
                                                     "put c Label \"\u03A9\"\n"
                                                     "get c Label\n")
                    .ok());
    const std::filesystem::path output = m_folder / "utf8-out.txt";
    const std::string registry = (m_folder / "utf8-registry.txt").string();
    // A refused call is output; what the exit code says of it is not this test's business.
    (void)RunProgram({"--registry", registry, script.string()}, output);
    const std::string printed = win::ReadFileIfExists(output).value().value_or("");
    for (const char* line : {
             "c.Label <- \"Caf\u00E9 \u20AC5\"\n",
             "c.Label = \"Caf\u00E9 \u20AC5\"\n",
             "  Label = BSTR \"Caf\\xE9 \\x805\"\n",
             "c.Label: error 380: The character \"\u03A9\" (U+03A9) cannot be stored in code "
             "page 1252\n",
         }) {
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
    }
    // Refused: the text stays.
    EXPECT_EQ(printed.substr(printed.rfind("c.Label")), "c.Label = \"Caf\u00E9 \u20AC5\"\n");
}

// Every line the program prints is UTF-8: the control's log, in the system's 1252 inside, stands
// beside the script's echo of the same name and reads alike.
TEST_F(ControlHostTest, EveryLineTheProgramPrintsIsUtf8) {
    const std::filesystem::path script = m_folder / "log.txt";
    ASSERT_TRUE(win::WriteFileAtomically(
                    script, "register {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7} Trevicon.Vidmora "
                            "Trevicon.dll\ncreate v Trevicon.Vidmora\nanswer box OK\n"
                            "call v OpenFile \"rec/caf\u00E9.raw\"\necho Zo\u00EB \u20AC5\n")
                    .ok());
    const std::filesystem::path output = m_folder / "log-out.txt";
    const std::filesystem::path errors = m_folder / "log-errors.txt";
    const std::string run = "MOR_CONTROL_LIBRARY_DIR='" + std::string(TREVICON_LIBRARY_DIR) +
                            "' MOR_DRIVE_ROOT='" + (m_folder / "drives").string() + "' '" +
                            MOR_CONTROL_HOST_PROGRAM + "' --registry '" +
                            (m_folder / "log-registry.txt").string() + "' '" + script.string() +
                            "' 2>'" + errors.string() + "'";
    (void)programrunner::RunProgram("/bin/sh", {"-c", run}, output,
                                    programrunner::StandardError::Discarded);
    const std::string printed = win::ReadFileIfExists(output).value().value_or("");
    const std::string said = win::ReadFileIfExists(errors).value().value_or("");
    EXPECT_NE(printed.find("v.OpenFile(\"rec/caf\u00E9.raw\") = 1\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("\nlog: cannot open the recording rec/caf\u00E9.raw"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("\nZo\u00EB \u20AC5\n"), std::string::npos) << printed;
    // Valid UTF-8 throughout, and nothing beyond what 1252 holds.
    EXPECT_TRUE(Utf8ToCp1252(printed).ok()) << printed;
    EXPECT_TRUE(Utf8ToCp1252(said).ok()) << said;
}

// A line the host cannot read makes the run fail, naming the line, though the lines after it
// still run; a call the control refuses is output like any other and fails nothing.
TEST_F(ControlHostTest, TheProgramFailsNamingEachLineItCouldNotRead) {
    struct Case {
        const char* script;
        int exitCode;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"get c Version\ncall c Ask 4\nput c Count 70000\n", 0, {}},
        {"get c Version\nfrobnicate\nwait soon\nget c Version\n",
         1,
         {"line 4 could not be read: unknown command frobnicate",
          "line 5 could not be read: wait needs milliseconds (0 to 60000)"}},
        {"call c Ask \"unended\nget c Version\n",
         1,
         {"line 3 could not be read: c.Ask: \"\"unended\" is no value"}},
    };
    const std::filesystem::path script = m_folder / "script.txt";
    const std::filesystem::path output = m_folder / "out.txt";
    const std::string registry = (m_folder / "program-registry.txt").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(win::WriteFileAtomically(script, std::string(kRegister) +
                                                         "\ncreate c ComTest.LibraryCounter\n" +
                                                         c.script)
                        .ok());
        EXPECT_EQ(programrunner::RunProgram(MOR_CONTROL_HOST_PROGRAM,
                                            {"--registry", registry, script.string()}, output),
                  c.exitCode);
        const std::string printed = win::ReadFileIfExists(output).value().value_or("");
        for (const std::string& named : c.named) {
            EXPECT_NE(printed.find("control-host: " + script.string() + ": " + named),
                      std::string::npos)
                << printed;
        }
        EXPECT_EQ(printed.find("could not be read") == std::string::npos, c.named.empty())
            << printed;
        // The lines after an unreadable one still ran.
        EXPECT_NE(printed.rfind("c.Version = 3\n"), std::string::npos) << printed;
    }
}

// A script that did not do what it says never passes: a control that could not be made (a
// misspelt class), a control or member the script names but that does not exist, and a box
// that the queued answer does not fit are script errors (exit 4); a member left out or words
// left over make a line that could not be read (exit 1). Standard error names each line; the
// control's own refusal of a value is output and fails nothing. A box the answer does not fit
// is closed, not waited on, and the script ends there.
TEST_F(ControlHostTest, TheProgramFailsOnAScriptErrorNamingEachLine) {
    const std::string trevicon =
        "register {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7} Trevicon.Vidmora Trevicon.dll\n";
    const std::string counter = std::string(kRegister) + "\ncreate c ComTest.LibraryCounter\n";
    struct Case {
        std::string script;
        int exitCode;
        std::vector<std::string> named; // on standard error, after "control-host: SCRIPT: "
        const char* last;               // the last line printed
    };
    const Case cases[] = {
        {trevicon + "create v Trevicon.Vidmoraa\ncall v OpenFile \"rec.raw\"\necho end\n",
         4,
         {"line 2 could not be carried out: create v failed",
          "line 3 could not be carried out: no control v"},
         "end"},
        {counter + "create V Nowhere.Counter\ncall V Ask 4\nget c Version\n",
         4,
         {"line 3 could not be carried out: create V failed",
          "line 4 could not be carried out: no control V"},
         "c.Version = 3"},
        {counter + "get c Versoin\nput c\ncall c\nget c Version\n",
         4,
         {"line 3 could not be carried out: c.Versoin: error 438: Object doesn't support this "
          "property or method",
          "line 4 could not be read: put needs a control and a member",
          "line 5 could not be read: call needs a control and a member"},
         "c.Version = 3"},
        {counter + "size 100 100 100\nwait 10 20\nget c Version\n",
         1,
         {"line 3 could not be read: size W H: what is \"100\"?",
          "line 4 could not be read: wait MS: what is \"20\"?"},
         "c.Version = 3"},
        {counter + "put c Count 70000\nget c Version\n", 0, {}, "c.Version = 3"},
        {trevicon + "create v Trevicon.Vidmora\nanswer box YES\ncall v Custom 165 | 0 | 0\n"
                    "echo not run\n",
         4,
         {"line 4 could not be carried out: the box \"No unit is connected. Nothing was sent to "
          "the unit.\" has no button for the answer YES; the lines after it were not run"},
         "stopped: the rest of the script is not run"},
        // Offscreen nobody can answer a box or a form with no answer queued.
        {trevicon + "create v Trevicon.Vidmora\ncall v OpenFile \"missing.raw\"\necho not run\n",
         4,
         {"line 3 could not be carried out: the box \"There is a problem reading from the "
          "selected file...\" waits for an answer that nobody can give on the offscreen "
          "platform; the lines after it were not run"},
         "stopped: the rest of the script is not run"},
        {trevicon + "create v Trevicon.Vidmora\ncall v Custom 131 | 0 | 0\necho not run\n",
         4,
         {"line 3 could not be carried out: the form \"Address Book\" waits for an answer that "
          "nobody can give on the offscreen platform; the lines after it were not run"},
         "stopped: the rest of the script is not run"},
    };
    const std::filesystem::path script = m_folder / "script.txt";
    const std::filesystem::path output = m_folder / "out.txt";
    const std::filesystem::path errors = m_folder / "errors.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(win::WriteFileAtomically(script, c.script).ok());
        // Standard error alone in its file: the program's own words about the script. (The
        // shell takes the last of two settings of a name: the test's own are set again here.)
        // A host that waits for nobody is ended, well after any loaded machine's run.
        const std::string library =
            c.script.starts_with(trevicon) ? TREVICON_LIBRARY_DIR : MOR_COM_TEST_LIBRARY_DIR;
        const std::string run = "MOR_CONTROL_LIBRARY_DIR='" + library + "' MOR_DRIVE_ROOT='" +
                                (m_folder / "drives").string() + "' timeout 120 '" +
                                MOR_CONTROL_HOST_PROGRAM + "' --registry '" +
                                (m_folder / "registry.txt").string() + "' '" + script.string() +
                                "' 2>'" + errors.string() + "'";
        const int exitCode = programrunner::RunProgram("/bin/sh", {"-c", run}, output,
                                                       programrunner::StandardError::Discarded);
        const std::string printed = win::ReadFileIfExists(output).value().value_or("");
        const std::string said = win::ReadFileIfExists(errors).value().value_or("");
        EXPECT_EQ(exitCode, c.exitCode) << printed << said;
        std::vector<std::string> named;
        for (std::string_view rest = said; !rest.empty();) {
            const std::string line(rest.substr(0, rest.find('\n')));
            rest.remove_prefix(std::min(rest.size(), line.size() + 1));
            const std::string prefix = "control-host: " + script.string() + ": ";
            if (line.starts_with(prefix)) {
                named.push_back(line.substr(prefix.size()));
            }
        }
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, c.named) << said;
        const std::string lastLine = printed.substr(printed.rfind('\n', printed.size() - 2) + 1);
        EXPECT_EQ(lastLine, std::string(c.last) + "\n") << printed;
    }
}

// Every message of a program that names a file names the file the user named, as it lies on
// disk, never a temporary name of its own: control-host's "log:" line and the control's
// RecordingError event for a clip that cannot be made (a name the file system cannot hold is
// refused at the call, before any download), and sample-recording's error for a mobile unit's
// recording that cannot be made and its report of the files written, each printed in UTF-8
// with the very bytes of the names the test made or gave.
TEST_F(ControlHostTest, EveryMessageThatNamesAFileNamesItAsItLiesOnDisk) {
    const std::string zoe = "Zo\xC3\xAB plein \xE2\x82\xAC"; // "Zoë plein €" on disk
    const std::filesystem::path drives = m_folder / "drives";
    std::filesystem::create_directories(drives / "c");
    // A clip in a folder that is not there, and one whose name has 256 bytes.
    const std::string tooLong = zoe + std::string(256 - zoe.size() - 4, 'x') + ".60D";
    const auto clipScript = [&](const std::string& name, const char* file) {
        const std::filesystem::path script = m_folder / file;
        EXPECT_TRUE(win::WriteFileAtomically(
                        script, "register {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7} Trevicon.Vidmora "
                                "Trevicon.dll\ncreate v Trevicon.Vidmora\n"
                                "call v Open_Record_File_60D \"c:\\" +
                                    name + "\" | False\n")
                        .ok());
        return script.string();
    };
    const std::string absentScript = clipScript("absent-dossier\\" + zoe + ".60D", "clip.txt");
    const std::string longScript = clipScript(tooLong, "long.txt");
    // A folder where the recording's file would go, and a folder that is not there.
    const std::filesystem::path taken = m_folder / ("caf\xC3\xA9 " + zoe + ".rqb");
    std::filesystem::create_directories(taken);
    const std::filesystem::path absent = m_folder /
                                         "s\xC3\xA9"
                                         "cu" /
                                         (zoe + ".rqb");
    const std::string clip =
        (drives / "c" / "absent-dossier" / (zoe + ".60D")).string() + ": No such file or directory";
    const std::string longClip = (drives / "c" / tooLong).string() + ": File name too long";
    const std::string registry = (m_folder / "registry.txt").string();
    const std::string folder = (m_folder / ("out-" + zoe)).string();
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        std::vector<std::string> said; // what the output holds
    };
    // The control's log line and its RecordingError event.
    const auto toldTwice = [](const std::string& why) {
        return std::vector<std::string>{"\nlog: Open_Record_File_60D: cannot create " + why + "\n",
                                        "\"cannot create " + why + "\""};
    };
    const Case cases[] = {
        {"a clip in a folder that is not there",
         MOR_CONTROL_HOST_PROGRAM,
         {"--registry", registry, absentScript},
         toldTwice(clip)},
        {"a clip's name of 256 bytes, at the call",
         MOR_CONTROL_HOST_PROGRAM,
         {"--registry", registry, longScript},
         toldTwice(longClip)},
        {"a recording over a folder",
         MOR_SAMPLE_RECORDING,
         {"--rqb", taken.string()},
         {"sample-recording: cannot make " + taken.string() + ": Read or write error on '" +
          taken.string() + "' (Is a directory).\n"}},
        {"a recording in a folder that is not there",
         MOR_SAMPLE_RECORDING,
         {"--rqb", absent.string()},
         {"sample-recording: cannot make " + absent.string() + "; Folder '" +
          absent.parent_path().string() + "' does not exist."}},
        {"a sample recording into a folder",
         MOR_SAMPLE_RECORDING,
         {"--folder", folder, "--cameras", "1"},
         {"sample-recording: wrote " + folder + "/sample.raw: "}},
    };
    const std::filesystem::path output = m_folder / "out.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)programrunner::RunProgram(
            c.program, c.args, output, programrunner::StandardError::WithOutput,
            {"MOR_CONTROL_LIBRARY_DIR=" + std::string(TREVICON_LIBRARY_DIR),
             "MOR_DRIVE_ROOT=" + drives.string()});
        const std::string printed = win::ReadFileIfExists(output).value().value_or("");
        for (const std::string& said : c.said) {
            EXPECT_NE(printed.find(said), std::string::npos) << said << "\n" << printed;
        }
        EXPECT_EQ(printed.find(".tmp"), std::string::npos) << printed;
        EXPECT_TRUE(Utf8ToCp1252(printed).ok()) << printed;
    }
}

// --help lists every command the script takes, and the script takes every command listed.
TEST_F(ControlHostTest, HelpListsEveryCommandTheScriptTakes) {
    const std::filesystem::path output = m_folder / "help.txt";
    ASSERT_EQ(RunProgram({"--help"}, output), 0);
    const std::string help = win::ReadFileIfExists(output).value().value_or("");
    std::vector<std::string> listed;
    bool inCommands = false;
    for (std::string_view rest = help; !rest.empty();) {
        const std::string line(rest.substr(0, rest.find('\n')));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        if (line.starts_with("Script commands")) {
            inCommands = true;
        } else if (inCommands && line.starts_with("  ")) {
            listed.push_back(line.substr(2, line.find(' ', 2) - 2));
        } else if (inCommands) {
            break;
        }
    }
    std::vector<std::string> taken;
    for (const ControlHostScript::Command& command : ControlHostScript::Commands()) {
        taken.emplace_back(command.name);
    }
    EXPECT_EQ(listed, taken) << help;
    EXPECT_NE(help.find("usage: control-host"), std::string::npos) << help;
    EXPECT_NE(help.find("call v OpenFile"), std::string::npos) << help;
    // Each one reaches its own handler, which asks for its words or does its work.
    for (const std::string& name : listed) {
        SCOPED_TRACE(name);
        const Lines lines = Run(name + "\n");
        for (const std::string& line : lines) {
            EXPECT_FALSE(line.starts_with("unknown command")) << line;
        }
    }
    EXPECT_EQ(Run("frobnicate\n"), (Lines{"unknown command frobnicate"}));
}

// Without a display, as on a server, it runs offscreen as the console does and says so, and
// nothing more.
TEST_F(ControlHostTest, WithoutADisplayTheProgramRunsOffscreen) {
    const std::filesystem::path script = m_folder / "script.txt";
    const std::filesystem::path shot = m_folder / "offscreen.png";
    ASSERT_TRUE(win::WriteFileAtomically(script, std::string(kRegister) +
                                                     "\ncreate c ComTest.LibraryCounter\n"
                                                     "get c Version\nscreenshot " +
                                                     shot.string() + "\n")
                    .ok());
    const std::filesystem::path output = m_folder / "out.txt";
    ASSERT_EQ(programrunner::RunProgram(
                  MOR_CONTROL_HOST_PROGRAM,
                  {"--registry", (m_folder / "registry.txt").string(), script.string()}, output,
                  programrunner::StandardError::WithOutput,
                  // Its runtime folder is made in the test's own folder, which goes with it.
                  {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR=",
                   "TMPDIR=" + m_folder.string()}),
              0);
    const std::string printed = win::ReadFileIfExists(output).value().value_or("");
    EXPECT_NE(printed.find("no display found; it runs on Qt's offscreen platform"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("c.Version = 3\n"), std::string::npos) << printed;
    EXPECT_TRUE(std::filesystem::exists(shot)) << printed;
    // Outside a login session it finds a runtime folder of its own, without a word.
    EXPECT_EQ(printed.find("XDG_RUNTIME_DIR"), std::string::npos) << printed;
}

// The example --help gives, run as it stands in a folder of its own against the reader control:
// the window is the size the control lays its sixteen cells out in, the control fills it with
// all sixteen cells inside, and what it writes stays in that folder.
TEST_F(ControlHostTest, TheHelpsExamplePlaysSixteenCellsFillingItsWindow) {
    const std::filesystem::path output = m_folder / "help.txt";
    ASSERT_EQ(RunProgram({"--help"}, output), 0);
    const std::string help = win::ReadFileIfExists(output).value().value_or("");
    const std::filesystem::path folder = m_folder / "example";
    std::filesystem::create_directories(folder);
    std::string script;
    bool inExample = false;
    for (std::string_view rest = help; !rest.empty();) {
        const std::string line(rest.substr(0, rest.find('\n')));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        if (line.starts_with("  register {")) {
            inExample = true;
        }
        if (inExample && line.starts_with("  ")) {
            script += line.substr(2) + "\n";
        }
    }
    ASSERT_NE(script.find("call v Play"), std::string::npos) << help;
    ASSERT_TRUE(win::WriteFileAtomically(folder / "play.txt", script).ok());
    // The shell takes the last of two settings of a name: the test's own are set again here.
    const std::string run = "cd '" + folder.string() + "' && export MOR_CONTROL_LIBRARY_DIR='" +
                            TREVICON_LIBRARY_DIR + "' MOR_DRIVE_ROOT='" +
                            (m_folder / "drives").string() + "' && '" + MOR_SAMPLE_RECORDING +
                            "' --folder rec --cameras 16 && '" + MOR_CONTROL_HOST_PROGRAM +
                            "' --registry registry.txt play.txt";
    ASSERT_EQ(programrunner::RunProgram("/bin/sh", {"-c", run}, m_folder / "run.txt"), 0)
        << win::ReadFileIfExists(m_folder / "run.txt").value().value_or("");
    const std::string printed = win::ReadFileIfExists(m_folder / "run.txt").value().value_or("");
    EXPECT_NE(printed.find("size 362 327"), std::string::npos) << printed;
    EXPECT_NE(printed.find("placed v at 0 0 362 327"), std::string::npos) << printed;
    int cells = 0;
    for (std::string_view rest = printed; !rest.empty();) {
        const std::string line(rest.substr(0, rest.find('\n')));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        int cell = 0, camera = 0, x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(line.c_str(), "cell %d camera %d at %d %d %d %d", &cell, &camera, &x, &y,
                        &w, &h) == 6) {
            ++cells;
            EXPECT_LE(x + w, 362) << line;
            EXPECT_LE(y + h, 327) << line;
        }
    }
    EXPECT_EQ(cells, 16) << printed;
    EXPECT_TRUE(std::filesystem::exists(folder / "playing.png")) << printed;
}

// SIGTERM while the script waits ends the host: the rest of the script is not run, and the host
// says so and exits 3. (Offscreen no box waits for a person; on a display, where one does, the
// desktop checks stop the host while one is up.)
TEST_F(ControlHostTest, SigtermWhileTheScriptWaitsEndsTheHost) {
    const std::filesystem::path script = m_folder / "box.txt";
    ASSERT_TRUE(
        win::WriteFileAtomically(
            script,
            "register {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7} Trevicon.Vidmora Trevicon.dll\n"
            "create v Trevicon.Vidmora\n"
            "echo the wait next\n"
            "waitfile \"" +
                (m_folder / "never").string() +
                "\" 600000\n"
                "echo after the wait\n")
            .ok());
    const std::filesystem::path output = m_folder / "box-out.txt";
    const auto printed = [&] { return win::ReadFileIfExists(output).value().value_or(""); };
    programrunner::BackgroundProgram host({MOR_CONTROL_HOST_PROGRAM, "--registry",
                                           (m_folder / "box-registry.txt").string(),
                                           script.string()},
                                          output,
                                          {"MOR_CONTROL_LIBRARY_DIR=" TREVICON_LIBRARY_DIR,
                                           "MOR_DRIVE_ROOT=" + (m_folder / "drives").string()});
    ASSERT_TRUE(host.Started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (printed().find("the wait next") == std::string::npos && host.Running() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(printed().find("the wait next"), std::string::npos) << printed();
    EXPECT_EQ(host.Stop(SIGTERM), 3) << printed();
    EXPECT_NE(printed().find("closed: the rest of the script is not run"), std::string::npos)
        << printed();
    EXPECT_NE(printed().find("control-host: " + script.string() +
                             ": stopped by a signal at line 4; the lines after it were not run"),
              std::string::npos)
        << printed();
    EXPECT_EQ(printed().find("after the wait"), std::string::npos) << printed();
}

} // namespace
} // namespace mor::com::test
