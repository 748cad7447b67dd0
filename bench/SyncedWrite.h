#pragma once
// The bare disk work of a file written whole: `blocks` writes of `blockBytes` into a new file of
// `folder`, synced and closed, in this process (where `dd conv=fsync` would add a process start
// of its own), the file removed after. The yardstick of the programs that write recorder blocks.

#include "ThreadCpuClock.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace benchtool {

struct SyncedWriteTimes {
    double seconds = -1; // on the clock; -1 when a call failed
    double cpuSeconds = 0;
};

inline SyncedWriteTimes WriteAndSync(const std::filesystem::path& folder, int blocks,
                                     size_t blockBytes) {
    static std::vector<uint8_t> bytes;
    bytes.assign(blockBytes, 0x5A);
    const std::filesystem::path file = folder / "synced-write.bin";
    SyncedWriteTimes times;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = fd >= 0;
    for (int b = 0; b < blocks && written; ++b) {
        size_t done = 0;
        while (written && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            written = n > 0;
            done += written ? size_t(n) : 0;
        }
    }
    written = written && ::fsync(fd) == 0;
    if (fd >= 0) {
        written = ::close(fd) == 0 && written;
    }
    times.cpuSeconds = ThreadCpuSeconds() - cpuStart;
    times.seconds =
        written ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                : -1;
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return times;
}

} // namespace benchtool
