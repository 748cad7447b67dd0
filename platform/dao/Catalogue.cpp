/*
 * Reads the schema of an open SQLite file into memory and translates between fields and column
 * declarations. Load lists the tables, then asks SQLite for the columns and indexes of each one;
 * ParseDeclaredType turns a declared type back into a field, the reverse of DeclaredType. Hidden
 * keeps internal tables and indexes out of the result. Lookups compare names through SameName, and
 * names enter SQL text through Quote. Find answers from the last successful Load, while HasIndexOn
 * asks the database itself.
 */
#include "Catalogue.h"

#include "DaoErrors.h"

#include <sqlite3.h>

#include <cctype>

namespace dao::detail {

// The casts to unsigned char matter: std::tolower is undefined for negative values, which a plain
// char above 0x7F can be. Two empty names count as the same.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The name a"b becomes "a""b", so SQLite reads it as one identifier even when it holds spaces,
// quotes or keywords.
std::string Quote(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string DeclaredType(const FieldDef& field) {
    // The auto field gets this wording whatever its type, because SQLite accepts AUTOINCREMENT
    // only on an INTEGER PRIMARY KEY.
    if ((field.attributes & dbAutoIncrField) != 0) {
        return "INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    switch (field.type) {
    case Type::Byte:
        return "BYTE";
    case Type::Long:
        return "LONG";
    case Type::Date:
        return "DATETIME";
    case Type::Text:
        // A size of 50 gives TEXT(50) COLLATE NOCASE; a size of 0 leaves the brackets out.
        return field.size > 0 ? "TEXT(" + std::to_string(field.size) + ") COLLATE NOCASE"
                              : "TEXT COLLATE NOCASE";
    case Type::LongBinary:
        return "LONGBINARY";
    case Type::Null:
        break;
    }
    return "";
}

bool ParseDeclaredType(std::string_view declared, bool primaryKey, FieldDef& field) {
    std::string upper;
    for (const char c : declared) {
        upper += char(std::toupper(static_cast<unsigned char>(c)));
    }
    // Must come before the general case below, which reads INTEGER as a plain Long and would lose
    // the auto attribute.
    if (upper == "INTEGER" && primaryKey) {
        field.type = Type::Long;
        field.attributes |= dbAutoIncrField;
        return true;
    }
    if (upper == "BYTE") {
        field.type = Type::Byte;
    } else if (upper == "LONG" || upper == "INTEGER") {
        field.type = Type::Long;
    } else if (upper == "DATETIME") {
        field.type = Type::Date;
    } else if (upper == "LONGBINARY") {
        field.type = Type::LongBinary;
    } else if (upper == "TEXT") {
        field.type = Type::Text;
    } else if (upper.rfind("TEXT(", 0) == 0 && upper.back() == ')') {
        field.type = Type::Text;
        int size = 0;
        // Reads the digits between the brackets: TEXT(50) gives 5, then 50. The test against
        // 100000 runs before the multiplication, so size never passes 1000009 and cannot overflow.
        for (size_t i = 5; i + 1 < upper.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(upper[i])) || size > 100000) {
                return false;
            }
            size = size * 10 + (upper[i] - '0');
        }
        field.size = size;
    } else {
        return false;
    }
    return true;
}

std::optional<size_t> TableInfo::FieldIndex(std::string_view name) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (SameName(fields[i].name, name)) {
            return i;
        }
    }
    return std::nullopt;
}

// The pointer leads into the indexes vector and holds only until that vector changes; null means
// no such index.
const IndexDef* TableInfo::Index(std::string_view name) const {
    for (const IndexDef& index : indexes) {
        if (SameName(index.name, name)) {
            return &index;
        }
    }
    return nullptr;
}

TableDef TableInfo::Definition() const {
    return TableDef{name, fields, indexes};
}

