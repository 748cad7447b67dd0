// The events list over events and activity log files in a users tree: reading whole lines and
// the line limit, the kind filters, the response box, the memo, and the still of a
// "Video Capture" line to view, delete and print, named only inside the capture root.

#include "dialogs/UsersTreeFixture.h"

#include "console/dialogs/common/ColumnHeadings.h"
#include "console/dialogs/events/CEventsDlg.h"
#include "console/dialogs/events/EventLines.h"
#include "console/dialogs/events/EventsPrinting.h"
#include "console/dialogs/memo/CMemoDlg.h"
#include "platform/afx/Button.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Static.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/TabbedText.h"

#include <QListWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A log line is the stamp, three blanks, a TAB, the kind, a TAB and the text. The stamp has two
// blanks between date and time, as in "03/07/02  09:00:01".
std::string Line(const std::string& stamp, const std::string& kind, const std::string& text) {
    return stamp + "   \t" + kind + "\t" + text;
}

const std::string kAlarm = Line("03/07/02  09:00:01", "ALARM", "Door 4 open");
// The text begins with a TAB of its own, and the backslash stands for a line break. The response
// box is expected to drop the first and to show the second as a new line.
const std::string kNote = Line("03/07/02  09:01:00", "Note", "\tguard sent\\all clear");
const std::string kAccess = Line("03/07/02  09:02:00", "Access", "Card 12 at gate");
// The stamp names the still: month 03 is the folder, and day, hour, minute and second make the
// file 07090531. The tests that view, delete or print rely on this stamp.
const std::string kVideo = Line("03/07/02  09:05:31", "Video Capture", "Camera 3");
const std::string kMemo = Line("03/07/02  09:06:00", "Memo", "checked\\twice");
// Of a kind that none of the filter boxes governs, so it stays in the list through every step of
// the filter test.
const std::string kLogIn = Line("03/07/02  08:59:00", "Log In", "bob");

std::string FileOf(const Lines& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        // Every line gets a plain line feed, the last one too. Cases about carriage returns or a
        // missing last line end build their bytes by hand instead.
        bytes += line + "\n";
    }
    return bytes;
}

Lines Shown(CDialog& dialog) {
    return ListLines(dialog, CEventsDlg::IDC_LIST);
}

void Select(CDialog& dialog, const std::string& line) {
    SelectLine(dialog, CEventsDlg::IDC_LIST, line);
}

void Click(CDialog& dialog, UINT id) {
    ClickButton(dialog, id);
}

bool Enabled(CDialog& dialog, UINT id) {
    // Turns the window's BOOL into a real bool, which the tests compare with the bool in their
    // case tables.
    return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE;
}

// Stands in for the printer: it records what it is asked to print and answers with the outcome set
// beforehand. A call is recorded even when the outcome is a failure, so the counts are those of
// attempts, not of pages.
class RecordingPrinter : public EventsPrinting {
public:
    Outcome PrintListing(const std::string& title, const Lines& lines) override {
        listings.emplace_back(title, lines);
        return outcome;
    }
    Outcome PrintStill(const std::string& file, const Lines& caption) override {
        stills.emplace_back(file, caption);
        return outcome;
    }
    Outcome outcome = Outcome::Printed;
    std::vector<std::pair<std::string, Lines>> listings;
    std::vector<std::pair<std::string, Lines>> stills;
};

class EventsList : public UsersTreeFixture {
protected:
    void SetUp() override {
        UsersTreeFixture::SetUp();
        bob = AddUser("bob", "Bob Smith");
        doc.m_strUserName = "bob";
        // Gives the document one file under both its names, the console's path and the native one.
        // In events mode the dialog reads this file, so the tests write to users/bob/03070859.00
        // before they open it.
        doc.KeepActivityLog("c:\\site\\users\\bob\\03070859.00", Native("users/bob/03070859.00"));
        services.currentUser = bob;
    }

