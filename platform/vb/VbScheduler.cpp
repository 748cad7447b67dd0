/*
 * Runs timers on the owner's window and waits by polling, and keeps a per-thread pointer to the
 * scheduler in force. CurrentScheduler falls back to one framework scheduler per thread while that
 * pointer is null. ScopedScheduler objects must end in the reverse order of their making, and the
 * scheduler given must outlive the scope.
 */
#include "platform/vb/VbScheduler.h"

#include "platform/afx/WinApp.h"
#include "platform/vb/VbContainer.h"

#include <thread>

namespace mor::vb {

namespace {
thread_local VbScheduler* t_current = nullptr;
} // namespace

void FrameworkScheduler::StartTimer(VbContainer& owner, uintptr_t id, uint32_t intervalMs) {
    owner.SetTimer(id, intervalMs);
}

void FrameworkScheduler::StopTimer(VbContainer& owner, uintptr_t id) {
    owner.KillTimer(id);
}

bool FrameworkScheduler::WaitPumping(const std::function<bool()>& done,
                                     std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    // Adding kNoDeadline to the present time would overflow the clock, so a timeout that reaches
    // past its end becomes the latest time point.
    const Clock::time_point now = Clock::now();
    const Clock::time_point deadline =
        timeout >= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() -
                                                                         now)
            ? Clock::time_point::max()
            : now + timeout;
    for (;;) {
        // Messages are pumped and done is asked before the deadline is looked at, so even a
        // timeout of 0 gets one full round.
        AfxPumpPendingMessages();
        if (done()) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

VbScheduler& CurrentScheduler() {
    if (!t_current) {
        static thread_local FrameworkScheduler framework;
        return framework;
    }
    return *t_current;
}

ScopedScheduler::ScopedScheduler(VbScheduler& scheduler) : m_previous(t_current) {
    t_current = &scheduler;
}

ScopedScheduler::~ScopedScheduler() {
    t_current = m_previous;
}

} // namespace mor::vb
