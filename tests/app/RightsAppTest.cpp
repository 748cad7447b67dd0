// The login state and the user's rights on the running console: the top bar's buttons and the
// setup commands refuse what the user may not do, checked at the press and not only when
// drawn; after a logout nothing acts with the last user's rights; a selection made before a
// logout is not painted from the sites the next login's re-read deleted.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/AlarmState.h"
#include "console/dialogs/login/CLoginDlg.h"
#include "console/dialogs/sites/CActiveAlarmsDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/BlinkCycle.h"
#include "console/mapview/CLocatorView.h"
#include "console/mapview/TopBarButtons.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/win/CriticalSection.h"

#include <QTest>

#include <string>
#include <vector>

namespace mor::app::test {
namespace {

// The sample's ground floor: the lobby camera and the lobby door's alarm.
constexpr QPoint kLobbyCamera{45, 45};
constexpr QPoint kLobbyAlarm{185, 150};
constexpr int kLobbyDoor = 1;
// "Initial Setup", "Users", "Edit Map" and "Macro" of the "Pr. Chcs" menu.
constexpr UINT kInitialSetup = 33003;
constexpr UINT kUsers = 33023;
constexpr UINT kEditMap = 33002;
constexpr UINT kMacro = 33005;

class Rights : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        WriteSite();
    }

    void StartAs(const char* user, const char* password) {
        LogInAs(user, password);
        ASSERT_TRUE(Start(Build::Standalone3D));
        ASSERT_TRUE(app->UserLoggedIn());
        frame = app->MainFrame();
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        // Every dialog the frame and the top bar open is counted, none is shown.
        auto count = [this](const char* name) {
            return [this, name] {
                opened.push_back(name);
                return IDCANCEL;
            };
        };
        frame->m_dialogs.initialSetup = count("Initial Setup");
        frame->m_dialogs.users = count("Users");
        frame->m_dialogs.mapSetup = count("Edit Map");
        frame->m_dialogs.macros = count("Macro");
        frame->m_dialogs.mapList = [this](const std::string&, ConsoleDialogs::MapChoice&) {
            opened.push_back("Maps");
            return IDCANCEL;
        };
        frame->m_dialogs.events = [this](const std::string&, const std::filesystem::path&,
                                         std::string&) {
            opened.push_back("Events");
            return IDCANCEL;
        };
        frame->m_dialogs.activeAlarms = [this](ConsoleDialogs::ActiveAlarms&) {
            opened.push_back("Pending");
            return IDCANCEL;
        };
        prompts->AnswerMenu(0);
    }

    // The next login box answers with this name and password.
    void Answer(const std::string& user, const std::string& password) {
        prompts->AnswerModal([user, password](CDialog& dialog) {
            dialog.SetDlgItemText(CLoginDlg::IDC_ENTRY, user);
            dialog.OnOK();
            dialog.SetDlgItemText(CLoginDlg::IDC_ENTRY, password);
            dialog.OnOK();
        });
    }

    // A button of the top bar as its click reaches the bar.
    void Press(UINT button) {
        CWnd* control = app->TopBar()->GetDlgItem(static_cast<int>(button));
        ASSERT_NE(control, nullptr);
        app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(control->m_hWnd));
    }
    // A menu command as the menu hands it to the main frame.
    void Choose(UINT command) { frame->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0); }
    bool Enabled(UINT button) const {
        return app->TopBar()->GetDlgItem(static_cast<int>(button))->IsWindowEnabled() != FALSE;
    }

    void ToGroundFloor() {
        auto* ground = dynamic_cast<CPlan*>(app->SiteDocument()->m_Plans.Get("Ground Floor"));
        ASSERT_NE(ground, nullptr);
        app->SiteDocument()->m_pCurrentMap = ground;
        app->SetCurrentMap(ground);
        app->SiteDocument()->UpdateAllViews(nullptr);
        mor::afx::test::Pump();
    }
    QWidget* ViewWidget() const { return mor::afx::WindowWidget(view); }
    void Repaint() {
        view->Invalidate(TRUE);
        view->UpdateWindow();
        ViewWidget()->repaint();
        mor::afx::test::Pump();
    }

    CMainFrame* frame = nullptr;
    CLocatorView* view = nullptr;
    std::vector<std::string> opened;
};