    // Runs the dialog in events mode (logFile empty) or on an activity log file.
    int Run(const std::function<void(CEventsDlg&)>& script, const std::string& logFile = "") {
        CEventsDlg dialog(services, &printer);
        dialog.m_bUserLog = logFile.empty() ? 0 : 1;
        dialog.m_strLogFile = logFile;
        // The cast holds because the first modal dialog after this call is the one created here.
        // Dialogs opened from within a script, such as the memo box, need an AnswerModal of their
        // own.
        prompts.AnswerModal([&](CDialog& shown) { script(static_cast<CEventsDlg&>(shown)); });
        const int result = dialog.DoModal();
        // The dialog is a local, so the name of the still is copied out for checks made after Run.
        captureFile = dialog.m_strCaptureFile;
        return result;
    }

    CUserSetup* bob = nullptr;
    RecordingPrinter printer;
    std::string captureFile;
};

TEST_F(EventsList, ReadsWholeLinesAndStopsEventsPastTheLimit) {
    Lines many;
    // The <= makes one line more than the limit: the numbers 0 to kMaxEvents are kMaxEvents + 1
    // lines, the smallest count that brings the message.
    for (size_t i = 0; i <= CEventsDlg::kMaxEvents; ++i) {
        many.push_back(Line("03/07/02  09:00:00", "Access", "Card " + std::to_string(i)));
    }
    const std::string longLine = Line("03/07/02  09:00:00", "Note", std::string(300, 'n'));
    struct Case {
        const char* name;
        std::string bytes;
        bool activityLog;
        size_t lines;
        Lines messages;
    };
    // Past the limit the lines are still all listed and the message comes on top; an activity log
    // of the same length brings no message. The fourth case ends without a line end, so its last
    // line must count as well. The fifth has two carriage returns before each line feed, and both
    // must go.
    const Case cases[] = {
        {"32001 events: the message and every line read",
         FileOf(many),
         false,
         CEventsDlg::kMaxEvents + 1,
         {"Too Long List of Events\nPlease, Logout and Login"}},
        {"32001 lines of an activity log: no limit", FileOf(many), true, many.size(), {}},
        {"a line of 300 characters is one line", FileOf({kAlarm, longLine}), false, 2, {}},
        {"empty lines and carriage returns are dropped",
         kAlarm + "\r\n\r\n\n" + kAccess + "\r\n" + kVideo,
         false,
         3,
         {}},
        {"a line end of two carriage returns leaves none on the line",
         kAlarm + "\r\r\n\r\r\n" + kAccess + "\r\r\n",
         false,
         2,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Events mode always opens bob's current log, so those cases overwrite that file, while
        // the activity log case has a file of its own that is named to the dialog.
        const std::string file = c.activityLog ? "users/bob/01010101.01" : "users/bob/03070859.00";
        Write(file, c.bytes);
        // The prompts collect messages over the whole test. Only those after this count belong to
        // the present case.
        const size_t before = prompts.Messages().size();
        Lines shown;
        Lines kept;
        Run(
            [&](CEventsDlg& dialog) {
                shown = Shown(dialog);
                kept = dialog.m_Lines;
                dialog.EndDialog(IDOK);
            },
            c.activityLog ? "c:\\site\\users\\bob\\01010101.01" : "");
        EXPECT_EQ(shown.size(), c.lines);
        // The dialog's own lines and the rows of the list box have to agree, in number and in
        // order.
        EXPECT_EQ(kept, shown);
        for (const std::string& line : kept) {
            EXPECT_TRUE(line.find_first_of("\r\n") == std::string::npos) << line;
        }
        const Lines texts = prompts.Texts();
        EXPECT_EQ(Lines(texts.begin() + static_cast<long>(before), texts.end()), c.messages);
    }
    // Starts with a dummy entry, so an empty result proves that the dialog opened and listed
    // nothing for a missing file, not that the script was never run.
    Lines shown{"x"};
    Run(
        [&](CEventsDlg& dialog) {
            shown = Shown(dialog);
            dialog.EndDialog(IDOK);
        },
        "c:\\site\\users\\bob\\missing.00");
    EXPECT_TRUE(shown.empty());
    // The long line is read whole, its stamp with it.
    Write("users/bob/long.00", FileOf({longLine, kAlarm}));
    EXPECT_EQ(EventLines::ReadLines(EventLines::StoredLogOnDisk("c:\\site\\users\\bob\\long.00")),
              (Lines{longLine, kAlarm}));
}

// The heading's words stand over the list's columns: the event kind and its description start
// at the list's stops in the heading as in the rows, date and time share the first column.
TEST_F(EventsList, TheHeadingStandsOverTheColumns) {
    Write("users/bob/03070859.00", FileOf({kAlarm}));
    std::string heading;
    QList<int> headingStops;
    QList<int> listStops;
    Run([&](CEventsDlg& dialog) {
        // The stops are read while the dialog is open, as its controls and their widgets are there
        // only for that time.
        heading = dialog.GetDlgItemText(CEventsDlg::IDC_HEADS);
        headingStops = mor::afx::TabStopPixels(
            mor::afx::WindowWidget(dialog.GetDlgItem(CEventsDlg::IDC_HEADS)));
        listStops = mor::afx::TabStopPixels(
            mor::afx::WindowWidget(dialog.GetDlgItem(CEventsDlg::IDC_LIST)));
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(heading, "Date          Time\tEvent\tDescription");
    // The expected stops are given in dialog units and converted to pixels, so the check holds for
    // whatever font size the units are based on.
    EXPECT_EQ(listStops, (QList<int>{DialogUnitsToPixelsX(75), DialogUnitsToPixelsX(170),
                                     DialogUnitsToPixelsX(300)}));
    EXPECT_EQ(headingStops, listStops);
}

TEST(ColumnHeadingsTest, TheColumnsWordsAreSetApartByTabs) {
    struct Case {
        const char* name;
        const char* heading;
        int wordsInFirstColumn;
        const char* tabbed;
    };
    // Longer runs of blanks separate the columns, while the single blank in "User Name" belongs to
    // the words. The number says how many words share the first column: with 2, the gap between
    // Date and Time stays as written and the gaps after it become TABs.
    const Case cases[] = {
        {"the events heading: date and time share a column",
         "Date          Time            Event                                      Description", 2,
         "Date          Time\tEvent\tDescription"},
        {"the users heading: words of two", "User Name        Full Name", 1,
         "User Name\tFull Name"},
        {"blanks around the heading go", "  Name   Level  ", 1, "Name\tLevel"},
        {"one word", "Name", 1, "Name"},
        {"nothing", "", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TabbedHeading(c.heading, c.wordsInFirstColumn), c.tabbed);
    }
}

TEST_F(EventsList, BoxesFilterByKind) {
    Write("users/bob/03070859.00", FileOf({kLogIn, kAlarm, kNote, kAccess, kVideo, kMemo}));
    const Lines every{kLogIn, kAlarm, kNote, kAccess, kVideo, kMemo};
    struct Step {
        const char* name;
        UINT box;
        Lines shown;
    };
    // Clearing a box takes only that kind out of the rows shown, so clearing Alarms leaves the
    // note. Ticking a box, or clearing All, fills the list afresh from all boxes, and with Alarms
    // off the note is then left out too. That is why the last step shows neither kAlarm nor kNote.
    const Step steps[] = {
        {"clearing Alarms keeps the notes",
         CEventsDlg::IDC_ALARMS,
         {kLogIn, kNote, kAccess, kVideo, kMemo}},
        {"clearing Capture", CEventsDlg::IDC_CAPTURE, {kLogIn, kNote, kAccess, kMemo}},
        {"ticking Alarms refills without the video",
         CEventsDlg::IDC_ALARMS,
         {kLogIn, kAlarm, kNote, kAccess, kMemo}},
        {"clearing Access", CEventsDlg::IDC_ACCESS, {kLogIn, kAlarm, kNote, kMemo}},
        {"clearing Memo", CEventsDlg::IDC_MEMO_BOX, {kLogIn, kAlarm, kNote}},
        {"All shows every line and ticks every box", CEventsDlg::IDC_ALL, every},
        {"with All ticked, clearing Access changes nothing", CEventsDlg::IDC_ACCESS, every},
        {"with All ticked, clearing Alarms changes nothing", CEventsDlg::IDC_ALARMS, every},
        {"clearing All applies the boxes as they now stand",
         CEventsDlg::IDC_ALL,
         {kLogIn, kVideo, kMemo}},
    };
    Run([&](CEventsDlg& dialog) {
        EXPECT_EQ(Shown(dialog), every);
        // The steps build on each other: each click flips a box whose state comes from the steps
        // before, so they cannot be reordered or run singly.
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            Click(dialog, step.box);
            EXPECT_EQ(Shown(dialog), step.shown);
        }
        dialog.EndDialog(IDOK);
    });
}

TEST_F(EventsList, TheSelectedLineShowsItsTextAndOffersItsStill) {
    Write("users/bob/03070859.00", FileOf({kAlarm, kNote, kVideo, kMemo}));
    struct Case {
        const char* name;
        std::string line;
        UINT clearBox; // 0: every box as opened
        std::string response;
        std::string label;
        bool still;
    };
    // The label tells the kinds apart: "&Response" with its access key for a note, "Memo" for a
    // memo and plain "Response" for the rest. Only a video capture enables View and Delete and
    // turns Print into "Pr. Cap.".
    const Case cases[] = {
        {"a note", kNote, 0, "guard sent\r\nall clear", "&Response", false},
        {"a memo", kMemo, 0, "checked\r\ntwice", "Memo", false},
        {"an alarm", kAlarm, 0, "", "Response", false},
        {"a video capture", kVideo, 0, "", "Response", true},
        {"a video capture with Capture cleared and All ticked", kVideo, CEventsDlg::IDC_CAPTURE, "",
         "Response", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&](CEventsDlg& dialog) {
            // Clears the box, then ticks All, which brings the video line back into the list. The
            // still has to be offered again with it.
            if (c.clearBox) {
                Click(dialog, c.clearBox);
                Click(dialog, CEventsDlg::IDC_ALL);
            }
            Select(dialog, c.line);
            EXPECT_EQ(dialog.GetDlgItem(CEventsDlg::IDC_RESPONSE)->GetWindowText(), c.response);
            EXPECT_EQ(dialog.GetDlgItem(CEventsDlg::IDC_RESPONSE_LABEL)->GetWindowText(), c.label);
            EXPECT_EQ(Enabled(dialog, CEventsDlg::IDC_VIEW), c.still);
            EXPECT_EQ(Enabled(dialog, CEventsDlg::IDC_DELETE), c.still);
            EXPECT_EQ(dialog.GetDlgItem(CEventsDlg::IDC_PRINT)->GetWindowText(),
                      c.still ? "Pr. Cap." : "&Print");
            // A box clicked lets the line go.
            Click(dialog, CEventsDlg::IDC_ALARMS);
            // This holds even with All ticked, where the click leaves the rows as they are: the
            // selection goes, and View and the Print caption fall back with it.
            EXPECT_FALSE(Enabled(dialog, CEventsDlg::IDC_VIEW));
            EXPECT_EQ(dialog.GetDlgItem(CEventsDlg::IDC_PRINT)->GetWindowText(), "&Print");
            dialog.EndDialog(IDOK);
        });
    }
}

TEST_F(EventsList, TheResponseBoxPassesTheFocusOn) {
    Write("users/bob/03070859.00", FileOf({kNote}));
    Run([&](CEventsDlg& dialog) {
        CWnd* response = dialog.GetDlgItem(CEventsDlg::IDC_RESPONSE);
        response->SetFocus();
        // Handles the messages still queued after SetFocus, so the focus has settled before it is
        // read.
        mor::afx::test::Pump();
        EXPECT_NE(CWnd::GetFocus(), response);
        // The focus must have moved to another window; losing it altogether would satisfy the
        // check above as well.
        EXPECT_NE(CWnd::GetFocus(), nullptr);
        dialog.EndDialog(IDOK);
    });
}

TEST_F(EventsList, AStillIsNamedOnlyInsideTheCaptureRoot) {
    struct Case {
        const char* name;
        std::string logFile; // empty: events mode
        std::string line;
        std::string still;
    };
    // The stamp 03/07/02 09:05:31 becomes folder 03 and file 07090531, without the year. The
    // user's folder comes from the log's path, or from the login name in events mode. An empty
    // name is the refusal, for a stamp that is not a proper date as well as for a log that does
    // not lie directly in a user's folder.
    const Case cases[] = {
        {"bob's activity log", "c:\\site\\users\\bob\\03070859.00", kVideo,
         "c:\\site\\capture\\bob\\03\\07090531.tga"},
        {"events mode: the name typed at login", "", kVideo,
         "c:\\site\\capture\\bob\\03\\07090531.tga"},
        {"a stamp with letters", "c:\\site\\users\\bob\\03070859.00",
         Line("03/0x/02  09:05:31", "Video Capture", "Camera 3"), ""},
        {"a stamp with \"..\"", "c:\\site\\users\\bob\\03070859.00",
         Line("../07/02  09:05:31", "Video Capture", "Camera 3"), ""},
        {"a month out of range", "c:\\site\\users\\bob\\03070859.00",
         Line("13/07/02  09:05:31", "Video Capture", "Camera 3"), ""},
        {"a line without a TAB", "c:\\site\\users\\bob\\03070859.00",
         "03/07/02  09:05:31   Video Capture", ""},
        {"a log outside the users folder", "c:\\site\\other\\bob\\03070859.00", kVideo, ""},
        {"a log in a folder that climbs", "c:\\site\\users\\..\\bob\\03070859.00", kVideo, ""},
        {"a log deeper than a user's folder", "c:\\site\\users\\bob\\x\\03070859.00", kVideo, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turns the console's path into one relative to the test tree, so each log is written
        // where its path points. The refused paths thus belong to files that exist: "users/../bob"
        // lands beside the users folder.
        const std::string relative = c.logFile.empty() ? "users/bob/03070859.00" : [&] {
            std::string path = c.logFile.substr(std::string("c:\\site\\").size());
            std::replace(path.begin(), path.end(), '\\', '/');
            return path;
        }();
        Write(relative, FileOf({c.line}));
        // A value the dialog would not return, so an empty name must come from the call in the
        // script.
        std::string named = "x";
        Run(
            [&](CEventsDlg& dialog) {
                Select(dialog, c.line);
                named = dialog.GetCaptureFileName();
                dialog.EndDialog(IDOK);
            },
            c.logFile);
        EXPECT_EQ(named, c.still);
    }
    // StillOf gives the part below the capture root and takes the extension from its caller, here
    // ".jpg" instead of ".tga".
    EXPECT_EQ(EventLines::StillOf("bob", kVideo, ".jpg"), "bob\\03\\07090531.jpg");
}

TEST_F(EventsList, ViewEndsWithTheStillOrSaysThereIsNone) {
    Write("users/bob/03070859.00", FileOf({kAlarm, kVideo}));
    EXPECT_EQ(Run([&](CEventsDlg& dialog) {
                  // Disabled without a line; the command alone still finds no still.
                  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CEventsDlg::IDC_VIEW, BN_CLICKED), 0);
                  EXPECT_FALSE(dialog.IsModalEnded());
                  Select(dialog, kVideo);
                  Click(dialog, CEventsDlg::IDC_VIEW);
              }),
              CEventsDlg::kViewResult);
    // The test writes no such file, so View hands over the name worked out from the line and does
    // not depend on the still being there.
    EXPECT_EQ(captureFile, "c:\\site\\capture\\bob\\03\\07090531.tga");
    EXPECT_EQ(prompts.Texts(), Lines{"No Such Capture File"});
}

