/*
 * Routes system calls through a table of function pointers that can be swapped at run time. Sys()
 * gives the table in force. The real table forwards to POSIX; the fault table first asks NextFault
 * whether the installed plan wants this call to fail or to move fewer bytes, and otherwise
 * forwards to the same real functions. The table pointer and the plan are process-wide, so a swap
 * reaches every thread. The scoped classes install in their constructors and restore in their
 * destructors, so nested scopes must end in reverse order.
 */
#include "SysCalls.h"

#include "platform/base/Check.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace mor::win {
namespace {

// The mode counts only when the flags ask for a file to be created; otherwise the kernel ignores
// it.
int RealOpen(const char* path, int flags, unsigned mode) {
    return ::open(path, flags, static_cast<mode_t>(mode));
}
long RealRead(int fd, void* buffer, size_t size) {
    return ::read(fd, buffer, size);
}
long RealWrite(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}
int RealFsync(int fd) {
    return ::fsync(fd);
}
int RealRename(const char* from, const char* to) {
    return ::rename(from, to);
}
int RealClose(int fd) {
    return ::close(fd);
}
int RealUnlink(const char* path) {
    return ::unlink(path);
}
// With flags 0 this removes files, not folders; a folder would need AT_REMOVEDIR.
int RealUnlinkat(int folderFd, const char* path) {
    return ::unlinkat(folderFd, path, 0);
}
long long RealLseek(int fd, long long offset, int whence) {
    return ::lseek(fd, static_cast<off_t>(offset), whence);
}
int RealFtruncate(int fd, long long length) {
    return ::ftruncate(fd, static_cast<off_t>(length));
}

long RealPread(int fd, void* buffer, size_t size, long long offset) {
    return ::pread(fd, buffer, size, static_cast<off_t>(offset));
}

long RealPwrite(int fd, const void* data, size_t size, long long offset) {
    return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}
int RealFcntl(int fd, int command, void* argument) {
    return ::fcntl(fd, command, argument);
}
int RealFstat(int fd, struct ::stat* status) {
    return ::fstat(fd, status);
}
int RealFdatasync(int fd) {
    return ::fdatasync(fd);
}

// The table takes host order and the kernel wants network order. Port 258 (0x0102) is stored as
// the bytes 01 02 on any machine.
sockaddr_in Ipv4Address(uint32_t address, uint16_t port) {
    sockaddr_in ipv4{};
    ipv4.sin_family = AF_INET;
    ipv4.sin_addr.s_addr = htonl(address);
    ipv4.sin_port = htons(port);
    return ipv4;
}

int RealSocket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Only a real descriptor gets the option, so a failed socket() also keeps its errno for the
    // caller. The result of setsockopt is ignored: a socket without the option still works.
    if (fd >= 0) {
        // Requests and replies are small packets that wait for nothing.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}
int RealConnect(int fd, uint32_t address, uint16_t port) {
    const sockaddr_in to = Ipv4Address(address, port);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}
int RealBind(int fd, uint32_t address, uint16_t port) {
    // Lets a restarted listener take its port again while old connections on it are still in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in at = Ipv4Address(address, port);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at);
}
int RealListen(int fd, int backlog) {
    return ::listen(fd, backlog);
}
int RealAccept(int fd, uint32_t* address, uint16_t* port) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // On Linux an accepted socket does not inherit O_NONBLOCK from the listener, so both flags are
    // asked for again here.
    const int accepted =
        ::accept4(fd, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The address and port are written only on success; after -1 the caller's variables hold what
    // they held before.
    if (accepted >= 0) {
        *address = ntohl(from.sin_addr.s_addr);
        *port = ntohs(from.sin_port);
        const int on = 1;
        ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return accepted;
}
long RealSend(int fd, const void* data, size_t size) {
    return ::send(fd, data, size, MSG_NOSIGNAL);
}
long RealSendv(int fd, const SendPiece* pieces, size_t count) {
    constexpr size_t kMostPieces = 16;
    std::array<iovec, kMostPieces> vectors{};
    // Pieces beyond the sixteenth are left out of this call. The result counts only the bytes
    // sent, so with 20 pieces the caller sees a short send and has to go on from there.
    count = std::min(count, kMostPieces);
    for (size_t i = 0; i < count; ++i) {
        // iovec has no const form; sendmsg only reads through the pointer.
        vectors[i].iov_base = const_cast<void*>(pieces[i].data);
        vectors[i].iov_len = pieces[i].size;
    }
    msghdr message{};
    message.msg_iov = vectors.data();
    message.msg_iovlen = count;
    return ::sendmsg(fd, &message, MSG_NOSIGNAL);
}
long RealRecv(int fd, void* buffer, size_t size) {
    return ::recv(fd, buffer, size, 0);
}

// Both figures are in blocks, not bytes. The free one leaves out blocks reserved for the superuser
// while the total includes them, so total minus free is more than what files occupy on a system
// with a reserve.
int RealStatvfs(const char* path, unsigned long long* freeBlocks, unsigned long long* totalBlocks) {
    struct statvfs info {};
    if (::statvfs(path, &info) != 0) {
        return -1;
    }
    *freeBlocks = info.f_bavail;
    *totalBlocks = info.f_blocks;
    return 0;
}

int RealFreeBytes(const char* path, unsigned long long* bytesFree) {
    struct statvfs info {};
    if (::statvfs(path, &info) != 0) {
        return -1;
    }
    *bytesFree = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    return 0;
}

// Filled by position, so the order must be that of the SysCallTable fields. Entries with the same
// signature, such as fsync and close, could be exchanged without a compile error.
constexpr SysCallTable kRealTable{
    RealOpen,  RealRead,      RealWrite,    RealFsync, RealRename,    RealClose,  RealUnlink,
    RealLseek, RealFtruncate, RealStatvfs,  RealPread, RealFreeBytes, RealSocket, RealConnect,
    RealBind,  RealListen,    RealAccept,   RealSend,  RealRecv,      RealPwrite, RealFcntl,
    RealFstat, RealFdatasync, RealUnlinkat, RealSendv};

// Initialised with a constant, so Sys() already works while static objects elsewhere are being
// constructed.
std::atomic<const SysCallTable*> g_table{&kRealTable};

// The fault plan in force; written only while no faulting call runs (install/uninstall).
struct FaultPlan {
    // Searched in list order, and the first fault that applies wins.
    std::vector<SysCallFault> faults;
    // One counter for each SysCall value, indexed by the enum; atomic because several threads may
    // make calls at once.
    std::array<std::atomic<int>, size_t(SysCall::Count)> calls{};
    std::atomic<int> fired{0};
};
// Owns the installed plan; null when there is none. g_planLock covers installing, removing and
// reading the tallies, while NextFault reads the pointer without it.
std::atomic<FaultPlan*> g_plan{nullptr};
std::mutex g_planLock;

// Counts the call and says which fault, if any, applies to it.
const SysCallFault* NextFault(SysCall call) {
    FaultPlan* plan = g_plan.load(std::memory_order_acquire);
    if (plan == nullptr) {
        return nullptr;
    }
    // Each call is counted, whether or not it fails, so `nth` counts the successful calls before
    // it too. fetch_add returns the old value; adding 1 makes the first call number 1.
    const int count = plan->calls[size_t(call)].fetch_add(1) + 1;
    for (const SysCallFault& fault : plan->faults) {
        if (fault.call != call || count < fault.nth) {
            continue;
        }
        // With nth 3 and times 2, calls 3 and 4 match (3 < 5, 4 < 5) and call 5 goes through. With
        // times 0 there is no upper end.
        if (fault.times == 0 || count < fault.nth + fault.times) {
            plan->fired.fetch_add(1);
            return &fault;
        }
    }
    return nullptr;
}

// For calls that either fail or run whole. On true, errno is set and `result` is -1, and the
// caller must skip the real call; on false neither is touched. `shortBytes` is not looked at here.
template <class T>
bool Fail(SysCall call, T& result) {
    const SysCallFault* fault = NextFault(call);
    if (fault == nullptr) {
        return false;
    }
    // A plan that names no error gets EIO, so a failure is not reported with errno 0.
    errno = fault->error != 0 ? fault->error : EIO;
    result = T(-1);
    return true;
}

int FaultOpen(const char* path, int flags, unsigned mode) {
    // This 0 is not returned: `result` is used only after Fail has set it to -1.
    int result = 0;
    return Fail(SysCall::Open, result) ? result : RealOpen(path, flags, mode);
}
// Unlike Pread and Recv, Read cannot be cut short: a fault on it fails the call even if
// `shortBytes` is set.
long FaultRead(int fd, void* buffer, size_t size) {
    long result = 0;
    return Fail(SysCall::Read, result) ? result : RealRead(fd, buffer, size);
}
// A call that moves bytes: the plan may fail it, or have it move only some of them.
template <class Call>
long MoveBytes(SysCall call, size_t size, Call&& real) {
    const SysCallFault* fault = NextFault(call);
    if (fault == nullptr) {
        return real(size);
    }
    // A short count takes precedence over `error`. With size 10 and shortBytes 4, the real call is
    // asked for 4 bytes and its own result is returned; with shortBytes 20 all 10 are asked for.
    if (fault->shortBytes >= 0) {
        const size_t part = std::min(size, size_t(fault->shortBytes));
        // For 0 the real call is skipped and 0 is returned, which a reader takes for the end of
        // the file or a closed peer.
        return part == 0 ? 0 : real(part);
    }
    errno = fault->error != 0 ? fault->error : EIO;
    return -1;
}

long FaultWrite(int fd, const void* data, size_t size) {
    return MoveBytes(SysCall::Write, size, [&](size_t part) { return RealWrite(fd, data, part); });
}
int FaultFsync(int fd) {
    int result = 0;
    return Fail(SysCall::Fsync, result) ? result : RealFsync(fd);
}
int FaultRename(const char* from, const char* to) {
    int result = 0;
    return Fail(SysCall::Rename, result) ? result : RealRename(from, to);
}
int FaultClose(int fd) {
    // A failed close still releases the descriptor, as on Linux.
    const SysCallFault* fault = NextFault(SysCall::Close);
    // The real close comes first, and errno is set after it, because the real call may overwrite
    // errno.
    const int result = RealClose(fd);
    if (fault == nullptr) {
        return result;
    }
    errno = fault->error != 0 ? fault->error : EIO;
    return -1;
}
int FaultUnlink(const char* path) {
    int result = 0;
    return Fail(SysCall::Unlink, result) ? result : RealUnlink(path);
}
int FaultUnlinkat(int folderFd, const char* path) {
    int result = 0;
    return Fail(SysCall::Unlink, result) ? result : RealUnlinkat(folderFd, path);
}
long long FaultLseek(int fd, long long offset, int whence) {
    long long result = 0;
    return Fail(SysCall::Lseek, result) ? result : RealLseek(fd, offset, whence);
}
int FaultFtruncate(int fd, long long length) {
    int result = 0;
    return Fail(SysCall::Ftruncate, result) ? result : RealFtruncate(fd, length);
}

int FaultStatvfs(const char* path, unsigned long long* freeBlocks,
                 unsigned long long* totalBlocks) {
    int result = 0;
    return Fail(SysCall::Statvfs, result) ? result : RealStatvfs(path, freeBlocks, totalBlocks);
}

long FaultPread(int fd, void* buffer, size_t size, long long offset) {
    return MoveBytes(SysCall::Pread, size,
                     [&](size_t part) { return RealPread(fd, buffer, part, offset); });
}

// Counted apart from Statvfs although both end in statvfs(), so a plan can fail one and leave the
// other working.
int FaultFreeBytes(const char* path, unsigned long long* bytesFree) {
    int result = 0;
    return Fail(SysCall::FreeBytes, result) ? result : RealFreeBytes(path, bytesFree);
}

int FaultSocket() {
    int result = 0;
    return Fail(SysCall::Socket, result) ? result : RealSocket();
}
int FaultConnect(int fd, uint32_t address, uint16_t port) {
    // EINPROGRESS without a real connect: the attempt hangs until the socket is closed.
    int result = 0;
    return Fail(SysCall::Connect, result) ? result : RealConnect(fd, address, port);
}
int FaultBind(int fd, uint32_t address, uint16_t port) {
    int result = 0;
    return Fail(SysCall::Bind, result) ? result : RealBind(fd, address, port);
}
int FaultListen(int fd, int backlog) {
    int result = 0;
    return Fail(SysCall::Listen, result) ? result : RealListen(fd, backlog);
}
int FaultAccept(int fd, uint32_t* address, uint16_t* port) {
    int result = 0;
    return Fail(SysCall::Accept, result) ? result : RealAccept(fd, address, port);
}
long FaultSend(int fd, const void* data, size_t size) {
    return MoveBytes(SysCall::Send, size, [&](size_t part) { return RealSend(fd, data, part); });
}
long FaultSendv(int fd, const SendPiece* pieces, size_t count) {
    // The total size lets MoveBytes treat the pieces as one buffer, so `shortBytes` counts across
    // piece borders.
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        total += pieces[i].size;
    }
    return MoveBytes(SysCall::Send, total, [&](size_t part) {
        // A short send takes the first `part` bytes of the pieces.
        std::vector<SendPiece> first;
        // With pieces of 8 and 100 bytes and part 10, this sends 8 and then 2 bytes. Without a
        // fault `part` is the total and the pieces go out whole.
        for (size_t i = 0; i < count && part > 0; ++i) {
            const size_t take = std::min(part, pieces[i].size);
            first.push_back({pieces[i].data, take});
            part -= take;
        }
        return RealSendv(fd, first.data(), first.size());
    });
}
long FaultRecv(int fd, void* buffer, size_t size) {
    return MoveBytes(SysCall::Recv, size, [&](size_t part) { return RealRecv(fd, buffer, part); });
}

long FaultPwrite(int fd, const void* data, size_t size, long long offset) {
    return MoveBytes(SysCall::Pwrite, size,
                     [&](size_t part) { return RealPwrite(fd, data, part, offset); });
}
int FaultFcntl(int fd, int command, void* argument) {
    int result = 0;
    return Fail(SysCall::Fcntl, result) ? result : RealFcntl(fd, command, argument);
}
int FaultFstat(int fd, struct ::stat* status) {
    int result = 0;
    return Fail(SysCall::Fstat, result) ? result : RealFstat(fd, status);
}
int FaultFdatasync(int fd) {
    int result = 0;
    return Fail(SysCall::Fdatasync, result) ? result : RealFdatasync(fd);
}

// Also filled by position. A new entry belongs in both tables at the place of its field; one left
// off the end would be a null pointer.
constexpr SysCallTable kFaultTable{
    FaultOpen,   FaultRead,      FaultWrite,     FaultFsync,     FaultRename,
    FaultClose,  FaultUnlink,    FaultLseek,     FaultFtruncate, FaultStatvfs,
    FaultPread,  FaultFreeBytes, FaultSocket,    FaultConnect,   FaultBind,
    FaultListen, FaultAccept,    FaultSend,      FaultRecv,      FaultPwrite,
    FaultFcntl,  FaultFstat,     FaultFdatasync, FaultUnlinkat,  FaultSendv};

} // namespace

const SysCallTable& Sys() {
    // Call this for each system call rather than keeping the reference: a kept one goes on using
    // the old table after a swap.
    return *g_table.load(std::memory_order_acquire);
}

const SysCallTable& RealSysCalls() {
    return kRealTable;
}

std::string ErrnoText(int error) {
    std::array<char, 256> buffer{};
    // The GNU strerror_r returns the text, which may or may not be in the buffer.
    const char* text = strerror_r(error, buffer.data(), buffer.size());
    return text != nullptr ? std::string(text) : std::string("error ") + std::to_string(error);
}

// Only the address is stored, so `table` must outlive the scope. The exchange installs it and
// fetches the previous one in a single step.
ScopedSysCallTable::ScopedSysCallTable(const SysCallTable& table)
    : m_previous(g_table.exchange(&table, std::memory_order_acq_rel)) {}

ScopedSysCallTable::~ScopedSysCallTable() {
    g_table.store(m_previous, std::memory_order_release);
}

ScopedSysCallFaults::ScopedSysCallFaults(std::initializer_list<SysCallFault> faults) {
    std::lock_guard guard(g_planLock);
    // One plan at a time: a second one replaces the first.
    MOR_CHECK(g_plan.load() == nullptr, delete g_plan.exchange(nullptr));
    auto* plan = new FaultPlan;
    plan->faults.assign(faults.begin(), faults.end());
    // The plan is published before the fault table, so the first call through that table already
    // finds it and is counted.
    g_plan.store(plan, std::memory_order_release);
    m_previous = g_table.exchange(&kFaultTable, std::memory_order_acq_rel);
}

ScopedSysCallFaults::~ScopedSysCallFaults() {
    std::lock_guard guard(g_planLock);
    // The reverse of installing: new calls are sent back to the previous table before the plan is
    // deleted.
    g_table.store(m_previous, std::memory_order_release);
    delete g_plan.exchange(nullptr);
}

// Includes calls that went through. The lock keeps the plan from being deleted while its counter
// is read.
int ScopedSysCallFaults::Calls(SysCall call) const {
    std::lock_guard guard(g_planLock);
    const FaultPlan* plan = g_plan.load();
    return plan != nullptr ? plan->calls[size_t(call)].load() : 0;
}

// Short transfers count as fired too, as does each repeat: a fault with times 3 can add up to 3.
int ScopedSysCallFaults::Fired() const {
    std::lock_guard guard(g_planLock);
    const FaultPlan* plan = g_plan.load();
    return plan != nullptr ? plan->fired.load() : 0;
}

} // namespace mor::win
