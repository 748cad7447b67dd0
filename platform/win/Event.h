#pragma once
// A Win32-style event: set, reset and waited for with a timeout. A manual-reset event stays
// set until reset and releases every waiter; an auto-reset event releases one waiter and
// resets itself. Link threads wait on a close event with a timeout instead of sleeping blind.

#include <condition_variable>
#include <mutex>

namespace mor::win {

enum class EventReset {
    None,
    Auto,
    Manual,
};

enum class WaitResult {
    None,
    Signalled,
    Timeout,
};

// Wait without a bound (INFINITE).
inline constexpr unsigned kInfiniteMs = 0xFFFFFFFFu;

class CEvent {
public:
    explicit CEvent(EventReset reset, bool initiallySet = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    // Returns Signalled when the event is (or becomes) set within the timeout; an auto-reset
    // event is reset by the wait that takes it.
    WaitResult Wait(unsigned timeoutMs);
    bool IsSet() const;

private:
    const EventReset m_reset;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_set;
};

} // namespace mor::win
