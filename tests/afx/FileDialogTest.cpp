// The framework's file dialog: it lists the folder's folders and the files of the chosen
// filter, shows the folder and gives the chosen file in the system's form ("c:\korvan32\data")
// under the drive root, as the console's data-file dialog does, and the native path elsewhere.

#include "AfxTestSupport.h"
#include "win/ScopedTempDir.h"

#include "platform/afx/ComboBox.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace mor::afx;

namespace {

// Builds a small drive tree for each test and points MOR_DRIVE_ROOT at it, so that
// drives/c/korvan32/data in the temporary folder is shown as "c:\korvan32\data". The listing tests
// rely on its exact content: one .2nd file, one .txt file and the folder "old".
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        // The variable belongs to the whole process, so its former value is kept for TearDown to
        // put back.
        if (const char* old = std::getenv("MOR_DRIVE_ROOT")) {
            m_oldRoot = old;
        }
        ::setenv("MOR_DRIVE_ROOT", (m_dir / "drives").c_str(), 1);
        std::filesystem::create_directories(data);
        std::ofstream(data / "kor.2nd") << "iconic";
        std::ofstream(data / "notes.txt") << "notes";
        std::filesystem::create_directories(data / "old");
        // Beside "drives" and not below it, so this file has no drive-letter form.
        std::ofstream(m_dir / "outside.2nd") << "elsewhere";
    }
    void TearDown() override {
        // Empty stands for a variable that was not set before, so it is removed again and not left
        // behind as an empty value.
        if (m_oldRoot.empty()) {
            ::unsetenv("MOR_DRIVE_ROOT");
        } else {
            ::setenv("MOR_DRIVE_ROOT", m_oldRoot.c_str(), 1);
        }
    }

    ScopedTempDir m_dir;
    std::string m_oldRoot;
    // Built from m_dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    const std::filesystem::path data = m_dir / "drives/c/korvan32/data";
};

// The rows of the list in the system's text, or as it shows them in UTF-8.
std::vector<std::string> Lines(CDialog& dialog, bool utf8 = false) {
    std::vector<std::string> lines;
    // A dialog without the list gives no lines, which then fails the caller's comparison instead
    // of crashing here.
    if (auto* list = dialog.GetDlgItem<CListBox>(CFileDialog::IDC_FILES)) {
        for (int i = 0; i < list->GetCount(); ++i) {
            lines.push_back(utf8 ? list->GetTextUtf8(i) : list->GetText(i));
        }
    }
    return lines;
}

