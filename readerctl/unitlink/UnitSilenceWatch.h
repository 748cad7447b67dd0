#pragma once
// How long a unit that is being asked for pictures has sent nothing. A unit that goes silent
// with its link open (a cable pulled on the way, a hung unit) closes nothing and resets
// nothing: each request only times out, and the pictures on screen stand still as if live.
// The measure starts at the first request sent after the unit's last bytes and every arrival
// of the unit's bytes clears it; the link asks, from its request time-out, whether it passed
// the limit. Time is the suite's clock (tick count), so tests drive it.

#include <cstdint>

namespace mor::readerctl {

class UnitSilenceWatch {
public:
    // How long a unit may stay silent while pictures are asked of it; a slow link's requests
    // wait 30 s each, so it gets twice as long.
    static constexpr int32_t kLimitMs = 30000;
    static constexpr int32_t kSlowLinkLimitMs = 60000;
    static constexpr int32_t LimitMs(bool slowLink) {
        return slowLink ? kSlowLinkLimitMs : kLimitMs;
    }

    // A request went out while pictures are asked for: the measure starts, unless one runs.
    void RequestSent();
    // The unit's bytes arrived, or nothing is asked any more: no measure runs.
    void Clear() { m_running = false; }
    bool Running() const { return m_running; }
    // Milliseconds since the first request the unit has not answered; 0 when none runs.
    uint32_t SilentMs() const;
    // The unit has sent nothing for `limitMs` since that request.
    bool Passed(int32_t limitMs) const { return m_running && SilentMs() >= uint32_t(limitMs); }

private:
    bool m_running = false;
    uint32_t m_sinceTick = 0;
};

} // namespace mor::readerctl
