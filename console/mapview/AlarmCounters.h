#pragma once
// The counters of the alarm display, one for the process. They bound the scans of the map
// view's drawing and of the blink thread, and are changed by the GUI thread (acknowledge,
// shunt, arm, standby) and the blink thread (an acknowledged alarm whose site is gone), so
// each is an atomic.

#include <atomic>

// Alarms in the Acknowledged state that are still counted.
std::atomic<int>& NoOfAckedAlarms();
// The alarms in the Shunted state: raised by a shunt, lowered by arm and standby, and set to
// what the state words hold when a login clears them.
std::atomic<int>& NoOfShuntedAlarms();
// Cycles of the blink thread since start.
std::atomic<int>& BlinkTickCount();
