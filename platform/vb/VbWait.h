#pragma once
// Waits of the kit: the caller's windows keep working (posted messages, timers, repaints run)
// while it waits, and every wait ends, at the latest at its deadline. Time comes from the
// scheduler in force (VbScheduler.h), so a test runs waits on virtual time.

#include <chrono>
#include <functional>

namespace mor::vb {

// Pumps messages until `done` holds or `timeout` passes; true when `done` held.
bool WaitPumping(const std::function<bool()>& done, std::chrono::milliseconds timeout);

} // namespace mor::vb
