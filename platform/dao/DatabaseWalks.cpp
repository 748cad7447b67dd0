// Reads that walk many rows in one statement, where a keyset and a fetch per row would cost
// more than the rows themselves: the first row of each value of a field, and a query's rows
// handed over as they are read.
#include "Database.h"

#include "Connection.h"
#include "DaoErrors.h"
#include "SqlDialect.h"

#include <sqlite3.h>

namespace dao {

using detail::Connection;
using detail::Quote;
using detail::Statement;

// Returns the non-null values in ascending order, each with the lowest key that holds it. For the
// (value, key) rows (3,10), (3,12) and (7,4), the first statement gives (3,10), the next one bound
// to 3 gives (7,4), and bound to 7 it gives no row, which ends the loop.
Result<std::vector<FirstRow>> Database::FirstRowOfEachValue(std::string_view table,
                                                            std::string_view field) const {
    auto found = NumberField(table, field);
    if (!found.ok()) {
        return found.error();
    }
    Connection& c = *m_connection;
    const detail::TableInfo* info = found.value().first;
    const FieldDef& number = *found.value().second;
    const std::string name = Quote(number.name);
    const std::string head = "SELECT " + name + ", " + Quote(info->key) + " FROM " +
                             Quote(info->name) + " WHERE " + name;
    const std::string tail = " ORDER BY " + name + ", " + Quote(info->key) + " LIMIT 1";
    // Each next value is one seek past the last on the field's index.
    auto first = c.Prepare(head + " IS NOT NULL" + tail);
    DAO_TRY(first);
    auto next = c.Prepare(head + " > ?1" + tail);
    DAO_TRY(next);
    // The seeks share one read of the file: it is locked and checked once, not once a value.
    const bool ownRead = sqlite3_get_autocommit(c.db) != 0;
    if (ownRead) {
        DAO_TRY(c.Exec("BEGIN"));
    }
    // SQLite does not nest BEGIN, so a transaction the caller has open is joined and left open.
    // Otherwise the destructor ends the read on each way out, the error returns included.
    struct EndRead {
        Connection& c;
        bool own;
        ~EndRead() {
            if (own) {
                (void)c.Exec("COMMIT");
            }
        }
    } endRead{c, ownRead};
    std::vector<FirstRow> rows;
    for (sqlite3_stmt* statement = first.value();; statement = next.value()) {
        // SQLite refuses a bind on a statement that is still in mid-step, so each pass puts a
        // scope of its own around the reused statement.
        Statement scope(statement);
        if (!rows.empty()) {
            sqlite3_bind_int64(statement, 1, rows.back().value);
        }
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            return c.Error(rc, "reading the values of " + number.name);
        }
        // A column can hold other types than the declared one. Text and blobs sort after all
        // numbers, so a stray one is met at the end of the walk and turns the whole result into an
        // error.
        if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER) {
            return Fail(kErrCannotConvert,
                        "Cannot convert the value of '" + number.name + "' to its type.");
        }
        rows.push_back(FirstRow{sqlite3_column_int64(statement, 0),
                                Bookmark{sqlite3_column_int64(statement, 1)}});
    }
    return rows;
}

Result<void> Database::ForEachRow(std::string_view select, Params params,
                                  const std::function<bool(const RowValues&)>& visit) const {
    if (!IsOpen()) {
        return Fail(kErrClosed, "The database or recordset is closed.");
    }
    Connection& c = *m_connection;
    auto parsed = detail::ParseSelect(select, c.catalogue, params);
    if (!parsed.ok()) {
        return parsed.error();
    }
    const detail::SelectQuery& query = parsed.value();
    // The same object serves each row, so a visitor has to copy what it wants to keep. Its
    // m_fields point into the table's field definitions.
    RowValues row;
    std::string sql = "SELECT ";
    for (const size_t column : query.columns) {
        const FieldDef& field = query.table->fields[column];
        if (field.type == Type::LongBinary) {
            return Fail(kErrTypeMismatch, "A walk does not read the long binary '" + field.name +
                                              "'; a recordset does.");
        }
        // Names and m_fields grow together, so result column i belongs to m_fields[i]; the read
        // loop below relies on that.
        sql += (row.m_fields.empty() ? "" : ", ") + Quote(field.name);
        row.m_fields.push_back(&field);
    }
    sql += " FROM " + Quote(query.table->name);
    if (!query.where.sql.empty()) {
        sql += " WHERE " + query.where.sql;
    }
    sql += " " + query.orderBy;
    // A negative top means no limit, while 0 gives LIMIT 0 and no rows.
    if (query.top >= 0) {
        sql += " LIMIT " + std::to_string(query.top);
    }
    auto prepared = c.Prepare(sql);
    DAO_TRY(prepared);
    Statement scope(prepared.value());
    for (size_t i = 0; i < query.where.binds.size(); ++i) {
        detail::Bind(scope.get(), int(i + 1), query.where.binds[i]);
    }
    int rc;
    while ((rc = sqlite3_step(scope.get())) == SQLITE_ROW) {
        // Cleared for each row, so nothing of the row before shows through. The loop does not look
        // at m_errors; they reach the visitor with the values.
        row.m_values.assign(row.m_fields.size(), Value());
        row.m_errors.assign(row.m_fields.size(), std::nullopt);
        for (size_t i = 0; i < row.m_fields.size(); ++i) {
            detail::ReadFieldColumn(scope.get(), int(i), *row.m_fields[i], row.m_values[i],
                                    row.m_errors[i]);
        }
        // A visitor that returns false ends the walk early, and that counts as success.
        if (!visit(row)) {
            return mor::Ok();
        }
    }
    if (rc != SQLITE_DONE) {
        return c.Error(rc, "reading rows");
    }
    return mor::Ok();
}

} // namespace dao
