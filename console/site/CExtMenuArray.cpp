/*
 * Keeps an owning array of sites: loading replaces the entries, and clearing or destroying the
 * array deletes them.
 */
#include "console/site/CExtMenuArray.h"

#include "console/site/CSite.h"
#include "console/site/OwnedObjects.h"
#include "console/siterules/SiteRules.h"

#include <vector>

CExtMenuArray::~CExtMenuArray() {
    ClearArray();
}

void CExtMenuArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CObArray::Serialize(ar);
        return;
    }
    const size_t count = ar.ReadCount(2);
    // Entries are gathered here first: if reading one throws, the array still holds its old
    // entries.
    std::vector<CObject*> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        entries.push_back(
            ReadOwnedObject(ar, RUNTIME_CLASS(CSite), NullEntries::Refused, "a menu entry"));
    }
    // Reading replaces the entries, as for any array; the old ones belong to this array.
    ClearArray();
    // The array takes over the pointers, in file order; from here on `ClearArray` deletes them.
    for (CObject* entry : entries) {
        Add(entry);
    }
}

void CExtMenuArray::ClearArray() {
    mor::site::DeleteOwnedEntries(*this);
}

CSite* CExtMenuArray::Find(int key) const {
    return mor::site::FindSiteFromEnd<CSite>(*this, key);
}
