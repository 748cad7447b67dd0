// What a session leaves behind and what nobody logged in may do, on the running console: the
// dome preset panel gives the console back when it closes and goes with its user, the monitor
// choice of switcher programming likewise, every command is asked again as it acts, and a
// console nobody is logged into only watches and offers the login.

#include "app/AppTestSupport.h"
#include "app/MapViewKeys.h"
#include "support/AppTestAccess.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/AlarmState.h"
#include "console/devices/CPresetPanel.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SendQueue.h"
#include "console/dialogs/alarms/CAlarmPopupDlg.h"
#include "console/dialogs/files/CDataFileDialog.h"
#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/AlarmCounters.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Button.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Menu.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"

#include <QTest>

#include <chrono>
#include <string>
#include <vector>

namespace mor::app::test {
namespace {

namespace AlarmState = mor::devices::AlarmState;
using Strings = std::vector<std::string>;

// Drives the running console through window messages, clicks, keys and direct handler calls, and
// checks what follows in its windows, send queue, alarm states and event lines. Each test but the
// last begins with StartAs, which logs a user in, starts the application and fills the doc, frame
// and view pointers the helpers use; the last calls Start itself, because the login box is part of
// what it tests. Answers to login and message boxes are queued before the action that opens the
// box. Refusals are often tried twice: as WM_COMMAND through the frame, and through OnCmdMsg,
// which goes to the handler directly.
constexpr int kPlainDome = 6; // the archive's dome, on the first floor
constexpr int kLobbyDoor = 1; // an alarm of the ground floor
// These ids are repeated here by value and must equal those the console's menus and bars use.
// MenuItemEnabled reports an id it cannot find, but Command sends any number without complaint.
constexpr UINT kSelectMonitors = 33006;
constexpr UINT kMonitorsDone = 32898;
constexpr UINT kFirstMonitor = 32900;
constexpr UINT kClearSetup = 32861;
constexpr UINT kUsersReport = 32781;
constexpr UINT kIgnoreHandshaking = 33022;
constexpr UINT kBrightness = 32776;
constexpr UINT kUsersFileOnLogIn = 33008;
constexpr UINT kIconicFileOnLogIn = 33007;

// A fatal assertion inside a helper returns from that helper alone, so the tests wrap StartAs,
// ShowMap and LetTheAutomaticLogoutCome in ASSERT_NO_FATAL_FAILURE. Without that a test would run
// on with null pointers.
class SessionGuards : public AppTest {
protected:
    // The site is written after the base set-up and before a test can call Start, so the
    // application finds it when it comes up.
    void SetUp() override {
        AppTest::SetUp();
        WriteSite();
    }

    void StartAs(const char* user, const char* password) {
        // The login has to be arranged before Start, because the user must already be logged in
        // when Start returns, as the next lines assert.
        LogInAs(user, password);
        ASSERT_TRUE(Start(Build::Standalone3D));
        ASSERT_TRUE(app->UserLoggedIn());
        doc = app->SiteDocument();
        frame = app->MainFrame();
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        // Drops whatever the start-up queued, so that later checks of the queue see the test's own
        // commands.
        app->LinkSendQueue().Clear();
    }

    // Prepares the credentials for the next login box and opens nothing itself. Call it before the
    // step that brings the login up, such as OnCloseStation, OnLoginButton or the Close Station
    // command.
    void Answer(const std::string& user, const std::string& password) {
        AnswerLogin(user, password);
    }

