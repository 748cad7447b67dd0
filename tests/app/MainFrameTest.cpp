// The main frame's commands on the sample site: the setup commands follow the user's rights,
// the monitor tool bar picks the monitors for switcher programming, the site-type tool bar's
// press starts a placement, a user idle inside a dialog is logged out, and the activity log
// browser opens only a log of a user folder; the Activity Log command and the top bar's Events
// button open the real browser and events list.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "afx/AfxTestSupport.h"
#include "console/dialogs/events/CActivityLogDlg.h"
#include "console/dialogs/events/CEventsDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/DC.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/GdiObjects.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/win/Clock.h"

#include <chrono>
#include <map>

namespace mor::app::test {
namespace {

// These tests drive the running main frame from outside, with the messages and update calls the
// framework would make, and read the result from its tool bars, the recorded prompts, the activity
// lines and the site document. The fixture logs an operator on and keeps pointers to the frame and
// that user; most tests first set the user's rights, then send a command. Dialogs are met in two
// ways: a function in `frame->m_dialogs` takes a dialog's place, while `prompts->AnswerModal` lets
// the dialog open and scripts the answer. Either has to be in place before the command, which
// returns only once its dialog has ended. The site tool bar's press rule is also tested alone,
// without an application.
class MainFrameTest : public AppTest {
protected:
    // The base set-up and the login come first because the frame and the user are read from the
    // running application. An ASSERT inside a helper returns from that helper only, so the wrapper
    // is what stops this set-up when the login fails.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnSampleSite());
        frame = app->MainFrame();
        ASSERT_NE(frame, nullptr);
        user = app->CurrentUser();
        ASSERT_NE(user, nullptr);
    }