TEST(TopBarRule, EachButtonAsksForTheLoginItsRightAndAFreeScreen) {
    constexpr uint32_t kAll = TopBarRight::Capture | TopBarRight::Events | TopBarRight::Program |
                              TopBarRight::View | TopBarRight::Maps | TopBarRight::Monitor;
    TopBarState admin;
    admin.loggedIn = true;
    admin.rights = kAll;
    admin.monitorMapExists = true;
    admin.hasCurrentMap = true;
    admin.hasCurrentCamera = true;
    admin.videoMode = 2;
    admin.activeAlarms = 1;
    struct Case {
        const char* name;
        TopBarState state;
        TopBarButtons expected;
    };
    auto with = [&](auto change) {
        TopBarState state = admin;
        change(state);
        return state;
    };
    //                     capture events program view  maps  monitor pending allowed login
    const Case cases[] = {
        {"everything for a user with every right",
         admin,
         {true, true, true, true, true, true, true, true, true}},
        {"nobody logged in: only the login button",
         with([](TopBarState& s) { s.loggedIn = false; }),
         {false, false, false, false, false, false, false, false, true}},
        {"a logged-out user's rights count for nothing",
         with([](TopBarState& s) {
             s.loggedIn = false;
             s.rights = 0;
         }),
         {false, false, false, false, false, false, false, false, true}},
        {"no rights: Pending and the login button",
         with([](TopBarState& s) { s.rights = 0; }),
         {false, false, false, false, false, false, true, true, true}},
        {"the Program right alone opens the maps too",
         with([](TopBarState& s) { s.rights = TopBarRight::Program; }),
         {false, false, true, false, true, false, true, true, true}},
        {"no alarm pending: Pending drawn off, a press still taken",
         with([](TopBarState& s) { s.activeAlarms = 0; }),
         {true, true, true, true, true, true, false, true, true}},
        {"a call-in request lights Pending",
         with([](TopBarState& s) {
             s.activeAlarms = 0;
             s.pendingRequest = true;
         }),
         {true, true, true, true, true, true, true, true, true}},
        {"programming mode: no Pending",
         with([](TopBarState& s) { s.programMode = true; }),
         {true, true, true, true, true, true, false, false, true}},
        {"the monitor tool bar holds the screen",
         with([](TopBarState& s) { s.monitorToolBarShown = true; }),
         {false, false, false, false, false, false, false, false, false}},
        {"the preset panel holds the screen",
         with([](TopBarState& s) { s.presetPanelShown = true; }),
         {false, false, false, false, false, false, true, true, false}},
        {"the report shown",
         with([](TopBarState& s) { s.reportShown = true; }),
         {true, false, false, true, false, false, false, false, false}},
        {"a stored still shown",
         with([](TopBarState& s) { s.captureFileShown = true; }),
         {true, false, false, false, false, false, true, true, false}},
        {"monitor-plan mode keeps the login button off",
         with([](TopBarState& s) { s.monitorPlanMode = true; }),
         {true, true, true, true, true, true, true, true, false}},
        {"no video: no capture",
         with([](TopBarState& s) { s.videoMode = 0; }),
         {false, true, true, true, true, true, true, true, true}},
        {"a modal window: capture only for the alarm's countdown",
         with([](TopBarState& s) { s.modalOpen = true; }),
         {false, true, true, true, true, true, true, true, true}},
        {"no monitor map: no Monitor",
         with([](TopBarState& s) { s.monitorMapExists = false; }),
         {true, true, true, true, true, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TopBarButtons got = ComputeTopBarButtons(c.state);
        EXPECT_EQ(got.capture, c.expected.capture);
        EXPECT_EQ(got.events, c.expected.events);
        EXPECT_EQ(got.program, c.expected.program);
        EXPECT_EQ(got.view, c.expected.view);
        EXPECT_EQ(got.maps, c.expected.maps);
        EXPECT_EQ(got.monitor, c.expected.monitor);
        EXPECT_EQ(got.pending, c.expected.pending);
        EXPECT_EQ(got.pendingAllowed, c.expected.pendingAllowed);
        EXPECT_EQ(got.login, c.expected.login);
    }
}

TEST_F(Rights, WhatTheLoginStateAndTheRightsRefuse) {
    struct Case {
        const char* name;
        const char* user;
        const char* password;
        bool logOut;
        std::vector<UINT> buttons;
        std::vector<UINT> commands;
        std::vector<std::string> opened;
        bool programMode;
    };
    const std::vector<UINT> setup = {kInitialSetup, kUsers, kEditMap, kMacro};
    // Program last: programming mode has no Pending.
    const std::vector<UINT> bar = {CTopBar::IDC_PENDING, CTopBar::IDC_MAPS, CTopBar::IDC_EVENTS,
                                   CTopBar::IDC_MONITOR, CTopBar::IDC_PROGRAM};
    const Case cases[] = {
        {"admin: every one opens",
         "admin",
         "korvane",
         false,
         bar,
         setup,
         {"Pending", "Maps", "Events", "Initial Setup", "Users", "Edit Map", "Macro"},
         true},
        {"admin logged out: nothing opens", "admin", "korvane", true, bar, setup, {}, false},
        {"oper: no setup dialog, no programming mode",
         "oper",
         "watch",
         false,
         {CTopBar::IDC_PROGRAM, CTopBar::IDC_MAPS, CTopBar::IDC_EVENTS},
         setup,
         {"Maps", "Events"},
         false},
        {"oper logged out: nothing opens", "oper", "watch", true, bar, setup, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartAs(c.user, c.password));
        ASSERT_TRUE(app->AddActiveAlarm(kLobbyDoor));
        if (c.logOut) {
            app->LogOut();
            EXPECT_EQ(app->CurrentUser(), nullptr) << "no rights after a logout";
            EXPECT_EQ(app->SiteDocument()->m_strUserName, "") << "the status bar names nobody";
        }
        for (const UINT button : c.buttons) {
            Press(button);
            // A menu popped up by a button (Program's "Pr. Chcs") is answered with nothing.
        }
        for (const UINT command : c.commands) {
            Choose(command);
        }
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(app->InProgrammingMode() != 0, c.programMode);
        app->RemoveActiveAlarm(kLobbyDoor);
        app->SetProgrammingMode(0);
        opened.clear();
        Stop();
    }
}

TEST_F(Rights, TheButtonsFollowTheLoginStateAndTheUser) {
    ASSERT_NO_FATAL_FAILURE(StartAs("oper", "watch"));
    // Logged in as the operator: no programming.
    EXPECT_FALSE(Enabled(CTopBar::IDC_PROGRAM));
    EXPECT_TRUE(Enabled(CTopBar::IDC_MAPS));
    EXPECT_TRUE(Enabled(CTopBar::IDC_EVENTS));
    EXPECT_TRUE(Enabled(CTopBar::IDC_LOGIN));
    app->LogOut();
    for (const UINT button :
         {CTopBar::IDC_PROGRAM, CTopBar::IDC_MAPS, CTopBar::IDC_EVENTS, CTopBar::IDC_MONITOR,
          CTopBar::IDC_CAPTURE, CTopBar::IDC_VIEW, CTopBar::IDC_PENDING}) {
        EXPECT_FALSE(Enabled(button)) << button;
    }
    EXPECT_TRUE(Enabled(CTopBar::IDC_LOGIN));
    Answer("admin", "korvane");
    Press(CTopBar::IDC_LOGIN);
    ASSERT_TRUE(app->UserLoggedIn());
    EXPECT_TRUE(Enabled(CTopBar::IDC_PROGRAM));
    EXPECT_TRUE(Enabled(CTopBar::IDC_MAPS));
}

TEST_F(Rights, TheBlinkThreadWorksTheButtonsOutFromThePublishedState) {
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "korvane"));
    // The thread stands still; its cycles run here.
    view->StopBlinkThread();
    app->PublishTopBarState();
    BlinkCycle cycle(*app, BlinkTiming{0, 0});
    auto handed = [&] {
        cycle.Begin();
        return cycle.Finish().buttons;
    };
    EXPECT_EQ(handed(), std::nullopt) << "the login set them already";
    // Whatever the bar shows that the state does not give is set right in the next cycle,
    // also when this thread handed the same over before.
    const TopBarButtons loggedIn = *app->TopBarButtonsShown();
    ASSERT_TRUE(loggedIn.program);
    app->ApplyTopBarButtons(TopBarButtons{});
    EXPECT_EQ(handed(), loggedIn);
    app->ApplyTopBarButtons(loggedIn);
    app->LogOut();
    EXPECT_EQ(handed(), std::nullopt) << "the logout set them already";
    // A set worked out before the logout lands after it.
    app->ApplyTopBarButtons(loggedIn);
    const std::optional<TopBarButtons> buttons = handed();
    ASSERT_TRUE(buttons.has_value());
    EXPECT_FALSE(buttons->program);
    EXPECT_FALSE(buttons->maps);
    EXPECT_TRUE(buttons->login);
}