    // A command as the menu bar, a key or a tool bar sends it.
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Whether the menu bar's item `id` shows enabled when its menu drops down.
    bool MenuItemEnabled(UINT id) {
        CMenu* bar = frame->GetMenu();
        for (const CMenu::Item& top : bar->Items()) {
            CMenu* popup = top.popup.get();
            // HasCommand has to find ids in nested popups too, otherwise the inner loop would
            // never be reached for an item of a submenu.
            if (popup && popup->HasCommand(id)) {
                // Makes the frame run its update handlers for this popup. Without it GetMenuState
                // would report the grey state left from an earlier drop-down.
                frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
                for (const CMenu::Item& item : popup->Items()) {
                    if (item.popup && item.popup->HasCommand(id)) {
                        // A submenu gets its own message, after its parent's, as when a user opens
                        // one and then the other.
                        frame->SendMessage(WM_INITMENUPOPUP,
                                           reinterpret_cast<WPARAM>(item.popup.get()), 0);
                        return !(item.popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED);
                    }
                }
                return !(popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED);
            }
        }
        // An unknown id fails the test besides returning false; otherwise a mistyped id would
        // satisfy every EXPECT_FALSE.
        ADD_FAILURE() << "no menu item " << id;
        return false;
    }
    // Reads the button as it stands and sends no update first, so a test sees whether the console
    // itself has already switched it. The id must exist on the bar, since the result of GetDlgItem
    // is dereferenced.
    bool TopBarEnabled(UINT id) const {
        return app->TopBar()->GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE;
    }
    std::vector<bool> DialogBarEnabled() {
        CDomeBar& bar = frame->m_wndDialogBar;
        // Unlike the top bar, these buttons are brought up to date by the idle message, so it is
        // sent before they are read.
        bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        std::vector<bool> enabled;
        // Takes the ids from IDC_AUTO to IDC_LAST_AUX as consecutive and adds one entry for each.
        // The tests compare with 12 entries, so a longer or shorter range fails as well.
        for (UINT id = CDomeBar::IDC_AUTO; id <= CDomeBar::IDC_LAST_AUX; ++id) {
            enabled.push_back(bar.GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE);
        }
        return enabled;
    }
    // Null when the number is unknown or belongs to a camera that is no CPTZCmraSite, so check the
    // result before using it.
    CPTZCmraSite* Dome(int number) const {
        return dynamic_cast<CPTZCmraSite*>(doc->m_Cameras.Get(static_cast<uint16_t>(number)));
    }
    CPlan* Map(const char* name) const { return dynamic_cast<CPlan*>(doc->m_Plans.Get(name)); }
    // Sets the document's current map and then tells the application, so that both agree on the
    // map in sight. Needs doc, hence StartAs first.
    void ShowMap(const char* name) {
        CPlan* map = Map(name);
        ASSERT_NE(map, nullptr);
        doc->m_pCurrentMap = map;
        app->SetCurrentMap(map);
    }
    // Looked up anew on each call, since the site objects are replaced at a login and a kept
    // pointer would not follow.
    CAlarmSite* Lobby() const {
        return dynamic_cast<CAlarmSite*>(doc->m_AlarmSites.Get(kLobbyDoor));
    }
    Strings Queued() const { return app->LinkSendQueue().Entries(); }
    // The idle pass that logs out after the automatic logout period.
    void LetTheAutomaticLogoutCome() {
        AppTestAccess::AutoLogoutMinutes(*app) = 1;
        const std::time_t now =
            std::chrono::system_clock::to_time_t(mor::win::CurrentClock().Now());
        // The limit is one minute and the last activity is put 120 seconds back, so the period is
        // over by a full minute. The time comes from the same clock interface the tests can
        // replace, not from the system directly.
        AppTestAccess::LastActivity(*app) = now - 120;
        app->OnIdle(1);
        ASSERT_FALSE(app->UserLoggedIn());
    }
    void Key(QEvent::Type type, Qt::Key key) { SendKey(*view, type, key); }
    void Enter(Qt::Key entry, const std::string& digits) { TypeNumber(*view, entry, digits); }

    // Borrowed from the application, not owned, and null until StartAs has run.
    CLocatorDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
    CLocatorView* view = nullptr;
};

// ---- the dome preset panel ----

TEST_F(SessionGuards, ThePanelsExitGivesTheConsoleBackAndTakesTheDomesVideoDown) {
    ASSERT_NO_FATAL_FAILURE(StartAs("oper", "watch"));
    CPresetPanel& panel = *app->PresetPanel();
    // The call-up is what locks the console: it shows the panel, sets video mode 1 and disables
    // both bars. The checks below fix that state first, so that the later ones prove Exit undid
    // it.
    ASSERT_EQ(doc->CallUpDome(kPlainDome, 0, 0, "Archive PTZ"), 1);
    ASSERT_TRUE(panel.IsWindowVisible());
    EXPECT_EQ(app->VideoMode(), 1);
    EXPECT_FALSE(TopBarEnabled(CTopBar::IDC_LOGIN));
    EXPECT_FALSE(TopBarEnabled(CTopBar::IDC_MAPS));
    EXPECT_EQ(DialogBarEnabled(), std::vector<bool>(12, false));
    // Greyed although the dome is already the live camera; it is the open panel that holds the
    // command back, as the same check after Exit shows.
    EXPECT_FALSE(MenuItemEnabled(CMor3App::kFullScreenCommand));

    panel.GetDlgItem<CButton>(CPresetPanel::IDC_EXIT)->Click();
    EXPECT_FALSE(panel.IsWindowVisible());
    EXPECT_EQ(app->PresetPanelShown(), 0);
    EXPECT_EQ(app->VideoMode(), 0);
    EXPECT_FALSE(frame->m_wndVideo.IsWindowVisible());
    // At once, not at the blink thread's next look.
    for (UINT id : {CTopBar::IDC_LOGIN, CTopBar::IDC_MAPS, CTopBar::IDC_EVENTS, CTopBar::IDC_VIEW,
                    CTopBar::IDC_MONITOR}) {
        EXPECT_TRUE(TopBarEnabled(id)) << id;
    }
    EXPECT_EQ(DialogBarEnabled(), std::vector<bool>(12, true));
    EXPECT_TRUE(MenuItemEnabled(CMor3App::kFullScreenCommand)) << "the dome is the live camera";
    Stop();
}

TEST_F(SessionGuards, EscapeAndTheWindowManagersCloseLeaveThePanelToItsExit) {
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "korvane"));
    CPresetPanel& panel = *app->PresetPanel();
    ASSERT_EQ(doc->CallUpDome(kPlainDome, 0, 0, "Archive PTZ"), 1);
    // Both come to the panel as Cancel; hidden by it, the panel would leave the console locked.
    panel.SendMessage(WM_CLOSE, 0, 0);
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(panel.IsWindowVisible());
    EXPECT_EQ(app->PresetPanelShown(), 1);

