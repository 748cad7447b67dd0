/*
 * Runs SQL on one SQLite connection through a cache of prepared statements, and converts values on
 * their way in and out. Step takes a statement from Prepare, fills it with Bind, steps it once and
 * leaves the reset to Statement; ReadFieldColumn turns stored columns back into typed values. The
 * methods share the db handle, the cache and the walOn and inTransaction flags, and Close winds
 * these down in a fixed order. A null db means closed.
 */
#include "Connection.h"

#include "DaoErrors.h"
#include "platform/base/Cp1252.h"

#include <sqlite3.h>

namespace dao::detail {

Connection::~Connection() {
    (void)Close();
}

mor::Result<sqlite3_stmt*> Connection::Prepare(const std::string& sql) {
    if (db == nullptr) {
        return ClosedError();
    }
    // The exact SQL text is the key, so two users of the same text get the same statement and must
    // not overlap. The cache owns it until Close; callers reset it but do not finalize it.
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &statement, nullptr);
    if (rc != SQLITE_OK) {
        return Error(rc, "preparing " + sql);
    }
    m_statements.emplace(sql, statement);
    return statement;
}

mor::Result<void> Connection::Exec(const std::string& sql) {
    if (db == nullptr) {
        return ClosedError();
    }
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return Error(rc, sql);
    }
    return mor::Ok();
}

mor::Result<bool> Connection::Step(const std::string& sql, std::span<const Value> binds,
                                   std::string_view during,
                                   const std::function<void(sqlite3_stmt*)>& readRow) {
    auto prepared = Prepare(sql);
    DAO_TRY(prepared);
    // Stands before the binding so that each return below, the error one included, resets the
    // statement.
    Statement scope(prepared.value());
    for (size_t i = 0; i < binds.size(); ++i) {
        Bind(scope.get(), int(i + 1), binds[i]);
    }
    const int rc = sqlite3_step(scope.get());
    if (rc == SQLITE_DONE) {
        return false;
    }
    if (rc != SQLITE_ROW) {
        return Error(rc, during);
    }
    // Column data has to be read here, since the reset on return makes SQLite's column pointers
    // invalid.
    if (readRow) {
        readRow(scope.get());
    }
    return true;
}

mor::Error Connection::Error(int code, std::string_view during) {
    return SqliteError(code, db, PathText(), during);
}

mor::Error Connection::ClosedError() const {
    return Fail(kErrClosed, "The database or recordset is closed.");
}

// A second call does nothing, so the destructor may follow an explicit Close. If several steps
// fail, the last failure is the one returned.
mor::Result<void> Connection::Close() {
    if (db == nullptr) {
        return mor::Ok();
    }
    // sqlite3_close refuses a connection that still has unfinalized statements, so the cache is
    // emptied first.
    for (auto& [sql, statement] : m_statements) {
        sqlite3_finalize(statement);
    }
    m_statements.clear();
    mor::Result<void> result = mor::Ok();
    // An open transaction is undone before the journal mode is touched, because SQLite cannot
    // leave WAL inside one.
    if (inTransaction) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        inTransaction = false;
    }
    if (walOn) {
        // A file at rest is one file: the log goes back into it and away.
        int rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE",
                              nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            result = Error(rc, "closing the write-ahead log");
        }
    }
    const int rc = sqlite3_close(db);
    if (rc != SQLITE_OK) {
        // The error is built while the handle still exists, as SqliteError is given db.
        // sqlite3_close_v2 then lets SQLite free the connection once its last statement is gone.
        result = Error(rc, "closing");
        sqlite3_close_v2(db);
    }
    db = nullptr;
    // Released last, so the hold on the file also covers the checkpoint and the close.
    lock.Release();
    return result;
}

mor::Result<void> Connection::BeforeWrite() {
    if (db == nullptr) {
        return ClosedError();
    }
    // SQLite cannot enter WAL inside a transaction, so the switch has to happen before one begins.
    if (!recording || readOnly || walOn || inTransaction) {
        return mor::Ok();
    }
    DAO_TRY(Exec("PRAGMA journal_mode=WAL"));
    walOn = true;
    return mor::Ok();
}