// The bar as an operator meets it: a camera called up and trouble reported on the server
// room's alarm through the port. The thread's cycles are stepped here as the thread runs them
// (idle after each GUI event publishes what the buttons depend on), and from every cycle on
// the bar agrees with what is shown: a flashing Pending takes its click, a live camera can be
// captured.
TEST_F(Rights, TheBarAgreesWithTheScreenFromTheCycleThatShowsIt) {
    using namespace std::chrono_literals;
    UsePortPty();
    ASSERT_NO_FATAL_FAILURE(StartAs("oper", "watch"));
    // The thread stands still; its cycles run here, on this thread, in its order.
    view->StopBlinkThread();
    ASSERT_NO_FATAL_FAILURE(ToGroundFloor());
    QTest::mouseClick(ViewWidget(), Qt::LeftButton, {}, kLobbyCamera);
    ASSERT_NE(app->SiteDocument()->m_pLiveCamera, nullptr);
    // Its live video in a third of the screen, as the Video menu brings it up.
    Choose(CMor3App::kThirdScreenCommand);
    ASSERT_NE(app->VideoMode(), 0);
    app->OnIdle(0);
    CTopBar* bar = app->TopBar();
    BlinkCycle cycle(*app, BlinkTiming{0, 0});
    auto step = [&] {
        cycle.Begin();
        view->ApplyBlinkOutcome(cycle.Finish());
        mor::afx::test::Pump();
    };
    // Away from the once-a-second step (a flash left on goes off), as most cycles are.
    BlinkTickCount() = 1;
    step();
    EXPECT_TRUE(Enabled(CTopBar::IDC_CAPTURE)) << "the live camera can be captured";

    constexpr int kServerRoomAlarm = 2;
    ASSERT_TRUE(UnitPort().Write(std::string_view("@S002"), 1s).ok());
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
        mor::win::CSingleLock lock(AlarmLock());
        return app->SiteDocument()->IsActiveAlarm(kServerRoomAlarm) == 1;
    }));
    app->OnIdle(0);
    bool flashed = false;
    for (int n = 0; n < 10 && !flashed; ++n) {
        step();
        flashed = bar->m_bFlash != 0;
    }
    ASSERT_TRUE(flashed) << "the Pending button flashes";
    EXPECT_TRUE(Enabled(CTopBar::IDC_PENDING)) << "a flashing Pending takes its click";
    EXPECT_TRUE(Enabled(CTopBar::IDC_CAPTURE));
    // A click as the mouse gives it: a greyed button would lose it.
    QTest::mouseClick(mor::afx::WindowWidget(bar->GetDlgItem(CTopBar::IDC_PENDING)),
                      Qt::LeftButton);
    mor::afx::test::Pump();
    EXPECT_EQ(opened, std::vector<std::string>{"Pending"});
}

