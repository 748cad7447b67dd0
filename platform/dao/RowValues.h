#pragma once
// One row of a walk over a query (Database::ForEachRow): the values of the fields it selects,
// converted as a recordset converts them.

#include "Value.h"

#include <optional>
#include <string_view>
#include <vector>

namespace dao {

class RowValues {
public:
    // The field's value; 3265 for a field the query does not select, 3421 for a stored value
    // of another kind.
    Result<Value> GetField(std::string_view name) const;

private:
    friend class Database;
    std::vector<const FieldDef*> m_fields; // in SELECT order
    std::vector<Value> m_values;
    std::vector<std::optional<mor::Error>> m_errors;
};

} // namespace dao
