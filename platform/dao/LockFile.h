#pragma once
// Holds between opens of one database, in one process or several: `<name>-lock` beside the
// file, with open-file-description locks on byte 0 ("write": a read-write open) and byte 1
// ("use": shared by every open, exclusive for an exclusive open, a delete or a replace). Never
// waits: a conflict is 3045. The last holder to let go removes the file.

#include "DaoTypes.h"
#include "platform/base/Result.h"

namespace dao::detail {

enum class UseHold : uint8_t { None = 0, Shared, Exclusive };

struct LockRequest {
    bool write = false;                 // hold byte 0 exclusively
    UseHold use = UseHold::Shared;      // how byte 1 is held
    bool readOnlyMediumAllowed = false; // a read-only open goes on without a lock file
};

class LockFile {
public:
    LockFile() = default;
    static mor::Result<LockFile> Acquire(const Path& database, LockRequest request);
    // Exclusive on byte 1 of the lock file, if one is there, says who holds the database.
    static mor::Result<Hold> Probe(const Path& database);

    LockFile(LockFile&& other) noexcept;
    LockFile& operator=(LockFile&& other) noexcept;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    ~LockFile();

    void Release();
    bool held() const { return m_fd >= 0; }

private:
    Path m_path;
    int m_fd = -1;
};

Path LockPath(const Path& database);

} // namespace dao::detail
