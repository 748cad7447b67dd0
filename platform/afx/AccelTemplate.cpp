/*
 * Stores accelerator tables in the shared resource table and finds them again by resource id.
 */
#include "platform/afx/AccelTemplate.h"

#include "platform/afx/ResourceTable.h"

void RegisterAccelTable(const AccelTemplate& table) {
    mor::afx::ResourceTable<AccelTemplate>::Register(table);
}

const AccelTemplate* FindAccelTable(UINT id) {
    return mor::afx::ResourceTable<AccelTemplate>::Find(id);
}
