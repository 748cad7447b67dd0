#pragma once
// The engine's error numbers with this layer's descriptions, and the turning of SQLite's result
// codes into them. SQLite's own code goes to the log line only.

#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;

namespace dao {

enum ErrorNumber : int32_t {
    kErrOverflow = 6,
    kErrTypeMismatch = 13,
    kErrInvalidUseOfNull = 94,
    kErrReserved = 3000,
    kErrBadArgument = 3001,
    kErrTransactionOpen = 3003,
    kErrNoIndex = 3015,
    kErrNoCurrentIndex = 3019,
    kErrNotEditing = 3020,
    kErrNoCurrentRecord = 3021,
    kErrFileNotFound = 3024,
    kErrDiskFull = 3026,
    kErrReadOnly = 3027,
    kErrIo = 3043,
    kErrNoFolder = 3044,
    kErrInUse = 3045,
    kErrDamaged = 3049,
    kErrUnknownQueryField = 3061,
    kErrSyntax = 3075,
    kErrNoTable = 3078,
    kErrForeignBookmark = 3159,
    kErrTextTooLong = 3163,
    kErrAutoField = 3164,
    kErrRequired = 3314,
    kErrRecordDeleted = 3167,
    kErrFieldTwice = 3191,
    kErrExists = 3204,
    kErrWrongRecordsetKind = 3251,
    kErrNoField = 3265,
    kErrNoProperty = 3270,
    kErrNotOurs = 3343,
    kErrDuplicateName = 3367,
    kErrClosed = 3420,
    kErrCannotConvert = 3421,
};

inline mor::Error Fail(int32_t number, std::string text) {
    return mor::MakeError(number, std::move(text));
}

// A file named in an error's text, which is the system's: "'<path>'", the path as it lies on
// disk with each name read into 1252.
std::string Quoted(const std::filesystem::path& file);

// The layer's error for SQLite's result `code` on `path`, logging SQLite's code and text.
mor::Error SqliteError(int code, sqlite3* db, const std::string& path, std::string_view during);

// Where the layer's log lines go (standard error unless a program sets a sink).
void SetLogSink(std::function<void(std::string_view)> sink);
void Log(std::string_view line);

} // namespace dao

// Returns the error of a failed Result from the enclosing function.
#define DAO_TRY(expression)                                                                        \
    do {                                                                                           \
        auto&& dao_try_result = (expression);                                                      \
        if (!dao_try_result.ok()) {                                                                \
            return dao_try_result.error();                                                         \
        }                                                                                          \
    } while (0)
