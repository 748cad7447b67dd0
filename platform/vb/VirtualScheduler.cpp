/*
 * Runs waits in virtual time: each pass pumps messages, tests the caller's condition and, while it
 * does not hold, moves the fake clock to the earliest due timer and fires it. The timers sit
 * unsorted in one vector, so the next one is found by a scan. Due times are counted on m_nowMs,
 * which moves together with the clock and never goes back.
 */
#include "platform/vb/VirtualScheduler.h"

#include "platform/afx/WinApp.h"
#include "platform/vb/VbContainer.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <limits>

namespace mor::vb {

VirtualScheduler::VirtualScheduler(win::FakeClock& clock) : m_clock(clock) {}

void VirtualScheduler::StartTimer(VbContainer& owner, uintptr_t id, uint32_t intervalMs) {
    // Starting a running timer again counts its interval afresh from now and puts it behind the
    // others due at the same moment.
    StopTimer(owner, id);
    if (intervalMs == 0) {
        return;
    }
    m_timers.push_back({&owner, id, intervalMs, m_nowMs + intervalMs, m_nextStartOrder++});
}

void VirtualScheduler::StopTimer(VbContainer& owner, uintptr_t id) {
    std::erase_if(m_timers, [&](const Running& r) { return r.owner == &owner && r.id == id; });
}

bool VirtualScheduler::WaitPumping(const std::function<bool()>& done,
                                   std::chrono::milliseconds timeout) {
    const uint64_t timeoutMs = uint64_t(std::max<int64_t>(timeout.count(), 0));
    // A timeout that would carry the sum past 64 bits counts as endless, so the deadline cannot
    // wrap round to a moment already past.
    const bool endless =
        timeout == kNoDeadline || timeoutMs > std::numeric_limits<uint64_t>::max() - m_nowMs;
    const uint64_t deadline = endless ? std::numeric_limits<uint64_t>::max() : m_nowMs + timeoutMs;
    for (;;) {
        Pump();
        if (done()) {
            return true;
        }
        if (beforeTimeMoves) {
            const uint64_t next = NextDue(deadline);
            // The largest value means an endless wait with no timer to move to.
            if (next > m_nowMs && (next != std::numeric_limits<uint64_t>::max())) {
                beforeTimeMoves(next);
                // What the hook let arrive is handled first and may end the wait before the timer
                // fires.
                Pump();
                if (done()) {
                    return true;
                }
            }
        }
        // Timers due at the deadline itself still fire.
        if (!FireNextDue(deadline)) {
            // Nothing can happen before the deadline: it comes at once.
            if (!endless) {
                MoveTo(deadline);
            }
            // An endless wait with no timer left also ends here, with time unmoved, instead of
            // looping for ever.
            return false;
        }
    }
}

void VirtualScheduler::Advance(std::chrono::milliseconds step) {
    // The condition never holds, so the whole step passes: 250 ms with a fresh 100 ms timer fires
    // it at 100 and 200, then stops at 250.
    WaitPumping([] { return false; }, step);
}

bool VirtualScheduler::FireNextDue(uint64_t limitMs) {
    const auto next =
        std::min_element(m_timers.begin(), m_timers.end(), [](const Running& a, const Running& b) {
            return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.startOrder < b.startOrder;
        });
    if (next == m_timers.end() || next->dueMs > limitMs) {
        return false;
    }
    MoveTo(next->dueMs);
    // The next due time is set before the handler runs, so a wait inside the handler finds this
    // timer ready for its next turn.
    next->dueMs += next->intervalMs;
    // The handler may stop or start timers, or destroy the owner: nothing of the entry is
    // used after it runs.
    VbContainer* owner = next->owner;
    const uintptr_t id = next->id;
    owner->FireTimer(id);
    return true;
}

uint64_t VirtualScheduler::NextDue(uint64_t limitMs) const {
    uint64_t next = limitMs;
    for (const Running& r : m_timers) {
        next = std::min(next, r.dueMs);
    }
    return next;
}

void VirtualScheduler::MoveTo(uint64_t ms) {
    if (ms > m_nowMs) {
        m_clock.Advance(std::chrono::milliseconds(ms - m_nowMs));
        m_nowMs = ms;
    }
}

void VirtualScheduler::Pump() {
    AfxPumpPendingMessages();
    if (onPump) {
        onPump();
    }
}

} // namespace mor::vb
