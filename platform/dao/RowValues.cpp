/*
 * Finds a selected field by name and returns its value, or the error kept for that field alone, so
 * other fields stay readable.
 */
#include "RowValues.h"

#include "Catalogue.h"
#include "DaoErrors.h"

namespace dao {

Result<Value> RowValues::GetField(std::string_view name) const {
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (detail::SameName(m_fields[i]->name, name)) {
            if (m_errors[i]) {
                return *m_errors[i];
            }
            return m_values[i];
        }
    }
    return Fail(kErrNoField, "No field '" + std::string(name) + "'.");
}

} // namespace dao