    // Asks the frame for the state of one command and returns the enabled and checked marks it
    // gave. TRUE has a command without a handler disabled, as in MFC, so an unhandled id reads as
    // off.
    RecordedCmdUI Update(UINT id) {
        RecordedCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(frame, TRUE);
        return ui;
    }
    // Sent, not posted: the handler, with any modal dialog it runs, has finished when this
    // returns, so a test can check results on the next line. The id is the low word and the
    // notification the high word; the last 0 says that no control sent it.
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    CMainFrame* frame = nullptr;
    CUserSetup* user = nullptr;
};

TEST_F(MainFrameTest, EachRightEnablesOnlyItsOwnSetupCommands) {
    struct Case {
        const char* right;
        // Kept in ascending order, because the ids are collected in that order and the vectors are
        // compared element by element.
        std::vector<UINT> enabled; // besides 33022, which is always enabled
    };
    // The strings are keys of the rights map, spelling included; a corrected spelling would be a
    // different key. The ids 33004 and 33016 to 33019 stand in no list, so they are expected to
    // stay off whichever single right is held.
    const Case cases[] = {
        {"Activity Log", {33000}},
        {"Alarm Responses", {33001}},
        {"Edit Map", {33002}},
        {"Initial Setup", {33003}},
        {"Macro", {33005, 33021}},
        {"Matrix Switcher", {33006}},
        {"Data Managmnt", {33007, 33008, 33009, 33012, 33013, 33014, 33015}},
        {"Monitor Plan", {33010}},
        {"New Map", {33011}},
        {"System DownLoad", {}}, // "download" is 0
        {"Time Schedule", {33020}},
        {"Users", {33023}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        // Without this the rights of earlier cases would add up and their commands would show as
        // enabled too.
        user->m_Rights.RemoveAll();
        if (*c.right) {
            user->m_Rights.SetAt(c.right, "");
        }
        std::vector<UINT> enabled;
        for (UINT id = 33000; id <= 33023; ++id) {
            if (id != 33022 && Update(id).enabled) {
                enabled.push_back(id);
            }
        }
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_TRUE(Update(33022).enabled);
    }
}

TEST_F(MainFrameTest, DownloadsNeedTheSettingAndTheRight) {
    struct Case {
        int download;
        bool right;
        bool enabled;
    };
    // Setting and right are both needed: of the four combinations only download 1 with the right
    // enables 33016 to 33018.
    const Case cases[] = {{0, true, false}, {0, false, false}, {1, false, false}, {1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "download " << c.download << " right " << c.right);
        // Written while the console is running, so the last case passes only if the change from 0
        // to 1 is noticed without a restart.
        WriteProfile("settings", "download", c.download);
        user->m_Rights.RemoveAll();
        if (c.right) {
            user->m_Rights.SetAt("System DownLoad", "");
        }
        for (UINT id = 33016; id <= 33018; ++id) {
            EXPECT_EQ(Update(id).enabled, c.enabled) << id;
        }
    }
}

TEST_F(MainFrameTest, OpenOnLoginCheckMarksFollowTheBitsOnlyWithTheRight) {
    struct Case {
        bool right;
        int bits;
        // The bits do not run in the order of the ids: bit 2 checks 33007, bit 1 checks 33008 and
        // bit 4 checks 33009. So 1 gives {false, true, false}, and 7 checks all three.
        std::vector<bool> checks; // 33007, 33008, 33009
    };
    const Case cases[] = {
        {true, 2, {true, false, false}},   {true, 1, {false, true, false}},
        {true, 4, {false, false, true}},   {true, 7, {true, true, true}},
        {false, 7, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bits " << c.bits << " right " << c.right);
        user->m_Rights.RemoveAll();
        if (c.right) {
            user->m_Rights.SetAt("Data Managmnt", "");
        }
        // The bits are set whether or not the user has the right; the last case shows that 7
        // without the right still gives no check mark.
        app->SetOpenOnLogin(c.bits);
        std::vector<bool> checks;
        for (UINT id = 33007; id <= 33009; ++id) {
            checks.push_back(Update(id).checked);
        }
        EXPECT_EQ(checks, c.checks);
    }
}

TEST_F(MainFrameTest, TheChosenMonitorsGiveTheSwitcherItsHeadingAndTarget) {
    user->m_Rights.SetAt("Matrix Switcher", "");
    // Sets the limit for the choice below: button 32908 stands for monitor 9, which 8 monitors
    // leave out, so pressing it counts as no choice.
    AppTestAccess::Monitors(*app) = 8;
    std::vector<ConsoleDialogs::SwitcherTarget> programmed;
    frame->m_dialogs.switcher = [&](const ConsoleDialogs::SwitcherTarget& target) {
        programmed.push_back(target);
        return IDOK;
    };
    struct Case {
        const char* name;
        // Monitor n has the button 32899 + n, so 32902 is monitor 3 and 32906 is monitor 7; 32896
        // chooses all.
        std::vector<UINT> presses; // after 33006
        const char* heading;       // null: "No Monitors Selected"
        // The number of the monitor when exactly one is chosen, and -1 for several or all. It is
        // not compared when the heading is null.
        int monitor;
    };
    const Case cases[] = {
        {"all", {32896}, "Monitors Being Programmed: All", -1},
        {"3 and 5", {32902, 32904}, "Monitors Being Programmed: Multiple", -1},
        {"only 7", {32906}, "Monitor Being Programmed: # 7", 7},
        {"7 twice is none", {32906, 32906}, nullptr, 0},
        {"none", {}, nullptr, 0},
        {"only 9 of 8", {32908}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programmed.clear();
        // Messages pile up over the cases, so a refusal is recognised by one more than at this
        // point.
        const size_t messages = prompts->Messages().size();
        // This command only brings up the monitor bar; the switcher dialog waits for Done, 32898.
        Command(33006);
        EXPECT_TRUE(frame->m_wndMonitorBar.IsVisible());
        // The icon buttons are off while the monitor bar shows.
        EXPECT_FALSE(Update(32801).enabled);
        // A press toggles its monitor, which is why 32906 sent twice ends with nothing chosen and
        // is refused like an empty choice.
        for (UINT id : c.presses) {
            Command(id);
        }
        Command(32898);
        if (c.heading) {
            ASSERT_EQ(programmed.size(), 1u);
            EXPECT_EQ(programmed[0].heading, c.heading);
            EXPECT_EQ(programmed[0].monitor, c.monitor);
            EXPECT_FALSE(frame->m_wndMonitorBar.IsVisible());
        } else {
            EXPECT_TRUE(programmed.empty());
            ASSERT_EQ(prompts->Messages().size(), messages + 1);
            EXPECT_EQ(prompts->Messages().back().text, "No Monitors Selected");
            // A refused Done leaves the monitor bar to be closed by Mon Exit. Without it the
            // checks below would find the icon buttons still off.
            Command(32897);
        }
        // Done and Mon Exit leave nothing chosen.
        EXPECT_EQ(frame->m_bMonitorSelected, (std::array<int, 64>{}));
        EXPECT_TRUE(Update(32801).enabled);
    }
}

TEST_F(MainFrameTest, ACommandWithoutItsDialogSaysSo) {
    user->m_Rights.SetAt("Monitor Plan", "");
    frame->m_dialogs.monitorPlan = nullptr; // as a build without the dialog
    Command(33010);
    ASSERT_FALSE(prompts->Messages().empty());
    EXPECT_EQ(prompts->Messages().back().text, "Monitor Plan is not available");
}

TEST_F(MainFrameTest, TheMonitorPlanCommandOpensItsDialog) {
    user->m_Rights.SetAt("Monitor Plan", "");
    // Starts at a value that is not the expected template, so the test fails if no dialog opens.
    UINT opened = 0;
    // The script runs inside the dialog's modal loop and has to end it, or the command below would
    // not return.
    prompts->AnswerModal([&opened](CDialog& dialog) {
        opened = dialog.GetTemplateId();
        dialog.EndDialog(IDCANCEL);
    });
    Command(33010);
    EXPECT_EQ(opened, 1284u);
}

TEST_F(MainFrameTest, TheResponseMacroAndDescriptionCommandsOpenTheirDialogs) {
    user->m_Rights.SetAt("Alarm Responses", "");
    // One right serves two of the cases: "Macro" covers both 33005 and 33021.
    user->m_Rights.SetAt("Macro", "");
    struct Case {
        UINT id;
        const char* caption;
    };
    for (const Case c : {Case{33001, "Alarm Responses"}, Case{33005, "Macro"},
                         Case{33021, "Function Description"}}) {
        SCOPED_TRACE(c.caption);
        // Fresh for each case, so a caption left from the case before cannot pass for a dialog
        // that did not open.
        std::string shown;
        prompts->AnswerModal([&](CDialog& dialog) {
            shown = dialog.GetWindowText();
            dialog.EndDialog(IDCANCEL);
        });
        Command(c.id);
        EXPECT_EQ(shown, c.caption);
    }
}

TEST_F(MainFrameTest, IgnoringHandshakingIsRecordedAndChecked) {
    // No right is given first, since this command is open to every user. It toggles: the first
    // press ignores breaches and sets the check mark, the second watches them again and clears it.
    Command(33022);
    EXPECT_TRUE(Update(33022).checked);
    Command(33022);
    EXPECT_FALSE(Update(33022).checked);
    EXPECT_TRUE(InOrder(ActivityLines(*app->SiteDocument()),
                        {"Ignore serial link breaches", "Watch serial link breaches"}));
}

TEST_F(MainFrameTest, AUserIdleInsideADialogIsLoggedOutAndTheDialogEnds) {
    static const DialogTemplate kTemplate{
        .id = 2524, .caption = "Alarm Responses", .cx = 100, .cy = 60};
    user->m_Rights.SetAt("Alarm Responses", "");
    AppTestAccess::AutoLogoutMinutes(*app) = 15;
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2003, 4, 18, 10, 0, 0));
    // Declared after the clock it refers to, so it is destroyed first.
    mor::win::ScopedClock inForce(clock);
    // The login in the set-up ran before the fake clock was in force. Setting the last activity to
    // 10:00 makes the minute of each step the idle time itself.
    AppTestAccess::LastActivity(*app) = std::chrono::system_clock::to_time_t(clock.Now());
    // Neither 0 nor IDCANCEL, so a dialog that was not run cannot match an expected result.
    int result = -1;
    // Runs a real modal dialog owned by the frame, because the test needs a modal loop that the
    // logout can end. Its result is kept outside for the check after the command.
    frame->m_dialogs.alarmResponses = [&] {
        CDialog dialog(kTemplate, frame);
        result = static_cast<int>(dialog.DoModal());
        return result;
    };
    struct Step {
        int minutes;
        bool loggedOut;
    };
    // 14 minutes idle: the dialog stays (the script closes it with Cancel); 15: it ends with 0.
    for (const Step step : {Step{14, false}, Step{15, true}}) {
        SCOPED_TRACE(step.minutes);
        clock.SetLocal(mor::win::MakeLocalTime(2003, 4, 18, 10, step.minutes, 0));
        prompts->AnswerModal([&](CDialog& dialog) {
            // The dialog's loop idles: its owner hears of it.
            frame->SendMessage(WM_ENTERIDLE, MSGF_DIALOGBOX,
                               reinterpret_cast<LPARAM>(dialog.m_hWnd));
            // At 15 minutes the logout has already ended the dialog with 0. Ending it again with
            // Cancel could replace the result the test looks for.
            if (!dialog.IsModalEnded()) {
                dialog.EndDialog(IDCANCEL);
            }
        });
        Command(33001);
        // The two endings are told apart by value: 0 comes from the logout, IDCANCEL from the
        // script.
        EXPECT_EQ(result, step.loggedOut ? 0 : IDCANCEL);
        EXPECT_EQ(app->UserLoggedIn(), !step.loggedOut);
    }
}

TEST_F(MainFrameTest, AUserIdleInsideAMenuIsLoggedOut) {
    AppTestAccess::AutoLogoutMinutes(*app) = 15;
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2003, 4, 18, 10, 0, 0));
    mor::win::ScopedClock inForce(clock);
    AppTestAccess::LastActivity(*app) = std::chrono::system_clock::to_time_t(clock.Now());
    // 14 has to come first, as the logout at 15 is not undone. The limit itself counts as idle: 15
    // minutes of 15 logs the user out.
    for (const int minutes : {14, 15}) {
        SCOPED_TRACE(minutes);
        clock.SetLocal(mor::win::MakeLocalTime(2003, 4, 18, 10, minutes, 0));
        frame->SendMessage(WM_ENTERIDLE, MSGF_MENU, 0);
        EXPECT_EQ(app->UserLoggedIn(), minutes < 15);
        // The frame is usable again once the menu is gone.
        EXPECT_TRUE(frame->IsWindowEnabled());
    }
}

