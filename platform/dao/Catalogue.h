#pragma once
// What a file holds, as the layer sees it: its tables with their fields in column order, the
// key column of each, and the indexes the classes asked for. Objects of the layer itself
// (`_dao_*`) and of SQLite (`sqlite_*`) are not in it.

#include "DaoTypes.h"
#include "platform/base/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace dao::detail {

struct TableInfo {
    std::string name;
    std::vector<FieldDef> fields; // visible fields in column order
    std::string key;              // the key column: the auto field, "_dao_row" or "rowid"
    std::vector<IndexDef> indexes;
    bool hasBinary = false;

    // Index into `fields` of a name, ASCII case ignored.
    std::optional<size_t> FieldIndex(std::string_view name) const;
    const IndexDef* Index(std::string_view name) const;
    TableDef Definition() const;
};

class Catalogue {
public:
    mor::Result<void> Load(sqlite3* db, const std::string& path);
    const TableInfo* Find(std::string_view name) const;
    const std::vector<TableInfo>& Tables() const { return m_tables; }

private:
    std::vector<TableInfo> m_tables;
};

// True when an index of `table`, whatever its name, covers exactly `columns` in that order.
mor::Result<bool> HasIndexOn(sqlite3* db, const std::string& table,
                             const std::vector<std::string>& columns);

bool SameName(std::string_view a, std::string_view b);
// "name" with inner quotes doubled.
std::string Quote(std::string_view name);
// The column declaration of a field, as files of this layer declare it.
std::string DeclaredType(const FieldDef& field);
// A declared type read back; false for a type the layer does not write.
bool ParseDeclaredType(std::string_view declared, bool primaryKey, FieldDef& field);

} // namespace dao::detail
