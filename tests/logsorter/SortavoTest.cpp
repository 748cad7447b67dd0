// The sorter's windows on the offscreen platform: opening a log into the virtual list, filter
// applications, Save As of the listed lines, printing to a PDF printer, the filter sheet and
// the trace line.

#include "afx/AfxTestSupport.h"
#include "afx/CodePageTexts.h"
#include "logsorter/CFilterSheet.h"
#include "logsorter/CMainFrame.h"
#include "logsorter/CSortavoApp.h"
#include "logsorter/CSortavoDoc.h"
#include "logsorter/CSortavoView.h"
#include "logsorter/CTraceEntry.h"
#include "platform/afx/Button.h"
#include "platform/afx/ControlBar.h"
#include "platform/afx/DocTemplate.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/PrintDialog.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Cp1252.h"
#include "platform/win/Clock.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/WaveSoundPlayer.h"

#include <QHeaderView>
#include <QImage>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace mor::logsorter {
namespace {

using afx::ScriptedPrompts;

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Numbered(int count, const std::string& text = "Alarm") {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += "Aug 07 14:03:22 " + text + " " + std::to_string(i) + "\n";
    }
    return bytes;
}

// What a column of the list cuts: a title or a cell of a row shown now wider than its column,
// as "column: text"; and the last column not reaching the list's right edge. Empty when none.
std::string ColumnsCut(const QTreeView& tree) {
    const QModelIndex top = tree.indexAt(QPoint(1, 1));
    const QModelIndex bottom = tree.indexAt(QPoint(1, tree.viewport()->height() - 2));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : tree.model()->rowCount() - 1;
    const QHeaderView& header = *tree.header();
    const QFontMetrics cells(tree.font());
    const QFontMetrics titles(header.font());
    // A cell's and a title's own margins around the text.
    constexpr int kMargins = 8;
    std::string cut;
    int right = 0;
    for (int column = 0; column < header.count(); ++column) {
        const int wide = header.sectionSize(column);
        right += wide;
        const QString title = tree.model()->headerData(column, Qt::Horizontal).toString();
        if (titles.horizontalAdvance(title) + kMargins > wide) {
            cut += std::to_string(column) + ": " + title.toStdString() + "; ";
        }
        for (int row = first; row <= last; ++row) {
            const QString text = tree.model()->index(row, column).data().toString();
            if (cells.horizontalAdvance(text) + kMargins > wide) {
                cut += std::to_string(column) + ": " + text.toStdString() + "; ";
            }
        }
    }
    if (right < tree.viewport()->width()) {
        cut += "the last column ends at " + std::to_string(right) + " of " +
               std::to_string(tree.viewport()->width());
    }
    return cut;
}

class SortavoTest : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        dir = std::filesystem::temp_directory_path() /
              ("sortavo_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "drives" / "c");
        setenv("MOR_REGISTRY_FILE", (dir / "registry").c_str(), 1);
        // The store is made once a process: without this, every later test would write into
        // the first test's folder, made again after its end.
        win::RegistryStore::SetInstancePath(dir / "registry");
        setenv("MOR_DRIVE_ROOT", (dir / "drives").c_str(), 1);
        setenv(afx::kPrinterPdfVariable, (dir / "printed.pdf").c_str(), 1);
        prompts = std::make_unique<ScriptedPrompts>();
        app = std::make_unique<CSortavoApp>();
        ASSERT_TRUE(app->InitInstance());
    }
    void TearDown() override {
        if (app->m_pMainWnd) {
            app->m_pMainWnd->DestroyWindow();
        }
        afx::test::Pump();
        app.reset();
        prompts.reset();
        unsetenv("MOR_REGISTRY_FILE");
        unsetenv("MOR_DRIVE_ROOT");
        unsetenv(afx::kPrinterPdfVariable);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        std::filesystem::path file = dir / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    CSortavoDoc* Open(const std::filesystem::path& file) {
        return dynamic_cast<CSortavoDoc*>(app->OpenDocumentFile(file.string()));
    }
    // Ends the sorter and starts it again with `arguments` on its command line.
    bool StartAgain(const std::vector<std::string>& arguments) {
        app->m_pMainWnd->DestroyWindow();
        afx::test::Pump();
        app.reset();
        // The scripted answers of the new run take over once the last run's are gone.
        prompts.reset();
        prompts = std::make_unique<ScriptedPrompts>();
        app = std::make_unique<CSortavoApp>();
        app->m_arguments = arguments;
        return app->InitInstance();
    }
    static CListCtrl& List(CSortavoDoc* doc) { return doc->FindView()->GetListCtrl(); }
    static int Rows(CSortavoDoc* doc) { return List(doc).GetItemCount(); }

    std::filesystem::path dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<CSortavoApp> app;
};