TEST_F(MainFrameTest, TheBrowserOpensThePickedLogsAndEndsOnAViewedStill) {
    user->m_Rights.SetAt("Activity Log", "");
    const std::string log = "c:\\korvan32\\users\\oper\\03141502.07";
    const std::string still = "c:\\korvan32\\capture\\oper\\03\\14150207.tga";
    // A line that names no login file, then the same login twice.
    std::vector<std::string> picks = {"", log, log};
    int browsed = 0;
    frame->m_dialogs.activityLog = [&](std::string& file, std::filesystem::path&) {
        ++browsed;
        // Reached only if the browser comes back a fourth time. Cancelling then ends the run, and
        // the count of 4 fails the check below instead of looping on.
        if (picks.empty()) {
            return IDCANCEL;
        }
        file = picks.front();
        picks.erase(picks.begin());
        return IDOK;
    };
    std::vector<std::string> opened;
    frame->m_dialogs.events = [&](const std::string& file, const std::filesystem::path&,
                                  std::string& capture) {
        opened.push_back(file);
        // The first events list closes normally, which sends the user back to the browser; the
        // second hands out a still and ends the round.
        if (opened.size() < 2) {
            return IDOK;
        }
        capture = still;
        return ConsoleDialogResult::ShowCapture;
    };
    std::vector<std::string> shown;
    frame->m_dialogs.showFullVideo = [&](const std::string& caption, bool) {
        shown.push_back(caption);
    };
    Command(33000);
    EXPECT_EQ(opened, (std::vector<std::string>{log, log}));
    // The still fills the screen: the browser does not come back over it.
    EXPECT_EQ(browsed, 3);
    EXPECT_EQ(shown, std::vector<std::string>{still});
}