    // After the two refused closings Exit must still work, or the user would have no way out of
    // the panel.
    panel.GetDlgItem<CButton>(CPresetPanel::IDC_EXIT)->Click();
    EXPECT_FALSE(panel.IsWindowVisible());
    EXPECT_EQ(app->PresetPanelShown(), 0);
    EXPECT_TRUE(TopBarEnabled(CTopBar::IDC_LOGIN));
    Stop();
}

// The automatic logout comes while two things are unfinished: a preset set but not confirmed with
// Exit, and a ticked monitor. The first must be stored, the second dropped.
TEST_F(SessionGuards, ALogoutClosesThePanelAndTheMonitorChoiceAndKeepsWhatTheDomeTook) {
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "korvane"));
    CPresetPanel& panel = *app->PresetPanel();
    ASSERT_EQ(doc->CallUpDome(kPlainDome, 0, 0, "Archive PTZ"), 1);
    // Row 2 of the plain dome is unset: Set programs it in the dome.
    auto* rows = panel.GetDlgItem<CListBox>(CPresetPanel::IDC_PRESETS);
    rows->SetCurSel(2);
    // SetCurSel sends no notification in Windows, so the selection change is sent by hand for the
    // panel to learn which row Set is meant for.
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(CPresetPanel::IDC_PRESETS, LBN_SELCHANGE), 0);
    panel.GetDlgItem<CButton>(CPresetPanel::IDC_SET)->Click();
    Command(kSelectMonitors);
    ASSERT_TRUE(frame->m_wndMonitorBar.IsVisible());
    // The first monitor's command is tied to entry 0 of m_bMonitorSelected and turns it from 0 to
    // 1.
    Command(kFirstMonitor);
    ASSERT_EQ(frame->m_bMonitorSelected[0], 1);

    ASSERT_NO_FATAL_FAILURE(LetTheAutomaticLogoutCome());
    EXPECT_FALSE(panel.IsWindowVisible());
    EXPECT_EQ(app->PresetPanelShown(), 0);
    EXPECT_FALSE(frame->m_wndMonitorBar.IsVisible());
    EXPECT_EQ(frame->m_bMonitorSelected[0], 0);
    // The record follows the dome: the new preset is stored as Exit would store it.
    const CPTZCmraSite* dome = Dome(kPlainDome);
    ASSERT_NE(dome, nullptr);
    // List row 2 is entry 2 of the array, so the array must hold at least three entries before
    // GetAt(2) may be read.
    ASSERT_GT(dome->m_WordArray.GetSize(), 2);
    EXPECT_EQ(dome->m_WordArray.GetAt(2), 100);
    // The login button is the one way on.
    EXPECT_TRUE(TopBarEnabled(CTopBar::IDC_LOGIN));
    EXPECT_FALSE(TopBarEnabled(CTopBar::IDC_PROGRAM));
    Stop();
}

