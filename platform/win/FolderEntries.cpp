#include "platform/win/FolderEntries.h"

#include "platform/win/HandleReleaser.h"
#include "platform/win/SysCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mor::win {

namespace {

FolderEntry::Kind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return FolderEntry::Kind::File;
    }
    return S_ISDIR(mode) ? FolderEntry::Kind::Folder : FolderEntry::Kind::Other;
}

// The entries of the open folder `fd`, read straight into a buffer on the stack: no status
// call and no buffer to allocate per folder, as a directory stream takes. Closes `fd`.
std::vector<FolderEntry> ReadAndClose(int fd, bool fileFacts) {
    std::vector<FolderEntry> entries;
    alignas(8) char buffer[8192];
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break; // the end, or a folder that cannot be read further
        }
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            FolderEntry out;
            out.name = name;
            const bool known = entry->d_type != DT_UNKNOWN;
            out.kind = entry->d_type == DT_REG   ? FolderEntry::Kind::File
                       : entry->d_type == DT_DIR ? FolderEntry::Kind::Folder
                                                 : FolderEntry::Kind::Other;
            if (!known || (fileFacts && out.kind == FolderEntry::Kind::File)) {
                struct stat status {};
                if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                    out.kind = FolderEntry::Kind::Other;
                } else {
                    out.kind = KindOfMode(status.st_mode);
                    if (fileFacts && out.kind == FolderEntry::Kind::File) {
                        out.size = static_cast<uint64_t>(status.st_size);
                        out.ownerWritable = (status.st_mode & S_IWUSR) != 0;
                    }
                }
            }
            entries.push_back(std::move(out));
        }
    }
    ::close(fd);
    return entries;
}

// A folder opened for reading. Reading it need not write its access time back (a disk write
// per folder); that is refused for a folder of another owner, which is then opened as usual.
int OpenFolderAt(int base, const char* path) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    const int fd = ::openat(base, path, kFlags | O_NOATIME);
    if (fd >= 0 || errno != EPERM) {
        return fd;
    }
    return ::openat(base, path, kFlags);
}

} // namespace

std::vector<FolderEntry> ReadFolderEntries(const std::filesystem::path& folder, bool fileFacts) {
    const int fd = OpenFolderAt(AT_FDCWD, folder.c_str());
    return fd < 0 ? std::vector<FolderEntry>{} : ReadAndClose(fd, fileFacts);
}

OpenFolder::OpenFolder(const std::filesystem::path& folder)
    : m_fd(OpenFolderAt(AT_FDCWD, folder.c_str())) {}

OpenFolder::~OpenFolder() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::vector<FolderEntry> OpenFolder::ReadEntries(const std::string& relative,
                                                 bool fileFacts) const {
    const int fd = m_fd < 0 ? -1 : OpenFolderAt(m_fd, relative.empty() ? "." : relative.c_str());
    return fd < 0 ? std::vector<FolderEntry>{} : ReadAndClose(fd, fileFacts);
}

bool OpenFolder::RemoveEmptyFolder(const std::string& relative) const {
    if (m_fd < 0) {
        return false;
    }
    // Held across its removal, so that its last close is the releaser's.
    const int held =
        ::openat(m_fd, relative.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool removed = ::unlinkat(m_fd, relative.c_str(), AT_REMOVEDIR) == 0;
    if (held >= 0 && removed) {
        ReleaseOnItsOwnThread(held);
    } else if (held >= 0) {
        ::close(held);
    }
    return removed;
}

int OpenFolder::RemoveFile(const std::string& relative) const {
    if (m_fd < 0) {
        return EBADF;
    }
    return Sys().unlinkat(m_fd, relative.c_str()) == 0 ? 0 : errno;
}

} // namespace mor::win
