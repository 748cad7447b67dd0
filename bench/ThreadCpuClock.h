#pragma once
// The CPU time of the calling thread, user and system: the yardstick's and the measured pass's
// ratio taken from it holds on a machine that other work keeps busy, where wall times stretch
// with every wait for a core.

#include <time.h>

namespace benchtool {

inline double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The CPU time of the whole process, all its threads: for a path whose work the toolkit spreads
// over threads of its own.
inline double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace benchtool