TEST_F(SessionGuards, DoneProgramsTheSwitcherOnlyForAUserWithTheRightNow) {
    ASSERT_NO_FATAL_FAILURE(StartAs("oper", "watch"));
    int programmed = 0;
    // Stands in for the switcher dialog and counts its calls. It holds a reference to the local
    // counter, so the frame must not call it after this test has returned; Stop comes before that.
    frame->m_dialogs.switcher = [&](const ConsoleDialogs::SwitcherTarget&) {
        ++programmed;
        return IDOK;
    };
    // A bar left standing from before the change of user.
    frame->ShowControlBar(&frame->m_wndMonitorBar, TRUE, FALSE);
    // One monitor is ticked by hand, so that a count of 0 cannot be put down to an empty choice.
    frame->m_bMonitorSelected[0] = 1;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kMonitorsDone, BN_CLICKED), 0);
    // The second try reaches the handler directly, so the handler itself has to ask for the right.
    // Refusing must also close the bar and clear the choice.
    frame->OnCmdMsg(kMonitorsDone, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(programmed, 0);
    EXPECT_FALSE(frame->m_wndMonitorBar.IsVisible());
    EXPECT_EQ(frame->m_bMonitorSelected[0], 0);

    // The administrator holds it.
    Answer("admin", "korvane");
    // Closing the station leads straight into the next login, which takes the answer prepared
    // above; the operator is replaced by the administrator.
    app->OnCloseStation();
    ASSERT_TRUE(app->UserLoggedIn());
    Command(kSelectMonitors);
    Command(kFirstMonitor);
    // The same command, now with the right and a choice made in the usual way, opens the dialog
    // once. This shows that the refusal above came from the user and not from a broken command.
    Command(kMonitorsDone);
    EXPECT_EQ(programmed, 1);
    Stop();
}

// ---- commands asked again as they act ----

TEST_F(SessionGuards, ClearSetupResetsADomeOnlyInProgrammingMode) {
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "korvane"));
    ASSERT_NO_FATAL_FAILURE(ShowMap("First Floor"));
    CPTZCmraSite* dome = Dome(kPlainDome);
    ASSERT_NE(dome, nullptr);
    view->Select(dome);
    ASSERT_EQ(view->m_pSelectedSite, dome);
    // Cleared after the selection, so that nothing the selection itself may have queued is counted
    // as a reset.
    app->LinkSendQueue().Clear();
    const size_t told = prompts->Messages().size();
    // Outside programming mode: greyed, and refused from a menu drawn before.
    EXPECT_FALSE(MenuItemEnabled(kClearSetup));
    Command(kClearSetup);
    // Reaches the handler without a look at the menu, so the handler must check the mode before it
    // asks or sends anything.
    view->OnCmdMsg(kClearSetup, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Queued(), Strings{});
    EXPECT_EQ(prompts->Messages().size(), told) << "not even asked";

    app->SetProgrammingMode(1);
    EXPECT_TRUE(MenuItemEnabled(kClearSetup));
    // The answer is queued before the command, because the box opens and closes while Command is
    // still running.
    prompts->AnswerMessageBox(IDOK);
    Command(kClearSetup);
    ASSERT_EQ(Queued().size(), 1u);
    // An entry begins with the dome's number in three digits, then the command: dome 6 gives "006"
    // and then "M".
    EXPECT_EQ(Queued()[0].substr(0, 4), "006M");
    Stop();
}

TEST_F(SessionGuards, StandByAndGroupShuntAskTheShuntLevelAsTheyAct) {
    ASSERT_NO_FATAL_FAILURE(StartAs("oper", "watch"));
    ASSERT_NO_FATAL_FAILURE(ShowMap("Ground Floor"));
    CAlarmSite* lobby = Lobby();
    ASSERT_NE(lobby, nullptr);
    // The lobby door belongs to the offices' group.
    app->AlarmStates().Store(kLobbyDoor, AlarmState::IsAlarmPoint | AlarmState::Monitored);
    view->Select(lobby);
    // Both commands must be allowed at first; otherwise the refusals below would prove nothing
    // about the shunt level.
    ASSERT_TRUE(MenuItemEnabled(CLocatorView::ID_ALARM_STANDBY));
    ASSERT_TRUE(MenuItemEnabled(CLocatorView::ID_ALARM_GROUP_SHUNT));

    // The menu was drawn; then the user's shunt level went above the contact's.
    app->CurrentUser()->m_Word2 = 9;
    const size_t asked = prompts->Messages().size();
    for (UINT id : {CLocatorView::ID_ALARM_STANDBY, CLocatorView::ID_ALARM_GROUP_SHUNT,
                    CLocatorView::ID_ALARM_SHUNT}) {
        SCOPED_TRACE(id);
        view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(app->AlarmStates().Get(kLobbyDoor).value() &
                      (AlarmState::Standby | AlarmState::Shunted),
                  0u);
    }
    EXPECT_EQ(prompts->Messages().size(), asked) << "the group shunt asks nothing";
    Stop();
}

