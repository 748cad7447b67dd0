#pragma once
// What forms and user controls share: a window that carries the kit's timers and picture boxes.
// A timer runs while the window exists (timers armed before it exists start when it is
// created), on the scheduler in force.

#include "platform/afx/Wnd.h"

#include <cstdint>
#include <map>

namespace mor::vb {

class VbTimer;

class VbContainer : public CWnd {
public:
    VbContainer();
    ~VbContainer() override;

    // Used by VbTimer.
    uintptr_t AddTimer(VbTimer* timer);
    void RemoveTimer(uintptr_t id);
    // 0 stops the timer.
    void ArmTimer(uintptr_t id, uint32_t intervalMs);
    // Used by the scheduler: one tick of timer `id`.
    void FireTimer(uintptr_t id);

protected:
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    struct TimerSlot {
        VbTimer* timer = nullptr;
        uint32_t intervalMs = 0;
    };
    std::map<uintptr_t, TimerSlot> m_timers;
    uintptr_t m_nextTimerId = 1;
};

} // namespace mor::vb
