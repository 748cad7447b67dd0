#pragma once
// The sqlite3 tool as a yardstick: one statement run on a file as a whole process, its time the
// median of ten runs after two warm-up runs, process start included.

#include "CountingTool.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace benchtool {

// The tool's seconds for `sql` on `file`, its output thrown away; -1 when it cannot run. With
// `count`, the number the statement prints is read too (one more run each time).
inline double ToolSeconds(const std::filesystem::path& file, const std::string& sql,
                          long* count = nullptr) {
    std::vector<double> times;
    for (int run = 0; run < 12; ++run) {
        double seconds = 0;
        const long printed =
            RunCountingTool({"sqlite3", "-cmd", ".output /dev/null", file.string(), sql}, seconds);
        const long counted =
            count != nullptr ? RunCountingTool({"sqlite3", file.string(), sql}, seconds) : printed;
        if (printed < 0 || counted < 0) {
            return -1;
        }
        if (count != nullptr) {
            *count = counted;
        }
        if (run >= 2) {
            times.push_back(seconds);
        }
    }
    std::sort(times.begin(), times.end());
    return (times[4] + times[5]) / 2;
}

} // namespace benchtool