TEST_F(MainFrameTest, TheCommandsOpenTheBrowserAndTheEventsListTheApplicationPlugsIn) {
    user->m_Rights.SetAt("Activity Log", "");
    const std::string still = "c:\\korvan32\\capture\\oper\\03\\14150207.tga";
    std::vector<std::string> shown;
    frame->m_dialogs.showFullVideo = [&](const std::string& caption, bool) {
        shown.push_back(caption);
    };
    struct Opened {
        // -1 is neither of the two values expected below, 1 for a picked log and 0 for the present
        // login.
        int userLog = -1;
        std::string file;
    };
    std::vector<Opened> opened;
    // The events list records how it was opened and ends with `result`.
    const auto answerEvents = [&](int result) {
        // `result` is captured by value because the script runs later, when the parameter of
        // `answerEvents` is gone. The rest are locals of the test and outlive the script.
        prompts->AnswerModal([&, result](CDialog& dialog) {
            auto* events = dynamic_cast<CEventsDlg*>(&dialog);
            ASSERT_NE(events, nullptr);
            opened.push_back({events->m_bUserLog, events->m_strLogFile});
            // Filled in whatever the result, so the first, cancelled list shows that the result
            // decides whether a still is shown, not the presence of a file name.
            events->m_strCaptureFile = still;
            dialog.EndDialog(result);
        });
    };

    // The browser picks a login, its log opens in the events list, and the browser comes back
    // until it is cancelled.
    prompts->AnswerModal([](CDialog& dialog) {
        auto* browser = dynamic_cast<CActivityLogDlg*>(&dialog);
        ASSERT_NE(browser, nullptr);
        // User and login time are divided by a tab. The digits of the time become the name of the
        // log in the user's folder: 03, 14, 15, 02 and then 07 give 03141502.07.
        browser->m_strSelection = "oper\t03\\14 15:02:07";
        dialog.EndDialog(IDOK);
    });
    answerEvents(IDCANCEL);
    // The answers are used up one for each dialog in the order they were queued: browser, events
    // list, browser. This last one ends the round.
    prompts->AnswerModal([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
    const std::vector<UINT> before = prompts->Dialogs(); // the login's
    Command(33000);
    // Cuts off the dialogs recorded before the command, leaving only those it opened.
    const std::vector<UINT> run(prompts->Dialogs().begin() + before.size(),
                                prompts->Dialogs().end());
    EXPECT_EQ(run,
              (std::vector<UINT>{CActivityLogDlg::IDD, CEventsDlg::IDD, CActivityLogDlg::IDD}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].userLog, 1);
    EXPECT_EQ(opened[0].file, "c:\\korvan32\\users\\oper\\03141502.07");
    EXPECT_TRUE(shown.empty());

    // The top bar's Events button shows this login's events; View hands the still on.
    answerEvents(CEventsDlg::kViewResult);
    // Sent to the top bar, not to the frame, since the button belongs to that bar.
    app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_EVENTS, BN_CLICKED), 0);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].userLog, 0);
    EXPECT_EQ(opened[1].file, "");
    EXPECT_EQ(shown, std::vector<std::string>{still});
}

