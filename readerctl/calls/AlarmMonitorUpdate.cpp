/*
 * Sends what a linked unit still has to be asked, at most one request for each tick. The Mark
 * methods raise flags that Tick takes in a fixed order: with all three wanted, successive free
 * ticks send 118, 130 and 103.
 */
#include "readerctl/calls/AlarmMonitorUpdate.h"

namespace mor::readerctl {

int16_t AlarmMonitorUpdate::Tick(const Unit& unit) {
    if (m_busy || !unit.listening || unit.requests == nullptr) {
        return 0;
    }
    UnitRequests& requests = *unit.requests;
    if (requests.RequestPending()) {
        return 0;
    }
    // A request may run the program's events while it is sent: a tick meanwhile does nothing.
    struct Guard {
        bool& busy;
        explicit Guard(bool& b) : busy(b) { busy = true; }
        ~Guard() { busy = false; }
    } guard(m_busy);
    // Each flag is cleared before its request is sent, so a mark made by events during the sending
    // is kept for a later tick.
    if (m_connectWanted) {
        m_connectWanted = false;
        requests.ArmRequestTimeout(kConnectTimeoutMs);
        requests.SendUnitCommand(118, kMonitorConnectMode, 0);
        return 118;
    }
    if (unit.historyWanted != nullptr && *unit.historyWanted) {
        *unit.historyWanted = false;
        requests.ArmRequestTimeout(kHistoryTimeoutMs);
        requests.SendUnitCommand(130, 0, 0);
        return 130;
    }
    if (m_positionChanged) {
        m_positionChanged = false;
        requests.ArmRequestTimeout(kReadPointerTimeoutMs);
        requests.SendUnitCommand(103, m_positionBlock, m_positionField);
        if (unit.clearAndLayOut) {
            unit.clearAndLayOut();
        }
        return 103;
    }
    return 0;
}

} // namespace mor::readerctl
