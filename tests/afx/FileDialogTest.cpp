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
#include <string>
#include <vector>

using namespace mor::afx;

namespace {

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        if (const char* old = std::getenv("MOR_DRIVE_ROOT")) {
            m_oldRoot = old;
        }
        ::setenv("MOR_DRIVE_ROOT", (m_dir / "drives").c_str(), 1);
        std::filesystem::create_directories(data);
        std::ofstream(data / "kor.2nd") << "iconic";
        std::ofstream(data / "notes.txt") << "notes";
        std::filesystem::create_directories(data / "old");
        std::ofstream(m_dir / "outside.2nd") << "elsewhere";
    }
    void TearDown() override {
        if (m_oldRoot.empty()) {
            ::unsetenv("MOR_DRIVE_ROOT");
        } else {
            ::setenv("MOR_DRIVE_ROOT", m_oldRoot.c_str(), 1);
        }
    }

    ScopedTempDir m_dir;
    std::string m_oldRoot;
    const std::filesystem::path data = m_dir / "drives/c/korvan32/data";
};

std::vector<std::string> Lines(CDialog& dialog) {
    std::vector<std::string> lines;
    if (auto* list = dialog.GetDlgItem<CListBox>(CFileDialog::IDC_FILES)) {
        for (int i = 0; i < list->GetCount(); ++i) {
            lines.push_back(list->GetText(i));
        }
    }
    return lines;
}

TEST_F(FileDialogTest, ItShowsAndGivesPathsInTheSystemsForm) {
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
        prompts.AnswerModal([&](CDialog& d) {
            folderShown = d.GetDlgItemText(CFileDialog::IDC_FOLDER);
            listed = Lines(d);
            // The second filter lists every file.
            auto* filters = d.GetDlgItem<CComboBox>(CFileDialog::IDC_FILTER);
            ASSERT_NE(filters, nullptr);
            EXPECT_EQ(filters->GetCount(), 2);
            filters->SetCurSel(1);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CFileDialog::IDC_FILTER, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(filters->m_hWnd));
            allListed = Lines(d);
            if (c.answer != 0) {
                prompts.AnswerMessageBox(c.answer);
            }
            d.SetDlgItemText(CFileDialog::IDC_FILE_NAME, c.typed);
            d.SendMessage(WM_COMMAND, IDOK);
            stayedOpen = !d.IsModalEnded();
            if (stayedOpen) {
                d.EndDialog(IDCANCEL);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetPathName(), c.path);
        EXPECT_EQ(folderShown, "c:\\korvan32\\data");
        EXPECT_EQ(listed, (std::vector<std::string>{"[..]", "[old]", "kor.2nd"}));
        EXPECT_EQ(allListed, (std::vector<std::string>{"[..]", "[old]", "kor.2nd", "notes.txt"}));
        EXPECT_EQ(stayedOpen, c.result == IDCANCEL);
    }
}

TEST_F(FileDialogTest, APathAnsweredForTheDialogIsTakenAsItIs) {
    ScriptedPrompts prompts;
    prompts.AnswerFileDialog("c:\\korvan32\\data\\kor.2nd");
    CFileDialog dialog(TRUE);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), "c:\\korvan32\\data\\kor.2nd");
    EXPECT_EQ(dialog.GetFileName(), "kor.2nd");
    EXPECT_EQ(dialog.GetFileExt(), "2nd");
    // Nothing queued at all: cancelled.
    CFileDialog unanswered(TRUE);
    EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
}

TEST(FileDialogFilterTest, FiltersAndPatterns) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(CFileDialog::ParseFilter("User Files (*.1st)|*.1st||"),
              (Pairs{{"User Files (*.1st)", "*.1st"}}));
    EXPECT_EQ(CFileDialog::ParseFilter("A|*.a|B|*.b;*.c||"),
              (Pairs{{"A", "*.a"}, {"B", "*.b;*.c"}}));
    EXPECT_EQ(CFileDialog::ParseFilter(""), Pairs{});
    EXPECT_EQ(CFileDialog::ParseFilter("no pattern"), Pairs{});
    EXPECT_TRUE(CFileDialog::MatchesPattern("KOR.1ST", "*.1st"));
    EXPECT_FALSE(CFileDialog::MatchesPattern("kor.1st.bak", "*.1st"));
    EXPECT_TRUE(CFileDialog::MatchesPattern("map.gif", "*.bmp;*.gif"));
    EXPECT_TRUE(CFileDialog::MatchesPattern("anything", "*.*"));
}

} // namespace