TEST_F(SortavoTest, OpeningALogListsItsNonEmptyLinesInFourColumns) {
    app->WriteProfileString("Titles", "1", "What");
    std::filesystem::path log = Write("logfile.txt", "Aug 07 14:03:22 Alarm 12 Acknowledged\r\n"
                                                     "\n"
                                                     "08/07/00  14:03:22   \tLog In\tguard2\n"
                                                     "Aug 07 14:04:00 Memo");
    CSortavoDoc* doc = Open(log);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(app->m_pMainWnd->GetWindowText(), std::string(kAppTitle) + " - [logfile.txt]");
    // The tool bar: Open, Save As, Print, Filter and About, in two groups.
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->m_wndToolBar.GetCount(), 7);
    EXPECT_EQ(frame->m_wndToolBar.GetItemID(4), ID_FILTER);
    EXPECT_EQ(frame->m_wndToolBar.GetItemID(2), ID_SEPARATOR);
    // The document's commands are on the menu while a log is open.
    CMenu* menu = app->m_pMainWnd->GetMenu();
    ASSERT_NE(menu, nullptr);
    for (UINT id : {UINT(ID_FILTER), ID_FILE_SAVE_AS, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
        EXPECT_TRUE(menu->HasCommand(id)) << id;
    }
    CListCtrl& list = List(doc);
    // A line that holds only its line end is a line; the file's CR LF reads as one line feed.
    ASSERT_EQ(list.GetItemCount(), 4);
    struct Cell {
        int row;
        int column;
        std::string text;
    };
    const Cell cells[] = {
        {0, 0, "0, Aug 07 14:03:22"},
        {0, 1, "Alarm 12 Acknowledged"},
        {0, 2, ""},
        {1, 0, "1, "},
        {2, 0, "2, 08/07/00  14:03:22"},
        {2, 1, "Log In"},
        {2, 2, "guard2"},
        {3, 1, "Memo"}, // the last line without a line end keeps its last character
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.column));
        EXPECT_EQ(list.GetItemText(c.row, c.column), c.text);
    }
    // The titles, and widths that show every text whole; the list holds no texts of its own.
    auto* tree = qobject_cast<QTreeView*>(afx::WindowWidget(&list));
    ASSERT_NE(tree, nullptr);
    afx::test::Pump();
    EXPECT_EQ(ColumnsCut(*tree), "");
    EXPECT_EQ(tree->model()->headerData(0, Qt::Horizontal).toString(), "Line Number and Date");
    EXPECT_EQ(tree->model()->headerData(1, Qt::Horizontal).toString(), "What");
    EXPECT_TRUE(prompts->Messages().empty());

    // Closing the last log leaves the title and menu of no document.
    doc->OnCloseDocument();
    EXPECT_EQ(app->m_pMainWnd->GetWindowText(), kAppTitle);
    EXPECT_FALSE(app->m_pMainWnd->GetMenu()->HasCommand(ID_FILTER));
}

// As a document program does, the sorter opens a log named on its command line; an option is
// no file name, a file that is not there is told and leaves the sorter without a document, and
// without a name no empty document is made.
TEST_F(SortavoTest, ALogNamedOnTheCommandLineOpensAtStart) {
    const std::filesystem::path log = Write("logfile.txt", Numbered(3));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int rows; // -1: no document
        size_t messages;
    };
    const Case cases[] = {
        {"a log named", {log.string()}, 3, 0},
        {"an option before the log", {"-nologo", log.string()}, 3, 0},
        {"a log that is not there", {(dir / "gone.txt").string()}, -1, 1},
        {"nothing named", {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartAgain(c.arguments));
        const std::vector<CDocument*>& documents = app->GetDocTemplates().front()->GetDocuments();
        if (c.rows < 0) {
            EXPECT_TRUE(documents.empty());
        } else {
            ASSERT_EQ(documents.size(), 1u);
            auto* doc = dynamic_cast<CSortavoDoc*>(documents.front());
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(Rows(doc), c.rows);
            EXPECT_EQ(app->m_pMainWnd->GetWindowText(),
                      std::string(kAppTitle) + " - [logfile.txt]");
        }
        EXPECT_EQ(prompts->Messages().size(), c.messages);
    }
}

// A log named with accents on the command line opens as it lies on disk: a path of this machine
// at its very bytes (a relative one too), never looked up again under the other spelling of a
// folder beside it; a Windows path typed in the terminal's UTF-8 is found under the drive root.
// The title and the box of a log that is not there name the file's UTF-8 name in the system's
// text, which the window shows as the name on disk.
TEST_F(SortavoTest, ALogNamedWithAccentsOpensAsItLiesOnDisk) {
    const std::string cafe = "caf\xC3\xA9.00"; // café.00 as the file system holds it
    Write(cafe, Numbered(2));
    std::filesystem::create_directories(dir / "s\xC3\xA9"
                                              "cu");
    Write("s\xC3\xA9"
          "cu/" +
              cafe,
          Numbered(3));
    // An earlier build's folder, named in 1252, beside the UTF-8 one.
    std::filesystem::create_directories(dir / "s\xE9"
                                              "cu");
    Write("s\xE9"
          "cu/" +
              cafe,
          Numbered(5));
    std::filesystem::create_directories(dir / "drives" / "c" / "korvan32" /
                                        "s\xC3\xA9"
                                        "cu");
    Write("drives/c/korvan32/s\xC3\xA9"
          "cu/" +
              cafe,
          Numbered(4));
    const std::string title = std::string(kAppTitle) + " - [caf\xE9.00]";
    struct Case {
        const char* name;
        std::string argument;
        int rows; // -1: no document
        std::string box;
    };
    const Case cases[] = {
        {"relative", cafe, 2, ""},
        {"in a UTF-8 folder",
         (dir /
          "s\xC3\xA9"
          "cu" /
          cafe)
             .string(),
         3, ""},
        {"in the 1252 folder beside it",
         (dir /
          "s\xE9"
          "cu" /
          cafe)
             .string(),
         5, ""},
        {"a Windows path",
         "c:\\korvan32\\s\xC3\xA9"
         "cu\\" +
             cafe,
         4, ""},
        {"not there", (dir / "Zo\xC3\xAB plein \xE2\x82\xAC.00").string(), -1,
         "Cannot open " + dir.string() + "/Zo\xEB plein \x80.00: No such file or directory."},
    };
    // The relative name is taken from the folder the sorter starts in.
    struct InFolder {
        explicit InFolder(const std::filesystem::path& folder) {
            std::filesystem::current_path(folder);
        }
        ~InFolder() { std::filesystem::current_path(before); }
        std::filesystem::path before = std::filesystem::current_path();
    } inFolder(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartAgain({c.argument}));
        const std::vector<CDocument*>& documents = app->GetDocTemplates().front()->GetDocuments();
        if (c.rows < 0) {
            EXPECT_TRUE(documents.empty());
            EXPECT_EQ(prompts->Texts(), std::vector<std::string>{c.box});
            continue;
        }
        ASSERT_EQ(documents.size(), 1u);
        auto* doc = dynamic_cast<CSortavoDoc*>(documents.front());
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(Rows(doc), c.rows);
        EXPECT_EQ(app->m_pMainWnd->GetWindowText(), title);
        // On the screen: the name on disk.
        EXPECT_EQ(afx::WindowWidget(app->m_pMainWnd)->windowTitle().toStdString(),
                  std::string(kAppTitle) + " - [" + cafe + "]");
        EXPECT_TRUE(prompts->Messages().empty());
    }
}

