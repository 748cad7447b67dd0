#pragma once
// What a run waited on besides its own work: how long this process's threads stood ready on the
// kernel's run queue without a core (summed over the threads alive when read, from
// /proc/self/task/*/schedstat), and how often a thread was put off its core before it was done
// (involuntary context switches, ended threads included). On a machine whose cores other work
// keeps busy, a slow run with a long run-queue wait waited for a core, not for the program.

#include <sys/resource.h>

#include <filesystem>
#include <fstream>

namespace benchtool {

struct SchedWait {
    double runQueueSeconds = 0;
    long involuntarySwitches = 0;
};

inline SchedWait ReadSchedWait() {
    SchedWait wait;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        unsigned long long running = 0, waiting = 0;
        if (stat >> running >> waiting) {
            wait.runQueueSeconds += double(waiting) * 1e-9;
        }
    }
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) == 0) {
        wait.involuntarySwitches = usage.ru_nivcsw;
    }
    return wait;
}

// The wait between two readings.
inline SchedWait operator-(const SchedWait& later, const SchedWait& earlier) {
    return {later.runQueueSeconds - earlier.runQueueSeconds,
            later.involuntarySwitches - earlier.involuntarySwitches};
}

} // namespace benchtool
