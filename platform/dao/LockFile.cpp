/*
 * Guards one database with advisory locks on two bytes of a companion file, and removes that file
 * when the last holder leaves. Acquire opens or creates the file, locks the requested bytes, then
 * checks that the name still leads to the file it locked. Release makes the matching check before
 * it unlinks. Since a holder may delete the file at any moment, a lock counts only once that check
 * has passed.
 */
#include "LockFile.h"

#include "DaoErrors.h"
#include "platform/win/SysCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dao::detail {
namespace {

using mor::win::Sys;

// The lock belongs to the open file description, so two opens within one process conflict just as
// two processes do. F_OFD_SETLK returns at once on a conflict, and it needs l_pid to be zero,
// which the empty initializer provides.
int LockRange(int fd, short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return Sys().fcntl(fd, F_OFD_SETLK, &lock);
}

// Device and inode together identify a file, so this tells whether the path still names the file
// behind fd. A removed path counts as a different file.
bool SameFile(int fd, const Path& path) {
    struct stat opened {
    }, named{};
    if (Sys().fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0) {
        return false;
    }
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

mor::Error InUse(const Path& database) {
    return Fail(kErrInUse, Quoted(database) + " is in use.");
}

} // namespace

Path LockPath(const Path& database) {
    return Path(database.string() + "-lock");
}

// A read-write shared open takes byte 0 exclusively and byte 1 shared. A second such open is then
// refused at byte 0, while a read-only shared open beside it succeeds because it asks for byte 1
// alone.
mor::Result<LockFile> LockFile::Acquire(const Path& database, LockRequest request) {
    const Path path = LockPath(database);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = Sys().open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Saved first, because building the message below may change errno.
            const int error = errno;
            if (error == EROFS || error == EACCES || error == EPERM) {
                if (request.readOnlyMediumAllowed) {
                    // The returned object has no descriptor: held() is false and Release does
                    // nothing.
                    return LockFile();
                }
                return Fail(kErrReadOnly, Quoted(database) + " is read-only.");
            }
            if (error == ENOENT) {
                return Fail(kErrNoFolder,
                            "Folder " + Quoted(database.parent_path()) + " does not exist.");
            }
            return Fail(kErrIo, "Read or write error on " + Quoted(path) + " (" +
                                    mor::win::ErrnoText(error) + ").");
        }
        bool locked = true;
        if (request.write && LockRange(fd, F_WRLCK, 0, 1) != 0) {
            locked = false;
        }
        if (locked && request.use != UseHold::None &&
            LockRange(fd, request.use == UseHold::Exclusive ? F_WRLCK : F_RDLCK, 1, 1) != 0) {
            locked = false;
        }
        // Checked even when locking failed: a refusal on the current file means in use, while one
        // on a removed file calls for another attempt.
        const bool same = SameFile(fd, path);
        if (locked && same) {
            LockFile file;
            file.m_path = path;
            file.m_fd = fd;
            return file;
        }
        // Closing also drops a byte already taken, such as byte 0 when byte 1 was refused.
        Sys().close(fd);
        if (same) {
            return InUse(database);
        }
        // The last holder removed the file between our open and our lock: take the new one.
    }
    return InUse(database);
}

mor::Result<Hold> LockFile::Probe(const Path& database) {
    struct stat status {};
    if (::stat(database.c_str(), &status) != 0) {
        return Hold::NotFound;
    }
    const Path path = LockPath(database);
    const int fd = Sys().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        return Hold::Free;
    }
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 1;
    lock.l_len = 1;
    // Asks whether a shared lock on byte 1 would be refused. Only an exclusive holder refuses it,
    // so a database with ordinary shared opens reports Free.
    const int rc = Sys().fcntl(fd, F_OFD_GETLK, &lock);
    Sys().close(fd);
    if (rc != 0) {
        return Fail(kErrIo, "Read or write error on " + Quoted(path) + ".");
    }
    return lock.l_type == F_UNLCK ? Hold::Free : Hold::Exclusive;
}

LockFile::LockFile(LockFile&& other) noexcept : m_path(std::move(other.m_path)), m_fd(other.m_fd) {
    other.m_fd = -1;
}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
    if (this != &other) {
        Release();
        m_path = std::move(other.m_path);
        m_fd = other.m_fd;
        // Leaves the source without a descriptor, so its destructor cannot close the one handed
        // over.
        other.m_fd = -1;
    }
    return *this;
}

LockFile::~LockFile() {
    Release();
}

void LockFile::Release() {
    if (m_fd < 0) {
        return;
    }
    // The last holder is the one that can take both bytes; it removes the file while it still
    // holds them, so a late opener finds the name gone and makes a new one.
    if (LockRange(m_fd, F_WRLCK, 0, 2) == 0 && SameFile(m_fd, m_path)) {
        Sys().unlink(m_path.c_str());
    }
    Sys().close(m_fd);
    m_fd = -1;
}

} // namespace dao::detail
