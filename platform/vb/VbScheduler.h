#pragma once
// Where the kit's timers and message-pumping waits take their time from. The one in force
// runs every VbTimer (through its window) and every wait (WaitPumping, modal forms, the
// waits of the control's forms). The real one uses the framework's timers and the steady
// clock; a test puts a VirtualScheduler in place so that time passes only when it says so.

#include <chrono>
#include <cstdint>
#include <functional>

namespace mor::vb {

class VbContainer;

class VbScheduler {
public:
    virtual ~VbScheduler() = default;

    // Starts timer `id` of `owner`, or restarts it with a new interval: every interval the
    // owner's FireTimer(id) runs until the timer is stopped.
    virtual void StartTimer(VbContainer& owner, uintptr_t id, uint32_t intervalMs) = 0;
    virtual void StopTimer(VbContainer& owner, uintptr_t id) = 0;
    // Lets window messages and timers run until `done` holds or `timeout` passes; true when
    // `done` held. kNoDeadline waits for `done` alone.
    virtual bool WaitPumping(const std::function<bool()>& done,
                             std::chrono::milliseconds timeout) = 0;
};

inline constexpr std::chrono::milliseconds kNoDeadline = std::chrono::milliseconds::max();

// The framework's timers on the owner's window, and waits on the steady clock.
class FrameworkScheduler final : public VbScheduler {
public:
    void StartTimer(VbContainer& owner, uintptr_t id, uint32_t intervalMs) override;
    void StopTimer(VbContainer& owner, uintptr_t id) override;
    bool WaitPumping(const std::function<bool()>& done, std::chrono::milliseconds timeout) override;
};

// The scheduler in force on this thread: the framework's unless a test put another in place.
// Put it in place before the timers it should run are started.
VbScheduler& CurrentScheduler();

// Puts a scheduler in force for one scope and restores the previous one.
class ScopedScheduler {
public:
    explicit ScopedScheduler(VbScheduler& scheduler);
    ~ScopedScheduler();
    ScopedScheduler(const ScopedScheduler&) = delete;
    ScopedScheduler& operator=(const ScopedScheduler&) = delete;

private:
    VbScheduler* m_previous;
};

} // namespace mor::vb
