/*
 * Puts a layer between SQLite and its unix file layer, so that the listed file calls and the syncs
 * go through the Sys() table. FileLayerName installs it once: Install swaps entries in the unix
 * layer's system call table for the Wrap functions and registers a file system named "mor".
 * LayerOpen lets the unix layer open the real file and keeps it behind a LayerFile; the other
 * methods pass their work on to that real file. FileSync is the exception: it syncs the descriptor
 * itself, which WrapOpen left in t_lastOpened for LayerOpen to pick up on the same thread.
 */
#include "FileLayer.h"

#include "platform/base/Check.h"
#include "platform/win/SysCalls.h"

#include <sqlite3.h>

#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace dao::detail {
namespace {

using mor::win::Sys;

// The descriptor the last open of this thread received: our xOpen reads it right after the
// unix layer's open, to sync that descriptor through the table.
thread_local int t_lastOpened = -1;

int WrapOpen(const char* path, int flags, int mode) {
    const int fd = Sys().open(path, flags, unsigned(mode));
    // A failed open leaves the value alone, so when the unix layer tries several times in one
    // xOpen, the last success counts.
    if (fd >= 0) {
        t_lastOpened = fd;
    }
    return fd;
}
int WrapClose(int fd) {
    return Sys().close(fd);
}
ssize_t WrapRead(int fd, void* buffer, size_t size) {
    return Sys().read(fd, buffer, size);
}
ssize_t WrapPread(int fd, void* buffer, size_t size, off_t offset) {
    return Sys().pread(fd, buffer, size, offset);
}
ssize_t WrapWrite(int fd, const void* data, size_t size) {
    return Sys().write(fd, data, size);
}
ssize_t WrapPwrite(int fd, const void* data, size_t size, off_t offset) {
    return Sys().pwrite(fd, data, size, offset);
}
int WrapFtruncate(int fd, off_t length) {
    return Sys().ftruncate(fd, length);
}
int WrapFcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return Sys().fcntl(fd, command, argument);
}
int WrapFstat(int fd, struct stat* status) {
    return Sys().fstat(fd, status);
}
int WrapUnlink(const char* path) {
    return Sys().unlink(path);
}

struct Entry {
    const char* name;
    sqlite3_syscall_ptr call;
};
// The casts hide the signatures, so each wrapper must be kept by hand in line with the call SQLite
// makes under that name. The plain and the 64 names share a wrapper, since SQLite may use either,
// depending on how it was built.
const Entry kEntries[] = {
    {"open", sqlite3_syscall_ptr(WrapOpen)},
    {"close", sqlite3_syscall_ptr(WrapClose)},
    {"read", sqlite3_syscall_ptr(WrapRead)},
    {"pread", sqlite3_syscall_ptr(WrapPread)},
    {"pread64", sqlite3_syscall_ptr(WrapPread)},
    {"write", sqlite3_syscall_ptr(WrapWrite)},
    {"pwrite", sqlite3_syscall_ptr(WrapPwrite)},
    {"pwrite64", sqlite3_syscall_ptr(WrapPwrite)},
    {"ftruncate", sqlite3_syscall_ptr(WrapFtruncate)},
    {"fcntl", sqlite3_syscall_ptr(WrapFcntl)},
    {"fstat", sqlite3_syscall_ptr(WrapFstat)},
    {"unlink", sqlite3_syscall_ptr(WrapUnlink)},
};

sqlite3_vfs* g_unix = nullptr;
sqlite3_vfs g_layer{};

// base has to stay first, because SQLite hands over a sqlite3_file pointer that is cast back to
// LayerFile. real points into the same allocation, right behind this struct. fd is borrowed: the
// unix layer closes it, and -1 means that it is not known.
struct LayerFile {
    sqlite3_file base;
    sqlite3_file* real;
    int fd;
    bool syncFolder; // a journal or WAL just created: its folder entry is synced once
    char folder[512];
};

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<LayerFile*>(file)->real;
}