TEST_F(MainFrameTest, TheDialogBarShowsTheLiveCamerasButtonCaptions) {
    CDialogBar& bar = frame->m_wndDialogBar;
    auto captions = [&] {
        std::vector<std::string> texts;
        for (int id = 32972; id <= 32979; ++id) {
            texts.push_back(bar.GetDlgItemText(id));
        }
        return texts;
    };
    CAuxiliaryBttn lights(CPoint(0, 0), "", 0, 0, "Lights", "", "", 0, 0, CAuxiliaryBttn::kTypeTag);
    CMapWordToOb buttons;
    // Keys count from 0 while captions count from 1: key 2 is the third button, 32972 + 2 = 32974,
    // with the default caption "Aux. 3". The map holds only a pointer, so `lights` has to outlive
    // the calls that read it.
    buttons.SetAt(2, &lights);
    // Without a live camera or an auxiliary site nothing changes.
    app->SiteDocument()->m_pLiveCamera = nullptr;
    app->SiteDocument()->m_pCurrentAuxSite = nullptr;
    frame->SetAuxButtonTexts(&buttons);
    EXPECT_EQ(bar.GetDlgItemText(32974), "Aux. 3");
    CObject* found = nullptr;
    ASSERT_TRUE(app->SiteDocument()->m_Cameras.Lookup(1, found));
    auto* camera = dynamic_cast<CBaseCameraSite*>(found);
    ASSERT_NE(camera, nullptr);
    app->SiteDocument()->m_pLiveCamera = camera;
    // Kept to put the sample camera's own code back at the end, as the cases overwrite it in the
    // document.
    const uint16_t code = camera->GetWord1();
    struct Case {
        uint16_t code;
        const CMapWordToOb* buttons;
        const char* tour;
        const char* third;
    };
    for (const Case& c :
         {Case{38, &buttons, "Tour 1", "Lights"}, Case{1, nullptr, "Tour", "Aux. 3"}}) {
        SCOPED_TRACE(c.tour);
        // The camera's code decides the caption of 32969: 38 gives "Tour 1" and 1 gives "Tour".
        // The second case also passes no buttons, which must turn the "Lights" left by the first
        // back into "Aux. 3".
        camera->SetWord1(c.code);
        frame->SetAuxButtonTexts(c.buttons);
        EXPECT_EQ(bar.GetDlgItemText(32969), c.tour);
        EXPECT_EQ(captions(), (std::vector<std::string>{"Aux. 1", "Aux. 2", c.third, "Aux. 4",
                                                        "Aux. 5", "Aux. 6", "Aux. 7", "Aux. 8"}));
    }
    camera->SetWord1(code);
    app->SiteDocument()->m_pLiveCamera = nullptr;
}

