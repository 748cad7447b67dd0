#include "platform/win/FolderEntries.h"

#include "platform/win/SysCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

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

// Closes the handles of removed folders on a thread of its own. A folder's blocks are freed at
// its last close, and on a disk mounted to discard what is freed that close waits for the disk
// (a tenth of a second for fifty folders): the caller, the GUI thread, does not.
class FolderReleaser {
public:
    static FolderReleaser& Instance() {
        static FolderReleaser releaser;
        return releaser;
    }
    ~FolderReleaser() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    FolderReleaser(const FolderReleaser&) = delete;
    FolderReleaser& operator=(const FolderReleaser&) = delete;

    void Release(int fd) {
        {
            const std::lock_guard lock(m_mutex);
            m_handles.push_back(fd);
            if (!m_thread.joinable()) {
                m_thread = std::thread([this] { Run(); });
            }
        }
        m_changed.notify_all();
    }
    void Finish() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_handles.empty() && !m_closing; });
    }

private:
    FolderReleaser() = default;
    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || !m_handles.empty(); });
            if (m_handles.empty()) {
                return; // stopping, every handle closed
            }
            std::vector<int> handles;
            handles.swap(m_handles);
            m_closing = true;
            lock.unlock();
            for (const int fd : handles) {
                ::close(fd);
            }
            lock.lock();
            m_closing = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_handles;
    bool m_closing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace

void FinishReleasingFolders() {
    FolderReleaser::Instance().Finish();
}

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
        FolderReleaser::Instance().Release(held);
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
