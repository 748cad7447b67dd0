/*
 * Keeps a table of timers by id, each with its interval, whether or not the window exists.
 * ArmTimer records the interval and starts the timer only when there is a window; OnCreate starts
 * those armed earlier. OnDestroy stops them but keeps the intervals, so a window created again
 * restarts them.
 */
#include "platform/vb/VbContainer.h"

#include "platform/vb/VbScheduler.h"
#include "platform/vb/VbTimer.h"

namespace mor::vb {

VbContainer::VbContainer() = default;

VbContainer::~VbContainer() {
    // Done here because the base destructor would no longer reach this class's OnDestroy, which
    // stops the timers.
    if (m_hWnd) {
        DestroyWindow();
    }
}

uintptr_t VbContainer::AddTimer(VbTimer* timer) {
    uintptr_t id = m_nextTimerId++;
    m_timers[id] = TimerSlot{timer, 0};
    return id;
}

void VbContainer::RemoveTimer(uintptr_t id) {
    // Stopped before the erase, since ArmTimer ignores an id without a slot.
    ArmTimer(id, 0);
    m_timers.erase(id);
}

void VbContainer::ArmTimer(uintptr_t id, uint32_t intervalMs) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) {
        return;
    }
    it->second.intervalMs = intervalMs;
    if (!m_hWnd) {
        return;
    }
    if (intervalMs > 0) {
        CurrentScheduler().StartTimer(*this, id, intervalMs);
    } else {
        CurrentScheduler().StopTimer(*this, id);
    }
}

int VbContainer::OnCreate(CREATESTRUCT* lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    for (auto& [id, slot] : m_timers) {
        if (slot.intervalMs > 0) {
            CurrentScheduler().StartTimer(*this, id, slot.intervalMs);
        }
    }
    return 0;
}

void VbContainer::OnDestroy() {
    for (auto& [id, slot] : m_timers) {
        if (slot.intervalMs > 0) {
            CurrentScheduler().StopTimer(*this, id);
        }
    }
    CWnd::OnDestroy();
}

void VbContainer::OnTimer(UINT_PTR nIDEvent) {
    if (m_timers.count(nIDEvent) == 0) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    FireTimer(nIDEvent);
}

void VbContainer::FireTimer(uintptr_t id) {
    // A late tick for a removed timer finds no slot and is dropped; ids are not handed out again.
    if (auto it = m_timers.find(id); it != m_timers.end()) {
        it->second.timer->Tick();
    }
}

} // namespace mor::vb