TEST_F(Rights, ALevelTooLowForAnAlarmSaysSoInTheStatusText) {
    ASSERT_NO_FATAL_FAILURE(StartAs("oper", "watch"));
    // The operator's acknowledge level raised above what the lobby door allows.
    app->CurrentUser()->m_Word1 = 3;
    ASSERT_NO_FATAL_FAILURE(ToGroundFloor());
    app->AlarmStates().Update(
        kLobbyDoor, [](uint32_t word) { return word | mor::devices::AlarmState::Active; });
    const size_t dialogs = prompts->Dialogs().size();
    QTest::mouseClick(ViewWidget(), Qt::LeftButton, {}, kLobbyAlarm);
    EXPECT_EQ(prompts->Dialogs().size(), dialogs) << "no alarm pop-up";
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(0),
              "ALARM 1: acknowledge level 1 needed, oper has level 3");
}

TEST_F(Rights, ACameraSelectedBeforeALogoutIsNotPaintedAfterTheNextLogin) {
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "korvane"));
    ASSERT_NO_FATAL_FAILURE(ToGroundFloor());
    QTest::mouseClick(ViewWidget(), Qt::LeftButton, {}, kLobbyCamera);
    ASSERT_NE(view->m_pSelectedSite, nullptr);
    QTest::mousePress(ViewWidget(), Qt::RightButton, {}, kLobbyCamera);
    ASSERT_NE(app->SiteDocument()->m_pLiveCamera, nullptr);
    app->LogOut();
    Answer("oper", "watch");
    Press(CTopBar::IDC_LOGIN);
    ASSERT_TRUE(app->UserLoggedIn());
    EXPECT_EQ(view->m_pSelectedSite, nullptr);
    EXPECT_EQ(view->m_pRightClickedCamera, nullptr);
    EXPECT_EQ(app->SiteDocument()->m_pLiveCamera, nullptr);
    // The map as the new user sees it, painted whole (AddressSanitizer watches the sites).
    ASSERT_NO_FATAL_FAILURE(ToGroundFloor());
    Repaint();
    // Whoever empties the document, the view lets go first.
    QTest::mouseClick(ViewWidget(), Qt::LeftButton, {}, kLobbyCamera);
    ASSERT_NE(view->m_pSelectedSite, nullptr);
    app->SiteDocument()->DeleteContents();
    EXPECT_EQ(view->m_pSelectedSite, nullptr);
    EXPECT_EQ(app->SiteDocument()->m_pCurrentList, nullptr);
    Repaint();
}

