// The GUI thread's idle work: pass 0 scans the alarm states for the reports the serial thread
// gathered and keeps the active-alarm list in step with them, pass 1 logs an idle user out,
// pass 2 warns of a dead port and of a user without maps and keeps the status text.

#include "console/app/CMor3App.h"

#include "console/devices/AlarmState.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/IdleAlarmScan.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/CLocatorView.h"
#include "console/services/CLogEntry.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/Wnd.h"
#include "platform/win/Clock.h"
#include "platform/win/CriticalSection.h"

#include <algorithm>
#include <chrono>

namespace AlarmState = mor::devices::AlarmState;
using mor::devices::AlarmStateTable;

BOOL CMor3App::OnIdle(LONG lCount) {
    const BOOL more = CWinApp::OnIdle(lCount);
    if (lCount == 0) {
        ScanAlarms();
        PublishTopBarState();
        return TRUE;
    }
    if (lCount == 1) {
        CheckAutomaticLogout();
        return TRUE;
    }
    if (lCount == 2) {
        WarnOfDeadPortAndMissingMaps();
    }
    return more;
}

void CMor3App::ScanAlarms() {
    CLocatorDoc* doc = GetLocatorDoc();
    if (!doc) {
        return;
    }
    // Lines of reports whose message has not come yet go first (the main frame was away).
    RecordWaitingEvents();
    const bool loggedIn = m_bLoggedIn != 0;
    // The table holds 512 words whatever the setup record says.
    const int alarms = std::clamp(m_nAlarms, 0, AlarmStateTable::Size);
    int count = 0;
    for (int n = 0; n < alarms; ++n) {
        mor::devices::IdleAlarmStep step;
        const auto change = m_AlarmStates.Update(n, [&](uint32_t word) {
            step = mor::devices::IdleAlarmStepOf(word, loggedIn);
            return step.word;
        });
        if (!change) {
            continue;
        }
        // The reports' events were recorded as they came; the actions, a standby point's end
        // and the site drawn anew wait for the scan.
        if (step.runActions) {
            DoAlarmActions(n, change->after);
        }
        if (step.leaveActiveList) {
            RemoveActiveAlarm(n);
        }
        if (!step.events.empty()) {
            RedrawAlarmSite(n);
        }
        const uint32_t word = m_AlarmStates.Get(n).value_or(0);
        const bool active = mor::devices::CountsAsActive(word);
        if (active) {
            ++count;
        }
        if (n == m_nReconcileIndex) {
            bool listed = false;
            {
                mor::win::CSingleLock lock(AlarmLock());
                listed = doc->IsActiveAlarm(static_cast<uint16_t>(n)) == 1;
            }
            if (active && !listed) {
                AddActiveAlarm(n);
            } else if (!active && listed) {
                RemoveActiveAlarm(n);
            }
        }
    }
    m_nReconcileIndex = m_nReconcileIndex < alarms ? m_nReconcileIndex + 1 : 0;
    const int known = CLocatorDoc::NoOfActiveAlarms();
    if (count != known) {
        CLogEntry("OnIdle, NoOfActiveAlarms %u, ", static_cast<unsigned>(known));
        CLogEntry("OnIdle, Real Number%u", static_cast<unsigned>(count));
        CLocatorDoc::SetNoOfActiveAlarms(count);
    }
}

void CMor3App::RedrawAlarmSite(int alarm) {
    CLocatorDoc* doc = GetLocatorDoc();
    CLocatorView* view = MapView();
    if (m_bLoggedIn == 0 || !doc || !view) {
        return;
    }
    const auto key = static_cast<uint16_t>(alarm);
    const CSite* site = dynamic_cast<const CSite*>(doc->m_AlarmSites.Get(key));
    if (!site && doc->m_AlarmToAuxSite.count(key)) {
        site = doc->m_AlarmToAuxSite.at(key);
    }
    if (site) {
        view->InvalidateSite(site, 1);
    }
}

void CMor3App::DoAlarmActions(int alarm, uint32_t word) {
    if (!(word & (AlarmState::DeferredActions | AlarmState::Standby))) {
        DoActionOnAlarm(alarm);
    }
}

void CMor3App::DoActionOnAlarm(int alarm) {
    CLocatorDoc* doc = GetLocatorDoc();
    CLocatorView* view = MapView();
    if (!doc || !view || alarm < 0 || alarm >= AlarmStateTable::Size) {
        return;
    }
    const auto key = static_cast<uint16_t>(alarm);
    const CSite* site = dynamic_cast<const CSite*>(doc->m_AlarmSites.Get(key));
    if (!site && doc->m_AlarmToAuxSite.count(key)) {
        site = doc->m_AlarmToAuxSite.at(key);
    }
    if (!site) {
        return;
    }
    view->DoActionOnAlarm(site);
    // The alarm call of a contact that asks for one goes to its camera ("." command).
    constexpr int kAlarmCallWord = 3;
    if (const auto* contact = dynamic_cast<const CAlarmSite*>(site);
        contact && contact->GetWord(kAlarmCallWord) > 0) {
        doc->QueueDotCommand(*contact);
    }
}

void CMor3App::CheckAutomaticLogout() {
    if (!UserLoggedIn() || m_nAutoLogoutMinutes <= 0) {
        return;
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(mor::win::CurrentClock().Now());
    if ((now - m_tLastActivity) / 60 >= m_nAutoLogoutMinutes) {
        LogOut();
    }
}

void CMor3App::WarnOfDeadPortAndMissingMaps() {
    // The warning repeats every kPortWarningTicks view-timer ticks after its answer while the
    // port is dead.
    if (m_pSerialLink && m_bProgramMode.load() == 0 &&
        m_pSerialLink->DeadPortWarningDue(kPortWarningTicks)) {
        AfxMessageBox("COM port initialization error");
        m_pSerialLink->RestartBreachCount();
    }
    if (CLocatorView* view = MapView()) {
        view->RefreshStatusText();
    }
    // The missing-map warning counts passes only while someone is logged in.
    if (!UserLoggedIn()) {
        m_nNoMapPasses = 0;
        return;
    }
    ++m_nNoMapPasses;
    CLocatorDoc* doc = GetLocatorDoc();
    if (doc && !doc->m_pCurrentMap && m_nNoMapPasses % kNoMapWarningPasses == 1) {
        AfxMessageBox("For Proper Operation Maps Must Be Assigned.\nPlease, Setup At Least One "
                      "Map For This User.");
    }
}

BOOL CMor3App::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && m_bLoggedIn != 0 &&
        (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_KEYDOWN)) {
        m_tLastActivity = std::chrono::system_clock::to_time_t(mor::win::CurrentClock().Now());
    }
    return CWinApp::PreTranslateMessage(pMsg);
}