namespace {

// Unlike SameName, this matches the prefixes with their case.
bool Hidden(std::string_view name) {
    return name.rfind("_dao_", 0) == 0 || name.rfind("sqlite_", 0) == 0;
}

// SQL NULL becomes an empty string. The text is copied because SQLite's pointer is good only until
// the next step or finalize.
std::string Column(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Runs `sql` and hands each row to `row`; false with the error on failure.
template <class Row>
int EachRow(sqlite3* db, const std::string& sql, Row&& row) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    // The callback cannot stop the walk: a return inside it ends only the current row. SQLITE_DONE
    // is the normal end and is reported as SQLITE_OK.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        row(statement);
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

// Builds the whole list in a local vector and moves it into m_tables at the end, so a failure
// leaves the earlier catalogue in place. After a success, pointers that Find gave out before are
// no longer valid.
mor::Result<void> Catalogue::Load(sqlite3* db, const std::string& path) {
    std::vector<TableInfo> tables;
    int rc = EachRow(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY rowid",
                     [&](sqlite3_stmt* row) {
                         std::string name = Column(row, 0);
                         if (!Hidden(name)) {
                             TableInfo table;
                             table.name = std::move(name);
                             tables.push_back(std::move(table));
                         }
                     });
    if (rc != SQLITE_OK) {
        return SqliteError(rc, db, path, "reading the tables");
    }
    struct Props {
        std::string table, field;
        bool allowZeroLength, required, unsigned32;
    };
    std::vector<Props> props;
    // In a file without this table props stays empty, and the fields keep the defaults of
    // FieldDef.
    EachRow(db,
            "SELECT table_name, field_name, allow_zero_length, required, unsigned32 FROM "
            "_dao_field_props",
            [&](sqlite3_stmt* row) {
                props.push_back(
                    Props{Column(row, 0), Column(row, 1), sqlite3_column_int(row, 2) != 0,
                          sqlite3_column_int(row, 3) != 0, sqlite3_column_int(row, 4) != 0});
            });
    for (TableInfo& table : tables) {
        bool damaged = false;
        rc = EachRow(db, "PRAGMA table_info(" + Quote(table.name) + ")", [&](sqlite3_stmt* row) {
            FieldDef field;
            field.name = Column(row, 1);
            const bool primaryKey = sqlite3_column_int(row, 5) != 0;
            if (!ParseDeclaredType(Column(row, 2), primaryKey, field)) {
                // The callback cannot return an error from Load, so it leaves a flag that is
                // checked after the walk.
                damaged = true;
                return;
            }
            if ((field.attributes & dbAutoIncrField) != 0) {
                table.key = field.name;
            }
            // This column becomes the key but is not added to fields, so FieldIndex does not find
            // it.
            if (field.name == "_dao_row") {
                table.key = field.name;
                return;
            }
            for (const Props& p : props) {
                if (SameName(p.table, table.name) && SameName(p.field, field.name)) {
                    field.allowZeroLength = p.allowZeroLength;
                    field.required = p.required;
                    field.unsigned32 = p.unsigned32;
                }
            }
            table.hasBinary = table.hasBinary || field.type == Type::LongBinary;
            table.fields.push_back(std::move(field));
        });
        if (rc != SQLITE_OK) {
            return SqliteError(rc, db, path, "reading the fields");
        }
        if (damaged) {
            return Fail(kErrDamaged, "'" + path + "' is damaged.");
        }
        // With neither an auto field nor a _dao_row column, SQLite's own rowid identifies the
        // rows.
        if (table.key.empty()) {
            table.key = "rowid";
        }
        std::vector<std::string> indexNames;
        EachRow(db, "PRAGMA index_list(" + Quote(table.name) + ")", [&](sqlite3_stmt* row) {
            std::string name = Column(row, 1);
            // Origin c marks an index made by CREATE INDEX; the ones SQLite makes for UNIQUE and
            // PRIMARY KEY constraints carry u and pk.
            if (!Hidden(name) && Column(row, 3) == "c") {
                indexNames.push_back(std::move(name));
            }
        });
        // PRAGMA index_list gives the newest first.
        for (auto it = indexNames.rbegin(); it != indexNames.rend(); ++it) {
            IndexDef index;
            index.name = *it;
            EachRow(db, "PRAGMA index_info(" + Quote(*it) + ")",
                    [&](sqlite3_stmt* row) { index.fields.push_back(Column(row, 2)); });
            table.indexes.push_back(std::move(index));
        }
    }
    m_tables = std::move(tables);
    return mor::Ok();
}

mor::Result<bool> HasIndexOn(sqlite3* db, const std::string& table,
                             const std::vector<std::string>& columns) {
    // Every whole index of the table, hidden ones too; a partial one does not serve all rows.
    std::vector<std::string> names;
    int rc = EachRow(db, "PRAGMA index_list(" + Quote(table) + ")", [&](sqlite3_stmt* row) {
        if (sqlite3_column_int(row, 4) == 0) {
            names.push_back(Column(row, 1));
        }
    });
    if (rc != SQLITE_OK) {
        return SqliteError(rc, db, sqlite3_db_filename(db, "main"), "reading the indexes");
    }
    for (const std::string& name : names) {
        std::vector<std::string> indexed;
        rc = EachRow(db, "PRAGMA index_info(" + Quote(name) + ")",
                     [&](sqlite3_stmt* row) { indexed.push_back(Column(row, 2)); });
        if (rc != SQLITE_OK) {
            return SqliteError(rc, db, sqlite3_db_filename(db, "main"), "reading the indexes");
        }
        // Comparing the sizes first keeps the loop inside both vectors. Order counts: an index on
        // (a, b) matches neither (b, a) nor (a) alone.
        bool same = indexed.size() == columns.size();
        for (size_t i = 0; same && i < columns.size(); ++i) {
            same = SameName(indexed[i], columns[i]);
        }
        if (same) {
            return true;
        }
    }
    return false;
}

const TableInfo* Catalogue::Find(std::string_view name) const {
    for (const TableInfo& table : m_tables) {
        if (SameName(table.name, name)) {
            return &table;
        }
    }
    return nullptr;
}

} // namespace dao::detail
