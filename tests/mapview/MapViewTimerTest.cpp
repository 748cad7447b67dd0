// The view timer on a fake clock, one tick at a time: the schedules on their ticks, the hourly
// clearing of the alarms, the identity check after its period, and the end of the breach
// notice when the link is back, by its own handle.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/AlarmState.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/dialogs/login/CLoginDlg.h"
#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CLocatorView.h"
#include "console/services/AppFlags.h"
#include "console/site/CSite.h"
#include "platform/afx/Dialog.h"
#include "platform/win/Clock.h"
#include "tools/sample-site/SampleSite.h"

#include <algorithm>
#include <chrono>

namespace mor::app::test {
namespace {

namespace State = mor::devices::AlarmState;
using namespace std::chrono_literals;

// Runs the console on a fake clock standing at Tuesday 5 March 2024, 14:07:09. The tests send the
// timer message themselves, so the tick count and the time of day move separately, and just when a
// test moves them.
class ViewTimer : public AppTest {
protected:
    void StartConsole(Build build, bool logIn) {
        if (logIn) {
            LogInAs(samplesite::kAdministrator.m_user, samplesite::kAdministrator.m_password);
        }
        WriteSite();
        ASSERT_TRUE(Start(build));
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        // The test gives the ticks.
        view->KillTimer(CLocatorView::kTimerId);
    }
    // SendMessage returns after the handler has run, so a test can check the effects right after
    // Tick. A modal dialog opened by the tick therefore has to be answered from inside this call.
    void Tick() { view->SendMessage(WM_TIMER, CLocatorView::kTimerId, 0); }

    // Declared before scopedClock, which takes it by reference; members are destroyed in reverse
    // order, so the clock outlives its use.
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2024, 3, 5, 14, 7, 9)};
    mor::win::ScopedClock scopedClock{clock};
    CLocatorView* view = nullptr;
};

TEST_F(ViewTimer, TheSchedulesAreCheckedOnTheSecondTickOfEverySeventy) {
    StartConsole(Build::StandaloneDX, false);
    // After a login both markers are 0: the very next tick checks.
    CTimeScheduleRunner& runner = *app->ScheduleRunner();
    runner.ForgetLastPass();
    ViewTickCount() = 500;
    Tick();
    // The forced check puts the count back to 2, not on to 501, so the seventy ticks are counted
    // from here.
    EXPECT_EQ(ViewTickCount().load(), 2);
    // Tuesday, 14:07.
    EXPECT_EQ(runner.LastDay(), 3);
    // 1508 is 14:07 with one added to both hour and minute: 15 * 100 + 8. Day 3 is Tuesday with
    // Sunday as 1.
    EXPECT_EQ(runner.LastMinute(), 1508);

    std::vector<int> checked;
    for (int tick = 3; tick <= 142; ++tick) {
        // 31 is no weekday, so a check shows itself by overwriting it. The markers are set again
        // before each tick, because a check leaves 3 behind and the next one could not be told
        // apart. They are not 0, which would force a check at once.
        runner.SetLastPass(31, 2359);
        Tick();
        if (runner.LastDay() != 31) {
            checked.push_back(ViewTickCount().load());
        }
    }
    // 2 + 70 = 72 and 72 + 70 = 142; the loop spans two full periods, so a check on any other tick
    // would show up as well.
    EXPECT_EQ(checked, (std::vector<int>{72, 142}));
}

