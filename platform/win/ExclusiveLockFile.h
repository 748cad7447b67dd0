#pragma once
// A lock file that one process at a time holds, for as long as it runs: an open-file-description
// lock, so that the kernel lets go of it when the holder closes the file or dies however it
// ends (a crash or a kill never leaves it held), and two holds in one process conflict as two
// processes' do. The hold names its holder: whoever finds the file held is told by which
// process, with no window in which the holder is known to hold it but not yet who it is.

#include "platform/base/Result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace mor::win {

// The process that holds a lock file.
struct LockHolder {
    long pid = 0;
    // Its program's name as the system gives it (at most 15 characters); empty where that
    // cannot be read.
    std::string program;
};

// What an attempt to take a lock file found.
struct LockAttempt;

class ExclusiveLockFile {
public:
    ExclusiveLockFile() = default;
    ExclusiveLockFile(ExclusiveLockFile&& other) noexcept;
    ExclusiveLockFile& operator=(ExclusiveLockFile&& other) noexcept;
    ExclusiveLockFile(const ExclusiveLockFile&) = delete;
    ExclusiveLockFile& operator=(const ExclusiveLockFile&) = delete;
    ~ExclusiveLockFile();

    // Takes `file` (made, of mode 0600, where it is missing) without waiting. The file is left
    // in place afterwards: removing it would let a second process lock a file nobody else
    // sees. An error is a file that cannot be opened or locked for a reason of the system's.
    static Result<LockAttempt> TryTake(const std::filesystem::path& file);
    // Who holds `file` now, without taking it; nullopt when nobody does or it is missing.
    static std::optional<LockHolder> HolderOf(const std::filesystem::path& file);

    bool Held() const { return m_fd >= 0; }
    // Lets go (closing the file); the next TryTake of any process may take it.
    void Release();

private:
    explicit ExclusiveLockFile(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

struct LockAttempt {
    // Held when the file was free.
    ExclusiveLockFile lock;
    // Set when another hold, of this process or another, had it.
    std::optional<LockHolder> heldBy;
};

} // namespace mor::win
