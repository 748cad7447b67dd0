// Creating, opening, recognising, replacing and deleting database files.
#include "Database.h"

#include "Connection.h"
#include "DaoErrors.h"
#include "FileLayer.h"
#include "platform/win/SysCalls.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace dao {
namespace {

using detail::Connection;
using detail::LockFile;
using detail::LockRequest;
using detail::UseHold;
using mor::win::Sys;

constexpr uint32_t kApplicationId = 0x44414F4A; // "DAOJ"
// CreateDatabase writes the matching user_version as a literal 1. Raising only that literal would
// make ReadHeader class fresh files as NewerOurs.
constexpr int kFormatVersion = 1;

bool Exists(const Path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// A file without any write permission bit: the owner marked it read-only.
bool MarkedReadOnly(const Path& path) {
    struct stat status {};
    // A mode of 0444 leaves 0 under the mask and counts as marked; 0644 leaves 0200 and does not,
    // and neither does a missing file. The bits are read instead of trying an access, so the mark
    // holds even for a user who could write anyway.
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & 0222) == 0;
}

// The suffix goes after the whole name, extension included, as SQLite names its own side files:
// "a.db" with "-wal" gives "a.db-wal".
Path Beside(const Path& path, std::string_view suffix) {
    return Path(path.string() + std::string(suffix));
}

void RemoveIfThere(const Path& path) {
    if (Exists(path)) {
        Sys().unlink(path.c_str());
    }
}

// A rename is sure to survive a power loss only once the folder that holds the name is synced.
// Failures are ignored, because by then the new file is already in place.
void SyncFolder(const Path& file) {
    const Path folder = file.has_parent_path() ? file.parent_path() : Path(".");
    const int fd = Sys().open(folder.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd >= 0) {
        Sys().fsync(fd);
        Sys().close(fd);
    }
}

mor::Error ErrnoError(int error, const Path& path) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return Fail(kErrDiskFull, "Disk full.");
    case EACCES:
    case EPERM:
    case EROFS:
        return Fail(kErrReadOnly, Quoted(path) + " is read-only.");
    case ENOENT:
        return Fail(kErrFileNotFound, "File " + Quoted(path) + " not found.");
    default:
        return Fail(kErrIo, "Read or write error on " + Quoted(path) + " (" +
                                mor::win::ErrnoText(error) + ").");
    }
}

// The file's bytes and size on disk.
mor::Result<void> SyncFile(const Path& path) {
    const int fd = Sys().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        return ErrnoError(errno, path);
    }
    const int synced = Sys().fdatasync(fd);
    // close may overwrite errno, so the error of the sync is kept first.
    const int error = errno;
    Sys().close(fd);
    if (synced != 0) {
        return ErrnoError(error, path);
    }
    return mor::Ok();
}

uint32_t BigEndian32(const uint8_t* bytes) {
    // Each byte is widened before its shift, because a uint8_t would be promoted to a signed int,
    // where a shift by 24 can reach the sign bit. The bytes 0x44, 0x41, 0x4F, 0x4A give
    // 0x44414F4A.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
           uint32_t(bytes[3]);
}

struct Header {
    FileKind kind = FileKind::None;
    int64_t version = 0;
};

