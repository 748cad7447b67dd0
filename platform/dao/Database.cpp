/*
 * Carries out a database handle's work on the SQLite connection that its copies share: tables,
 * properties, change statements, transactions and hidden indexes. Names are resolved through the
 * connection's catalogue, a picture of the file's tables that is loaded again after a table is
 * added. Statements are built as text from quoted names, while property values and row values
 * travel as bound parameters. Definitions and arguments are checked as far as possible before
 * anything is written, so a bad request fails without taking a write lock. Failures come back as
 * Results, and DAO_TRY hands them up to the caller.
 */
#include "Database.h"

#include "Connection.h"
#include "DaoErrors.h"
#include "SqlDialect.h"
#include "platform/base/Cp1252.h"

#include <sqlite3.h>

namespace dao {

using detail::Connection;
using detail::Quote;

namespace {

// Name returns a reference, so a handle without a connection needs a path that outlives the call.
const Path& EmptyPath() {
    static const Path empty;
    return empty;
}

mor::Error Closed() {
    return Fail(kErrClosed, "The database or recordset is closed.");
}

// The stored kind of the value decides the result, not the declared type, which only picks Byte
// among integers and Date among texts. A text that does not parse as a date stays Text, and
// Property then reports it as not convertible. A stored float takes the default branch, where
// SQLite renders it as text.
Value ReadColumn(sqlite3_stmt* statement, int column, Type type) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER:
        return type == Type::Byte ? Value::Byte(uint8_t(sqlite3_column_int64(statement, column)))
                                  : Value::Long(sqlite3_column_int64(statement, column));
    case SQLITE_BLOB: {
        // The pointer is fetched before the size, the order SQLite advises, since fetching may
        // convert the value. An empty blob gives a null pointer and size 0, hence an empty vector.
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        return Value::Binary(Bytes(bytes, bytes + size));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        std::string cp1252 = mor::Utf8ToCp1252Lossy(std::string_view(text, size_t(size)));
        if (type == Type::Date) {
            DateTime date;
            if (ParseDate(cp1252, date)) {
                return Value::Date(date);
            }
        }
        return Value::Text(std::move(cp1252));
    }
    }
}

// What adding a table writes, worked out and checked before the transaction begins.
struct TablePlan {
    // Run in this order: the table comes first, as the indexes after it refer to it.
    std::vector<std::string> statements;
    // The fields' settings the file keeps beside the table, with their parameters.
    std::string props;
    // Two values for each group in props, table name then field name, in the order of the question
    // marks.
    std::vector<Value> propValues;
};

