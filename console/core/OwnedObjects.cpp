/*
 * Reads, writes and deletes collections whose elements belong to one owner. The reading of a map
 * goes through the check for single objects, which compares the archive's list of loaded objects
 * before and after the read. Deletion works from a copy of the values, so one object under two
 * keys is still deleted once.
 */
#include "console/core/OwnedObjects.h"

#include "platform/archive/MapWordToOb.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <utility>
#include <vector>

CObject* ReadOwnedObject(CArchive& ar, const CRuntimeClass* expected, NullEntries nulls,
                         std::string_view what) {
    // Both are taken before the read: the offset lets an error point at the start of the
    // reference, and the count marks where new objects begin.
    const size_t offset = ar.Offset();
    const size_t before = ar.LoadedObjects().size();
    CObject* object = ar.ReadObject(expected);
    if (object == nullptr) {
        if (nulls == NullEntries::Refused) {
            ar.Fail(mor::Format("%.*s, found an empty entry", int(what.size()), what.data()),
                    offset);
        }
        return nullptr;
    }
    const auto& loaded = ar.LoadedObjects();
    // With 10 objects loaded before, a new one is found at index 10 or later, perhaps among others
    // it brought along. A reference back to an earlier object lies below 10 and is not found.
    if (std::find(loaded.begin() + static_cast<std::ptrdiff_t>(before), loaded.end(), object) ==
        loaded.end()) {
        ar.Fail(mor::Format("%.*s that is new here, found a reference to an object read before",
                            int(what.size()), what.data()),
                offset);
    }
    return object;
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
    std::vector<std::pair<uint16_t, CObject*>> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t offset = ar.Offset();
        uint16_t key = 0;
        ar >> key;
        CObject* value = ReadOwnedObject(ar, expected, nulls, what);
        CObject* existing = nullptr;
        // The map is asked too because it may hold entries from before this call; keys read in
        // this call are still only in `entries`.
        const bool seen = map.Lookup(key, existing) ||
                          std::any_of(entries.begin(), entries.end(),
                                      [key](const auto& entry) { return entry.first == key; });
        if (seen) {
            ar.Fail(mor::Format("each key once, found key %u again", unsigned(key)), offset);
        }
        entries.emplace_back(key, value);
    }
    for (const auto& [key, value] : entries) {
        map.SetAt(key, value);
    }
}

void DeleteOwnedValues(CMapWordToOb& map) {
    std::vector<CObject*> values;
    values.reserve(static_cast<size_t>(map.GetCount()));
    for (const auto& entry : map) {
        if (entry.second != nullptr) {
            values.push_back(entry.second);
        }
    }
    // Emptied before the first delete, so the map never holds a pointer to a deleted object.
    map.RemoveAll();
    // Sorting brings equal pointers together, which std::unique needs; the deletion order
    // therefore follows addresses, not keys.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (CObject* value : values) {
        delete value;
    }
}
