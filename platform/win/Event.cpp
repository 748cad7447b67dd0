/*
 * Keeps a flag under a mutex and pairs it with a condition variable, so a Set made before the Wait
 * is not lost.
 */
#include "Event.h"

#include <chrono>

namespace mor::win {

// EventReset::None becomes Auto, so m_reset holds one of two kinds.
CEvent::CEvent(EventReset reset, bool initiallySet)
    : m_reset(reset == EventReset::Manual ? EventReset::Manual : EventReset::Auto),
      m_set(initiallySet) {}

void CEvent::Set() {
    {
        std::lock_guard guard(m_lock);
        m_set = true;
    }
    if (m_reset == EventReset::Manual) {
        m_changed.notify_all();
    } else {
        m_changed.notify_one();
    }
}

void CEvent::Reset() {
    std::lock_guard guard(m_lock);
    m_set = false;
}

WaitResult CEvent::Wait(unsigned timeoutMs) {
    std::unique_lock guard(m_lock);
    const auto isSet = [this] { return m_set; };
    if (timeoutMs == kInfiniteMs) {
        m_changed.wait(guard, isSet);
    } else if (!m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), isSet)) {
        // A timeout of 0 gets here without blocking when the flag is clear.
        return WaitResult::Timeout;
    }
    // Still under the lock, so no second waiter takes the same Set.
    if (m_reset == EventReset::Auto) {
        m_set = false;
    }
    return WaitResult::Signalled;
}

bool CEvent::IsSet() const {
    std::lock_guard guard(m_lock);
    return m_set;
}

} // namespace mor::win