// The Open dialog in a folder holding an earlier build's 1252 "sécu" folder beside its UTF-8
// twin, and in each a "café.00" of both spellings: each line says its spelling, and each of
// them opens the folder or the file it stands for.
TEST_F(SortavoTest, EachSpellingInTheOpenDialogIsLabelledAndOpensItsOwnFile) {
    const std::filesystem::path folder = dir / "drives" / "c" / "korvan32";
    const std::string utf8 = "s\xC3\xA9"
                             "cu";
    const std::string cp1252 = "s\xE9"
                               "cu";
    const struct Folder {
        const std::string& name;
        int rowsBase;
    } folders[] = {{utf8, 0}, {cp1252, 10}};
    for (const Folder& f : folders) {
        std::filesystem::create_directories(folder / f.name);
        Write("drives/c/korvan32/" + f.name + "/caf\xC3\xA9.00", Numbered(f.rowsBase + 3));
        Write("drives/c/korvan32/" + f.name + "/caf\xE9.00", Numbered(f.rowsBase + 5));
    }
    const struct Case {
        const char* name;
        int folderLine; // of the top list: "[..]", then the UTF-8 folder, then the 1252 one
        int fileLine;   // of the folder's list: "[..]", then the UTF-8 name, then the 1252 one
        int rows;
    } cases[] = {{"the UTF-8 folder's UTF-8 file", 1, 1, 3},
                 {"the UTF-8 folder's 1252 file", 1, 2, 5},
                 {"the 1252 folder's UTF-8 file", 2, 1, 13},
                 {"the 1252 folder's 1252 file", 2, 2, 15}};
    const std::vector<std::string> folderLines = {"[..]",
                                                  "[s\xE9"
                                                  "cu (UTF-8)]",
                                                  "[s\xE9"
                                                  "cu (1252, Earlier Build)]"};
    const std::vector<std::string> fileLines = {"[..]", "caf\xE9.00 (UTF-8)",
                                                "caf\xE9.00 (1252, Earlier Build)"};
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> shownFolders;
        std::vector<std::string> shownFiles;
        prompts->AnswerModal([&](CDialog& dialog) {
            auto* list = dialog.GetDlgItem<CListBox>(CFileDialog::IDC_FILES);
            ASSERT_NE(list, nullptr);
            const auto lines = [&] {
                std::vector<std::string> shown;
                for (int i = 0; i < list->GetCount(); ++i) {
                    shown.push_back(list->GetText(i));
                }
                return shown;
            };
            const auto pick = [&](int line, UINT code) {
                list->SetCurSel(line);
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CFileDialog::IDC_FILES, code),
                                   reinterpret_cast<LPARAM>(list->m_hWnd));
            };
            shownFolders = lines();
            pick(c.folderLine, LBN_DBLCLK);
            shownFiles = lines();
            pick(c.fileLine, LBN_SELCHANGE);
            dialog.SendMessage(WM_COMMAND, IDOK);
        });
        app->OnFileOpen();
        EXPECT_EQ(shownFolders, folderLines);
        EXPECT_EQ(shownFiles, fileLines);
        const std::vector<CDocument*>& documents = app->GetDocTemplates().front()->GetDocuments();
        ASSERT_FALSE(documents.empty());
        auto* doc = dynamic_cast<CSortavoDoc*>(documents.back());
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(Rows(doc), c.rows);
        EXPECT_TRUE(prompts->Messages().empty());
    }
    std::filesystem::current_path(before);
}

