#pragma once
// The alarm monitor's timer (1 ms) while a unit is linked to the listening control, either
// because it connected to the control or because an alarm download handed its connection over:
// the connection request (118 with mode 3), then the alarm history the connection reply asks
// for (130), then the read pointer at the alarm's field. One request a tick, and none while a
// reply is awaited.

#include "readerctl/core/UnitRequests.h"

#include <cstdint>
#include <functional>

namespace mor::readerctl {

class AlarmMonitorUpdate {
public:
    static constexpr int32_t kConnectTimeoutMs = 3000;
    static constexpr int32_t kHistoryTimeoutMs = 3000;
    static constexpr int32_t kReadPointerTimeoutMs = 100;
    static constexpr int32_t kMonitorConnectMode = 3;

    // What a tick reads and changes of the control.
    struct Unit {
        // The control listens for units (SourceKind 4).
        bool listening = false;
        UnitRequests* requests = nullptr;
        // Raised by the connection reply; cleared when 130 goes.
        bool* historyWanted = nullptr;
        // Clears the picture and lays the screens out again after the read pointer.
        std::function<void()> clearAndLayOut;
    };

    // A unit linked to the listening control: its connection request is due.
    void MarkConnectWanted() { m_connectWanted = true; }
    bool ConnectWanted() const { return m_connectWanted; }
    // The alarm's field, where the unit's read pointer is to be set once linked.
    void MarkPosition(int32_t block, int32_t field) {
        m_positionBlock = block;
        m_positionField = field;
        m_positionChanged = true;
    }
    bool PositionChanged() const { return m_positionChanged; }

    // One tick: the request sent (118, 130 or 103), or 0.
    int16_t Tick(const Unit& unit);

private:
    bool m_busy = false;
    bool m_connectWanted = false;
    bool m_positionChanged = false;
    int32_t m_positionBlock = 0;
    int32_t m_positionField = 0;
};

} // namespace mor::readerctl
