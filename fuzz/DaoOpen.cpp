// Outside bytes as a database file: recognised, opened read-only and read through, every table,
// row and field. A damaged file must end in the layer's error numbers, never a crash, a hang or
// another number (SQLite's own codes stay inside the layer), and a file only read is left as it
// was.
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScratchFolder.h"
#include "tests/dao/DaoWalk.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

using fuzzcheck::Require;

namespace {

// Every number the layer gives (platform/dao/DaoErrors.h).
constexpr std::array kLayerErrors{
    dao::kErrOverflow,         dao::kErrTypeMismatch,
    dao::kErrInvalidUseOfNull, dao::kErrReserved,
    dao::kErrBadArgument,      dao::kErrTransactionOpen,
    dao::kErrNoIndex,          dao::kErrNoCurrentIndex,
    dao::kErrNotEditing,       dao::kErrNoCurrentRecord,
    dao::kErrFileNotFound,     dao::kErrDiskFull,
    dao::kErrReadOnly,         dao::kErrIo,
    dao::kErrNoFolder,         dao::kErrInUse,
    dao::kErrDamaged,          dao::kErrUnknownQueryField,
    dao::kErrSyntax,           dao::kErrNoTable,
    dao::kErrForeignBookmark,  dao::kErrTextTooLong,
    dao::kErrAutoField,        dao::kErrRequired,
    dao::kErrRecordDeleted,    dao::kErrFieldTwice,
    dao::kErrExists,           dao::kErrWrongRecordsetKind,
    dao::kErrNoField,          dao::kErrNoProperty,
    dao::kErrNotOurs,          dao::kErrDuplicateName,
    dao::kErrClosed,           dao::kErrCannotConvert,
};

bool IsLayerError(int32_t number) {
    return std::find(kLayerErrors.begin(), kLayerErrors.end(), number) != kLayerErrors.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzcheck::ScratchFolder folder("dao");
    static bool quiet = [] {
        dao::SetLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    const auto file = folder.path() / "input.rdb";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    const daotest::WalkResult walk = daotest::WalkEverything(file);
    Require(walk.openError == 0 || IsLayerError(walk.openError),
            "an open failed with a number not the layer's");
    for (const int32_t number : walk.errors) {
        Require(IsLayerError(number), "a read failed with a number not the layer's");
    }
    std::ifstream in(file, std::ios::binary);
    Require(std::string(std::istreambuf_iterator<char>(in), {}) == bytes,
            "a file opened read-only was changed");
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm", "-lock"}) {
        std::filesystem::remove(file.string() + suffix, ignored);
    }
    return 0;
}