TEST_F(ViewTimer, TheAlarmsAreClearedOnTheHourlyTickOfTheirHour) {
    StartConsole(Build::StandaloneDX, true);
    struct Case {
        const char* name;
        int clearHour; // -2: not set
        int tickBefore;
        bool cleared;
    };
    // The tick raises the count by one before it counts: 11999 becomes 12000 and 23999 becomes
    // 24000, both hourly ticks, while 11997 becomes 11998. The row without an hour has to stay
    // first, since a ClearAlarmTime written by a later row remains in the profile.
    const Case cases[] = {
        {"no hour set", -2, 11999, false},
        {"the hour set is now", 14, 11999, true},
        {"another hour", 3, 11999, false},
        {"the hour, but not the hourly tick", 14, 11997, false},
        {"the hour on the second hourly tick", 14, 23999, true},
    };
    // Looks for a site whose number lies below the console's alarm count. -1 means none was found,
    // and the assertion below then ends the test.
    int point = -1;
    for (const auto& [number, object] : app->SiteDocument()->m_AlarmSites) {
        if (number < app->AlarmCount()) {
            point = number;
            break;
        }
    }
    ASSERT_GE(point, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.clearHour != -2) {
            WriteProfile("Settings", "ClearAlarmTime", c.clearHour);
        }
        app->AlarmStates().SetBits(point, State::Active);
        app->AddActiveAlarm(point);
        ASSERT_EQ(CLocatorDoc::NoOfActiveAlarms(), 1);
        ViewTickCount() = c.tickBefore;
        // With both markers 0 the tick would check the schedules and put the count back to 2,
        // losing the hourly tick. A day of 31 prevents that.
        app->ScheduleRunner()->SetLastPass(31, app->ScheduleRunner()->LastMinute());
        Tick();
        EXPECT_EQ(CLocatorDoc::NoOfActiveAlarms(), c.cleared ? 0 : 1);
        // The alarm is held in two places, the active list and its state bit, and clearing has to
        // reach both.
        EXPECT_EQ(app->AlarmStates().Get(point).value() & State::Active,
                  c.cleared ? 0u : State::Active);
        // Rows that clear nothing leave the alarm active; without this the next row would not
        // start from exactly one.
        app->InitializeAllAlarms();
    }
}

TEST_F(ViewTimer, TheIdentityIsCheckedWhenItsPeriodHasPassedAndThenEveryPeriod) {
    StartConsole(Build::StandaloneDX, true);
    AppTestAccess::IdCheckMinutes(*app) = 30;
    // Starts the period at the fake time, so the steps below count from this moment and not from
    // the login during StartConsole.
    app->RestartIdentityPeriod(std::chrono::system_clock::to_time_t(clock.Now()));
    std::vector<std::string> captions;
    auto checks = [&] {
        const auto& dialogs = prompts->Dialogs();
        return std::count(dialogs.begin(), dialogs.end(), CLoginDlg::kTemplateId);
    };
    // Dialogs and beeps from the start of the console are already recorded, so the test compares
    // against these starting values.
    const auto before = checks();
    const size_t beepsBefore = prompts->Beeps().size();
    struct Step {
        std::chrono::seconds advance;
        long checksAfter;
    };
    // checksAfter is a running total. The steps reach 29:59, 30:00, 40:00, 59:59 and 60:00, so
    // each due time is tried one second early and then exactly.
    const Step steps[] = {
        {29min + 59s, 0},                            // not yet
        {1s, 1},                                     // 30 minutes after the login
        {10min, 1},       {19min + 59s, 1}, {1s, 2}, // 30 minutes after the last check
    };
    for (const Step& step : steps) {
        clock.Advance(step.advance);
        // The answer has to be queued before the tick, which does not return while the dialog is
        // open. It is queued just for the steps that expect a check, so none is left over for a
        // later dialog.
        if (checks() - before < step.checksAfter) {
            // The user passes the check: his name, then his password.
            prompts->AnswerModal([&](CDialog& dialog) {
                captions.push_back(dialog.GetWindowText());
                dialog.SetDlgItemText(CLoginDlg::IDC_ENTRY, samplesite::kAdministrator.m_user);
                dialog.SendMessage(WM_COMMAND, IDOK);
                dialog.SetDlgItemText(CLoginDlg::IDC_ENTRY, samplesite::kAdministrator.m_password);
                dialog.SendMessage(WM_COMMAND, IDOK);
            });
        }
        Tick();
        EXPECT_EQ(checks() - before, step.checksAfter);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"ID Check", "ID Check"}));
    const std::vector<UINT> beeps(prompts->Beeps().begin() + static_cast<long>(beepsBefore),
                                  prompts->Beeps().end());
    EXPECT_EQ(beeps, (std::vector<UINT>{MB_ICONEXCLAMATION, MB_ICONEXCLAMATION}));
    // A passed check counts as a new login time: the clock stands at minute 60, when the second
    // check was made.
    EXPECT_EQ(app->LoginTime(), std::chrono::system_clock::to_time_t(clock.Now()));
    EXPECT_TRUE(app->LoginFlag());
}