TEST_F(MainFrameTest, OnlyASixHundredLineScreenLetsTheFrameChangeSize) {
    struct Case {
        int screenHeight;
        CPoint minimum;
        CPoint maximum;
    };
    // At 600 lines the sizes sent in come back untouched. At 768 and 480 minimum and maximum are
    // both 800 by 560, which leaves no room to resize.
    for (const Case& c : {Case{600, {1, 2}, {3000, 4000}}, Case{768, {800, 560}, {800, 560}},
                          Case{480, {800, 560}, {800, 560}}}) {
        SCOPED_TRACE(c.screenHeight);
        frame->m_nScreenHeight = c.screenHeight;
        MINMAXINFO info{};
        // Values unlike 800 by 560, so a size that was left alone can be told from one that was
        // set.
        info.ptMinTrackSize = CPoint(1, 2);
        info.ptMaxTrackSize = CPoint(3000, 4000);
        // The structure goes by address and is changed in place, so the answer can be read as soon
        // as the call returns.
        frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.ptMinTrackSize, c.minimum);
        EXPECT_EQ(info.ptMaxTrackSize, c.maximum);
    }
}

TEST_F(MainFrameTest, ANewMapIsFiledOnceUnderItsName) {
    user->m_Rights.SetAt("New Map", "");
    frame->m_dialogs.newMap = [](ConsoleDialogs::NewMap& map) {
        map.name = "Annex";
        return IDOK;
    };
    Command(33011);
    CObject* plan = nullptr;
    ASSERT_TRUE(app->SiteDocument()->m_Plans.Lookup("Annex", plan));
    EXPECT_EQ(app->SiteDocument()->m_nSaveMode, 0);
    // The same name again is refused by the document, which says so.
    Command(33011);
    ASSERT_FALSE(prompts->Messages().empty());
    EXPECT_EQ(prompts->Messages().back().text, "Map Annex exists already.");
    CObject* again = nullptr;
    ASSERT_TRUE(app->SiteDocument()->m_Plans.Lookup("Annex", again));
    // The same object as before: the refused second map has not replaced the first.
    EXPECT_EQ(again, plan);
}

