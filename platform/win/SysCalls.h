#pragma once
// Every file-writing path and every socket of the suite makes its system calls through one
// table, so that a test can make the Nth call fail with a chosen errno (EINTR, EIO, ENOSPC,
// ECONNRESET) or write short, and then check that the run ended in success or a clear error
// with stored data intact.
// The signatures use plain C++ types so that callers need no POSIX header.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct stat;

namespace mor::win {

// One piece of a gathered send.
struct SendPiece {
    const void* data = nullptr;
    size_t size = 0;
};

enum class SysCall {
    None,
    Open,
    Read,
    Write,
    Fsync,
    Rename,
    Close,
    Unlink,
    Lseek,
    Ftruncate,
    Statvfs,
    Pread,
    FreeBytes,
    Socket,
    Connect,
    Bind,
    Listen,
    Accept,
    Send,
    Recv,
    Pwrite,
    Fcntl,
    Fstat,
    Fdatasync,
    Count, // number of kinds, not a call
};

// Each entry behaves as its POSIX namesake: -1 and errno on failure.
struct SysCallTable {
    int (*open)(const char* path, int flags, unsigned mode);
    long (*read)(int fd, void* buffer, size_t size);
    long (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*close)(int fd);
    int (*unlink)(const char* path);
    long long (*lseek)(int fd, long long offset, int whence);
    int (*ftruncate)(int fd, long long length);
    // The free and total blocks of the file system holding `path` (the free ones an
    // unprivileged user may take).
    int (*statvfs)(const char* path, unsigned long long* freeBlocks,
                   unsigned long long* totalBlocks);
    // Reads at an explicit offset without moving the file position.
    long (*pread)(int fd, void* buffer, size_t size, long long offset);
    // The bytes that the caller may still take on the file system holding `path`.
    int (*freeBytes)(const char* path, unsigned long long* bytesFree);

    // TCP over IPv4; addresses and ports in host order. A new socket is non-blocking and
    // closed on exec; it is closed with `close`.
    int (*socket)();
    // 0, or -1 with EINPROGRESS while the connection is being made, or another errno.
    int (*connect)(int fd, uint32_t address, uint16_t port);
    int (*bind)(int fd, uint32_t address, uint16_t port);
    int (*listen)(int fd, int backlog);
    // A non-blocking socket of the next connection waiting, and where it comes from.
    int (*accept)(int fd, uint32_t* address, uint16_t* port);
    // Never raises SIGPIPE: a closed peer gives EPIPE.
    long (*send)(int fd, const void* data, size_t size);
    long (*recv)(int fd, void* buffer, size_t size);

    // Writes at an explicit offset without moving the file position.
    long (*pwrite)(int fd, const void* data, size_t size, long long offset);
    // fcntl with its third argument as a pointer (a lock description) or an integer cast to one.
    int (*fcntl)(int fd, int command, void* argument);
    int (*fstat)(int fd, struct ::stat* status);
    int (*fdatasync)(int fd);
    // unlink of `path` taken from the open folder `folderFd`; a fault plan counts it as Unlink.
    int (*unlinkat)(int folderFd, const char* path);
    // As send, of the pieces one after the other in one call (a gathered write: a header and
    // the bytes it heads go without first being copied together); counted as Send.
    long (*sendv)(int fd, const SendPiece* pieces, size_t count);
};

// The table in force; the real one unless a test replaced it.
const SysCallTable& Sys();
const SysCallTable& RealSysCalls();

// strerror text of an errno value, thread-safe.
std::string ErrnoText(int error);

// Puts a whole table in place for one scope (install before starting threads that use it).
class ScopedSysCallTable {
public:
    explicit ScopedSysCallTable(const SysCallTable& table);
    ~ScopedSysCallTable();
    ScopedSysCallTable(const ScopedSysCallTable&) = delete;
    ScopedSysCallTable& operator=(const ScopedSysCallTable&) = delete;

private:
    const SysCallTable* m_previous;
};

// One planned failure: the `nth` call of `call` (counted from installation, 1 = the next one)
// and the `times - 1` calls after it fail with `error`. For Write and Send, `shortBytes` >= 0
// makes the call write only that many bytes and report them, without an error; for Pread and
// Recv, read only that many; likewise for Pwrite. A Connect failing with EINPROGRESS makes no
// connection at all: it stays pending until the socket is closed (a unit that never answers).
struct SysCallFault {
    SysCall call = SysCall::None;
    int nth = 1;
    int error = 0;
    long shortBytes = -1;
    int times = 1; // 0: every call from the nth on
};

// Installs a fault plan over the real calls and restores the previous table at the end.
// Only one plan may be installed at a time.
class ScopedSysCallFaults {
public:
    ScopedSysCallFaults(std::initializer_list<SysCallFault> faults);
    ~ScopedSysCallFaults();
    ScopedSysCallFaults(const ScopedSysCallFaults&) = delete;
    ScopedSysCallFaults& operator=(const ScopedSysCallFaults&) = delete;

    // Calls of one kind made since installation, and how many faults fired.
    int Calls(SysCall call) const;
    int Fired() const;

private:
    const SysCallTable* m_previous;
};

} // namespace mor::win