TEST_F(SessionGuards, TheAlarmPopUpsAnswerCountsForWhoIsLoggedInWhenItComes) {
    ASSERT_NO_FATAL_FAILURE(StartAs("oper", "watch"));
    const uint32_t pending = AlarmState::Active | AlarmState::IsAlarmPoint | AlarmState::Monitored |
                             AlarmState::OnCurrentMap;
    // One round of the test: what happens while the pop-up is open, and which box the user then
    // ticks.
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        UINT choice;
    };
    const Case cases[] = {
        {"an automatic logout while it waited", [this] { app->LogOut(); },
         CAlarmPopupDlg::IDC_ACKNOWLEDGE},
        {"a shunt once the user's level no longer allows it",
         [this] { app->CurrentUser()->m_Word2 = 9; }, CAlarmPopupDlg::IDC_SHUNT},
    };
    // Nothing resets m_Word2 after the shunt case, so a case added behind it would begin with the
    // level still at 9.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case ends logged out, so the second has to log in again before it can open the
        // pop-up.
        if (!app->UserLoggedIn()) {
            Answer("oper", "watch");
            app->OnLoginButton();
            ASSERT_TRUE(app->UserLoggedIn());
        }
        // A login reads the sites anew.
        ASSERT_NO_FATAL_FAILURE(ShowMap("Ground Floor"));
        const CAlarmSite* lobby = Lobby();
        ASSERT_NE(lobby, nullptr);
        app->AlarmStates().Store(kLobbyDoor, pending);
        app->AddActiveAlarm(kLobbyDoor);
        // Queued before the click that opens the pop-up. Inside the open dialog the change comes
        // first and the answer after it, which is the order under test.
        prompts->AnswerModal([&](CDialog& dialog) {
            c.meanwhile();
            dialog.GetDlgItem<CButton>(c.choice)->SetCheck(BST_CHECKED);
            // Unticks the other box, so that OK carries exactly one of the two choices.
            dialog
                .GetDlgItem<CButton>(c.choice == CAlarmPopupDlg::IDC_SHUNT
                                         ? CAlarmPopupDlg::IDC_ACKNOWLEDGE
                                         : CAlarmPopupDlg::IDC_SHUNT)
                ->SetCheck(BST_UNCHECKED);
            dialog.GetDlgItem<CButton>(IDOK)->Click();
        });
        // Aims five pixels right of and below the site's location, to land on its symbol and not
        // on the edge.
        const CPoint at(lobby->m_Location.x + 5, lobby->m_Location.y + 5);
        QTest::mouseClick(mor::afx::WindowWidget(view), Qt::LeftButton, {}, QPoint(at.x, at.y));
        // Proves that the click did open the pop-up. Without this a missed click would leave the
        // alarm unchanged and the checks below would pass.
        ASSERT_EQ(prompts->Dialogs().back(), CAlarmPopupDlg::IDD);
        // Compares the low eight bits only; a change in a higher bit does not fail the test.
        EXPECT_EQ(app->AlarmStates().Get(kLobbyDoor).value() & 0xFFu, pending & 0xFFu)
            << "neither acknowledged nor shunted";
        for (const std::string& line : doc->m_EventList) {
            // The space after the number keeps lines of alarms such as 10 or 12 from matching.
            EXPECT_EQ(line.find("ALARM 1 "), std::string::npos) << line;
        }
        // Takes the alarm off the active list again, so that the next case adds it to a clean one.
        app->RemoveActiveAlarm(kLobbyDoor);
    }
    Stop();
}

