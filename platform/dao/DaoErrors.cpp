#include "DaoErrors.h"

#include <sqlite3.h>

#include <cstdio>
#include <mutex>

namespace dao {
namespace {

std::mutex g_logLock;
std::function<void(std::string_view)>& LogSink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}

} // namespace

void SetLogSink(std::function<void(std::string_view)> sink) {
    std::lock_guard guard(g_logLock);
    LogSink() = std::move(sink);
}

void Log(std::string_view line) {
    std::lock_guard guard(g_logLock);
    if (LogSink()) {
        LogSink()(line);
    } else {
        std::fprintf(stderr, "dao: %.*s\n", int(line.size()), line.data());
    }
}

mor::Error SqliteError(int code, sqlite3* db, const std::string& path, std::string_view during) {
    const char* text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    Log(std::string(during) + " on '" + path + "': SQLite " + std::to_string(code) + " (" +
        (text != nullptr ? text : "") + ")");
    switch (code & 0xff) {
    case SQLITE_FULL:
        return Fail(kErrDiskFull, "Disk full.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Fail(kErrInUse, "'" + path + "' is in use.");
    case SQLITE_READONLY:
        return Fail(kErrReadOnly, "'" + path + "' is read-only.");
    case SQLITE_IOERR:
        return Fail(kErrIo, "Read or write error on '" + path + "'.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Fail(kErrDamaged, "'" + path + "' is damaged.");
    case SQLITE_CANTOPEN:
        return Fail(kErrFileNotFound, "File '" + path + "' not found.");
    case SQLITE_TOOBIG:
        return Fail(kErrOverflow, "Number out of range.");
    default:
        return Fail(kErrReserved, "Database error (" + std::string(text != nullptr ? text : "") +
                                      ") on '" + path + "'.");
    }
}

} // namespace dao
