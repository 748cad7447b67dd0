// The activity log browser over a users tree: the line of each login file, the file of the
// running login left out, the user and month filters, and the way back to the file.

#include "dialogs/UsersTreeFixture.h"

#include "console/dialogs/events/CActivityLogDlg.h"
#include "console/dialogs/events/CEventsDlg.h"
#include "console/document/UserFolders.h"
#include "platform/afx/Button.h"
#include "platform/afx/ListBox.h"

#include <functional>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines Shown(CDialog& dialog) {
    return ListLines(dialog, CActivityLogDlg::IDC_LIST);
}

void Select(CDialog& dialog, const std::string& line) {
    SelectLine(dialog, CActivityLogDlg::IDC_LIST, line);
}

void Click(CDialog& dialog, UINT id) {
    ClickButton(dialog, id);
}

// Fills the users tree with logins whose file names are month, day, hour and minute, a dot and the
// seconds: 03141502.07 is listed as 03\14 15:02:07.
class ActivityLogBrowser : public UsersTreeFixture {
protected:
    void SetUp() override {
        // The fixture's own set-up goes first, as the users, files and document used below belong
        // to it.
        UsersTreeFixture::SetUp();
        AddUser("oper", "Oper Ator");
        AddUser("bob", "Bob Smith");
        AddUser("ann", "Ann Late"); // no folder at all
        Write("users/oper/03141502.07", "x\n");
        // An empty log file is listed like one with text in it.
        Write("users/oper/12010800.00", "");
        Write("users/bob/12240930.15", "");
        Write("users/bob/01020304.05", "");   // the login now running
        Write("users/bob/notes.txt", "");     // not a login file
        Write("users/stray/12240930.15", ""); // a folder of no user
        // Names the running login's file twice, by its path in the document and by its path on
        // this machine. The list then leaves that file out.
        doc.KeepActivityLog("c:\\site\\users\\bob\\01020304.05", Native("users/bob/01020304.05"));
    }

    int Run(const std::function<void(CDialog&)>& script, CActivityLogDlg* out = nullptr) {
        CActivityLogDlg dialog(services);
        // The script has to be in place before DoModal, and has to end the dialog itself, by
        // EndDialog or by an accepted OK.
        prompts.AnswerModal(script);
        const int result = dialog.DoModal();
        if (out) {
            // The dialog dies with this call, so the chosen line is copied out for the caller.
            out->m_strSelection = dialog.m_strSelection;
        }
        return result;
    }
};

TEST_F(ActivityLogBrowser, ListsEveryLoginButTheRunningOne) {
    Lines lines;
    // The lines are read inside the script, while the dialog is still up. They come sorted by user
    // and then by stamp, although oper was added before bob.
    Run([&](CDialog& dialog) {
        lines = Shown(dialog);
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(lines,
              (Lines{"bob\t12\\24 09:30:15", "oper\t03\\14 15:02:07", "oper\t12\\01 08:00:00"}));
}

TEST_F(ActivityLogBrowser, MonthAndUserFiltersNarrowTheList) {
    struct Step {
        const char* name;
        std::string select; // empty: keep the selection
        UINT box;
        Lines shown;
        bool userTicked;
        bool monthTicked;
    };
    // The steps share one dialog and build on each other, so their order matters. A tick takes its
    // user or month from the selected line: oper's December line also keeps bob's. The fourth step
    // leaves the list as it was, since bob has a single listed login, and shows only in the month
    // box.
    const Step steps[] = {
        {"a box without a selection clears itself",
         "",
         CActivityLogDlg::IDC_USER_ONLY,
         {"bob\t12\\24 09:30:15", "oper\t03\\14 15:02:07", "oper\t12\\01 08:00:00"},
         false,
         false},
        {"December of every user",
         "oper\t12\\01 08:00:00",
         CActivityLogDlg::IDC_MONTH_ONLY,
         {"bob\t12\\24 09:30:15", "oper\t12\\01 08:00:00"},
         false,
         true},
        {"the user narrows December",
         "bob\t12\\24 09:30:15",
         CActivityLogDlg::IDC_USER_ONLY,
         {"bob\t12\\24 09:30:15"},
         true,
         true},
        {"every month of that user",
         "bob\t12\\24 09:30:15",
         CActivityLogDlg::IDC_MONTH_ONLY,
         {"bob\t12\\24 09:30:15"},
         true,
         false},
        {"every line again",
         "bob\t12\\24 09:30:15",
         CActivityLogDlg::IDC_USER_ONLY,
         {"bob\t12\\24 09:30:15", "oper\t03\\14 15:02:07", "oper\t12\\01 08:00:00"},
         false,
         false},
    };
    Run([&](CDialog& dialog) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // The line to select must be among those the step before left in the list.
            if (!step.select.empty()) {
                Select(dialog, step.select);
            }
            Click(dialog, step.box);
            EXPECT_EQ(Shown(dialog), step.shown);
            EXPECT_EQ(dialog.IsDlgButtonChecked(CActivityLogDlg::IDC_USER_ONLY) != 0,
                      step.userTicked);
            EXPECT_EQ(dialog.IsDlgButtonChecked(CActivityLogDlg::IDC_MONTH_ONLY) != 0,
                      step.monthTicked);
        }
        dialog.EndDialog(IDCANCEL);
    });
}

