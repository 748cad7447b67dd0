#include "console/site/CExtMenuArray.h"

#include "console/site/CSite.h"
#include "console/site/OwnedObjects.h"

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
    std::vector<CObject*> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        entries.push_back(
            ReadOwnedObject(ar, RUNTIME_CLASS(CSite), NullEntries::Refused, "a menu entry"));
    }
    // Reading replaces the entries, as for any array; the old ones belong to this array.
    ClearArray();
    for (CObject* entry : entries) {
        Add(entry);
    }
}

void CExtMenuArray::ClearArray() {
    for (int i = GetUpperBound(); i >= 0; --i) {
        delete GetAt(i);
    }
    RemoveAll();
}

CSite* CExtMenuArray::Find(int key) const {
    for (int i = GetUpperBound(); i >= 0; --i) {
        auto* site = dynamic_cast<CSite*>(GetAt(i));
        if (site != nullptr && site->m_Word2 == key) {
            return site;
        }
    }
    return nullptr;
}
