#include "platform/win/ExclusiveLockFile.h"

#include "platform/base/Format.h"
#include "platform/win/SysCalls.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace mor::win {
namespace {

// The hold is one write lock from byte 0 over pid + 1 bytes. Every hold covers byte 0, so two
// always conflict, and the length of the one found tells its holder's pid in the same step
// that finds it (an open-file-description lock reports no pid of its own).
struct flock HoldRange(long pid) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = static_cast<off_t>(pid) + 1;
    return range;
}

std::string ProgramOf(long pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

int OpenLockFile(const std::filesystem::path& file, int flags) {
    int fd = -1;
    do {
        fd = Sys().open(file.c_str(), flags | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The hold that stands in the way of a new one on `fd`, if any.
Result<std::optional<LockHolder>> HolderThrough(int fd, const std::filesystem::path& file) {
    struct flock probe = HoldRange(0);
    if (Sys().fcntl(fd, F_OFD_GETLK, &probe) != 0) {
        return MakeError(
            Format("cannot ask who holds %s: %s", file.c_str(), ErrnoText(errno).c_str()));
    }
    if (probe.l_type == F_UNLCK) {
        return std::optional<LockHolder>();
    }
    LockHolder holder;
    holder.pid = probe.l_len > 1 ? static_cast<long>(probe.l_len - 1) : 0;
    if (holder.pid > 0) {
        holder.program = ProgramOf(holder.pid);
    }
    return std::optional<LockHolder>(std::move(holder));
}

} // namespace

Result<LockAttempt> ExclusiveLockFile::TryTake(const std::filesystem::path& file) {
    const int fd = OpenLockFile(file, O_RDWR | O_CREAT);
    if (fd < 0) {
        return MakeError(
            Format("cannot open the lock file %s: %s", file.c_str(), ErrnoText(errno).c_str()));
    }
    const long pid = static_cast<long>(::getpid());
    // A holder that lets go between our attempt and our question is asked about again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct flock hold = HoldRange(pid);
        if (Sys().fcntl(fd, F_OFD_SETLK, &hold) == 0) {
            // For a person looking at the file; the hold itself is what tells the holder.
            const std::string text = std::to_string(pid) + "\n";
            if (Sys().ftruncate(fd, 0) == 0) {
                static_cast<void>(Sys().pwrite(fd, text.data(), text.size(), 0));
            }
            return LockAttempt{ExclusiveLockFile(fd), std::nullopt};
        }
        const int error = errno;
        if (error != EAGAIN && error != EACCES && error != EINTR) {
            Sys().close(fd);
            return MakeError(Format("cannot lock %s: %s", file.c_str(), ErrnoText(error).c_str()));
        }
        auto holder = HolderThrough(fd, file);
        if (!holder.ok() || holder.value()) {
            Sys().close(fd);
            if (!holder.ok()) {
                return holder.error();
            }
            return LockAttempt{ExclusiveLockFile(), std::move(holder.value())};
        }
    }
    Sys().close(fd);
    return MakeError(
        Format("cannot lock %s: it is taken and let go again and again", file.c_str()));
}

std::optional<LockHolder> ExclusiveLockFile::HolderOf(const std::filesystem::path& file) {
    const int fd = OpenLockFile(file, O_RDONLY);
    if (fd < 0) {
        return std::nullopt;
    }
    auto holder = HolderThrough(fd, file);
    Sys().close(fd);
    return holder.ok() ? holder.value() : std::nullopt;
}

ExclusiveLockFile::ExclusiveLockFile(ExclusiveLockFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)) {}

ExclusiveLockFile& ExclusiveLockFile::operator=(ExclusiveLockFile&& other) noexcept {
    if (this != &other) {
        Release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

ExclusiveLockFile::~ExclusiveLockFile() {
    Release();
}

void ExclusiveLockFile::Release() {
    if (m_fd >= 0) {
        // Closing the description ends its lock.
        Sys().close(std::exchange(m_fd, -1));
    }
}

} // namespace mor::win