TEST_F(FileDialogTest, ItShowsAndGivesPathsInTheSystemsForm) {
    // The fields follow one run: what is typed, the reply to a question if one comes, then the
    // result and path expected from DoModal. An empty path goes with a cancelled dialog.
    struct Case {
        const char* name;
        BOOL open;
        std::string typed;
        int answer; // to the overwrite question, when one is asked
        int result;
        std::string path;
    };
    const std::string outside = (m_dir / "outside.2nd").string();
    const Case cases[] = {
        {"a new file takes the default extension", FALSE, "new", 0, IDOK,
         "c:\\korvan32\\data\\new.2nd"},
        {"a listed file", TRUE, "kor.2nd", 0, IDOK, "c:\\korvan32\\data\\kor.2nd"},
        {"a Windows path in any case", TRUE, "C:\\KORVAN32\\DATA\\KOR.2ND", 0, IDOK,
         "c:\\korvan32\\data\\kor.2nd"},
        {"a file outside the drive root keeps its own path", TRUE, outside, 0, IDOK, outside},
        {"saving over a file asks first: No keeps the dialog open", FALSE, "kor.2nd", IDNO,
         IDCANCEL, ""},
        {"saving over a file asks first: Yes takes it", FALSE, "kor.2nd", IDYES, IDOK,
         "c:\\korvan32\\data\\kor.2nd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        CFileDialog dialog(c.open, "2nd", "", CFileDialog::OFN_OVERWRITEPROMPT,
                           "Iconic Files (*.2nd)|*.2nd|All Files (*.*)|*.*||");
        dialog.m_initialFolder = data;
        std::string folderShown;
        std::vector<std::string> listed;
        std::vector<std::string> allListed;
        bool stayedOpen = false;
        // Runs while DoModal is under way, so what it finds is copied into the locals above and
        // compared after the dialog has closed. An ASSERT in here leaves only this lambda, not the
        // test.
        prompts.AnswerModal([&](CDialog& d) {
            folderShown = d.GetDlgItemText(CFileDialog::IDC_FOLDER);
            listed = Lines(d);
            // The second filter lists every file.
            auto* filters = d.GetDlgItem<CComboBox>(CFileDialog::IDC_FILTER);
            ASSERT_NE(filters, nullptr);
            EXPECT_EQ(filters->GetCount(), 2);
            filters->SetCurSel(1);
            // Selecting a row from code sends no notification, so the message a user's choice
            // would cause is sent by hand; the dialog refills its list on it.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CFileDialog::IDC_FILTER, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(filters->m_hWnd));
            allListed = Lines(d);
            // The reply has to be queued before IDOK is sent, because the overwrite question comes
            // up inside that call. For 0 nothing is queued, as no question is expected.
            if (c.answer != 0) {
                prompts.AnswerMessageBox(c.answer);
            }
            d.SetDlgItemText(CFileDialog::IDC_FILE_NAME, c.typed);
            d.SendMessage(WM_COMMAND, IDOK);
            // Read straight after OK: a refused name leaves the dialog running, and it must then
            // be ended here for DoModal to return.
            stayedOpen = !d.IsModalEnded();
            if (stayedOpen) {
                d.EndDialog(IDCANCEL);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetPathName(), c.path);
        EXPECT_EQ(folderShown, "c:\\korvan32\\data");
        // The parent and the folders come first, in brackets, then the files. The first filter is
        // *.2nd, so notes.txt is missing here and appears only in the second list.
        EXPECT_EQ(listed, (std::vector<std::string>{"[..]", "[old]", "kor.2nd"}));
        EXPECT_EQ(allListed, (std::vector<std::string>{"[..]", "[old]", "kor.2nd", "notes.txt"}));
        // IDCANCEL in this table comes only from the test's own EndDialog, so it must go together
        // with a dialog that stayed open.
        EXPECT_EQ(stayedOpen, c.result == IDCANCEL);
    }
}

TEST_F(FileDialogTest, APathAnsweredForTheDialogIsTakenAsItIs) {
    ScriptedPrompts prompts;
    prompts.AnswerFileDialog("c:\\korvan32\\data\\kor.2nd");
    // Given no folder or filter: the queued answer alone supplies the path, and the name and
    // extension are cut from it.
    CFileDialog dialog(TRUE);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), "c:\\korvan32\\data\\kor.2nd");
    EXPECT_EQ(dialog.GetFileName(), "kor.2nd");
    EXPECT_EQ(dialog.GetFileExt(), "2nd");
    // Nothing queued at all: cancelled.
    CFileDialog unanswered(TRUE);
    EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
}

// Picks list line `line` as a person's click does, then presses Open.
void PickAndOpen(CDialog& dialog, int line) {
    // The line number counts from the top of the list, folders included. A missing list ends this
    // helper only; the caller goes on.
    auto* list = dialog.GetDlgItem<CListBox>(CFileDialog::IDC_FILES);
    ASSERT_NE(list, nullptr);
    list->SetCurSel(line);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CFileDialog::IDC_FILES, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list->m_hWnd));
    dialog.SendMessage(WM_COMMAND, IDOK);
}

