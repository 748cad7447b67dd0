#include "platform/win/ExclusiveFolderLock.h"

#include "platform/base/Format.h"
#include "platform/win/SysCalls.h"
#include "platform/win/WinPath.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace mor::win {
namespace {

// A file as the system's lock table names it: the device's major and minor number, the inode.
struct LockedFile {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long inode = 0;
};

LockedFile LockedFileOf(const struct stat& status) {
    return {::major(status.st_dev), ::minor(status.st_dev),
            static_cast<unsigned long>(status.st_ino)};
}

std::string ProgramOf(long pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The holder of the whole-file write lock on `file` in the system's lock table, as
// "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10953141 0 EOF" names it; nullopt when the table has
// none or cannot be read. Waiters ("1: -> FLOCK ...") hold nothing.
std::optional<LockHolder> HolderInLockTable(const LockedFile& file) {
    std::ifstream table("/proc/locks");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        long pid = 0;
        if (!(fields >> number >> kind) || kind != "FLOCK" ||
            !(fields >> mode >> access >> pid >> device) || access != "WRITE") {
            continue;
        }
        LockedFile found;
        char tail = 0;
        if (std::sscanf(device.c_str(), "%x:%x:%lu%c", &found.major, &found.minor, &found.inode,
                        &tail) != 3) {
            continue;
        }
        if (found.major == file.major && found.minor == file.minor && found.inode == file.inode) {
            LockHolder holder;
            holder.pid = pid > 0 ? pid : 0;
            if (holder.pid > 0) {
                holder.program = ProgramOf(holder.pid);
            }
            return holder;
        }
    }
    return std::nullopt;
}

int OpenFolder(const std::filesystem::path& folder) {
    int fd = -1;
    do {
        fd = Sys().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

Result<LockAttempt> ExclusiveFolderLock::TryTake(const std::filesystem::path& folder) {
    const int fd = OpenFolder(folder);
    if (fd < 0) {
        return MakeError(Format("cannot open the folder %s: %s", MessageNameOf(folder).c_str(),
                                ErrnoText(errno).c_str()));
    }
    struct stat status {};
    if (Sys().fstat(fd, &status) != 0) {
        const int error = errno;
        Sys().close(fd);
        return MakeError(Format("cannot look at %s: %s", MessageNameOf(folder).c_str(),
                                ErrnoText(error).c_str()));
    }
    // A holder that lets go between our attempt and the look at the table is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return LockAttempt{ExclusiveFolderLock(fd), std::nullopt};
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error != EWOULDBLOCK) {
            Sys().close(fd);
            return MakeError(Format("cannot lock %s: %s", MessageNameOf(folder).c_str(),
                                    ErrnoText(error).c_str()));
        }
        if (auto holder = HolderInLockTable(LockedFileOf(status))) {
            Sys().close(fd);
            return LockAttempt{ExclusiveFolderLock(), std::move(holder)};
        }
    }
    // Held all along by a process the table does not show: held all the same.
    Sys().close(fd);
    return LockAttempt{ExclusiveFolderLock(), LockHolder{}};
}

std::optional<LockHolder> ExclusiveFolderLock::HolderOf(const std::filesystem::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return HolderInLockTable(LockedFileOf(status));
}

ExclusiveFolderLock::ExclusiveFolderLock(ExclusiveFolderLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)) {}

ExclusiveFolderLock& ExclusiveFolderLock::operator=(ExclusiveFolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

ExclusiveFolderLock::~ExclusiveFolderLock() {
    Release();
}

void ExclusiveFolderLock::Release() {
    if (m_fd >= 0) {
        // Closing the description ends its lock.
        Sys().close(std::exchange(m_fd, -1));
    }
}

} // namespace mor::win