TEST_F(ActivityLogBrowser, OkWantsASelectionAndLeadsBackToTheFile) {
    // This dialog is never opened. It only receives the selection that Run copies out.
    CActivityLogDlg chosen(services);
    bool stayedOpen = false;
    const int result = Run(
        [&](CDialog& dialog) {
            // Nothing is selected yet, so this OK must leave the dialog open. The second one,
            // after a line is chosen, ends it.
            Click(dialog, IDOK);
            stayedOpen = !static_cast<CActivityLogDlg&>(dialog).IsModalEnded();
            Select(dialog, "oper\t03\\14 15:02:07");
            Click(dialog, IDOK);
        },
        &chosen);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(chosen.m_strSelection, "oper\t03\\14 15:02:07");
    // The way back drops the separators and puts the dot before the seconds. It gives the
    // document's own form of the path, not the one on this machine.
    EXPECT_EQ(CActivityLogDlg::LogFileOf(doc, chosen.m_strSelection),
              "c:\\site\\users\\oper\\03141502.07");
    // Lines no user or no login file could have given lead nowhere.
    for (const char* line :
         {"stray\t12\\24 09:30:15", "oper\t03\\14 15:02", "oper\t../\\14 15:02:07", "oper"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(CActivityLogDlg::LogFileOf(doc, line), "");
    }
}

TEST_F(ActivityLogBrowser, ALineLeadsOnlyToALogFileOfAKnownUsersFolder) {
    AddUser("Night Shift", "Night Shift Crew");
    // Asked of UserFolders, so the expected path follows whatever folder name it makes for a name
    // with a blank.
    const std::string hashed = UserFolders::FolderNameOf("Night Shift");
    struct Case {
        const char* name;
        const char* line;
        std::string file; // empty: nothing opens
    };
    // The path is built from the line and the known users alone: no file is written here for the
    // Night Shift login, yet its path is returned. Some bad stamps, such as 03\1a 15:02:07, are as
    // long as a good one, so checking the length would not be enough.
    const Case cases[] = {
        {"a login's line", "oper\t03\\14 15:02:07", "c:\\site\\users\\oper\\03141502.07"},
        {"a name with a blank, in its hashed folder", "Night Shift\t12\\31 23:59:59",
         "c:\\site\\users\\" + hashed + "\\12312359.59"},
        {"a user climbing out", "..\t03\\14 15:02:07", ""},
        {"a user with a separator", "a\\..\\b\t03\\14 15:02:07", ""},
        {"a user with a drive", "c:\t03\\14 15:02:07", ""},
        {"no user", "\t03\\14 15:02:07", ""},
        {"no tab", "oper 03\\14 15:02:07", ""},
        {"letters in the stamp", "oper\t03\\1a 15:02:07", ""},
        {"dots in the stamp", "oper\t..\\14 15:02:07", ""},
        {"a short stamp", "oper\t3\\14 15:02:07", ""},
        {"more after the stamp", "oper\t03\\14 15:02:07\\..", ""},
        {"an empty line", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CActivityLogDlg::LogFileOf(doc, c.line), c.file);
    }
    // A line must carry the user's name. The folder name made from it is not a user, even though
    // that folder belongs to one.
    const std::string folderLine = hashed + "\t12\\31 23:59:59";
    EXPECT_EQ(CActivityLogDlg::LogFileOf(doc, folderLine), "");
}

} // namespace