// Checks the fields and writes the CREATE TABLE statement. `key` comes in empty and goes out as
// the column that identifies a row: the numbered field if there is one, otherwise the added
// "_dao_row". PlanIndexes needs that name, so it has to run afterwards.
Result<void> PlanFields(const TableDef& table, TablePlan& plan, std::string& key) {
    std::string columns;
    bool hasBinary = false;
    for (size_t i = 0; i < table.fields.size(); ++i) {
        const FieldDef& field = table.fields[i];
        for (size_t j = 0; j < i; ++j) {
            if (detail::SameName(table.fields[j].name, field.name)) {
                return Fail(kErrFieldTwice, "Field '" + field.name + "' defined twice.");
            }
        }
        const std::string declared = detail::DeclaredType(field);
        if (declared.empty() || field.name.empty()) {
            return Fail(kErrBadArgument, "Bad argument: field '" + field.name + "'.");
        }
        // A key already set means an earlier field is numbered, so a second one is refused here,
        // as is a numbered field that is not Long.
        if ((field.attributes & dbAutoIncrField) != 0) {
            if (!key.empty() || field.type != Type::Long) {
                return Fail(kErrBadArgument,
                            "Bad argument: field '" + field.name + "' cannot be numbered.");
            }
            key = field.name;
        }
        hasBinary = hasBinary || field.type == Type::LongBinary;
        columns += (columns.empty() ? "" : ", ") + Quote(field.name) + " " + declared;
        // Only a field with at least one setting gets a row. One that is merely required adds "(?,
        // ?, 0, 1, 0)" to the text and its table and field names to the values.
        if (field.allowZeroLength || field.required || field.unsigned32) {
            plan.props += std::string(plan.props.empty() ? "" : ", ") + "(?, ?, " +
                          (field.allowZeroLength ? "1" : "0") + ", " +
                          (field.required ? "1" : "0") + ", " + (field.unsigned32 ? "1" : "0") +
                          ")";
            plan.propValues.push_back(Value::Text(table.name));
            plan.propValues.push_back(Value::Text(field.name));
        }
    }
    // With no numbered field the table gets a key of its own, so that a row can still be found by
    // one integer. AUTOINCREMENT keeps SQLite from giving the number of a deleted row to a later
    // one.
    if (key.empty()) {
        key = "_dao_row";
        columns += ", \"_dao_row\" INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    plan.statements.push_back("CREATE TABLE " + Quote(table.name) + "(" + columns + ")");
    // Only an index on the key alone counts; one on the key and a further field does not spare the
    // narrow index below.
    bool keyIndexed = false;
    for (const IndexDef& index : table.indexes) {
        keyIndexed =
            keyIndexed || (index.fields.size() == 1 && detail::SameName(index.fields[0], key));
    }
    // Rows with long binaries keep part of them in the table's pages: a narrow index of the
    // keys makes reading the keyset cheap.
    if (hasBinary && !keyIndexed) {
        plan.statements.push_back("CREATE INDEX " + Quote("_dao_keys_" + table.name) + " ON " +
                                  Quote(table.name) + "(" + Quote(key) + ")");
    }
    return mor::Ok();
}

// An index may name the table's fields or its key, so "_dao_row" is accepted too where PlanFields
// added it. A primary index is made as a plain unique one.
Result<void> PlanIndexes(const TableDef& table, const std::string& key, TablePlan& plan) {
    for (const IndexDef& index : table.indexes) {
        std::string fields;
        for (const std::string& name : index.fields) {
            bool known = detail::SameName(name, key);
            for (const FieldDef& field : table.fields) {
                known = known || detail::SameName(field.name, name);
            }
            if (!known) {
                return Fail(kErrNoField, "No field '" + name + "'.");
            }
            fields += (fields.empty() ? "" : ", ") + Quote(name);
        }
        // rfind with position 0 matches at the start only: "_dao_x" is refused, "my_dao_x" is not.
        // The prefix is kept for the layer's hidden indexes.
        if (fields.empty() || index.name.rfind("_dao_", 0) == 0) {
            return Fail(kErrBadArgument, "Bad argument: index '" + index.name + "'.");
        }
        plan.statements.push_back(
            std::string(index.unique || index.primary ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
            Quote(index.name) + " ON " + Quote(table.name) + "(" + fields + ")");
    }
    return mor::Ok();
}

// Works on the definition alone and does not touch the file. Names starting with "_dao_" belong to
// this layer's own tables, and SQLite itself reserves "sqlite_".
Result<TablePlan> PlanTable(const TableDef& table) {
    if (table.name.empty() || table.name.rfind("_dao_", 0) == 0 ||
        table.name.rfind("sqlite_", 0) == 0 || table.fields.empty()) {
        return Fail(kErrBadArgument, "Bad argument: table '" + table.name + "'.");
    }
    TablePlan plan;
    std::string key;
    DAO_TRY(PlanFields(table, plan, key));
    DAO_TRY(PlanIndexes(table, key, plan));
    return plan;
}

// Needs a transaction opened by the caller: it stops at the first failing statement and leaves
// what was already made for the caller to roll back.
Result<void> MakeTable(Connection& c, const TablePlan& plan) {
    for (const std::string& statement : plan.statements) {
        DAO_TRY(c.Exec(statement));
    }
    if (plan.props.empty()) {
        return mor::Ok();
    }
    DAO_TRY(c.Step("INSERT INTO \"_dao_field_props\"(\"table_name\", \"field_name\", "
                   "\"allow_zero_length\", \"required\", \"unsigned32\") VALUES " +
                       plan.props,
                   plan.propValues, "adding a table"));
    return mor::Ok();
}

} // namespace

// Still answers after Close, because the handle keeps its connection object; the reference points
// into that object.
const Path& Database::Name() const {
    return m_connection ? m_connection->path : EmptyPath();
}

bool Database::ReadOnly() const {
    return m_connection && m_connection->readOnly;
}

bool Database::Exclusive() const {
    return m_connection && m_connection->exclusive;
}

bool Database::IsOpen() const {
    return m_connection && !m_connection->closed();
}

Result<void> Database::Close() {
    if (!m_connection || m_connection->closed()) {
        return Closed();
    }
    return m_connection->Close();
}

// Plans first, then writes in a transaction of its own. As BeginTrans refuses a second
// transaction, this cannot be called while the caller has one open.
Result<void> Database::AppendTableDef(const TableDef& table) {
    if (!IsOpen()) {
        return Closed();
    }
    Connection& c = *m_connection;
    if (c.catalogue.Find(table.name) != nullptr) {
        return Fail(kErrDuplicateName, "'" + table.name + "' already exists in this collection.");
    }
    auto plan = PlanTable(table);
    DAO_TRY(plan);
    auto transaction = BeginTrans();
    DAO_TRY(transaction);
    auto made = MakeTable(c, plan.value());
    if (made.ok()) {
        made = transaction.value().CommitTrans();
    } else if (auto undone = transaction.value().Rollback(); !undone.ok()) {
        // The table's failure is what the caller hears; a rollback that failed too leaves the
        // file to the engine's own recovery at the next open, which the log should say.
        Log("'" + c.PathText() + "': adding table '" + table.name +
            "' was not rolled back: " + undone.error().message);
    }
    // The catalogue follows the file as it now is, whichever way the change went.
    auto reloaded = c.catalogue.Load(c.db, c.PathText());
    // The failure of the change goes before that of the reload, which is returned only when the
    // table was committed.
    DAO_TRY(made);
    return reloaded;
}

Result<std::vector<TableDef>> Database::TableDefs() const {
    if (!IsOpen()) {
        return Closed();
    }
    std::vector<TableDef> tables;
    for (const detail::TableInfo& table : m_connection->catalogue.Tables()) {
        tables.push_back(table.Definition());
    }
    return tables;
}

Result<void> Database::AppendProperty(std::string name, Type type, Value initial) {
    if (!IsOpen()) {
        return Closed();
    }
    Connection& c = *m_connection;
    if (type != Type::Byte && type != Type::Long && type != Type::Date && type != Type::Text &&
        type != Type::LongBinary) {
        return Fail(kErrBadArgument, "Bad argument: property type.");
    }
    // Converting before the insert means that the stored value already fits the type stored beside
    // it.
    auto converted = ConvertTo(initial, type);
    DAO_TRY(converted);
    if (Property(name).ok()) {
        return Fail(kErrDuplicateName, "'" + name + "' already exists in this collection.");
    }
    DAO_TRY(c.BeforeWrite());
    // The type is stored as its enum number, Text as 10 for example, and Property casts it back.
    // The ordinal is one above the highest in use: 1 in an empty table, 6 after 1, 2 and 5.
    const Value binds[] = {Value::Text(name), Value::Long(int(type)), converted.value()};
    DAO_TRY(c.Step(
        "INSERT INTO \"_dao_properties\"(\"name\", \"type\", \"value\", \"ordinal\") VALUES(?1, "
        "?2, ?3, (SELECT coalesce(max(\"ordinal\"), 0) + 1 FROM \"_dao_properties\"))",
        binds, "adding a property"));
    return mor::Ok();
}

Result<Value> Database::Property(std::string_view name) const {
    if (!IsOpen()) {
        return Closed();
    }
    Type type = Type::Null;
    Value value;
    const Value key = Value::Text(std::string(name));
    // The callback copies type and value out of the row; the Result then tells whether there was a
    // row at all, which keeps a missing property apart from one whose value is Null.
    auto found = m_connection->Step(
        "SELECT \"type\", \"value\" FROM \"_dao_properties\" WHERE \"name\" = ?1", {&key, 1},
        "reading a property", [&](sqlite3_stmt* row) {
            type = Type(sqlite3_column_int(row, 0));
            value = ReadColumn(row, 1, type);
        });
    DAO_TRY(found);
    if (!found.value()) {
        return Fail(kErrNoProperty, "No property '" + std::string(name) + "'.");
    }
    // Null passes for any type. A Date property whose text could not be parsed arrives here as
    // Text and is refused.
    if (!value.IsNull() && value.type() != type &&
        !(type == Type::Long && value.type() == Type::Byte)) {
        return Fail(kErrCannotConvert,
                    "Cannot convert the value of property '" + std::string(name) + "'.");
    }
    if (type == Type::Byte && (value.Integer() < 0 || value.Integer() > 255)) {
        return Fail(kErrCannotConvert,
                    "Cannot convert the value of property '" + std::string(name) + "'.");
    }
    return value;
}

// Changes the value and keeps the type the property was created with.
Result<void> Database::SetProperty(std::string_view name, const Value& value) {
    if (!IsOpen()) {
        return Closed();
    }
    Connection& c = *m_connection;
    auto current = Property(name);
    // A stored value that cannot be converted is no obstacle, since it is about to be overwritten;
    // any other failure ends the call.
    if (!current.ok() && current.error().number != kErrCannotConvert) {
        return current.error();
    }
    Type type = Type::Null;
    const Value key = Value::Text(std::string(name));
    // The type is read from the file because the current value may be Null, or unreadable, and
    // then does not reveal it.
    auto found = c.Step("SELECT \"type\" FROM \"_dao_properties\" WHERE \"name\" = ?1", {&key, 1},
                        "reading a property",
                        [&](sqlite3_stmt* row) { type = Type(sqlite3_column_int(row, 0)); });
    DAO_TRY(found);
    if (!found.value()) {
        return Fail(kErrNoProperty, "No property '" + std::string(name) + "'.");
    }
    auto converted = ConvertTo(value, type);
    DAO_TRY(converted);
    if (c.readOnly) {
        return Fail(kErrReadOnly, "'" + c.PathText() + "' is read-only.");
    }
    DAO_TRY(c.BeforeWrite());
    const Value binds[] = {key, converted.value()};
    DAO_TRY(c.Step("UPDATE \"_dao_properties\" SET \"value\" = ?2 WHERE \"name\" = ?1", binds,
                   "setting a property"));
    return mor::Ok();
}

Result<Recordset> Database::OpenRecordset(std::string_view tableOrSql, RecordsetType type,
                                          Params params) {
    if (!IsOpen()) {
        return Closed();
    }
    auto query = detail::ParseSelect(tableOrSql, m_connection->catalogue, params);
    DAO_TRY(query);
    // sqlText tells a SELECT from a bare table name. A table name may be opened as another kind on
    // request, but a SELECT never as a table recordset.
    if (type == RecordsetType::Default) {
        type = query.value().sqlText ? RecordsetType::Dynaset : RecordsetType::Table;
    }
    if (type == RecordsetType::Table && query.value().sqlText) {
        return Fail(kErrWrongRecordsetKind, "Not possible on this kind of recordset.");
    }
    return Recordset::Open(m_connection, query.value(), type);
}

// Rebuilds the statement from its parsed form instead of running the caller's text, which is used
// only to describe the step. Without a WHERE clause the change covers the whole table.
Result<int64_t> Database::Execute(std::string_view sql, Params params) {
    if (!IsOpen()) {
        return Closed();
    }
    Connection& c = *m_connection;
    auto change = detail::ParseChange(sql, c.catalogue, params);
    DAO_TRY(change);
    if (c.readOnly) {
        return Fail(kErrReadOnly, "'" + c.PathText() + "' is read-only.");
    }
    const detail::ChangeStatement& statement = change.value();
    std::string text;
    std::vector<Value> binds;
    if (statement.kind == detail::StatementKind::Delete) {
        text = "DELETE FROM " + Quote(statement.table->name);
    } else {
        text = "UPDATE " + Quote(statement.table->name) + " SET ";
        for (size_t i = 0; i < statement.assignments.size(); ++i) {
            const FieldDef& field = statement.table->fields[statement.assignments[i].first];
            // Numbered fields serve as the row's key, so an UPDATE may not change them.
            if ((field.attributes & dbAutoIncrField) != 0) {
                return Fail(kErrAutoField, "Field '" + field.name + "' is numbered automatically.");
            }
            auto converted =
                ConvertTo(statement.assignments[i].second, field.type, field.unsigned32);
            DAO_TRY(converted);
            text += (i == 0 ? "" : ", ") + Quote(field.name) + " = ?";
            binds.push_back(std::move(converted).value());
        }
    }
    if (!statement.where.sql.empty()) {
        text += " WHERE " + statement.where.sql;
        // The condition's values follow the assigned ones, as WHERE follows SET in the text: two
        // assignments and one condition value bind as first, second, condition.
        binds.insert(binds.end(), statement.where.binds.begin(), statement.where.binds.end());
    }
    DAO_TRY(c.BeforeWrite());
    DAO_TRY(c.Step(text, binds, "running " + std::string(sql)));
    // SQLite keeps this count for the connection's latest change, so it must be read before
    // another statement runs. For an UPDATE it includes matched rows whose values stayed the same.
    return int64_t(sqlite3_changes64(c.db));
}

// The pointer leads into the connection's catalogue, which AppendTableDef loads anew, so it is for
// use at once and not for keeping.
Result<const detail::TableInfo*> Database::OpenTable(std::string_view table) const {
    if (!IsOpen()) {
        return Closed();
    }
    const detail::TableInfo* info = m_connection->catalogue.Find(table);
    if (info == nullptr) {
        return Fail(kErrNoTable, "No table '" + std::string(table) + "'.");
    }
    return info;
}

Result<std::pair<const detail::TableInfo*, const FieldDef*>>
Database::NumberField(std::string_view table, std::string_view field) const {
    auto found = OpenTable(table);
    DAO_TRY(found);
    const detail::TableInfo* info = found.value();
    const auto index = info->FieldIndex(field);
    if (!index) {
        return Fail(kErrNoField, "No field '" + std::string(field) + "'.");
    }
    const FieldDef& number = info->fields[*index];
    if (number.type != Type::Byte && number.type != Type::Long) {
        return Fail(kErrTypeMismatch, "Value of the wrong type.");
    }
    return std::make_pair(info, &number);
}

Result<std::optional<Bookmark>> Database::NearestRow(std::string_view table, std::string_view field,
                                                     int64_t value) const {
    auto found = NumberField(table, field);
    DAO_TRY(found);
    Connection& c = *m_connection;
    const detail::TableInfo* info = found.value().first;
    const FieldDef& number = *found.value().second;
    const std::string key = Quote(info->key);
    const Value wanted = Value::Long(value);
    std::optional<Bookmark> nearest;
    // Sorts by distance, then by falling key: with 3 in row 1 and 7 in row 2, a search for 5 finds
    // both at distance 2 and takes row 2. SQLite sorts Null before numbers, so without the IS NOT
    // NULL test a row without a value would win.
    auto stepped = c.Step(
        "SELECT " + key + " FROM " + Quote(info->name) + " WHERE " + Quote(number.name) +
            " IS NOT NULL ORDER BY abs(" + Quote(number.name) + " - ?1), " + key + " DESC LIMIT 1",
        {&wanted, 1}, "finding the nearest row",
        [&](sqlite3_stmt* row) { nearest = Bookmark{sqlite3_column_int64(row, 0)}; });
    DAO_TRY(stepped);
    return nearest;
}

Result<Transaction> Database::BeginTrans() {
    if (!IsOpen()) {
        return Closed();
    }
    Connection& c = *m_connection;
    if (c.inTransaction) {
        return Fail(kErrTransactionOpen, "A transaction is already open.");
    }
    if (!c.readOnly) {
        DAO_TRY(c.BeforeWrite());
    }
    // IMMEDIATE takes the write lock now, so a file in use is reported here and not at a later
    // write. A read-only connection cannot take that lock and begins plainly.
    DAO_TRY(c.Exec(c.readOnly ? "BEGIN" : "BEGIN IMMEDIATE"));
    c.inTransaction = true;
    return Transaction(m_connection);
}

// Only works out the statement and writes nothing. For table T and fields A and B it gives an
// index "_dao_ix_T_A" on "T"("A", "B"), with the catalogue's spelling of the names.
Result<std::string> Database::MissingIndexStatement(std::string_view table,
                                                    std::span<const std::string_view> fields) {
    auto found = OpenTable(table);
    DAO_TRY(found);
    Connection& c = *m_connection;
    const detail::TableInfo* info = found.value();
    std::vector<std::string> columns;
    for (const std::string_view field : fields) {
        const auto index = info->FieldIndex(field);
        if (!index) {
            return Fail(kErrNoField, "No field '" + std::string(field) + "'.");
        }
        columns.push_back(info->fields[*index].name);
    }
    // Also guards columns[0] below, which needs at least one column.
    if (columns.empty()) {
        return Fail(kErrBadArgument, "Bad argument: no fields.");
    }
    // An index on these columns, whatever its name, already serves: a file that holds one is
    // not written to.
    auto existing = detail::HasIndexOn(c.db, info->name, columns);
    DAO_TRY(existing);
    if (existing.value()) {
        return std::string();
    }
    std::string list;
    for (const std::string& column : columns) {
        list += (list.empty() ? "" : ", ") + Quote(column);
    }
    // Named after the table and its first column, as the files' layout names them.
    return "CREATE INDEX IF NOT EXISTS " + Quote("_dao_ix_" + info->name + "_" + columns[0]) +
           " ON " + Quote(info->name) + "(" + list + ")";
}

// A single CREATE INDEX is atomic in SQLite, so it opens no transaction and can run inside the
// caller's.
Result<void> Database::EnsureInternalIndex(std::string_view table,
                                           std::initializer_list<std::string_view> fields) {
    auto statement = MissingIndexStatement(table, {fields.begin(), fields.size()});
    DAO_TRY(statement);
    if (statement.value().empty()) {
        return mor::Ok();
    }
    return m_connection->Exec(statement.value());
}

Result<void> Database::EnsureInternalIndexes(std::span<const InternalIndex> indexes) {
    // All statements are gathered before the first write, so an unknown table or field fails with
    // the file untouched. The same index asked for twice is listed twice, and IF NOT EXISTS turns
    // the second into nothing.
    std::vector<std::string> statements;
    for (const InternalIndex& wanted : indexes) {
        auto statement = MissingIndexStatement(wanted.table, wanted.fields);
        DAO_TRY(statement);
        if (!statement.value().empty()) {
            statements.push_back(statement.value());
        }
    }
    // Comes before the transaction check, so a call with nothing to make succeeds even while a
    // transaction is open.
    if (statements.empty()) {
        return mor::Ok();
    }
    Connection& c = *m_connection;
    if (c.inTransaction) {
        return Fail(kErrTransactionOpen, "A transaction is already open.");
    }
    // Through the rollback journal even on a recording connection: moving to the write-ahead
    // log first would change the file's header, which no rollback gives back.
    DAO_TRY(c.Exec("BEGIN IMMEDIATE"));
    c.inTransaction = true;
    // Takes charge of the transaction before the first index is made, since a failing statement
    // returns from the loop without reaching CommitTrans.
    Transaction transaction(m_connection);
    for (const std::string& statement : statements) {
        DAO_TRY(c.Exec(statement));
    }
    return transaction.CommitTrans();
}

} // namespace dao
