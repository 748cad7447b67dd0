#pragma once
// The query subset the classes use: one-table SELECTs with TOP, column lists, WHERE with
// comparisons, AND, OR, NOT, IN and IS NULL, and ORDER BY; criteria for Find; DELETE and UPDATE
// for Execute. A text is parsed against the catalogue and emitted again for SQLite with quoted
// names, every value bound, and the key as the last sort column. Anything else is refused: no
// text literal, function, join or second statement ever reaches SQLite.

#include "Catalogue.h"
#include "Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace dao::detail {

struct Condition {
    std::string sql; // empty: no condition
    std::vector<Value> binds;
};

struct SelectQuery {
    const TableInfo* table = nullptr;
    std::vector<size_t> columns; // into table->fields, in SELECT order
    Condition where;
    std::string orderBy; // "ORDER BY ..., key"
    int64_t top = -1;
    bool sqlText = false; // false: a bare table name
};

enum class StatementKind : uint8_t { None = 0, Delete, Update };

struct ChangeStatement {
    StatementKind kind = StatementKind::None;
    const TableInfo* table = nullptr;
    std::vector<std::pair<size_t, Value>> assignments;
    Condition where;
};

mor::Result<SelectQuery> ParseSelect(std::string_view text, const Catalogue& catalogue,
                                     Params params);
mor::Result<Condition> ParseCriteria(std::string_view text, const TableInfo& table, Params params);
mor::Result<ChangeStatement> ParseChange(std::string_view text, const Catalogue& catalogue,
                                         Params params);

} // namespace dao::detail