int FileClose(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    return real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
}
int FileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    // The unix layer casts its argument to its own type, so it has to be given the real file and
    // not the layer's. The same goes for the other methods that pass through.
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}
int FileWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
}
int FileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return Real(file)->pMethods->xTruncate(Real(file), size);
}
int FileSync(sqlite3_file* file, int flags) {
    auto* layer = reinterpret_cast<LayerFile*>(file);
    if (layer->fd < 0) {
        return layer->real->pMethods->xSync(layer->real, flags);
    }
    // The low four bits hold the kind of sync, and SQLITE_SYNC_DATAONLY lies above them. Flags of
    // 0x13 give 0x03, which is FULL and calls fsync; 0x02 is NORMAL and calls fdatasync.
    const bool full = (flags & 0x0F) == SQLITE_SYNC_FULL;
    const int rc = full ? Sys().fsync(layer->fd) : Sys().fdatasync(layer->fd);
    if (rc != 0) {
        return SQLITE_IOERR_FSYNC;
    }
    if (layer->syncFolder) {
        // Cleared before the attempt, so the folder is tried once even if it cannot be opened.
        layer->syncFolder = false;
        // As the unix layer does, a failure to sync the folder is not the commit's failure.
        const int folder = Sys().open(layer->folder, O_RDONLY | O_CLOEXEC, 0);
        if (folder >= 0) {
            Sys().fsync(folder);
            Sys().close(folder);
        }
    }
    return SQLITE_OK;
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return Real(file)->pMethods->xFileSize(Real(file), size);
}
int FileLock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xLock(Real(file), level);
}
int FileUnlock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xUnlock(Real(file), level);
}
int FileCheckReserved(sqlite3_file* file, int* reserved) {
    return Real(file)->pMethods->xCheckReservedLock(Real(file), reserved);
}
int FileControl(sqlite3_file* file, int op, void* argument) {
    return Real(file)->pMethods->xFileControl(Real(file), op, argument);
}
int FileSectorSize(sqlite3_file* file) {
    return Real(file)->pMethods->xSectorSize(Real(file));
}
int FileDeviceCharacteristics(sqlite3_file* file) {
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}
int FileShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** mapped) {
    return Real(file)->pMethods->xShmMap(Real(file), page, size, extend, mapped);
}
int FileShmLock(sqlite3_file* file, int offset, int count, int flags) {
    return Real(file)->pMethods->xShmLock(Real(file), offset, count, flags);
}
void FileShmBarrier(sqlite3_file* file) {
    Real(file)->pMethods->xShmBarrier(Real(file));
}
int FileShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
}
int FileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page) {
    return Real(file)->pMethods->xFetch(Real(file), offset, amount, page);
}
int FileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
}

// Version 3 tells SQLite that the shared memory and fetch slots are filled in. The list is
// positional and must follow the order of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {3,
                                     FileClose,
                                     FileRead,
                                     FileWrite,
                                     FileTruncate,
                                     FileSync,
                                     FileSize,
                                     FileLock,
                                     FileUnlock,
                                     FileCheckReserved,
                                     FileControl,
                                     FileSectorSize,
                                     FileDeviceCharacteristics,
                                     FileShmMap,
                                     FileShmLock,
                                     FileShmBarrier,
                                     FileShmUnmap,
                                     FileFetch,
                                     FileUnfetch};

int LayerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* layer = reinterpret_cast<LayerFile*>(file);
    // The zeroing also clears base.pMethods. If the open fails it stays null, which tells SQLite
    // that there is no file to close.
    std::memset(layer, 0, sizeof(LayerFile));
    // The room behind the struct is there because Install adds both sizes in szOsFile.
    layer->real = reinterpret_cast<sqlite3_file*>(layer + 1);
    layer->fd = -1;
    // Reset first, so that a descriptor from an earlier open is not taken for this file's. If the
    // unix layer opens nothing through WrapOpen, -1 remains and FileSync leaves the sync to the
    // real file.
    t_lastOpened = -1;
    const int rc = g_unix->xOpen(g_unix, name, layer->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        return rc;
    }
    layer->fd = t_lastOpened;
    const bool created = (flags & SQLITE_OPEN_CREATE) != 0;
    const bool journal =
        (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL)) != 0;
    if (created && journal && name != nullptr) {
        const std::string path(name);
        const size_t slash = path.rfind('/');
        // "/data/a.db-journal" gives "/data", "/a.db-journal" gives "/", and a name without a
        // slash gives ".".
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path.substr(0, slash);
        if (folder.size() < sizeof layer->folder) {
            std::memcpy(layer->folder, folder.c_str(), folder.size() + 1);
            layer->syncFolder = true;
        }
    }
    layer->base.pMethods = layer->real->pMethods != nullptr ? &kMethods : nullptr;
    return SQLITE_OK;
}