// Classifies a file by its first bytes alone, without SQLite, so nothing is written to a foreign
// file. A missing file is a kind and not an error; an error comes back only when open or read
// fails for another reason. The version is filled in only for Ours and NewerOurs.
mor::Result<Header> ReadHeader(const Path& path) {
    const int fd = Sys().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return Header{FileKind::Missing};
        }
        return ErrnoError(error, path);
    }
    uint8_t bytes[100] = {};
    size_t have = 0;
    // read may return fewer bytes than asked for, so the loop runs until the 100 bytes of an
    // SQLite header are there or the file ends.
    while (have < sizeof bytes) {
        const long got = Sys().read(fd, bytes + have, sizeof bytes - have);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            Sys().close(fd);
            return ErrnoError(error, path);
        }
        if (got == 0) {
            break;
        }
        have += size_t(got);
    }
    Sys().close(fd);
    if (have == 0) {
        return Header{FileKind::Empty};
    }
    static constexpr uint8_t kJetMagic[] = {0x00, 0x01, 0x00, 0x00};
    // The 19 bytes are offset 16 plus the three of " DB". Bytes 13 to 15 are not compared, so
    // files that differ there are still recognised.
    if (have >= 19 && std::memcmp(bytes, kJetMagic, 4) == 0 &&
        std::memcmp(bytes + 4, "Standard ", 9) == 0 && std::memcmp(bytes + 16, " DB", 3) == 0) {
        return Header{FileKind::Jet};
    }
    static constexpr char kSqliteMagic[] = "SQLite format 3";
    // The 15 visible characters and the terminating zero make up the 16 bytes compared. A file
    // that has them but ends before byte 100 is Unknown, since the fields below would be read from
    // the buffer's zero filling.
    if (have >= 16 && std::memcmp(bytes, kSqliteMagic, 16) == 0) {
        if (have < 100) {
            return Header{FileKind::Unknown};
        }
        if (BigEndian32(bytes + 68) != kApplicationId) {
            return Header{FileKind::OtherSqlite};
        }
        // Offset 60 holds SQLite's user_version, a signed number. With kFormatVersion at 1, a
        // stored 2 is NewerOurs, while 1, 0 or a negative number is Ours.
        const int64_t version = int32_t(BigEndian32(bytes + 60));
        if (version > kFormatVersion) {
            return Header{FileKind::NewerOurs, version};
        }
        return Header{FileKind::Ours, version};
    }
    return Header{FileKind::Unknown};
}

std::string RandomLetters(size_t count) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 generator{std::random_device{}()};
    // sizeof counts the terminating zero: it is 37 for 36 characters, so the highest index is 35.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string letters;
    for (size_t i = 0; i < count; ++i) {
        letters += kLetters[pick(generator)];
    }
    return letters;
}

// The order is fixed: first the proof that the file is ours, then the settings, the lasting lock,
// query_only, and the catalogue last. The first failure ends it, and Connect then closes the
// connection.
mor::Result<void> Configure(Connection& c, const OpenOptions& options) {
    sqlite3_busy_timeout(c.db, 1000);
    sqlite3_extended_result_codes(c.db, 1);
    // Ours only with the layer's own tables; SQLite checks the whole header here too. Read
    // before any setting that could write.
    auto meta = c.Prepare("SELECT count(*) FROM sqlite_schema WHERE name = '_dao_meta'");
    if (!meta.ok()) {
        return meta.error();
    }
    {
        detail::Statement scope(meta.value());
        const int rc = sqlite3_step(scope.get());
        if (rc != SQLITE_ROW) {
            return c.Error(rc, "reading the schema");
        }
        if (sqlite3_column_int(scope.get(), 0) == 0) {
            return Fail(kErrNotOurs, RefusalText(c.path, FileKind::OtherSqlite));
        }
    }
    std::string pragmas = "PRAGMA foreign_keys=OFF; PRAGMA secure_delete=ON;";
    if (options.exclusive) {
        pragmas += "PRAGMA locking_mode=EXCLUSIVE;";
    }
    if (!options.readOnly) {
        // A recording connection moves to its log at its first write (Connection::BeforeWrite).
        pragmas += "PRAGMA journal_mode=DELETE;";
    }
    pragmas += "PRAGMA synchronous=FULL;";
    DAO_TRY(c.Exec(pragmas));
    // With locking_mode=EXCLUSIVE SQLite keeps a lock once it has one but takes none until the
    // file is accessed. The read provokes the shared lock, and the empty transaction the exclusive
    // one.
    if (options.exclusive) {
        // Keeps SQLite's own lock for the life of the connection, against programs outside
        // the layer.
        DAO_TRY(c.Exec(options.readOnly ? "SELECT count(*) FROM sqlite_schema"
                                        : "BEGIN EXCLUSIVE; COMMIT"));
    }
    if (options.readOnly) {
        DAO_TRY(c.Exec("PRAGMA query_only=1"));
    }
    return c.catalogue.Load(c.db, c.PathText());
}

