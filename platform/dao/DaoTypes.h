#pragma once
// The plain types of the database layer: field and recordset kinds, definitions of tables,
// bookmarks and dates.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dao {

enum class Type : uint8_t { Null = 0, Byte = 2, Long = 4, Date = 8, Text = 10, LongBinary = 11 };
enum class RecordsetType : uint8_t { Default = 0, Table = 1, Dynaset = 2, ForwardOnly = 8 };
enum class EditMode : uint8_t { None = 0, InProgress = 1, Add = 2 };
enum class Hold : uint8_t { None = 0, NotFound, Free, Exclusive };
enum class FileKind : uint8_t {
    None = 0,
    Missing,
    Empty,
    Ours,
    NewerOurs,
    OtherSqlite,
    Jet,
    Unknown
};
// None: a read-only final file is refused.
enum class ReadOnlyFinal : uint8_t { None = 0, Replace };
// How a new file commits until it is closed. Durable: each commit synced through the rollback
// journal, as any open's. BuiltBeside: a file made under a temporary name that nobody opens
// before ReplaceDatabaseFile renames it over its final one; a crash leaves it unused, so its
// commits keep their journal in memory and skip the syncs, and the rename's sync of the whole
// file takes their place.
enum class NewFile : uint8_t { Durable = 0, BuiltBeside };

inline constexpr uint32_t dbAutoIncrField = 16;
inline constexpr std::string_view dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";
// Long binaries are read whole up to this size; a longer value marks its row damaged.
inline constexpr int64_t kReadWholeCap = 4 * 1024 * 1024;

using Bytes = std::vector<uint8_t>;
using Path = std::filesystem::path;

// Local time, no zone.
struct DateTime {
    int16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const DateTime&) const = default;
};

struct Bookmark {
    int64_t key = 0;
    bool operator==(const Bookmark&) const = default;
};

struct OpenOptions {
    bool exclusive = false;
    bool readOnly = false;
    // A read-write open that adds rows at a unit's pace: it commits through a write-ahead log
    // and leaves the file as one file again when it closes.
    bool recording = false;
};

struct FieldDef {
    std::string name;
    Type type = Type::Null;
    int32_t size = 0; // characters of a Text field; 0 = no limit
    uint32_t attributes = 0;
    bool allowZeroLength = false, required = false, unsigned32 = false;
};

struct IndexDef {
    std::string name;
    std::vector<std::string> fields;
    bool primary = false, unique = false;
};

struct TableDef {
    std::string name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
};

} // namespace dao