// An earlier build's 1252 "café.raw" beside its UTF-8 twin: both read as one text, so each
// line says its spelling, and each answers with its own file, which the caller opens as it lies
// on disk.
TEST_F(FileDialogTest, EachSpellingOfANameAnswersWithItsOwnFile) {
    // In 1252 the é is the single byte E9, in UTF-8 the two bytes C3 A9, so these are two
    // different files on disk whose names show the same letters.
    const std::filesystem::path earlier = data / "caf\xE9.raw";
    const std::filesystem::path twin = data / "caf\xC3\xA9.raw";
    std::ofstream(earlier) << "earlier build";
    std::ofstream(twin) << "twin";
    // Reads the whole file, so the content can prove which of the two was answered.
    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<std::filesystem::path> answered;
    // Each pick uses a new dialog on the same folder. Pick 0 takes the UTF-8 twin and pick 1 the
    // earlier file.
    for (int pick = 0; pick < 2; ++pick) {
        SCOPED_TRACE(pick);
        ScriptedPrompts prompts;
        CFileDialog dialog(TRUE, nullptr, "", CFileDialog::OFN_FILEMUSTEXIST,
                           "Raw (*.raw)|*.raw||");
        dialog.m_initialFolder = data;
        prompts.AnswerModal([&](CDialog& d) {
            const std::vector<std::string> shown = Lines(d, true);
            ASSERT_EQ(shown, (std::vector<std::string>{"[..]", "[old]", "caf\xC3\xA9.raw (UTF-8)",
                                                       "caf\xC3\xA9.raw (1252, Earlier Build)"}));
            PickAndOpen(d, 2 + pick);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        // The same text for both picks, because the system's form writes é as E9 either way. Only
        // GetNativePath tells the files apart.
        EXPECT_EQ(dialog.GetPathName(), "c:\\korvan32\\data\\caf\xE9.raw");
        answered.push_back(dialog.GetNativePath());
    }
    EXPECT_EQ(answered, (std::vector<std::filesystem::path>{twin, earlier}));
    EXPECT_EQ(read(answered[0]), "twin");
    EXPECT_EQ(read(answered[1]), "earlier build");

    // A path answered for the dialog is found as any path is; a cancel answers with no file.
    ScriptedPrompts prompts;
    // The answers are used in the order they were queued, one for each DoModal; the empty one
    // stands for a cancel.
    prompts.AnswerFileDialog("c:\\korvan32\\data\\kor.2nd");
    prompts.AnswerFileDialog("");
    CFileDialog dialog(TRUE);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetNativePath(), data / "kor.2nd");
    // The same dialog object runs again on purpose: the native path from the first run must not
    // survive the cancel.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetNativePath(), std::filesystem::path());
}

// Names that 1252 cannot hold list as a message names them, apart from a real "?mega.raw"; the
// one picked opens, or is refused naming it and the character: never another file.
TEST_F(FileDialogTest, NamesBeyond1252ListAsTheyAreAndNoneOpensAnother) {
    const std::string omega = "\u03A9mega.raw";
    const std::string zhe = "\u0416mega.raw";
    // The real "?mega.raw" is the trap. A conversion that turned Ω or Ж into "?" would produce its
    // name and open it in place of the file picked.
    for (const std::string& name : {omega, zhe, std::string("?mega.raw")}) {
        std::ofstream(data / name) << name;
    }
    struct Case {
        std::string picked;  // on disk
        std::string line;    // its line
        std::string path;    // the answer; empty: refused
        std::string refused; // the character the refusal names
    };
    const Case cases[] = {
        {"?mega.raw", "?mega.raw", "c:\\korvan32\\data\\?mega.raw", ""},
        {omega, "<U+03A9>mega.raw", "", "(U+03A9)"},
        {zhe, "<U+0416>mega.raw", "", "(U+0416)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        ScriptedPrompts prompts;
        CFileDialog dialog(TRUE, nullptr, "", CFileDialog::OFN_FILEMUSTEXIST, "All (*.*)|*.*||");
        dialog.m_initialFolder = data;
        std::vector<std::string> shown;
        bool stayedOpen = false;
        prompts.AnswerModal([&](CDialog& d) {
            shown = Lines(d, true);
            // Found by its text, since the position depends on how the names sort. The iterator's
            // distance from the start is the line to pick.
            const auto line = std::find(shown.begin(), shown.end(), c.line);
            ASSERT_NE(line, shown.end());
            PickAndOpen(d, int(line - shown.begin()));
            stayedOpen = !d.IsModalEnded();
            if (stayedOpen) {
                d.EndDialog(IDCANCEL);
            }
        });
        const int result = dialog.DoModal();
        EXPECT_EQ(shown,
                  (std::vector<std::string>{"[..]", "[old]", "<U+03A9>mega.raw", "<U+0416>mega.raw",
                                            "?mega.raw", "kor.2nd", "notes.txt"}));
        if (c.refused.empty()) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(dialog.GetPathName(), c.path);
            // An accepted file must raise no message at all.
            EXPECT_TRUE(prompts.Messages().empty());
        } else {
            EXPECT_EQ(result, IDCANCEL);
            // A refusal leaves the dialog open for another choice, so the IDCANCEL above is the
            // one this test sent.
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(dialog.GetPathName(), "");
            ASSERT_EQ(prompts.Messages().size(), 1u);
            const std::string& said = prompts.Messages().front().text;
            // rfind with start 0 matches only at the beginning, so the message has to open with
            // the full native path of the file picked, followed by a colon.
            EXPECT_EQ(said.rfind((data / c.picked).string() + ": ", 0), 0u) << said;
            EXPECT_NE(said.find(c.refused), std::string::npos) << said;
        }
    }
}

// In a folder whose name 1252 cannot hold, a file to be saved is refused by name, and nothing
// is named "?" in its place; in an accented folder the answer is the system's text of it.
TEST_F(FileDialogTest, AFolderBeyond1252IsRefusedAndAnAccentedOneAnswered) {
    struct Case {
        std::string folder;
        std::string line; // its line, in UTF-8
        std::string path; // empty: refused
    };
    const Case cases[] = {
        {"jos\u00E9", "[jos\u00E9]", "c:\\korvan32\\data\\jos\xE9\\a.raw"},
        {"\u0414\u043E\u043C", "[<U+0414><U+043E><U+043C>]", ""},
    };
    // The folders stay from one case to the next, so the second listing also contains "[josé]";
    // this is why the line is searched for and not given by number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::create_directories(data / c.folder);
        ScriptedPrompts prompts;
        CFileDialog dialog(FALSE, "raw", "", CFileDialog::OFN_OVERWRITEPROMPT, "");
        dialog.m_initialFolder = data;
        prompts.AnswerModal([&](CDialog& d) {
            const std::vector<std::string> shown = Lines(d, true);
            const auto line = std::find(shown.begin(), shown.end(), c.line);
            ASSERT_NE(line, shown.end());
            auto* list = d.GetDlgItem<CListBox>(CFileDialog::IDC_FILES);
            list->SetCurSel(int(line - shown.begin()));
            // A double click on a folder's line enters it, so the name typed next belongs to that
            // folder and not to data.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CFileDialog::IDC_FILES, LBN_DBLCLK),
                          reinterpret_cast<LPARAM>(list->m_hWnd));
            // Typed without an extension: the default "raw" makes it a.raw, the name that both the
            // answer and the refusal must carry.
            d.SetDlgItemText(CFileDialog::IDC_FILE_NAME, "a");
            d.SendMessage(WM_COMMAND, IDOK);
            if (!d.IsModalEnded()) {
                d.EndDialog(IDCANCEL);
            }
        });
        const int result = dialog.DoModal();
        EXPECT_EQ(dialog.GetPathName(), c.path);
        EXPECT_EQ(result, c.path.empty() ? IDCANCEL : IDOK);
        // All three letters of this folder are outside 1252, but the message is expected to name
        // the first, U+0414.
        if (c.path.empty()) {
            ASSERT_EQ(prompts.Messages().size(), 1u);
            EXPECT_NE(prompts.Messages().front().text.find((data / c.folder / "a.raw").string() +
                                                           ": The character \"\u0414\" (U+0414)"),
                      std::string::npos)
                << prompts.Messages().front().text;
        }
        // Holds for both cases: the dialog only answers with a path and creates no file itself,
        // whether it accepts or refuses.
        EXPECT_TRUE(NamesOnDisk(data / c.folder).empty());
    }
}