// Each case but "a live camera" puts one obstacle in the way; the commands must be greyed and must
// also do nothing when sent. Video Off is checked for its enabled state alone and is not sent.
TEST_F(SessionGuards, TheVideoCommandsWorkOnALiveCameraWithTheScreenFree) {
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "korvane"));
    CPTZCmraSite* dome = Dome(kPlainDome);
    ASSERT_NE(dome, nullptr);
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<void()> unset;
        bool enabled;
    };
    const Case cases[] = {
        {"no live camera", [this] { doc->m_pLiveCamera = nullptr; }, [] {}, false},
        {"a live camera", [] {}, [] {}, true},
        {"monitor-plan mode", [this] { app->SetMonitorPlanMode(1); },
         [this] { app->SetMonitorPlanMode(0); }, false},
        {"the monitor tool bar", [this] { Command(kSelectMonitors); },
         [this] { frame->EndMonitorSelection(); }, false},
        {"the preset panel", [this] { AppTestAccess::PresetPanelShown(*app) = 1; },
         [this] { AppTestAccess::PresetPanelShown(*app) = 0; }, false},
        {"a report", [this] { Command(kUsersReport); }, [this] { Command(32783); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a live dome and the map window, since the first case takes the
        // camera away and the second leaves the video in mode 2. This must come before set().
        doc->m_pLiveCamera = dome;
        app->ShowMapWindow();
        c.set();
        for (UINT id : {CMor3App::kFullScreenCommand, CMor3App::kVideoOffCommand,
                        CMor3App::kThirdScreenCommand}) {
            RecordedCmdUI ui;
            ui.m_nID = id;
            // TRUE asks, as in MFC, for a command without a handler to be disabled, so a lost
            // handler would show up as greyed in the "a live camera" case.
            ui.DoUpdate(frame, TRUE);
            EXPECT_EQ(ui.enabled, c.enabled) << id;
        }
        // Taken after set() and before the commands, as a refused command must leave whatever mode
        // the obstacle brought about.
        const int mode = app->VideoMode();
        Command(CMor3App::kFullScreenCommand);
        EXPECT_EQ(app->VideoMode(), c.enabled ? 1 : mode);
        Command(CMor3App::kThirdScreenCommand);
        EXPECT_EQ(app->VideoMode(), c.enabled ? 2 : mode);
        c.unset();
    }
    Stop();
}

TEST_F(SessionGuards, OpenOnLogInPicksTheFilesOfTheNextLogin) {
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "korvane"));
    ASSERT_EQ(app->OpenOnLogin(), 0);
    Command(kUsersFileOnLogIn);
    EXPECT_EQ(app->OpenOnLogin(), 1);
    EXPECT_TRUE(MenuItemEnabled(kUsersFileOnLogIn));
    Command(kIconicFileOnLogIn);
    // Flipped twice, the iconic file is back where it was, so the value stays at the 1 of the
    // users file. A command that set the value outright would have lost it.
    Command(kIconicFileOnLogIn);
    EXPECT_EQ(app->OpenOnLogin(), 1) << "each item flips its own file";

    // The next login offers the user file, once.
    Answer("admin", "korvane");
    // Closes the data file dialog that follows the login; the login box itself is dealt with by
    // the answer above.
    prompts->AnswerModal([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
    const size_t before = prompts->Dialogs().size();
    app->OnCloseStation();
    ASSERT_TRUE(app->UserLoggedIn());
    // Takes just the dialogs opened since `before` and checks their order too: the login first,
    // then the file.
    EXPECT_EQ(std::vector<UINT>(prompts->Dialogs().begin() + static_cast<std::ptrdiff_t>(before),
                                prompts->Dialogs().end()),
              (std::vector<UINT>{CNamePasswordDlg::kTemplateId, CDataFileDialog::IDD}));
    EXPECT_EQ(app->OpenOnLogin(), 0);

    // The operator has no "Data Managmnt": greyed, and refused.
    Answer("oper", "watch");
    app->OnCloseStation();
    ASSERT_TRUE(app->UserLoggedIn());
    EXPECT_FALSE(MenuItemEnabled(kUsersFileOnLogIn));
    Command(kUsersFileOnLogIn);
    // The earlier login has used the choice up, so 0 here means that the operator's command did
    // not set it again.
    EXPECT_EQ(app->OpenOnLogin(), 0);
    Stop();
}

TEST_F(SessionGuards, AnAlarmThatBringsItsMapUpEndsTheFullScreenVideo) {
    ASSERT_NO_FATAL_FAILURE(StartAs("oper", "watch"));
    ASSERT_NO_FATAL_FAILURE(ShowMap("First Floor"));
    app->ShowFullVideo("Archive PTZ", 0);
    ASSERT_TRUE(frame->m_wndVideo.IsWindowVisible());
    // The lobby door lies on the ground floor while the first floor is shown, so the map has to
    // change, and with it the video must go.
    view->GoToMap(Lobby());
    ASSERT_NE(doc->m_pCurrentMap, nullptr);
    EXPECT_EQ(doc->m_pCurrentMap->m_String2, "Ground Floor");
    EXPECT_EQ(app->VideoMode(), 0);
    EXPECT_FALSE(frame->m_wndVideo.IsWindowVisible());
    Stop();
}

// Three ways to a selection: a direct one, refused for a site of another map; a typed alarm
// number, which changes the map first; and a dome call-up, which selects the dome but leaves the
// map alone.
TEST_F(SessionGuards, OnlyASiteOfTheMapInSightIsSelected) {
    ASSERT_NO_FATAL_FAILURE(StartAs("oper", "watch"));
    ASSERT_NO_FATAL_FAILURE(ShowMap("First Floor"));
    CAlarmSite* lobby = Lobby();
    view->Select(lobby);
    EXPECT_EQ(view->m_pSelectedSite, nullptr);
    // In monitor-plan mode the screen shows sites of no map.
    app->SetMonitorPlanMode(1);
    view->Select(lobby);
    EXPECT_EQ(view->m_pSelectedSite, lobby);
    // Clears the selection before the mode ends, so that the one found after the typed number is
    // new.
    view->Deselect();
    app->SetMonitorPlanMode(0);

    // An alarm typed by its number: its map comes up, then it is selected there.
    app->AlarmStates().SetBits(kLobbyDoor, AlarmState::Monitored | AlarmState::IsAlarmPoint);
    Enter(Qt::Key_F12, "1");
    EXPECT_EQ(doc->m_pCurrentMap->m_String2, "Ground Floor");
    EXPECT_EQ(view->m_pSelectedSite, lobby);
    // A dome called up from another map is its current camera and is called.
    app->LinkSendQueue().Clear();
    ASSERT_EQ(doc->CallUpDome(kPlainDome, 0, 0, "Archive PTZ"), 1);
    EXPECT_EQ(doc->m_pLiveCamera, Dome(kPlainDome));
    ASSERT_FALSE(Queued().empty());
    // The low 16 bits of the call entry hold the receiver, counted from one, with 0 for none. A
    // low word of 8 would give "007#"; with 0 the dome's own number is used, giving "006#".
    const unsigned receiver = app->CameraCalls().at(kPlainDome) & 0xFFFF;
    EXPECT_EQ(Queued()[0].substr(0, 4),
              mor::Format("%03u#", receiver > 0 ? receiver - 1 : unsigned(kPlainDome)));
    EXPECT_EQ(view->m_pSelectedSite, Dome(kPlainDome)) << "the call-up's own selection";
    EXPECT_EQ(doc->m_pCurrentMap->m_String2, "Ground Floor");
    Stop();
}

// ---- nobody logged in ----

TEST_F(SessionGuards, LoggedOutTheMenuBarIsGreyedAndItsCommandsDoNothing) {
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "korvane"));
    doc->m_pLiveCamera = Dome(kPlainDome);
    app->AlarmStates().Store(kLobbyDoor, AlarmState::Active | AlarmState::IsAlarmPoint);
    app->AddActiveAlarm(kLobbyDoor);
    app->LogOut();
    ASSERT_FALSE(app->UserLoggedIn());
    // Set again after the logout, so that a greyed video command is down to the missing user and
    // not to a missing live camera.
    doc->m_pLiveCamera = Dome(kPlainDome);
    app->LinkSendQueue().Clear();

    CMenu* bar = frame->GetMenu();
    for (const CMenu::Item& top : bar->Items()) {
        CMenu* popup = top.popup.get();
        if (!popup) {
            continue;
        }
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
        for (const CMenu::Item& item : popup->Items()) {
            // Submenus and entries with id 0 carry no command of their own to test; the submenu's
            // users report is checked separately below.
            if (item.popup || item.id == 0) {
                continue;
            }
            SCOPED_TRACE(top.text + " " + item.text);
            // The items of the Log menu and the About command are the ones that stay open; an item
            // added elsewhere must be greyed here or be named in this line.
            const bool open = top.text == "Log" || item.id == CMor3App::kAboutCommand;
            EXPECT_EQ(!(popup->GetMenuState(item.id, MF_BYCOMMAND) & MF_GRAYED), open);
        }
    }
    EXPECT_FALSE(MenuItemEnabled(kUsersReport)) << "System Info's users";

    ASSERT_NE(app->SerialLink(), nullptr);
    const bool ignoring = app->SerialLink()->IgnoreHandshaking();
    const size_t dialogs = prompts->Dialogs().size();
    // The casts give the list one element type, without which the loop could not deduce it from
    // enumerators and UINT constants together.
    for (UINT id : {UINT(CLocatorView::ID_CLEAR_ALL_ALARMS), kIgnoreHandshaking,
                    UINT(CMor3App::kFullScreenCommand), UINT(CMor3App::kThirdScreenCommand),
                    kBrightness, kUsersReport, kSelectMonitors}) {
        SCOPED_TRACE(id);
        Command(id);
    }
    EXPECT_EQ(app->SerialLink()->IgnoreHandshaking(), ignoring);
    EXPECT_EQ(app->ActiveAlarmCount(), 1) << "the alarms are not cleared";
    EXPECT_EQ(Queued(), Strings{});
    EXPECT_EQ(app->VideoMode(), 0);
    EXPECT_FALSE(frame->m_wndVideo.IsWindowVisible());
    EXPECT_EQ(doc->FindReportFrame(), nullptr);
    EXPECT_FALSE(frame->m_wndMonitorBar.IsVisible());
    EXPECT_EQ(prompts->Dialogs().size(), dialogs);

    // "Close Station" is the login.
    Answer("oper", "watch");
    Command(CMor3App::kCloseStationCommand);
    EXPECT_TRUE(app->UserLoggedIn());
    Stop();
}