// In the maximised window the columns show every text whole, at the top of a long log and at
// its end, where the row numbers are longest, and the last column reaches the right edge.
// A log that cannot be opened is told naming the file given, as it lies on disk, and saying why
// as the system does. Read in UTF-8, the box holds the very bytes of the name the test made.
TEST_F(SortavoTest, ALogThatCannotBeOpenedIsToldWithWhy) {
    const std::string zoe = "Soci\xC3\xA9t\xC3\xA9 Zo\xC3\xAB"; // "Société Zoë" on disk
    std::filesystem::create_directories(dir / zoe / "logs.d");
    ASSERT_EQ(::mkfifo((dir / zoe / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::filesystem::path file;
        std::string said; // in UTF-8; empty: the file as given, then the reason
        const char* why;
    };
    const Case cases[] = {
        {"not there", dir / zoe / "logfile.txt", "", "No such file or directory"},
        {"in a folder that is not there", dir / zoe / "gone" / "logfile.txt", "",
         "No such file or directory"},
        {"a folder", dir / zoe / "logs.d", "", "Is a directory"},
        {"a pipe", dir / zoe / "pipe", "", "not a file"},
        {"a name beyond 1252", dir / "\xD0\x94\xD0\xBE\xD0\xBC.txt",
         (dir / "<U+0414><U+043E><U+043C>.txt").string(), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartAgain({c.file.string()}));
        EXPECT_TRUE(app->GetDocTemplates().front()->GetDocuments().empty());
        const std::string named = c.said.empty() ? c.file.string() : c.said;
        ASSERT_EQ(prompts->Texts().size(), 1u);
        EXPECT_EQ(Cp1252ToUtf8(prompts->Texts().front()),
                  "Cannot open " + named + ": " + c.why + ".");
    }
}

// A line of the console's log that names a file (a sound that cannot be read under a folder
// named with accents) shows in the sorter with the name the file was given.
TEST_F(SortavoTest, ALogLineNamingAFileShowsItsName) {
    const std::filesystem::path wave = dir / "Soci\xC3\xA9t\xC3\xA9 Zo\xC3\xAB" / "alarms.wav";
    std::string told;
    {
        win::WaveSoundPlayer player(
            [&](std::string_view) { return std::optional(wave); },
            [] { return Result<std::unique_ptr<win::PcmOutput>>(MakeError("none")); },
            [&](std::string_view text) { told = text; });
        player.PlaySystemSound("alarms");
        ASSERT_TRUE(player.WaitIdle(20000));
    }
    // As the console's log keeps a line: its stamp, a tab, the text in the system's text.
    CSortavoDoc* doc = Open(Write("logfile.txt", "12/18/26  05:00:00   \t" + told + "\n"));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(Rows(doc), 1);
    auto* tree = qobject_cast<QTreeView*>(afx::WindowWidget(&List(doc)));
    ASSERT_NE(tree, nullptr);
    const std::string shown = tree->model()->index(0, 1).data().toString().toStdString();
    EXPECT_EQ(shown, "Sound \"alarms\": cannot read " + wave.string() + ": no such file");
}

TEST_F(SortavoTest, TheColumnsFitTheirTextsFromTheFirstRowToTheLast) {
    std::string bytes = "08/07/00  14:03:22   \tALARM 512 Acknowl.\tthe lobby's west door\n";
    bytes += Numbered(12000, "Alarm acknowledged by the duty operator on the ground floor");
    CSortavoDoc* doc = Open(Write("logfile.txt", bytes));
    ASSERT_NE(doc, nullptr);
    afx::test::Pump();
    auto* tree = qobject_cast<QTreeView*>(afx::WindowWidget(&List(doc)));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(ColumnsCut(*tree), "");
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(tree->header()->sectionSize(i), kColumnWidths[i]) << i;
    }
    tree->scrollToBottom();
    afx::test::Pump();
    EXPECT_EQ(ColumnsCut(*tree), "");
    const std::filesystem::path shot =
        std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "sortavo-long-log.png";
    EXPECT_TRUE(app->m_pMainWnd->SaveScreenshot(shot.string()));
}

TEST_F(SortavoTest, AnEmptyFileOrANewDocumentSaysSo) {
    ASSERT_NE(Open(Write("empty.txt", "")), nullptr);
    app->OnFileNew();
    EXPECT_EQ(prompts->Texts(), (std::vector<std::string>{kEmptyFileMessage, kEmptyFileMessage}));
}

TEST_F(SortavoTest, FilterApplicationsNarrowOrReloadTheList) {
    std::string bytes =
        Numbered(6) + "Aug 07 14:05:00 Camera 3 Note\n" + "08/07/00  14:03:22   \tLog In\tguard2\n";
    struct Case {
        const char* name;
        FilterSettings settings;
        int rows;
        std::vector<std::string> messages;
    };
    FilterSettings camera;
    camera.m_strWords = "(Camera)";
    FilterSettings joined;
    joined.m_strWords = "(Log In guard2)";
    FilterSettings joinedWhole = joined;
    joinedWhole.m_nSource = 1;
    FilterSettings badRange;
    badRange.m_bNoWordFilter = true;
    badRange.m_nRangeChoice = 2;
    badRange.m_nFromLine = 10;
    badRange.m_nToLine = 5;
    FilterSettings oneLine;
    oneLine.m_bNoWordFilter = true;
    oneLine.m_nRangeChoice = 2;
    oneLine.m_nFromLine = 5;
    oneLine.m_nToLine = 5;
    oneLine.m_nSource = 1;
    const Case cases[] = {
        {"a word narrows the current list", camera, 1, {}},
        {"the current list matches the shown fields joined by blanks", joined, 1, {}},
        {"the whole file holds tabs there", joinedWhole, 0, {}},
        {"a range ending before its start filters nothing", badRange, 8, {kBadRangeMessage}},
        {"5 to 5 over the whole file is the sixth line", oneLine, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSortavoDoc* doc = Open(Write("log.txt", bytes));
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(Rows(doc), 8);
        ScriptedPrompts seen;
        doc->ApplyFilter(c.settings);
        EXPECT_EQ(Rows(doc), c.rows);
        EXPECT_EQ(seen.Texts(), c.messages);
        doc->OnCloseDocument();
    }
}

// A user's activity log as the console writes it: stamp, blanks and a tab, the event, then what
// it concerns, tab-separated.
constexpr const char* kActivityLog =
    "12/16/26  22:01:05   \tLog In\toper\n"
    "12/16/26  22:01:09   \tALARM 1 On\tLobby door opened. Check camera 1.\n"
    "12/16/26  22:01:40   \tMemo\tCalled the caretaker\n"
    "12/16/26  22:02:00   \tALARM 1 Acknowl.\tLobby door opened. Check camera 1.\n"
    "12/16/26  22:05:30   \tLog Out\toper\n";

TEST_F(SortavoTest, AnActivityLogShowsItsEventsAndTheFilesLineNumbersThroughFilters) {
    CSortavoDoc* doc = Open(Write("12162201.05", kActivityLog));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(Rows(doc), 5);
    const auto row = [&](int n) {
        std::vector<std::string> cells;
        for (int column = 0; column < 4; ++column) {
            cells.push_back(List(doc).GetItemText(n, column));
        }
        return cells;
    };
    EXPECT_EQ(row(0), (std::vector<std::string>{"0, 12/16/26  22:01:05", "Log In", "oper", ""}));

    FilterSettings alarms;
    alarms.m_bAlarm = true;
    doc->ApplyFilter(alarms);
    ASSERT_EQ(Rows(doc), 2);
    EXPECT_EQ(row(0), (std::vector<std::string>{"1, 12/16/26  22:01:09", "ALARM 1 On",
                                                "Lobby door opened. Check camera 1.", ""}));
    EXPECT_EQ(row(1)[0], "3, 12/16/26  22:02:00");

    // A range of the current list names the numbers it shows.
    FilterSettings third;
    third.m_bNoWordFilter = true;
    third.m_nRangeChoice = 2;
    third.m_nFromLine = 3;
    third.m_nToLine = 4;
    doc->ApplyFilter(third);
    ASSERT_EQ(Rows(doc), 1);
    EXPECT_EQ(row(0)[1], "ALARM 1 Acknowl.");

    // Over the whole file the same numbers name the same lines.
    third.m_nSource = 1;
    third.m_nFromLine = 2;
    doc->ApplyFilter(third);
    ASSERT_EQ(Rows(doc), 3);
    EXPECT_EQ(row(2)[0], "4, 12/16/26  22:05:30");

    // A selection keeps every row from the first selected to the last.
    doc->ApplyFilter(alarms);
    ASSERT_EQ(Rows(doc), 1);
    third.m_nFromLine = 0;
    doc->ApplyFilter(third);
    doc->ApplyFilter(alarms);
    ASSERT_EQ(Rows(doc), 2);
    List(doc).SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    List(doc).SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    FilterSettings selection;
    selection.m_bNoWordFilter = true;
    selection.m_nRangeChoice = 1;
    doc->ApplyFilter(selection);
    ASSERT_EQ(Rows(doc), 2);
    EXPECT_EQ(row(1)[0], "3, 12/16/26  22:02:00");
}

// "Access" ticked in the sheet, over the current list and over the whole file: the rows and the
// four texts each shows, for lines in either stamp, the word in any case, a word a tab splits,
// CR LF line ends and a line longer than a read (its second piece holds the word).
TEST_F(SortavoTest, TheSheetsCategoryListsTheSameRowsAndTextsFromTheListAndTheFile) {
    const std::string longLine =
        "12/16/26  22:01:13   \tNote\t" + std::string(500, 'x') + " Access panel left open\r\n";
    const std::string bytes = "12/16/26  22:01:05   \tLog In\toper\r\n"
                              "12/16/26  22:01:09   \tAccess\tCard 7 granted at gate 2\r\n"
                              "12/16/26  22:01:10   \tALARM 1 On\tLobby door opened.\r\n"
                              "12/16/26  22:01:11   \tMemo\taccess panel checked\r\n"
                              "Aug 07 14:03:22 ACCESS denied, door 4\n"
                              "12/16/26  22:01:12   \tAcc\tess split by a tab\n" +
                              longLine + "12/16/26  22:01:14   \tVideo Capture\tCamera 3\n";
    using Row = std::vector<std::string>;
    const std::vector<Row> expected = {
        {"1, 12/16/26  22:01:09", "Access", "Card 7 granted at gate 2", ""},
        {"3, 12/16/26  22:01:11", "Memo", "access panel checked", ""},
        {"4, Aug 07 14:03:22", "ACCESS denied, door 4", "", ""},
        // The read's second piece: the long line's last characters, numbered as its own line.
        {"7, " + std::string(17, 'x'), "Access panel left open", "", ""},
    };
    for (const bool wholeFile : {false, true}) {
        SCOPED_TRACE(wholeFile ? "whole file" : "current list");
        CSortavoDoc* doc = Open(Write("12162201.05", bytes));
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(Rows(doc), 9);
        prompts->AnswerModal([&](CDialog& dialog) {
            auto& sheet = static_cast<CFilterSheet&>(dialog);
            if (sheet.m_text.IsDlgButtonChecked(IDC_ACCESS) != BST_CHECKED) {
                sheet.m_text.GetDlgItem<CButton>(IDC_ACCESS)->Click();
            }
            if (wholeFile) {
                sheet.SetActivePage(1);
                sheet.m_range.GetDlgItem<CButton>(IDC_WHOLE_FILE)->Click();
            }
            sheet.GetDlgItem<CButton>(IDOK)->Click();
        });
        doc->OnFilter();
        std::vector<Row> shown;
        for (int row = 0; row < Rows(doc); ++row) {
            Row cells;
            for (int column = 0; column < 4; ++column) {
                cells.push_back(List(doc).GetItemText(row, column));
            }
            shown.push_back(cells);
        }
        EXPECT_EQ(shown, expected);
        doc->OnCloseDocument();
    }
}

TEST_F(SortavoTest, SaveAsWritesTheListedLinesAndShowsThatFileUnfiltered) {
    std::string bytes;
    for (int i = 0; i < 20; ++i) {
        bytes += "Aug 07 14:03:22 " + std::string(i % 3 == 0 ? "Camera " : "Alarm ") +
                 std::to_string(i) + "\r\n";
    }
    CSortavoDoc* doc = Open(Write("logfile.txt", bytes));
    ASSERT_NE(doc, nullptr);
    FilterSettings camera;
    camera.m_strWords = "(Camera)";
    doc->ApplyFilter(camera);
    ASSERT_EQ(Rows(doc), 7);

    std::filesystem::path saved = dir / "cameras.txt";
    Write("cameras.txt", "an older file that the save replaces whole\n");
    prompts->AnswerFileDialog(saved.string());
    doc->OnFileSaveAs();
    std::string expected;
    for (int i = 0; i < 20; i += 3) {
        expected += "Aug 07 14:03:22 Camera " + std::to_string(i) + "\n";
    }
    EXPECT_EQ(ReadAll(saved), expected);
    EXPECT_EQ(doc->GetPathName(), saved.string());
    EXPECT_EQ(app->m_pMainWnd->GetWindowText(), std::string(kAppTitle) + " - [cameras.txt]");
    EXPECT_EQ(doc->Reader().m_nFilterFlags, 0u);
    ASSERT_EQ(Rows(doc), 7);
    EXPECT_EQ(List(doc).GetItemText(6, 0), "6, Aug 07 14:03:22");
    EXPECT_EQ(List(doc).GetItemText(6, 1), "Camera 18");
    EXPECT_TRUE(prompts->Messages().empty());
    // The shown file was left as it was.
    EXPECT_EQ(ReadAll(dir / "logfile.txt"), bytes);
    // Ctrl+S does nothing: the reader holds the file.
    const std::string before = ReadAll(saved);
    app->m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    EXPECT_EQ(ReadAll(saved), before);
    EXPECT_EQ(prompts->Unanswered(), 0);
}

TEST_F(SortavoTest, SavingOntoTheShownFileIsRefusedAndTheFileKept) {
    const std::string bytes = Numbered(9);
    std::filesystem::path log = Write("logfile.txt", bytes);
    std::filesystem::create_symlink(log, dir / "link.txt");
    struct Case {
        const char* name;
        std::filesystem::path target;
    };
    const Case cases[] = {
        {"its own name", log},
        {"another name of the same file", dir / "link.txt"},
        {"a path that walks around to it", dir / "." / "logfile.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSortavoDoc* doc = Open(log);
        ASSERT_NE(doc, nullptr);
        FilterSettings alarm;
        alarm.m_strWords = "(Alarm 1)";
        doc->ApplyFilter(alarm);
        ASSERT_EQ(Rows(doc), 1);
        ScriptedPrompts seen;
        seen.AnswerFileDialog(c.target.string());
        doc->OnFileSaveAs();
        EXPECT_EQ(seen.Texts(), std::vector<std::string>{kShownFileMessage});
        EXPECT_EQ(ReadAll(log), bytes);
        EXPECT_EQ(doc->GetPathName(), log.string());
        EXPECT_EQ(Rows(doc), 1);
        doc->OnCloseDocument();
    }
}

TEST_F(SortavoTest, PrintingPaginatesByPrintedLines) {
    struct Case {
        const char* name;
        int rows;
        std::size_t length; // characters before the line end
        int pages;
    };
    const Case cases[] = {
        {"120 short lines: 50, 50 and 20", 120, 20, 3},
        {"78 characters and the line end fit one printed line", 120, 78, 3},
        {"79 characters and the line end wrap, 25 lines a page", 120, 79, 5},
        {"an empty list prints one page", 0, 0, 1},
    };
    const std::filesystem::path pdf = dir / "printed.pdf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        for (int i = 0; i < c.rows; ++i) {
            std::string line = "Aug 07 14:03:22 " + std::to_string(i) + " ";
            line.resize(c.length, 'x');
            bytes += line + "\n";
        }
        CSortavoDoc* doc = Open(Write("print.txt", bytes));
        ASSERT_NE(doc, nullptr);
        std::filesystem::remove(pdf);
        ScriptedPrompts seen;
        doc->FindView()->SendMessage(WM_COMMAND, ID_FILE_PRINT);
        EXPECT_EQ(seen.PrintDialogs(), 1);
        EXPECT_EQ(afx::test::PdfPageCount(pdf), c.pages);
        doc->OnCloseDocument();
    }
}

TEST_F(SortavoTest, TheFilterSheetOpensWithTheWordFilterOffAndAppliesOnOk) {
    CSortavoDoc* doc = Open(Write("log.txt", Numbered(4) + "Aug 07 14:05:00 Memo 1\n"));
    ASSERT_NE(doc, nullptr);
    bool applyEnabled = false;
    bool selectionEnabled = true;
    prompts->AnswerModal([&](CDialog& dialog) {
        auto& sheet = static_cast<CFilterSheet&>(dialog);
        CFilterText& text = sheet.m_text;
        EXPECT_EQ(text.IsDlgButtonChecked(IDC_NO_WORD_FILTER), UINT(BST_CHECKED));
        EXPECT_EQ(text.IsDlgButtonChecked(IDC_AND), UINT(BST_CHECKED));
        applyEnabled = sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
        // A category turns the word filter on.
        text.GetDlgItem<CButton>(IDC_MEMO)->Click();
        EXPECT_EQ(text.IsDlgButtonChecked(IDC_NO_WORD_FILTER), UINT(BST_UNCHECKED));
        sheet.SetActivePage(1);
        selectionEnabled = sheet.m_range.GetDlgItem(IDC_SELECTION)->IsWindowEnabled();
        EXPECT_EQ(afx::WindowWidget(sheet.m_range.GetDlgItem(IDC_WHOLE_FILE))->toolTip(),
                  "Filter after reloading file");
        EXPECT_EQ(afx::WindowWidget(sheet.m_range.GetDlgItem(IDC_CURRENT_LIST))->toolTip(),
                  "Filter from current list only");
        EXPECT_EQ(sheet.m_range.IsDlgButtonChecked(IDC_NO_RANGE), UINT(BST_CHECKED));
        sheet.GetDlgItem<CButton>(IDOK)->Click();
    });
    doc->OnFilter();
    EXPECT_TRUE(applyEnabled);
    EXPECT_FALSE(selectionEnabled);
    EXPECT_EQ(Rows(doc), 1);
    EXPECT_EQ(List(doc).GetItemText(0, 1), "Memo 1");
}

// A log's text is code page 1252: the list shows each byte as its character, and a word typed
// in the filter sheet finds the byte of its character in the file.
TEST_F(SortavoTest, ALogsCodePageBytesShowAsTheirCharactersAndTypedWordsFindThem) {
    const std::string log = "Aug 07 14:03:22 Caf\xE9 opened\n"
                            "Aug 07 14:03:23 \x80"
                            "5 paid\n"
                            "Aug 07 14:03:24 Ren\xE9"
                            "e\x92s door \x81\x9D\n"
                            "Aug 07 14:03:25 Memo\n";
    const std::filesystem::path file = Write("log.txt", log);
    CSortavoDoc* doc = Open(file);
    ASSERT_NE(doc, nullptr);
    auto* tree = qobject_cast<QTreeView*>(afx::WindowWidget(&List(doc)));
    ASSERT_NE(tree, nullptr);
    const char* const shown[] = {"Café opened", "€5 paid", "Renée’s door \xC2\x81\xC2\x9D", "Memo"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(tree->model()->index(row, 1).data().toString(), QString::fromUtf8(shown[row]))
            << row;
    }
    doc->OnCloseDocument();

    struct Case {
        const char* name;
        const char* typed;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"an e acute finds E9",
         "(é)",
         {"Caf\xE9 opened", "Ren\xE9"
                            "e\x92s door \x81\x9D"}},
        {"the euro sign finds 80",
         "(€)",
         {"\x80"
          "5 paid"}},
        {"the right quote finds 92",
         "(’s)",
         {"Ren\xE9"
          "e\x92s door \x81\x9D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = Open(file);
        ASSERT_NE(doc, nullptr);
        std::string words;
        prompts->AnswerModal([&](CDialog& dialog) {
            auto& sheet = static_cast<CFilterSheet&>(dialog);
            afx::test::TypeKeys(afx::WindowWidget(sheet.m_text.GetDlgItem(IDC_WORDS)),
                                QString::fromUtf8(c.typed));
            words = sheet.m_text.GetDlgItem(IDC_WORDS)->GetWindowText();
            sheet.GetDlgItem<CButton>(IDOK)->Click();
        });
        doc->OnFilter();
        EXPECT_EQ(words, afx::FromQt(QString::fromUtf8(c.typed)));
        std::vector<std::string> events;
        for (int row = 0; row < Rows(doc); ++row) {
            events.push_back(List(doc).GetItemText(row, 1));
        }
        EXPECT_EQ(events, c.events);
        doc->OnCloseDocument();
    }
    EXPECT_TRUE(prompts->Messages().empty());
}

TEST_F(SortavoTest, TheSheetKeepsItsWordsButReopensWithTheWordFilterOff) {
    CSortavoDoc* doc = Open(Write("log.txt", Numbered(5) + Numbered(3, "Camera")));
    ASSERT_NE(doc, nullptr);
    prompts->AnswerModal([](CDialog& dialog) {
        auto& sheet = static_cast<CFilterSheet&>(dialog);
        sheet.m_text.GetDlgItem(IDC_WORDS)->SetWindowText("(Camera)");
        EXPECT_EQ(sheet.m_text.IsDlgButtonChecked(IDC_NO_WORD_FILTER), UINT(BST_UNCHECKED));
        sheet.GetDlgItem<CButton>(IDOK)->Click();
    });
    doc->OnFilter();
    ASSERT_EQ(Rows(doc), 3);
    std::string words;
    bool noWordFilter = false;
    prompts->AnswerModal([&](CDialog& dialog) {
        auto& sheet = static_cast<CFilterSheet&>(dialog);
        words = sheet.m_text.GetDlgItem(IDC_WORDS)->GetWindowText();
        noWordFilter = sheet.m_text.IsDlgButtonChecked(IDC_NO_WORD_FILTER) == BST_CHECKED;
        sheet.GetDlgItem<CButton>(IDOK)->Click();
    });
    doc->OnFilter();
    EXPECT_EQ(words, "(Camera)");
    EXPECT_TRUE(noWordFilter);
    // OK without changes and without a selection keeps the whole current list.
    EXPECT_EQ(Rows(doc), 3);
}

TEST_F(SortavoTest, ApplyFiltersAtOnceAndDisablesItselfUntilTheNextChange) {
    CSortavoDoc* doc = Open(Write("log.txt", Numbered(12)));
    ASSERT_NE(doc, nullptr);
    List(doc).SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    List(doc).SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
    int rowsAfterApply = -1;
    bool applyAfter = true;
    bool selectionChosen = false;
    prompts->AnswerModal([&](CDialog& dialog) {
        auto& sheet = static_cast<CFilterSheet&>(dialog);
        sheet.SetActivePage(1);
        selectionChosen = sheet.m_range.IsDlgButtonChecked(IDC_SELECTION) == BST_CHECKED;
        sheet.GetDlgItem<CButton>(ID_APPLY_NOW)->Click();
        rowsAfterApply = Rows(doc);
        applyAfter = sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
        // Typing a user chooses the user and leaves Apply off; typing a line number turns it on.
        sheet.m_range.GetDlgItem(IDC_USER_NAME)->SetWindowText("guard2");
        EXPECT_EQ(sheet.m_range.IsDlgButtonChecked(IDC_BY_USER), UINT(BST_CHECKED));
        EXPECT_FALSE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
        sheet.m_range.GetDlgItem(IDC_FROM_LINE)->SetWindowText("5");
        EXPECT_EQ(sheet.m_range.IsDlgButtonChecked(IDC_FROM), UINT(BST_CHECKED));
        EXPECT_EQ(sheet.m_range.IsDlgButtonChecked(IDC_BY_USER), UINT(BST_UNCHECKED));
        EXPECT_TRUE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
        sheet.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    doc->OnFilter();
    EXPECT_TRUE(selectionChosen);
    // Rows 2 to 4 of the selection, the one between included.
    EXPECT_EQ(rowsAfterApply, 3);
    EXPECT_FALSE(applyAfter);
    EXPECT_EQ(Rows(doc), 3);
}

TEST_F(SortavoTest, ATraceLineIsAppendedToTheConsolesLog) {
    std::filesystem::path log = dir / "drives" / "c" / "korvan32" / "logfile.txt";
    std::filesystem::create_directories(log.parent_path());
    std::ofstream(log, std::ios::binary) << "Aug 07 14:03:21 console line\n";
    win::FakeClock clock(win::MakeLocalTime(2026, 8, 7, 14, 3, 22));
    win::ScopedClock scoped(clock);
    CTraceEntry trace(kApplyFailedMessage);
    EXPECT_EQ(ReadAll(log),
              "Aug 07 14:03:21 console line\nAugust 07 14:03:22 Exception in OnApplyNow\n");
    EXPECT_TRUE(prompts->Messages().empty());

    // The console's log is its owner's alone when the sorter makes it; one there keeps its mode.
    const mode_t mask = ::umask(022);
    struct stat status {};
    ASSERT_EQ(::chmod(log.c_str(), 0644), 0);
    { CTraceEntry kept("x"); }
    ASSERT_EQ(::stat(log.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    std::filesystem::remove(log);
    { CTraceEntry made("x"); }
    ASSERT_EQ(::stat(log.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    ::umask(mask);

    // A file that cannot be opened says so; an empty name writes nothing.
    std::filesystem::remove(log);
    std::filesystem::create_directory(log);
    { CTraceEntry failed("x"); }
    EXPECT_EQ(prompts->Texts(), std::vector<std::string>{kTraceOpenFailedMessage});
    app->WriteProfileString("datafile", "fullogfile", "");
    { CTraceEntry none("x"); }
    EXPECT_EQ(prompts->Texts().size(), 1u);
}

TEST_F(SortavoTest, TheViewMenuHidesAndShowsTheBarsAndAboutShowsItsBox) {
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    frame->ShowWindow(SW_SHOW);
    for (CControlBar* bar : {static_cast<CControlBar*>(&frame->m_wndToolBar),
                             static_cast<CControlBar*>(&frame->m_wndStatusBar)}) {
        SCOPED_TRACE(bar->GetDlgCtrlID());
        ASSERT_TRUE(bar->IsWindowVisible());
        frame->SendMessage(WM_COMMAND, bar->GetDlgCtrlID());
        EXPECT_FALSE(bar->IsWindowVisible());
        frame->SendMessage(WM_COMMAND, bar->GetDlgCtrlID());
        EXPECT_TRUE(bar->IsWindowVisible());
    }
    frame->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    EXPECT_EQ(prompts->Dialogs(), std::vector<UINT>{100});
}

TEST_F(SortavoTest, Screenshot) {
    CSortavoDoc* doc = Open(Write("logfile.txt", "Aug 07 14:03:22 Alarm 12 Acknowledged\n"
                                                 "08/07/00  14:03:22   \tLog In\tguard2\n" +
                                                     Numbered(30, "Camera")));
    ASSERT_NE(doc, nullptr);
    app->m_pMainWnd->MoveWindow(0, 0, 800, 600);
    afx::test::Pump();
    const std::filesystem::path shot = std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "sortavo.png";
    ASSERT_TRUE(app->m_pMainWnd->SaveScreenshot(shot.string()));
    QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 400);
}

} // namespace
} // namespace mor::logsorter
