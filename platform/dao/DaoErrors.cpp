/*
 * Turns SQLite result codes into the layer's numbered errors and passes log lines to one
 * process-wide sink. SqliteError logs the raw code and text first, then returns an error in the
 * layer's own words. One mutex guards both the sink's replacement and its calls.
 */
#include "DaoErrors.h"

#include "platform/base/TerminalLine.h"
#include "platform/win/WinPath.h"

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

// The lock is held while the sink runs and std::mutex is not recursive, so a sink must not call
// Log or SetLogSink itself.
void Log(std::string_view line) {
    std::lock_guard guard(g_logLock);
    if (LogSink()) {
        LogSink()(line);
    } else {
        // A log line is the system's text, as every message naming a file is.
        mor::PrintLine(stderr, "dao: ", line);
    }
}

std::string Quoted(const std::filesystem::path& file) {
    return "'" + mor::win::MessageNameOf(file) + "'";
}

mor::Error SqliteError(int code, sqlite3* db, const std::string& file, std::string_view during) {
    const std::string name = Quoted(file);
    // Without a connection there is no errmsg to ask for, so the text comes from the code alone.
    const char* text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    Log(std::string(during) + " on " + name + ": SQLite " + std::to_string(code) + " (" +
        (text != nullptr ? text : "") + ")");
    // The low byte is the primary code: an extended 266 (SQLITE_IOERR_READ) gives 10,
    // SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return Fail(kErrDiskFull, "Disk full.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Fail(kErrInUse, name + " is in use.");
    case SQLITE_READONLY:
        return Fail(kErrReadOnly, name + " is read-only.");
    case SQLITE_IOERR:
        return Fail(kErrIo, "Read or write error on " + name + ".");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Fail(kErrDamaged, name + " is damaged.");
    case SQLITE_CANTOPEN:
        return Fail(kErrFileNotFound, "File " + name + " not found.");
    case SQLITE_TOOBIG:
        return Fail(kErrOverflow, "Number out of range.");
    default:
        return Fail(kErrReserved, "Database error (" + std::string(text != nullptr ? text : "") +
                                      ") on " + name + ".");
    }
}

} // namespace dao