TEST_F(SessionGuards, LoggedOutTheDomeKeysAndTheNumberEntriesDoNothing) {
    ASSERT_NO_FATAL_FAILURE(StartAs("oper", "watch"));
    ASSERT_NO_FATAL_FAILURE(ShowMap("First Floor"));
    // A dome is selected before the logout, so that the keys would have had something to move; the
    // logout must drop this selection.
    view->Select(Dome(kPlainDome));
    ASSERT_EQ(view->m_pSelectedSite, Dome(kPlainDome));
    app->LogOut();
    app->LinkSendQueue().Clear();
    // Makes alarm 1 a valid, monitored point. With a user logged in the same entry would bring up
    // its map, so that the map stays is due to the logout.
    app->AlarmStates().SetBits(kLobbyDoor, AlarmState::Monitored | AlarmState::IsAlarmPoint);
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Insert}) {
        Key(QEvent::KeyPress, key);
        // Releases are sent as well as presses, so a command queued on either one would be found.
        Key(QEvent::KeyRelease, key);
    }
    Enter(Qt::Key_F12, "1");
    Enter(Qt::Key_F11, "3");
    EXPECT_EQ(Queued(), Strings{});
    EXPECT_EQ(view->m_pSelectedSite, nullptr);
    EXPECT_EQ(doc->m_pCurrentMap->m_String2, "First Floor") << "no alarm's map brought up";
    Stop();
}

