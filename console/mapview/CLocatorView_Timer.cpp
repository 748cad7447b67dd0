// The view timer (id 4, every 300 ms): the link's silence counters, the end of the breach
// notice when the link is back, the schedules every 21 s, the hourly clearing of the alarms
// and the identity check of the logged-in user.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/devices/CSerialLink.h"
#include "console/dialogs/login/CLoginDlg.h"
#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/dialogs/sites/DomeCommandPacer.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/services/AppFlags.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CAuxSite.h"
#include "platform/afx/Prompts.h"
#include "platform/win/Clock.h"

#include <chrono>

namespace {

// The schedules are looked at on this tick of every 70 (every 21 seconds).
constexpr int kScheduleTicks = 70;
constexpr int kScheduleTick = 2;
// Every hour.
constexpr int kHourTicks = 12000;
// The breach notice ends once the link has been heard within this many ticks.
constexpr int kLinkBackTicks = 30;

std::time_t Now() {
    return std::chrono::system_clock::to_time_t(mor::win::CurrentClock().Now());
}

} // namespace

void CLocatorView::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kPacerTimerId && m_pPacer) {
        m_pPacer->OnTimer();
        return;
    }
    if (nIDEvent == kTimerId) {
        CMor3App* app = GetMor3App();
        // After a login both markers are 0 and the schedules are checked on this tick.
        CTimeScheduleRunner* runner = app ? app->ScheduleRunner() : nullptr;
        if (!runner || (runner->LastDay() == 0 && runner->LastMinute() == 0)) {
            ViewTickCount().store(1);
        }
        // The link counts its silence in view-timer ticks.
        if (app && app->SerialLink()) {
            app->SerialLink()->CountViewTimerTick();
        }
        const int tick = ViewTickCount().fetch_add(1) + 1;
        CloseBreachNoticeWhenLinkIsBack();
        if (tick % kScheduleTicks == kScheduleTick && runner) {
            runner->CheckTimeSchedules();
        }
        if (app) {
            app->Role().OnViewTimerTick(*app, tick);
        }
        if (tick % kHourTicks == 0) {
            ClearAlarmsOnSchedule();
        }
        CheckIdentity();
    }
    CScrollView::OnTimer(nIDEvent);
}

void CLocatorView::CloseBreachNoticeWhenLinkIsBack() {
    CMor3App* app = GetMor3App();
    if (!app || !app->SerialLink() || !app->MainFrame()) {
        return;
    }
    // The notice itself, by its own handle: a dialog the operator has open stays.
    if (app->SerialLink()->SilenceTicks() <= kLinkBackTicks &&
        app->MainFrame()->BreachNoticeShown() && app->SerialLink()->BreachBoxResult() == -1 &&
        !TestAppFlags(AppFlag::Downloads)) {
        app->MainFrame()->CloseBreachNotice();
    }
}

void CLocatorView::ClearAlarmsOnSchedule() {
    CMor3App* app = GetMor3App();
    if (!app) {
        return;
    }
    const int hour = app->Settings().Get(Profile::ClearAlarmTime);
    if (hour < 0 || hour != mor::win::CurrentClock().LocalTime().tm_hour) {
        return;
    }
    app->AddEvent("All Alarms Cleared On Schedule");
    ClearAllAlarms();
}

void CLocatorView::CheckIdentity() {
    CMor3App* app = GetMor3App();
    if (!app || !app->Role().ChecksIdentity() || app->LoginTime() == 0 ||
        app->IdCheckMinutes() <= 0) {
        return;
    }
    const std::time_t now = Now();
    if ((now - app->LoginTime()) / 60 < app->IdCheckMinutes()) {
        return;
    }
    // Set first: the timer goes on while the box is up, and asks once.
    app->RestartIdentityPeriod(now);
    MessageBeep(MB_ICONEXCLAMATION);
    // A check that is not passed logs the user out inside the box.
    CLoginDlg check(*app);
    check.m_strMode = CLoginDlg::kIdCheck;
    static_cast<void>(check.DoModal());
}

void CLocatorView::ClearAllAlarms() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc) {
        return;
    }
    // 2: the auxiliary sites' images go back to their resting state.
    {
        CLocatorDoc::CollectionChange changed(*doc);
        for (int number = 0; number < CLocatorDoc::kSiteKeys; ++number) {
            auto* site =
                dynamic_cast<CAuxSite*>(doc->m_AuxSites.Get(static_cast<uint16_t>(number)));
            if (!site || !mor::devices::ImageFollowsStatusContact(site->m_Word1)) {
                continue;
            }
            const int state = site->m_Words[1] >> 8;
            const int rest = state == 2 ? 3 : state == 4 ? 1 : state;
            if (rest != state) {
                site->m_Words[1] = static_cast<uint16_t>((rest << 8) | (site->m_Words[1] & 0xFF));
                const CRect rect = DeviceRect(site);
                InvalidateRect(&rect, FALSE);
            }
        }
    }
    // Every alarm starts over, and the unit is asked again for what is still active.
    const int wereActive = CLocatorDoc::NoOfActiveAlarms();
    app->InitializeAllAlarms();
    if (wereActive > 0) {
        for (int point = 0; point < app->AlarmCount(); ++point) {
            if (const CSite* site = AlarmPointSite(point)) {
                const CRect rect = DeviceRect(site);
                InvalidateRect(&rect, FALSE);
            }
        }
    }
    app->Role().ReportToMaster('D', 0);
    app->AddEvent("Clear all alarms");
    SetAppFlags(AppFlag::RepaintView);
}
