#include "platform/afx/AccelTemplate.h"

#include <map>

namespace {

std::map<UINT, AccelTemplate>& AccelTables() {
    static std::map<UINT, AccelTemplate> tables;
    return tables;
}

} // namespace

void RegisterAccelTable(const AccelTemplate& table) {
    AccelTables()[table.id] = table;
}

const AccelTemplate* FindAccelTable(UINT id) {
    auto it = AccelTables().find(id);
    return it == AccelTables().end() ? nullptr : &it->second;
}