void Connection::KeepKeysAfterRollback() {
    for (const auto& [table, key] : handedOut) {
        // If key 12 was handed out and the rollback put seq back to 9, this makes it 12 and the
        // next row gets 13. The max keeps a counter that is already higher.
        auto statement = Prepare("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2");
        if (!statement.ok()) {
            return;
        }
        Statement scope(statement.value());
        sqlite3_bind_int64(scope.get(), 1, key);
        sqlite3_bind_text(scope.get(), 2, table.c_str(), int(table.size()), SQLITE_TRANSIENT);
        sqlite3_step(scope.get());
        // An update that leaves seq at the same number still counts as a change, so zero means the
        // table has no counter row, as after a rollback of its first insert.
        if (sqlite3_changes(db) == 0) {
            auto insert = Prepare("INSERT INTO sqlite_sequence(name, seq) VALUES(?2, ?1)");
            if (insert.ok()) {
                Statement insertScope(insert.value());
                sqlite3_bind_int64(insertScope.get(), 1, key);
                sqlite3_bind_text(insertScope.get(), 2, table.c_str(), int(table.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_step(insertScope.get());
            }
        }
    }
}

int Bind(sqlite3_stmt* statement, int index, const Value& value) {
    switch (value.type()) {
    case Type::Null:
        return sqlite3_bind_null(statement, index);
    case Type::Byte:
    case Type::Long:
        return sqlite3_bind_int64(statement, index, value.Integer());
    case Type::Text: {
        // The converted text is a local, so SQLITE_TRANSIENT is needed to make SQLite take its own
        // copy before it goes away.
        const std::string utf8 = mor::Cp1252ToUtf8(value.TextRef());
        return sqlite3_bind_text(statement, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    case Type::Date: {
        auto date = value.AsDate();
        const std::string text = date.ok() ? FormatDate(date.value()) : std::string();
        return sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    case Type::LongBinary: {
        const Bytes& bytes = value.BytesRef();
        // sqlite3_bind_blob64 binds NULL when given a null pointer, which an empty container may
        // return as its data.
        if (bytes.empty()) {
            // A zero-length value, not Null.
            return sqlite3_bind_zeroblob(statement, index, 0);
        }
        return sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }
    }
    return SQLITE_MISUSE;
}

Statement::~Statement() {
    // A reset keeps the bound values, so they are cleared separately; otherwise a later use that
    // binds fewer parameters would see old ones.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

void ReadFieldColumn(sqlite3_stmt* s, int column, const FieldDef& field, Value& value,
                     std::optional<mor::Error>& error) {
    // Read before the value is fetched, because a conversion by SQLite makes the reported type
    // unreliable. For a stored NULL neither value nor error is touched, so the caller passes in a
    // Null value.
    const int storage = sqlite3_column_type(s, column);
    auto wrong = [&] {
        error = Fail(kErrCannotConvert,
                     "Cannot convert the value of '" + field.name + "' to its type.");
    };
    if (storage == SQLITE_NULL) {
        // Null.
    } else if (field.type == Type::Byte || field.type == Type::Long) {
        if (storage != SQLITE_INTEGER) {
            wrong();
        } else {
            const int64_t number = sqlite3_column_int64(s, column);
            // A Byte field takes 0 to 255: a stored 300 sets the error and gives Null.
            value = field.type == Type::Byte
                        ? (number < 0 || number > 255 ? (wrong(), Value())
                                                      : Value::Byte(uint8_t(number)))
                        : Value::Long(number);
        }
    } else if (storage != SQLITE_TEXT) {
        wrong();
    } else {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        // Asked for after sqlite3_column_text, so the count is that of the UTF-8 form.
        const int size = sqlite3_column_bytes(s, column);
        std::string cp1252 = mor::Utf8ToCp1252Lossy(std::string_view(text, size_t(size)));
        if (field.type == Type::Date) {
            DateTime date;
            if (ParseDate(cp1252, date)) {
                value = Value::Date(date);
            } else {
                wrong();
            }
        } else {
            value = Value::Text(std::move(cp1252));
        }
    }
}

} // namespace dao::detail
