/*
 * Loads, stores and frees maps of site objects. Loading gathers the entries in an EntriesByKey
 * first and hands them to the map in one step, and the null policy decides which reader takes each
 * reference.
 */
#include "console/site/OwnedObjects.h"

#include "console/siterules/SiteRules.h"

#include "platform/archive/MapWordToOb.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <utility>
#include <vector>

CObject* ReadOwnedObject(CArchive& ar, const CRuntimeClass* expected, NullEntries nulls,
                         std::string_view what) {
    if (nulls == NullEntries::Refused) {
        return mor::site::ReadListedObject(ar, expected, what);
    }
    return ar.ReadObject(expected);
}

void SerializeOwnedMap(CArchive& ar, CMapWordToOb& map, const CRuntimeClass* expected,
                       NullEntries nulls, std::string_view what) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<size_t>(map.GetCount()));
        for (const auto& [key, value] : map) {
            ar << key;
            ar.WriteObject(value);
        }
        return;
    }
    const size_t count = ar.ReadCount(4); // a key and a reference at least
    EntriesByKey<uint16_t> entries(count);
    for (size_t i = 0; i < count; ++i) {
        uint16_t key = 0;
        ar >> key;
        entries.Add(key, ReadOwnedObject(ar, expected, nulls, what));
    }
    map.SetAll(entries.Take());
}

void DeleteOwnedValues(CMapWordToOb& map) {
    std::vector<CObject*> values;
    values.reserve(static_cast<size_t>(map.GetCount()));
    for (const auto& entry : map) {
        if (entry.second != nullptr) {
            values.push_back(entry.second);
        }
    }
    // Emptied before the deletes, so the map never holds a pointer to a freed object.
    map.RemoveAll();
    // One object may sit under two keys, say 3 and 7. Sorting puts its two pointers side by side,
    // since unique drops only neighbours, and it is then deleted once.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (CObject* value : values) {
        delete value;
    }
}