TEST_F(Rights, PendingOpensTheActiveAlarmListWithTheSitesOfTheAlarms) {
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "korvane"));
    // The console's own list, not the counting stand-in.
    app->PlugSetupDialogs(*frame);
    ASSERT_TRUE(app->AddActiveAlarm(kLobbyDoor));
    std::vector<std::string> entries;
    prompts->AnswerModal([&entries](CDialog& dialog) {
        auto* list = dialog.GetDlgItem<CListBox>(CActiveAlarmsDlg::IDC_ENTRIES);
        for (int line = 0; list && line < list->GetCount(); ++line) {
            entries.push_back(list->GetText(line));
        }
        dialog.EndDialog(IDCANCEL);
    });
    Press(CTopBar::IDC_PENDING);
    ASSERT_FALSE(prompts->Dialogs().empty());
    EXPECT_EQ(prompts->Dialogs().back(), CActiveAlarmsDlg::IDD);
    EXPECT_EQ(entries, std::vector<std::string>{"Alarm 1\tAlarm"});
    EXPECT_EQ(ConsoleModal().load(), 0);
    app->RemoveActiveAlarm(kLobbyDoor);
}

TEST_F(Rights, TheAlarmInitialisationTakesTheModuleReportsOffTheTopBar) {
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "korvane"));
    CComboBox* modules = app->TopBar()->m_wndModules;
    ASSERT_NE(modules, nullptr);
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"module reports only: the list goes", {"Master Mod 3", "Slave1 Mod 2"}, {}},
        {"other lines stay, the last selected", {"Master Mod 3", "Printer"}, {"Printer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modules->ResetContent();
        for (const std::string& line : c.lines) {
            modules->AddString(line);
        }
        modules->ShowWindow(SW_SHOW);
        app->TopBar()->m_bModuleDown.store(1);
        app->InitializeAllAlarms();
        std::vector<std::string> left;
        for (int line = 0; line < modules->GetCount(); ++line) {
            left.push_back(modules->GetLBText(line));
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(modules->IsWindowVisible() != FALSE, !c.left.empty());
        EXPECT_EQ(app->TopBar()->m_bModuleDown.load(), c.left.empty() ? 0 : 1);
        if (!c.left.empty()) {
            EXPECT_EQ(modules->GetCurSel(), modules->GetCount() - 1);
        }
    }
}

} // namespace
} // namespace mor::app::test