// Ten periods pass on a master without a dialog of any kind; no answer is queued for one.
TEST_F(ViewTimer, TheMasterAsksNobodyForHisIdentity) {
    StartConsole(Build::Master, true);
    AppTestAccess::IdCheckMinutes(*app) = 1;
    app->RestartIdentityPeriod(std::chrono::system_clock::to_time_t(clock.Now()));
    const size_t dialogs = prompts->Dialogs().size();
    clock.Advance(10min);
    Tick();
    EXPECT_EQ(prompts->Dialogs().size(), dialogs);
}

TEST_F(ViewTimer, TheBreachNoticeEndsWhenTheLinkIsBackAndAnOpenDialogStays) {
    StartConsole(Build::StandaloneDX, false);
    CBreachNotice& notice = app->MainFrame()->m_wndBreachNotice;
    mor::devices::CSerialLink& link = *app->SerialLink();
    auto showNotice = [&] {
        // -1 stands for a notice without an answer yet, so a later 0 shows that the timer ended
        // it.
        link.SetBreachBoxResult(-1);
        app->PostToGui(mor::devices::SerialLinkMessage::LinkBreach, 1, 0);
        // The breach is posted, not sent, so the notice appears once the message queue has been
        // pumped.
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return notice.IsShown(); }));
    };
    // A setup dialog the operator is filling in, the active window.
    static const DialogTemplate kSetup{.id = 4242,
                                       .caption = "Setup",
                                       .cx = 120,
                                       .cy = 60,
                                       .units = TemplateUnits::Pixels,
                                       .controls = {Edit(100, {10, 10, 100, 20})}};
    CDialog setup(kSetup);
    ASSERT_TRUE(setup.Create(app->MainFrame()));
    setup.SetDlgItemText(100, "half typed");

    showNotice();
    // With the setup dialog active, ending whichever window is active would close the wrong one;
    // the notice has to be ended by its own handle.
    setup.SetActiveWindow();
    // The link must count as heard at this point, so that the notice staying up on the next tick
    // is due to the download flag alone.
    ASSERT_LE(link.SilenceTicks(), 29);
    // A download keeps the notice.
    SetAppFlags(AppFlag::DownloadSwitchers);
    Tick();
    EXPECT_TRUE(notice.IsShown());
    ClearAppFlags(AppFlag::DownloadSwitchers);
    // The link heard lately: the notice ends with 0, the setup dialog keeps its input.
    Tick();
    EXPECT_FALSE(notice.IsShown());
    EXPECT_FALSE(notice.IsWindowVisible());
    EXPECT_EQ(link.BreachBoxResult(), 0);
    EXPECT_TRUE(setup.IsWindowVisible());
    EXPECT_FALSE(setup.IsModalEnded());
    EXPECT_EQ(setup.GetDlgItemText(100), "half typed");

    // A link silent for more than 30 ticks is not back: the notice stays.
    while (link.SilenceTicks() <= 30) {
        Tick();
    }
    showNotice();
    Tick();
    EXPECT_TRUE(notice.IsShown());
    EXPECT_EQ(link.BreachBoxResult(), -1);
    // The silent link keeps the notice open, so the test closes it by hand, then destroys the
    // setup dialog while its parent frame still exists.
    notice.SendMessage(WM_COMMAND, IDOK);
    setup.DestroyWindow();
}

} // namespace
} // namespace mor::app::test