TEST(FileDialogFilterTest, FiltersAndPatterns) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The text is read in pairs of label and pattern, and the double bar ends it. Several patterns
    // for one label stay together in one string, as "*.b;*.c" does below.
    EXPECT_EQ(CFileDialog::ParseFilter("User Files (*.1st)|*.1st||"),
              (Pairs{{"User Files (*.1st)", "*.1st"}}));
    EXPECT_EQ(CFileDialog::ParseFilter("A|*.a|B|*.b;*.c||"),
              (Pairs{{"A", "*.a"}, {"B", "*.b;*.c"}}));
    EXPECT_EQ(CFileDialog::ParseFilter(""), Pairs{});
    // A label without a pattern makes no pair, so the result is empty, as it is for an empty text.
    EXPECT_EQ(CFileDialog::ParseFilter("no pattern"), Pairs{});
    // Letter case does not count, the pattern must fit the whole name, and any one of the patterns
    // between semicolons is enough. "*.*" also takes a name with no dot.
    EXPECT_TRUE(CFileDialog::MatchesPattern("KOR.1ST", "*.1st"));
    EXPECT_FALSE(CFileDialog::MatchesPattern("kor.1st.bak", "*.1st"));
    EXPECT_TRUE(CFileDialog::MatchesPattern("map.gif", "*.bmp;*.gif"));
    EXPECT_TRUE(CFileDialog::MatchesPattern("anything", "*.*"));
}

} // namespace