mor::Result<std::shared_ptr<Connection>> Connect(const Path& path, const OpenOptions& options,
                                                 LockFile lock) {
    // The lock moves into the connection before SQLite opens the file, so the file is already held
    // when SQLite first touches it.
    auto connection = std::make_shared<Connection>();
    connection->path = path;
    connection->readOnly = options.readOnly;
    connection->exclusive = options.exclusive;
    connection->recording = options.recording && !options.readOnly;
    connection->lock = std::move(lock);
    // SQLITE_OPEN_CREATE is left out, so a file that vanished after its header was read gives an
    // error and not a new, empty database.
    const int flags =
        (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_EXRESCODE;
    const int rc = sqlite3_open_v2(path.c_str(), &connection->db, flags, detail::FileLayerName());
    if (rc != SQLITE_OK) {
        // The message comes from the handle, so the error is built before the close. SQLite
        // usually hands out a handle even when the open fails, and that one has to be closed too.
        mor::Error error = SqliteError(rc, connection->db, path.string(), "opening");
        sqlite3_close(connection->db);
        connection->db = nullptr;
        return error;
    }
    auto configured = Configure(*connection, options);
    if (!configured.ok()) {
        (void)connection->Close();
        return configured.error();
    }
    return connection;
}

// A write-ahead log beside a file that nobody holds was left by a crash: its commits go into
// the file before anyone reads it, so readers see every row that was committed.
mor::Result<void> RecoverLeftoverLog(const Path& path) {
    // OpenDatabase calls this for read-only opens as well. Success means that there is no log,
    // that it was taken into the file, or that a writer holds the file. Other outcomes are
    // kErrDamaged, so that the file is not read without the commits still in its log.
    const Path log = Beside(path, "-wal");
    if (!Exists(log)) {
        return mor::Ok();
    }
    auto hold = LockFile::Acquire(path, LockRequest{true, UseHold::Exclusive, false});
    if (!hold.ok()) {
        if (hold.error().number == kErrInUse) {
            return mor::Ok(); // the writer that owns the log is at work
        }
        return Fail(kErrDamaged, Quoted(path) + " is damaged: " + Quoted(log) +
                                     " was left by an interrupted recording and cannot be "
                                     "taken back into it here.");
    }
    if (MarkedReadOnly(path)) {
        return Fail(kErrDamaged, Quoted(path) + " is damaged: " + Quoted(log) +
                                     " was left by an interrupted recording and cannot be "
                                     "taken back into it here.");
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE,
                             detail::FileLayerName());
    if (rc == SQLITE_OK) {
        // Leaving write-ahead mode makes SQLite copy the log into the database file and then
        // delete it.
        rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    mor::Result<void> result = mor::Ok();
    if (rc != SQLITE_OK) {
        SqliteError(rc, db, path.string(), "recovering the write-ahead log");
        result = Fail(kErrDamaged, Quoted(path) + " is damaged: " + Quoted(log) +
                                       " was left by an interrupted recording and cannot be "
                                       "taken back into it here.");
    }
    sqlite3_close(db);
    return result;
}

} // namespace

// Ours and None are no refusals and give an empty text, so a caller should have ruled them out.
// The version shows only in the text for NewerOurs.
std::string RefusalText(const Path& path, FileKind kind, int64_t version) {
    const std::string name = Quoted(path);
    switch (kind) {
    case FileKind::Empty:
        return name + " is empty; it is not a database of this program.";
    case FileKind::Jet:
        return name + " is a database in an older format (Jet), which this version cannot "
                      "read. See README, \"Older database files\".";
    case FileKind::OtherSqlite:
        return name + " is an SQLite database, but not one written by this program.";
    case FileKind::NewerOurs:
        return name + " was written by a newer version of this program (format " +
               std::to_string(version) + ").";
    case FileKind::Missing:
        return "File " + name + " not found.";
    case FileKind::Ours:
    case FileKind::None:
        return "";
    case FileKind::Unknown:
        break;
    }
    return name + " is not a database of this program.";
}

Result<FileKind> IdentifyFile(const Path& path) {
    auto header = ReadHeader(path);
    if (!header.ok()) {
        return header.error();
    }
    return header.value().kind;
}

Result<Hold> ProbeHold(const Path& path) {
    return LockFile::Probe(path);
}

// Neither the lock nor SQLite comes into play until the header says Ours. A leftover log is dealt
// with before the lock is taken, because that step needs an exclusive hold of its own, which a
// lock already held here could stand in the way of.
Result<Database> OpenDatabase(const Path& path, OpenOptions options) {
    detail::FileLayerName();
    auto header = ReadHeader(path);
    if (!header.ok()) {
        return header.error();
    }
    const FileKind kind = header.value().kind;
    if (kind == FileKind::Missing) {
        return Fail(kErrFileNotFound, RefusalText(path, kind));
    }
    if (kind != FileKind::Ours) {
        return Fail(kErrNotOurs, RefusalText(path, kind, header.value().version));
    }
    if (!options.readOnly && MarkedReadOnly(path)) {
        return Fail(kErrReadOnly, Quoted(path) + " is read-only.");
    }
    DAO_TRY(RecoverLeftoverLog(path));
    auto lock = LockFile::Acquire(
        path,
        LockRequest{!options.readOnly, options.exclusive ? UseHold::Exclusive : UseHold::Shared,
                    options.readOnly});
    if (!lock.ok()) {
        return lock.error();
    }
    auto connection = Connect(path, options, std::move(lock).value());
    if (!connection.ok()) {
        return connection.error();
    }
    return Database(std::move(connection).value());
}

// From the claim of the name on, each failure passes through discard, which unlinks the half-built
// file so that the name can be tried again.
Result<Database> CreateDatabase(const Path& path, std::string_view locale, NewFile kind) {
    detail::FileLayerName();
    const Path folder = path.has_parent_path() ? path.parent_path() : Path(".");
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return Fail(kErrNoFolder, "Folder " + Quoted(folder) + " does not exist.");
    }
    // The name is ours before SQLite sees it: an existing file is never opened as new.
    const int claim = Sys().open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
    if (claim < 0) {
        const int error = errno;
        if (error == EEXIST) {
            return Fail(kErrExists, Quoted(path) + " already exists.");
        }
        return ErrnoError(error, path);
    }
    Sys().close(claim);
    auto discard = [&](mor::Error error) -> Result<Database> {
        Sys().unlink(path.c_str());
        RemoveIfThere(Beside(path, "-journal"));
        return error;
    };
    auto lock = LockFile::Acquire(path, LockRequest{true, UseHold::Shared, false});
    if (!lock.ok()) {
        return discard(lock.error());
    }
    // A journal left by an older file of this name must never be rolled into the new one.
    RemoveIfThere(Beside(path, "-journal"));
    RemoveIfThere(Beside(path, "-wal"));
    RemoveIfThere(Beside(path, "-shm"));

    auto connection = std::make_shared<Connection>();
    connection->path = path;
    connection->lock = std::move(lock).value();
    int rc =
        sqlite3_open_v2(path.c_str(), &connection->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, detail::FileLayerName());
    if (rc != SQLITE_OK) {
        mor::Error error = SqliteError(rc, connection->db, path.string(), "creating");
        // This path does not go through Connection::Close, so the handle and the lock are given up
        // by hand before the file is unlinked.
        sqlite3_close(connection->db);
        connection->db = nullptr;
        connection->lock.Release();
        return discard(error);
    }
    sqlite3_busy_timeout(connection->db, 1000);
    sqlite3_extended_result_codes(connection->db, 1);
    const std::string localeText(locale);
    auto built = [&]() -> mor::Result<void> {
        // The page size and auto_vacuum have to be set before the first table exists, so they come
        // ahead of BEGIN. The transaction stays open past this batch, until the locale is stored.
        // A file that is BuiltBeside can do without a disk journal and syncs, because
        // ReplaceDatabaseFile syncs it before giving it its final name.
        DAO_TRY(connection->Exec(
            std::string(kind == NewFile::BuiltBeside
                            ? "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; "
                            : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; ") +
            "PRAGMA page_size=4096; PRAGMA auto_vacuum=NONE; PRAGMA secure_delete=ON; "
            "PRAGMA foreign_keys=OFF; BEGIN; "
            "PRAGMA application_id=1145130826; PRAGMA user_version=1; "
            "CREATE TABLE \"_dao_meta\"(\"key\" TEXT PRIMARY KEY, \"value\"); "
            "CREATE TABLE \"_dao_properties\"(\"name\" TEXT PRIMARY KEY COLLATE NOCASE, "
            "\"type\" INTEGER NOT NULL, \"value\", \"ordinal\" INTEGER NOT NULL UNIQUE); "
            "CREATE TABLE \"_dao_field_props\"(\"table_name\" TEXT NOT NULL COLLATE NOCASE, "
            "\"field_name\" TEXT NOT NULL COLLATE NOCASE, \"allow_zero_length\" INTEGER NOT NULL "
            "DEFAULT 0, \"required\" INTEGER NOT NULL DEFAULT 0, \"unsigned32\" INTEGER NOT NULL "
            "DEFAULT 0, PRIMARY KEY(\"table_name\",\"field_name\"));"));
        auto meta = connection->Prepare(
            "INSERT INTO \"_dao_meta\"(\"key\",\"value\") VALUES('locale', ?1), "
            "('created_by', 'dao 1')");
        if (!meta.ok()) {
            return meta.error();
        }
        {
            detail::Statement scope(meta.value());
            sqlite3_bind_text(scope.get(), 1, localeText.data(), int(localeText.size()),
                              SQLITE_TRANSIENT);
            const int step = sqlite3_step(scope.get());
            if (step != SQLITE_DONE) {
                return connection->Error(step, "creating");
            }
        }
        DAO_TRY(connection->Exec("COMMIT"));
        return connection->catalogue.Load(connection->db, path.string());
    }();
    if (!built.ok()) {
        (void)connection->Close();
        return discard(built.error());
    }
    return Database(std::move(connection));
}

Result<Database> CreateUniqueDatabase(const Path& folder, std::string_view stem,
                                      std::string_view extension) {
    // The exclusive create in CreateDatabase decides whether a name is free, so two processes that
    // draw the same letters cannot both get it. Only kErrExists leads to another try; other errors
    // are returned at once. The stem "copy" with ".db" may give "copy-k3x9qa.db".
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Path path =
            folder / (std::string(stem) + "-" + RandomLetters(6) + std::string(extension));
        auto created = CreateDatabase(path);
        if (created.ok() || created.error().number != kErrExists) {
            return created;
        }
    }
    return Fail(kErrExists, "No free name for a new database in " + Quoted(folder) + ".");
}