TEST(SiteToolBar, APressStartsAPlacementOnlyForTheTypesButtons) {
    struct Case {
        const char* name;
        int type;
        // Position on the bar, separators included. Slot 1 is the type list, the buttons take the
        // odd slots from 3 to 21, and the even ones between are separators.
        int slot;
        bool monitorPlan;
        bool places;
        // The button's number, (slot - 1) / 2: slot 17 is button 8. It is filled in even when the
        // type refuses the button, but is 0 for a slot that is no button and for slot 19 outside
        // monitor-plan mode.
        int ordinal;
        // In the cases that set one it is 700 + 12 * type + ordinal - 1: type 4, button 7 gives
        // 700 + 48 + 6 = 754. It is 0 for a refused press and for slot 21, which places without
        // changing the cursor.
        UINT cursor;
    };
    const Case cases[] = {
        {"fixed cameras, first button", 0, 3, false, true, 1, 700},
        {"fixed cameras, button 8", 0, 17, false, true, 8, 707},
        {"P/T/Z cameras, button 2", 1, 5, false, true, 2, 713},
        {"P/T/Z cameras, button 3", 1, 7, false, false, 3, 0},
        {"fixed dome, button 2", 2, 5, false, false, 2, 0},
        {"alarms 1, button 7", 4, 15, false, true, 7, 754},
        {"alarms 1, button 8", 4, 17, false, false, 8, 0},
        {"preset, button 5", 6, 11, false, false, 5, 0},
        {"preset, button 7", 6, 15, false, true, 7, 778},
        {"alarms 2, button 5", 9, 11, false, true, 5, 812},
        {"duress, button 5", 10, 11, false, false, 5, 0},
        {"slot 19 outside monitor-plan mode", 0, 19, false, false, 0, 0},
        {"slot 19 in monitor-plan mode", 8, 19, true, true, 9, 804},
        {"monitor plan, button 1", 8, 3, true, true, 1, 796},
        {"slot 21 in any type, the cursor kept", 10, 21, false, true, 10, 0},
        {"slot 21 of a type with none", 11, 21, false, true, 10, 0},
        {"a type with none", 11, 3, false, false, 1, 0},
        {"a separator", 0, 4, false, false, 0, 0},
        {"the type list", 0, 1, false, false, 0, 0},
        {"beyond the bar", 0, 23, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CSiteToolBar::Press press = CSiteToolBar::PressOn(c.type, c.slot, c.monitorPlan);
        EXPECT_EQ(press.places, c.places);
        EXPECT_EQ(press.ordinal, c.ordinal);
        EXPECT_EQ(press.cursor, c.cursor);
    }
}

// The ten pictures of each type's strip tell its buttons apart, and the last, guard mode, is the
// same picture in every type and no site's.
TEST_F(MainFrameTest, EachSiteBarButtonShowsItsOwnPictureAndTheLastGuardMode) {
    // A strip holds its ten pictures side by side, each 32 pixels wide, so picture i begins at x =
    // 32 * i and the last covers 288 to 319.
    constexpr int kWidth = 32;
    constexpr int kHeight = 35;
    using Picture = std::vector<COLORREF>;
    std::vector<Picture> guardModes;
    for (const CSiteToolBar::TypeEntry& entry : CSiteToolBar::kTypes) {
        SCOPED_TRACE(entry.text);
        CBitmap strip;
        ASSERT_TRUE(strip.LoadBitmap(entry.bitmap));
        CDC memory;
        ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
        CBitmap* old = memory.SelectObject(&strip);
        std::vector<Picture> pictures(10);
        for (int i = 0; i < 10; ++i) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    pictures[static_cast<size_t>(i)].push_back(memory.GetPixel(i * kWidth + x, y));
                }
            }
        }
        // GDI wants the first bitmap back in the device context before the context and the strip
        // are destroyed.
        memory.SelectObject(old);
        for (size_t a = 0; a < pictures.size(); ++a) {
            // Starting at a + 1 compares each pair once and no picture with itself, 45 pairs for
            // each type.
            for (size_t b = a + 1; b < pictures.size(); ++b) {
                EXPECT_NE(pictures[a], pictures[b]) << "buttons " << a + 1 << " and " << b + 1;
            }
        }
        // Kept beyond this type's strip, so the last pictures can be compared across the types
        // below.
        guardModes.push_back(pictures.back());
    }
    for (const Picture& guardMode : guardModes) {
        EXPECT_EQ(guardMode, guardModes.front());
    }
}

TEST_F(MainFrameTest, TheSiteBarsPressReachesThePlacementHook) {
    std::vector<std::pair<int, UINT>> placed;
    frame->m_wndSiteBar.m_placementHook = [&](int ordinal, UINT cursor) {
        placed.emplace_back(ordinal, cursor);
    };
    CComboBox& types = frame->m_wndSiteBar.m_wndTypeCombo;
    EXPECT_EQ(types.GetCount(), 10);
    types.SetCurSel(1); // P/T/Z cameras
    // Selecting an entry from code sends no change notification, as in MFC; this update is what
    // makes the bar take over the type. Without it the presses below would be judged by the
    // earlier type.
    frame->m_wndSiteBar.OnUpdateCmdUI(frame, TRUE);
    EXPECT_EQ(frame->m_wndSiteBar.SiteType(), 1);
    frame->m_wndSiteBar.PressButton(5);  // button 2: allowed
    frame->m_wndSiteBar.PressButton(7);  // button 3: not for this type
    frame->m_wndSiteBar.PressButton(21); // the last button: always
    // Two calls for three presses: slot 7 was refused and did not reach the hook. The last button
    // passes cursor 0.
    EXPECT_EQ(placed, (std::vector<std::pair<int, UINT>>{{2, 713}, {10, 0}}));
    // The bar keeps the button's number, not its slot: slot 21 is button 10.
    EXPECT_EQ(frame->m_wndSiteBar.m_nPressedButton, 10);
}

} // namespace
} // namespace mor::app::test
