#pragma once
// A timer of a form or user control: Interval in ms, Enabled, and the Timer event. It runs while
// its owner's window exists, on the scheduler in force (the framework's timers, or virtual time
// in a test); Tick() runs one tick by hand.

#include <cstdint>
#include <functional>

namespace mor::vb {

class VbContainer;

class VbTimer {
public:
    VbTimer(VbContainer& owner, uint32_t intervalMs);
    ~VbTimer();
    VbTimer(const VbTimer&) = delete;
    VbTimer& operator=(const VbTimer&) = delete;

    void SetEnabled(bool enabled);
    bool Enabled() const { return m_enabled; }
    // Setting the interval while enabled restarts the count, as the kit does.
    void SetInterval(uint32_t intervalMs);
    uint32_t Interval() const { return m_intervalMs; }

    std::function<void()> onTimer;
    // One tick: the Timer event runs when the timer is enabled.
    void Tick();

private:
    void Arm();
    VbContainer& m_owner;
    uintptr_t m_id;
    uint32_t m_intervalMs;
    bool m_enabled = false;
};

} // namespace mor::vb
