#pragma once
// A folder that one process at a time holds, for as long as it runs: a whole-file lock (flock)
// on the folder itself, opened as a directory. No lock file is made: there is nothing in the
// folder to delete or replace under the holder, and a folder that holds anything cannot be
// removed. The kernel lets go of the lock when the holder closes it or dies however it ends (a
// crash or a kill never leaves it held), and two holds in one process conflict as two
// processes' do. Whoever finds the folder held is told by which process, as the system's lock
// table names the process that took it.

#include "platform/base/Result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace mor::win {

// The process that holds a folder.
struct LockHolder {
    // 0 where the system does not tell it (a process of another pid namespace).
    long pid = 0;
    // Its program's name as the system gives it (at most 15 characters); empty where that
    // cannot be read.
    std::string program;
};

// What an attempt to take a folder found.
struct LockAttempt;

class ExclusiveFolderLock {
public:
    ExclusiveFolderLock() = default;
    ExclusiveFolderLock(ExclusiveFolderLock&& other) noexcept;
    ExclusiveFolderLock& operator=(ExclusiveFolderLock&& other) noexcept;
    ExclusiveFolderLock(const ExclusiveFolderLock&) = delete;
    ExclusiveFolderLock& operator=(const ExclusiveFolderLock&) = delete;
    ~ExclusiveFolderLock();

    // Takes `folder` without waiting. An error is a folder that cannot be opened or locked
    // for a reason of the system's (missing, not a folder, a file system without locks).
    static Result<LockAttempt> TryTake(const std::filesystem::path& folder);
    // Who holds `folder` now, without taking it; nullopt when nobody does or it is missing.
    static std::optional<LockHolder> HolderOf(const std::filesystem::path& folder);

    bool Held() const { return m_fd >= 0; }
    // Lets go; the next TryTake of any process may take it.
    void Release();

private:
    explicit ExclusiveFolderLock(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

struct LockAttempt {
    // Held when the folder was free.
    ExclusiveFolderLock lock;
    // Set when another hold, of this process or another, had it.
    std::optional<LockHolder> heldBy;
};

} // namespace mor::win