Result<void> ReplaceDatabaseFile(const Path& built, const Path& final,
                                 ReadOnlyFinal readOnlyFinal) {
    // Once the built file is known to exist, each failure deletes it, so the caller has to build
    // it again before another try.
    auto fail = [&](mor::Error error) -> Result<void> {
        Sys().unlink(built.c_str());
        return error;
    };
    if (!Exists(built)) {
        return Fail(kErrFileNotFound, RefusalText(built, FileKind::Missing));
    }
    auto hold = LockFile::Acquire(final, LockRequest{false, UseHold::Exclusive, false});
    if (!hold.ok()) {
        return fail(hold.error());
    }
    // With any other value the mark on the old file does not stop the swap: rename needs write
    // permission on the folder, not on the file it replaces.
    if (readOnlyFinal == ReadOnlyFinal::None && MarkedReadOnly(final)) {
        return fail(Fail(kErrReadOnly, Quoted(final) + " is read-only."));
    }
    // The contents must be on disk before the final name points to them, or a crash after the
    // rename could leave that name on an incomplete file.
    if (auto synced = SyncFile(built); !synced.ok()) {
        return fail(synced.error());
    }
    // SQLite would apply a journal or log of the old file to the new one, so these go before the
    // rename.
    RemoveIfThere(Beside(final, "-journal"));
    RemoveIfThere(Beside(final, "-wal"));
    RemoveIfThere(Beside(final, "-shm"));
    // rename swaps the name in one step, so others find either the old file or the complete new
    // one. Both paths have to be on the same file system.
    if (Sys().rename(built.c_str(), final.c_str()) != 0) {
        return fail(ErrnoError(errno, final));
    }
    SyncFolder(final);
    return mor::Ok();
}

Result<void> DeleteDatabaseFile(const Path& path) {
    if (!Exists(path)) {
        return Fail(kErrFileNotFound, RefusalText(path, FileKind::Missing));
    }
    auto hold = LockFile::Acquire(path, LockRequest{false, UseHold::Exclusive, false});
    if (!hold.ok()) {
        return hold.error();
    }
    if (MarkedReadOnly(path)) {
        return Fail(kErrReadOnly, Quoted(path) + " is read-only.");
    }
    // The database goes first: if this fails, its journal and log are still there for a recovery.
    if (Sys().unlink(path.c_str()) != 0) {
        return ErrnoError(errno, path);
    }
    RemoveIfThere(Beside(path, "-journal"));
    RemoveIfThere(Beside(path, "-wal"));
    RemoveIfThere(Beside(path, "-shm"));
    return mor::Ok();
}

} // namespace dao
