/*
 * Reads a file by offset through a descriptor that the object owns from Open until its destructor
 * closes it. Both opening and reading repeat a call that a signal interrupted. Reads keep no state
 * between calls, so their order does not matter.
 */
#include "platform/win/ReadOnlyFile.h"

#include "platform/win/SysCalls.h"
#include "platform/win/WinPath.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace mor::win {

Result<std::unique_ptr<ReadOnlyFile>> ReadOnlyFile::Open(const std::filesystem::path& file) {
    int fd = -1;
    do {
        fd = Sys().open(file.c_str(), O_RDONLY | O_CLOEXEC, 0);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return MakeError("cannot open " + MessageNameOf(file) + ": " + ErrnoText(errno));
    }
    return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(fd));
}

ReadOnlyFile::~ReadOnlyFile() {
    Sys().close(m_fd);
}

Result<uint64_t> ReadOnlyFile::Size() const {
    // This moves the descriptor's position, which ReadAt never uses.
    const long long end = Sys().lseek(m_fd, 0, SEEK_END);
    if (end < 0) {
        return MakeError("cannot tell the file's size: " + ErrnoText(errno));
    }
    return uint64_t(end);
}

Result<void> ReadOnlyFile::ReadAt(uint64_t offset, std::span<uint8_t> buffer) const {
    size_t done = 0;
    // pread may return fewer bytes than asked: with offset 100 and 10 bytes wanted, getting 4
    // leads to a second read of 6 at 104. An empty buffer succeeds without a read.
    while (done < buffer.size()) {
        const uint64_t at = offset + done;
        if (at > uint64_t(std::numeric_limits<long long>::max())) {
            return MakeError("read offset out of range");
        }
        const long got = Sys().pread(m_fd, buffer.data() + done, buffer.size() - done,
                                     static_cast<long long>(at));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return MakeError("read failed at " + std::to_string(at) + ": " + ErrnoText(errno));
        }
        // Zero means the end of the file here, as the request is never empty.
        if (got == 0) {
            return MakeError("short read at " + std::to_string(at) + ": " +
                             std::to_string(buffer.size() - done) + " bytes missing");
        }
        done += size_t(got);
    }
    return {};
}

} // namespace mor::win