TEST_F(EventsList, ADirectShowBuildShowsTheStillOutsideWhenTheProfileSaysSo) {
    Write("users/bob/03070859.00", FileOf({kVideo}));
    struct Case {
        const char* name;
        std::optional<int> setting;
        int result;
        Lines opened;
    };
    // The order matters, because both cases share one profile: the first needs the setting never
    // written, the second then stores 1 over the 0 that the first left behind.
    const Case cases[] = {
        {"no setting: the console shows it, and 0 is stored",
         std::nullopt,
         CEventsDlg::kViewResult,
         {}},
        {"1: the desktop's viewer, the list stays open",
         1,
         IDOK,
         {"c:\\site\\capture\\bob\\03\\07090531.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting) {
            ASSERT_TRUE(services.Settings().Write(Profile::UseOutsideCaptureDisplay, *c.setting));
        }
        Lines opened;
        // Built here and not through Run, because the extension, the build flag and the function
        // that opens the viewer must be set before DoModal.
        CEventsDlg dialog(services, &printer);
        dialog.m_strStillExtension = ".jpg";
        dialog.m_bOutsideDisplayBuild = true;
        // Takes the place of the desktop's viewer: it notes the file and reports success, so
        // nothing is started outside the test.
        dialog.m_openOutside = [&](const std::string& file) {
            opened.push_back(file);
            return true;
        };
        prompts.AnswerModal([&](CDialog& shown) {
            Select(shown, kVideo);
            Click(shown, CEventsDlg::IDC_VIEW);
            // In the first case View has already ended the dialog with kViewResult, and a second
            // EndDialog could replace that result. In the second the list stays open and has to be
            // closed here.
            if (!shown.IsModalEnded()) {
                shown.EndDialog(IDOK);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(services.Settings().Get(Profile::UseOutsideCaptureDisplay),
                  c.setting.value_or(0));
        // Get alone could return 0 as a default. This checks that the value was really written to
        // the store.
        EXPECT_TRUE(services.store.HasValue(FakeConsoleServices::kSettingsKey, "Settings",
                                            "UseOutsideCaptureDisplay"));
    }
}

TEST_F(EventsList, DeleteRemovesTheStillAndRecordsIt) {
    const std::string doctored = Line("../07/02  09:05:31", "Video Capture", "Camera 3");
    // Its stamp gives folder 04 and file 01100000.tga, the very path where the test puts a folder
    // with something in it.
    const std::string other = Line("04/01/02  10:00:00", "Video Capture", "Camera 5");
    Write("users/bob/03070859.00", FileOf({kVideo, doctored, other}));
    const auto still = Write("capture/bob/03/07090531.tga", "still");
    // A folder where a still should be cannot be removed: that is no "Already Deleted".
    Write("capture/bob/04/01100000.tga/keep", "x");
    Run(
        [&](CEventsDlg& dialog) {
            Select(dialog, kVideo);
            Click(dialog, CEventsDlg::IDC_DELETE);
            // The line stays in the list after its still is gone, so it can be chosen again. The
            // second attempt finds no file and is told so.
            Select(dialog, kVideo);
            Click(dialog, CEventsDlg::IDC_DELETE);
            Select(dialog, doctored);
            Click(dialog, CEventsDlg::IDC_DELETE);
            Select(dialog, other);
            Click(dialog, CEventsDlg::IDC_DELETE);
            EXPECT_EQ(Shown(dialog), (Lines{kVideo, doctored, other}));
            dialog.EndDialog(IDOK);
        },
        "c:\\site\\users\\bob\\03070859.00");
    EXPECT_FALSE(std::filesystem::exists(still));
    EXPECT_TRUE(std::filesystem::exists(Native("capture/bob/04/01100000.tga/keep")));
    const auto activities = services.Activities();
    // Four attempts leave one record, that of the deletion that succeeded. It names the still by
    // its path below the capture root.
    ASSERT_EQ(activities.size(), 1u);
    EXPECT_EQ(activities[0].first, "\tVideo Deleted\tbob\\03\\07090531.tga");
    const Lines texts = prompts.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Capture File Already Deleted");
    EXPECT_EQ(texts[1], "No Such Capture File");
    // rfind from position 0 tests only how the text begins; what follows the line break is left
    // open.
    EXPECT_EQ(texts[2].rfind("Capture File Not Deleted\n", 0), 0u);
}

TEST_F(EventsList, AMemoIsRecordedAndTheFileReadAgain) {
    const std::string path = "users/bob/03070859.00";
    Write(path, FileOf({kAlarm}));
    // What the application writes for the memo.
    const std::string added = Line("03/07/02  09:30:00", "Memo", "first\t\t\\second");
    Lines after;
    Run([&](CEventsDlg& dialog) {
        EXPECT_TRUE(Enabled(dialog, CEventsDlg::IDC_MEMO));
        // Queued before the click, because the click opens the memo box and comes back only when
        // that box is closed.
        prompts.AnswerModal([&](CDialog& memo) {
            EXPECT_EQ(memo.GetWindowText(), "Memo");
            memo.GetDlgItem(CMemoDlg::IDC_TEXT)->SetWindowText("first\nsecond");
            // The fake services record the activity, and the test itself writes the new line to
            // the file. This must happen before OK, since the list reads the file again once the
            // box has closed.
            Write(path, FileOf({kAlarm, added}));
            Click(memo, IDOK);
        });
        Click(dialog, CEventsDlg::IDC_MEMO);
        after = Shown(dialog);
        // A cancelled memo must leave no trace: the count of activities below is still 1 after
        // both rounds.
        prompts.AnswerModal([&](CDialog& memo) { Click(memo, IDCANCEL); });
        Click(dialog, CEventsDlg::IDC_MEMO);
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(after, (Lines{kAlarm, added}));
    const auto activities = services.Activities();
    ASSERT_EQ(activities.size(), 1u);
    // The memo box's one-line form of the two lines typed.
    EXPECT_EQ(activities[0].first, "Memo\t" + CMemoDlg::OneLineForm("first\r\nsecond"));
    // A stored log takes no memo.
    Run(
        [&](CEventsDlg& dialog) {
            EXPECT_FALSE(Enabled(dialog, CEventsDlg::IDC_MEMO));
            dialog.EndDialog(IDOK);
        },
        "c:\\site\\users\\bob\\03070859.00");
}

TEST_F(EventsList, PrintsTheListingOrTheStill) {
    Write("users/bob/03070859.00", FileOf({kAlarm, kVideo, "no tab here"}));
    Write("capture/bob/03/07090531.tga", "still");
    // Four prints in turn: the listing, the still, the still again with no picture, and the
    // listing again with no printer. That gives two recorded calls of each kind, and two messages
    // from the failed ones.
    Run([&](CEventsDlg& dialog) {
        Click(dialog, CEventsDlg::IDC_PRINT);
        Select(dialog, kVideo);
        Click(dialog, CEventsDlg::IDC_PRINT);
        printer.outcome = EventsPrinting::Outcome::NoPicture;
        Click(dialog, CEventsDlg::IDC_PRINT);
        // An empty text leaves no line selected, so Print is back to the whole listing.
        Select(dialog, "");
        printer.outcome = EventsPrinting::Outcome::NoPrinter;
        Click(dialog, CEventsDlg::IDC_PRINT);
        dialog.EndDialog(IDOK);
    });
    ASSERT_EQ(printer.listings.size(), 2u);
    EXPECT_EQ(printer.listings[0].first, "Log File Of The User: Bob Smith");
    EXPECT_EQ(
        printer.listings[0].second,
        (Lines{"03/07/02  09:00:01  ALARM                          Door 4 open",
               "03/07/02  09:05:31  Video Capture                  Camera 3", "no tab here"}));
    ASSERT_EQ(printer.stills.size(), 2u);
    EXPECT_EQ(printer.stills[0].first, "c:\\site\\capture\\bob\\03\\07090531.tga");
    ASSERT_EQ(printer.stills[0].second.size(), 2u);
    EXPECT_EQ(printer.stills[0].second[0], "Capture File c:\\site\\capture\\bob\\03\\07090531.tga");
    // Only the beginning is compared; the form in which the date and time follow is not fixed by
    // this test.
    EXPECT_EQ(printer.stills[0].second[1].rfind("Capture Date/Time ", 0), 0u);
    EXPECT_EQ(prompts.Texts(), (Lines{"No Such Capture File", "No Printer Available"}));
    // A stored log's title names its user's folder.
    Run(
        [&](CEventsDlg& dialog) {
            // The outcome is still NoPrinter from the run before, yet the call is recorded, so the
            // title can be checked. It shows the folder name "bob", where events mode shows the
            // full name "Bob Smith".
            Click(dialog, CEventsDlg::IDC_PRINT);
            dialog.EndDialog(IDOK);
        },
        "c:\\site\\users\\bob\\03070859.00");
    ASSERT_EQ(printer.listings.size(), 3u);
    EXPECT_EQ(printer.listings[2].first, "Log File Of The User: bob");
}

TEST_F(EventsList, ScreenshotOfTheEventsList) {
    Write("users/bob/03070859.00", FileOf({kLogIn, kAlarm, kNote, kAccess, kVideo, kMemo}));
    const std::filesystem::path file = folder / "events.png";
    Run([&](CEventsDlg& dialog) {
        // Selecting the note fills the response box, so the picture shows the list with a text
        // below its label. The pump then lets the dialog draw before it is saved.
        Select(dialog, kNote);
        mor::afx::test::Pump();
        EXPECT_TRUE(dialog.SaveScreenshot(file.string()));
        dialog.EndDialog(IDOK);
    });
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    std::filesystem::copy_file(file, std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "events.png",
                               std::filesystem::copy_options::overwrite_existing);
}

} // namespace