// This and the functions below ignore the layer's own sqlite3_vfs and pass g_unix, as the unix
// functions expect their own object.
int LayerDelete(sqlite3_vfs*, const char* name, int syncFolder) {
    return g_unix->xDelete(g_unix, name, syncFolder);
}
int LayerAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    return g_unix->xAccess(g_unix, name, flags, result);
}
int LayerFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_unix->xFullPathname(g_unix, name, size, out);
}
void* LayerDlOpen(sqlite3_vfs*, const char* name) {
    return g_unix->xDlOpen(g_unix, name);
}
void LayerDlError(sqlite3_vfs*, int size, char* out) {
    g_unix->xDlError(g_unix, size, out);
}
void (*LayerDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_unix->xDlSym(g_unix, handle, symbol);
}
void LayerDlClose(sqlite3_vfs*, void* handle) {
    g_unix->xDlClose(g_unix, handle);
}
int LayerRandomness(sqlite3_vfs*, int size, char* out) {
    return g_unix->xRandomness(g_unix, size, out);
}
int LayerSleep(sqlite3_vfs*, int microseconds) {
    return g_unix->xSleep(g_unix, microseconds);
}
int LayerCurrentTime(sqlite3_vfs*, double* now) {
    return g_unix->xCurrentTime(g_unix, now);
}
int LayerGetLastError(sqlite3_vfs*, int size, char* out) {
    return g_unix->xGetLastError(g_unix, size, out);
}
int LayerCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return g_unix->xCurrentTimeInt64(g_unix, now);
}

void Install() {
    g_unix = sqlite3_vfs_find("unix");
    MOR_CHECK(g_unix != nullptr, return );
    // The unix layer has one call table for the whole process, so connections opened without this
    // layer use the wrappers too. A name this SQLite build does not have returns null and is
    // skipped.
    for (const Entry& entry : kEntries) {
        if (g_unix->xGetSystemCall(g_unix, entry.name) != nullptr) {
            g_unix->xSetSystemCall(g_unix, entry.name, entry.call);
        }
    }
    g_layer.iVersion = 2;
    // SQLite allocates this many bytes for each file: the LayerFile and, behind it, the unix
    // layer's own object.
    g_layer.szOsFile = int(sizeof(LayerFile)) + g_unix->szOsFile;
    g_layer.mxPathname = g_unix->mxPathname;
    g_layer.zName = "mor";
    g_layer.xOpen = LayerOpen;
    g_layer.xDelete = LayerDelete;
    g_layer.xAccess = LayerAccess;
    g_layer.xFullPathname = LayerFullPathname;
    g_layer.xDlOpen = LayerDlOpen;
    g_layer.xDlError = LayerDlError;
    g_layer.xDlSym = LayerDlSym;
    g_layer.xDlClose = LayerDlClose;
    g_layer.xRandomness = LayerRandomness;
    g_layer.xSleep = LayerSleep;
    g_layer.xCurrentTime = LayerCurrentTime;
    g_layer.xGetLastError = LayerGetLastError;
    g_layer.xCurrentTimeInt64 = LayerCurrentTimeInt64;
    // The 0 keeps the default file system as it is, so only an open that names "mor" gets the
    // layer. SQLite keeps the pointer, which is why g_layer is static.
    sqlite3_vfs_register(&g_layer, 0);
}

} // namespace

const char* FileLayerName() {
    static std::once_flag once;
    // Threads that arrive during the first call wait until the layer is registered, so the name
    // can go straight into sqlite3_open_v2.
    std::call_once(once, Install);
    return "mor";
}

} // namespace dao::detail
