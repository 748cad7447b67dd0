#pragma once
// The state a Database handle and its recordsets share: the SQLite connection, the hold on the
// file, the catalogue and a cache of prepared statements (always reset after use, so none
// stays open across a return).

#include "Catalogue.h"
#include "LockFile.h"
#include "Value.h"

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace dao::detail {

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* db = nullptr;
    Path path;
    bool readOnly = false;
    bool exclusive = false;
    bool recording = false;
    // A recording connection takes its write-ahead log at its first write: an open that
    // writes nothing leaves the file's bytes as they were.
    bool walOn = false;
    LockFile lock;
    Catalogue catalogue;
    bool inTransaction = false;
    bool oversizeLogged = false;
    // The highest key handed out per table, so a rolled-back insert never gives its number to
    // a later row.
    std::map<std::string, int64_t> handedOut;

    bool closed() const { return db == nullptr; }
    std::string PathText() const { return path.string(); }

    // A cached statement, reset and unbound when the scope of `Statement` ends.
    mor::Result<sqlite3_stmt*> Prepare(const std::string& sql);
    mor::Result<void> Exec(const std::string& sql);
    // One step of the cached statement `sql` with `binds` as ?1, ?2, ...: true when it stands
    // on a row, which `readRow` reads before the statement is reset; false when it is done. Any
    // other outcome is the layer's error, logged as met `during` that work.
    mor::Result<bool> Step(const std::string& sql, std::span<const Value> binds,
                           std::string_view during,
                           const std::function<void(sqlite3_stmt*)>& readRow = {});
    mor::Error Error(int code, std::string_view during);
    mor::Error ClosedError() const;

    mor::Result<void> Close();
    // Before a change outside a transaction, and before a transaction begins: a recording
    // connection moves to its write-ahead log here.
    mor::Result<void> BeforeWrite();
    // After a rollback: raise the autonumber counters to the keys already handed out.
    void KeepKeysAfterRollback();

private:
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
};

// Binds `value` as parameter `index` (1-based) in the storage class of its type.
int Bind(sqlite3_stmt* statement, int index, const Value& value);

// The value of a field that is not a long binary, from column `column` of a statement standing
// on a row, converted to the field's type; a stored value of another kind leaves Null and sets
// `error` (3421).
void ReadFieldColumn(sqlite3_stmt* statement, int column, const FieldDef& field, Value& value,
                     std::optional<mor::Error>& error);

// Resets a cached statement at the end of its use.
class Statement {
public:
    explicit Statement(sqlite3_stmt* statement) : m_statement(statement) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement;
};

} // namespace dao::detail
