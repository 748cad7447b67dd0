#pragma once
// A database file of this layer. Copies of a handle share one connection, as references to one
// database object do; Close ends it for every copy and its recordsets (3420 after).

#include "Recordset.h"
#include "RowValues.h"
#include "Transaction.h"
#include "Value.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dao {

namespace detail {
struct TableInfo;
} // namespace detail

// A value of a field and the first row, in key order, that holds it.
struct FirstRow {
    int64_t value = 0;
    Bookmark row;
};

// An index a class's own searches need: its table and its fields in key order.
struct InternalIndex {
    std::string_view table;
    std::vector<std::string_view> fields;
};

class Database {
public:
    Database() = default;

    const Path& Name() const;
    bool ReadOnly() const;
    bool Exclusive() const;
    bool IsOpen() const;
    Result<void> Close();

    // The table, its indexes and its fields' settings, in one transaction.
    Result<void> AppendTableDef(const TableDef& table);
    Result<std::vector<TableDef>> TableDefs() const;

    Result<void> AppendProperty(std::string name, Type type, Value initial);
    Result<Value> Property(std::string_view name) const;
    // The value is converted to the property's type ("1" to Byte 1).
    Result<void> SetProperty(std::string_view name, const Value& value);

    // A table name opens a table recordset; a SELECT a dynaset.
    Result<Recordset> OpenRecordset(std::string_view tableOrSql,
                                    RecordsetType type = RecordsetType::Default,
                                    Params params = {});
    // DELETE or UPDATE of the query subset; the number of rows changed.
    Result<int64_t> Execute(std::string_view sql, Params params = {});
    // The row of `table` whose number `field` lies nearest `value` (the last in key order of
    // equally near ones; rows where it is Null take no part): one query where a walk over the
    // whole table would read every row. None for a table without such a row.
    Result<std::optional<Bookmark>> NearestRow(std::string_view table, std::string_view field,
                                               int64_t value) const;
    // The distinct values of the whole-number `field` of `table` in rising order, each with the
    // first row holding it (rows where it is Null take no part). Each value is one seek on the
    // field's index, so with an index the time follows the number of values, not of rows.
    Result<std::vector<FirstRow>> FirstRowOfEachValue(std::string_view table,
                                                      std::string_view field) const;
    // The rows of a SELECT of the query subset, handed to `visit` in its order as one statement
    // reads them: no keyset and no fetch a row, for a walk that reads each row once. Long
    // binaries are not read (13). `visit` must not use the database; false stops the walk.
    Result<void> ForEachRow(std::string_view select, Params params,
                            const std::function<bool(const RowValues&)>& visit) const;
    Result<Transaction> BeginTrans();
    // A hidden index `_dao_ix_<table>_<first field>` on `fields` for a class's own searches,
    // made only where no index of the table, whatever its name, covers those columns.
    Result<void> EnsureInternalIndex(std::string_view table,
                                     std::initializer_list<std::string_view> fields);
    // Such indexes, those missing made in one transaction: a file whose pages fail while they
    // are made is left byte for byte as it was.
    Result<void> EnsureInternalIndexes(std::span<const InternalIndex> indexes);

private:
    friend Result<Database> CreateDatabase(const Path&, std::string_view, NewFile);
    friend Result<Database> OpenDatabase(const Path&, OpenOptions);
    // A table of this open database: 3420 when closed, 3078 when there is none.
    Result<const detail::TableInfo*> OpenTable(std::string_view table) const;
    // A Byte or Long field of such a table: also 3265 when there is none, 13 for another type.
    Result<std::pair<const detail::TableInfo*, const FieldDef*>>
    NumberField(std::string_view table, std::string_view field) const;
    // The statement that makes the hidden index on those fields; empty when one serves.
    Result<std::string> MissingIndexStatement(std::string_view table,
                                              std::span<const std::string_view> fields);
    explicit Database(std::shared_ptr<detail::Connection> connection)
        : m_connection(std::move(connection)) {}
    std::shared_ptr<detail::Connection> m_connection;
};

Result<Database> CreateDatabase(const Path& path, std::string_view locale = dbLangGeneral,
                                NewFile kind = NewFile::Durable);
// `<stem>-XXXXXX<extension>` in `folder`, a new name on a clash.
Result<Database> CreateUniqueDatabase(const Path& folder, std::string_view stem,
                                      std::string_view extension);
Result<Database> OpenDatabase(const Path& path, OpenOptions options = {});
// What a file is, from its first bytes, before SQLite opens it.
Result<FileKind> IdentifyFile(const Path& path);
// The 3343 sentence for a file of `kind` (empty for one of ours).
std::string RefusalText(const Path& path, FileKind kind, int64_t version = 0);
Result<Hold> ProbeHold(const Path& path);
// Renames a database built beside `final` over it, its bytes synced first so that the new name
// never shows a file a crash could leave half-written; the old file stays as it was on failure.
Result<void> ReplaceDatabaseFile(const Path& built, const Path& final,
                                 ReadOnlyFinal readOnlyFinal = ReadOnlyFinal::None);
// The file and what lies beside it (journal, log, lock).
Result<void> DeleteDatabaseFile(const Path& path);

} // namespace dao
