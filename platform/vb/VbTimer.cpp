/*
 * Registers a timer with its owner under an id and rearms it whenever its state changes. The owner
 * is held by reference and must outlive the timer, whose destructor removes the id again.
 */
#include "platform/vb/VbTimer.h"

#include "platform/vb/VbContainer.h"

namespace mor::vb {

VbTimer::VbTimer(VbContainer& owner, uint32_t intervalMs)
    : m_owner(owner), m_id(owner.AddTimer(this)), m_intervalMs(intervalMs) {}

VbTimer::~VbTimer() {
    m_owner.RemoveTimer(m_id);
}

void VbTimer::SetEnabled(bool enabled) {
    m_enabled = enabled;
    Arm();
}

void VbTimer::SetInterval(uint32_t intervalMs) {
    m_intervalMs = intervalMs;
    Arm();
}

void VbTimer::Arm() {
    // An interval of 0 stops the timer as well.
    m_owner.ArmTimer(m_id, m_enabled && m_intervalMs > 0 ? m_intervalMs : 0);
}

void VbTimer::Tick() {
    if (m_enabled && onTimer) {
        onTimer();
    }
}

} // namespace mor::vb
