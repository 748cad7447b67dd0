#include "console/mapview/BlinkCycle.h"

#include "console/devices/AlarmState.h"
#include "console/devices/SerialSiteSnapshot.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/AlarmCounters.h"
#include "console/services/CLogEntry.h"
#include "platform/win/Sound.h"

#include <algorithm>

std::atomic<int>& BlinkTickCount() {
    // One for the process (AlarmCounters.h).
    static std::atomic<int> value{0};
    return value;
}

namespace {

namespace State = mor::devices::AlarmState;
using mor::devices::AlarmStateTable;

// Active and neither acknowledged nor shunted, or active, shunted and in trouble without an
// acknowledge: the alarms that sound and blink.
bool IsUnacknowledgedActive(uint32_t s) {
    return (s & 0x0Du) == 0x01u || (s & 0x8Du) == 0x89u;
}

// Acknowledged and not restored, or acknowledged in trouble.
bool IsAcknowledged(uint32_t s) {
    return (s & 0x06u) == 0x04u || (s & 0x84u) == 0x84u;
}

constexpr int kCyclesASecond = 5;

} // namespace

BlinkCycle::BlinkCycle(BlinkWorkerHost& host, BlinkTiming timing)
    : m_host(host), m_timing(timing) {}

unsigned BlinkCycle::Begin() {
    m_next = BlinkOutcome{};
    // Once a second a flash left on with no alarm active goes off.
    if (BlinkTickCount().load() % kCyclesASecond == 0 && m_host.ActiveAlarmCount() == 0) {
        m_next.clearFlash = true;
    }
    BlinkTickCount().fetch_add(1);
    m_paused = m_host.InProgrammingMode();
    return m_paused ? m_timing.pausedCycleMs : m_timing.cycleMs;
}

BlinkOutcome BlinkCycle::Finish() {
    BlinkOutcome out = std::move(m_next);
    m_next = BlinkOutcome{};
    // One look at the count serves the buttons and the flash: Pending never flashes greyed.
    const int activeAlarms = m_host.ActiveAlarmCount();
    out.buttons = ButtonsToShow(activeAlarms);
    if (m_paused) {
        out.paused = true;
        return out;
    }
    const bool master = m_host.IsMasterBuild();
    const bool monitorPlan = m_host.InMonitorPlanMode();
    const std::shared_ptr<const mor::devices::SerialSiteSnapshot> snapshot = m_host.SiteSnapshot();
    const mor::devices::SerialSiteSnapshot none;
    const mor::devices::SerialSiteSnapshot& sites = snapshot ? *snapshot : none;
    m_inverted = !m_inverted;
    out.inverted = m_inverted;

    // 1: the alarm sounds while alarms are active; the Pending button changes every 400 ms.
    if (activeAlarms > 0) {
        if (!master) {
            m_host.Sounds().PlaySystemSound(kAlarmSound);
        }
        if (BlinkTickCount().load() % 2 == 1) {
            out.toggleFlash = true;
        }
    }
    // 2-3
    if (monitorPlan) {
        if (m_host.ModuleDown() && !master) {
            m_host.Sounds().PlaySystemSound(kModuleDownSound);
        }
    } else {
        ScanActiveAlarms(sites, out);
        if (master) {
            out.blinking.clear();
        }
    }
    // 4: without a view there is nobody to tell; said once, until a view is back.
    if (!m_host.HasActiveView()) {
        if (!m_viewMissingLogged) {
            m_viewMissingLogged = true;
            CLogEntry("DoBlink, No handle");
        }
        out.noView = true;
        return out;
    }
    m_viewMissingLogged = false;
    if (!monitorPlan) {
        int pause = BlinkPauseCount().load();
        if (pause > 0) {
            out.redrawMapSites = pause == 1;
            // A new map change meanwhile restarts the pause; it is not counted down here.
            BlinkPauseCount().compare_exchange_strong(pause, pause - 1);
        }
    }
    if (!master) {
        // 5
        ScanAcknowledgedAlarms(sites, monitorPlan, out);
        // 6
        std::atomic<int>& countdown = m_host.CaptureCountdown();
        int value = countdown.load();
        if (value > 0) {
            value = countdown.fetch_add(1) + 1;
            if (value > kCaptureCycles) {
                countdown.store(0);
                out.capture = true;
            }
        }
    }
    // 7
    out.repaintView = m_host.TakeRepaintRequest();
    return out;
}

std::optional<TopBarButtons> BlinkCycle::ButtonsToShow(int activeAlarms) const {
    // Compared with what the bar shows, not with what this thread handed over last: the GUI
    // thread sets them at once on a login or a mode change, and a set this thread computed
    // before that may land after it.
    std::optional<TopBarState> state = m_host.TopBarStateNow();
    if (!state) {
        return std::nullopt;
    }
    state->activeAlarms = activeAlarms;
    const TopBarButtons buttons = ComputeTopBarButtons(*state);
    if (buttons == m_host.TopBarButtonsShown()) {
        return std::nullopt;
    }
    return buttons;
}

bool BlinkCycle::SiteExists(const mor::devices::SerialSiteSnapshot& sites, int point,
                            uint32_t word) const {
    if (word & State::IsAlarmPoint) {
        return sites.FindAlarmSite(point) != nullptr;
    }
    if (word & State::IsAccessPoint) {
        return sites.FindAccessPoint(point) != nullptr;
    }
    return false;
}

void BlinkCycle::ScanActiveAlarms(const mor::devices::SerialSiteSnapshot& sites,
                                  BlinkOutcome& out) {
    AlarmStateTable& states = m_host.AlarmStates();
    const int count = std::clamp(m_host.AlarmCount(), 0, AlarmStateTable::Size);
    for (int point = 0; point < count; ++point) {
        const uint32_t s = states.Get(point).value_or(0);
        if ((s & State::StatusContact) || !IsUnacknowledgedActive(s)) {
            continue;
        }
        if (!SiteExists(sites, point, s)) {
            // The site was deleted from the maps: the alarm is over.
            states.ClearBits(point, 0x0Fu);
            m_host.RemoveActiveAlarm(point);
            continue;
        }
        if (s & State::OnCurrentMap) {
            out.blinking.push_back(static_cast<uint16_t>(point));
        }
    }
}

void BlinkCycle::ScanAcknowledgedAlarms(const mor::devices::SerialSiteSnapshot& sites,
                                        bool monitorPlan, BlinkOutcome& out) {
    AlarmStateTable& states = m_host.AlarmStates();
    int met = 0;
    for (int point = 0; point < AlarmStateTable::Size && met < NoOfAckedAlarms().load(); ++point) {
        const uint32_t s = states.Get(point).value_or(0);
        if (!IsAcknowledged(s)) {
            continue;
        }
        ++met;
        if (!(s & State::OnCurrentMap)) {
            continue;
        }
        if (!SiteExists(sites, point, s)) {
            states.Store(point, 0);
            NoOfAckedAlarms().fetch_sub(1);
            continue;
        }
        if (!monitorPlan && (s & State::IsAlarmPoint) && !(s & State::Trouble)) {
            out.blinking.push_back(static_cast<uint16_t>(point));
        }
    }
}
