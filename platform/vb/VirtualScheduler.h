#pragma once
// Virtual time for the kit's timers and waits in tests. Time stands still until a wait or
// Advance moves it: they move a FakeClock from one due timer to the next, firing each in time
// order (timers due at the same moment in the order they were started), and a wait that
// nothing can end before its deadline ends there at once.

#include "platform/vb/VbScheduler.h"

#include <vector>

namespace mor::win {
class FakeClock;
}

namespace mor::vb {

class VirtualScheduler final : public VbScheduler {
public:
    explicit VirtualScheduler(win::FakeClock& clock);

    void StartTimer(VbContainer& owner, uintptr_t id, uint32_t intervalMs) override;
    void StopTimer(VbContainer& owner, uintptr_t id) override;
    bool WaitPumping(const std::function<bool()>& done, std::chrono::milliseconds timeout) override;

    // Moves time on by `step`, firing every timer that falls due on the way.
    void Advance(std::chrono::milliseconds step);
    // Milliseconds of virtual time passed since the scheduler was made.
    uint64_t ElapsedMs() const { return m_nowMs; }
    size_t RunningTimers() const { return m_timers.size(); }

    // Runs on every pass of a wait, where the framework lets window messages run: what a test
    // has arrive while a form waits (a container's call, a window closed).
    std::function<void()> onPump;
    // Runs before time moves on to `toMs`: where a test lets a real peer (a process on a
    // socket) catch up, so that what it sends arrives before the timers that follow.
    std::function<void(uint64_t toMs)> beforeTimeMoves;

private:
    struct Running {
        VbContainer* owner = nullptr;
        uintptr_t id = 0;
        uint32_t intervalMs = 0;
        uint64_t dueMs = 0;
        uint64_t startOrder = 0;
    };
    // Fires the earliest timer due by `limitMs`, moving time to it; false when none is.
    bool FireNextDue(uint64_t limitMs);
    // When the earliest timer is due, or `limitMs` when none is due by then.
    uint64_t NextDue(uint64_t limitMs) const;
    void MoveTo(uint64_t ms);
    void Pump();

    win::FakeClock& m_clock;
    std::vector<Running> m_timers;
    uint64_t m_nowMs = 0;
    uint64_t m_nextStartOrder = 0;
};

} // namespace mor::vb