// ---- events while nobody is logged in ----

TEST_F(SessionGuards, EventsBeforeTheFirstLoginGoIntoNoUsersFile) {
    // Both objects stand before Start, so the start-up already runs on this clock. The clock is
    // declared first and thus destroyed last, after the scope object that refers to it.
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2003, 4, 18, 8, 45, 16)};
    mor::win::ScopedClock scopedClock{clock};
    prompts->AnswerModal([this, &clock](CDialog& dialog) {
        // The start-up login box is up when the alarm comes.
        app->AddEvent("ALARM 2 On\tMotion in the server room.");
        // Moves the time on by 13 seconds, from 8:45:16 to 8:45:29, so that the event is clearly
        // earlier than the login.
        clock.SetLocal(mor::win::MakeLocalTime(2003, 4, 18, 8, 45, 29));
        // The box has one entry field for both steps: the name goes in and is confirmed, then the
        // password in the same field.
        dialog.SetDlgItemText(CNamePasswordDlg::IDC_ENTRY, "oper");
        dialog.OnOK();
        dialog.SetDlgItemText(CNamePasswordDlg::IDC_ENTRY, "watch");
        dialog.OnOK();
    });
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->UserLoggedIn());
    const Strings lines = ActivityLines(*app->SiteDocument());
    ASSERT_TRUE(Contains(lines, "Log In\toper"));
    EXPECT_FALSE(Contains(lines, "ALARM 2 On\tMotion in the server room."));

    // After a logout the events wait for the next user.
    app->LogOut();
    app->AddEvent("ALARM 5 On\tPerimeter fence, north-east.");
    Answer("admin", "korvane");
    app->OnLoginButton();
    ASSERT_TRUE(app->UserLoggedIn());
    // The waiting event must stand before the new user's login line, in the order in which the two
    // happened.
    EXPECT_TRUE(InOrder(ActivityLines(*app->SiteDocument()),
                        {"ALARM 5 On\tPerimeter fence, north-east.", "Log In\tadmin"}));
    Stop();
}

} // namespace
} // namespace mor::app::test
