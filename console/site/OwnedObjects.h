#pragma once
// Reading and deleting the collections that a site object owns (buttons, menu entries,
// dial-up objects). An element that the file files somewhere else as well is read as it
// stands, and one under a key given again replaces the earlier: the document's repair after
// the read keeps each object in one place (CLocatorDoc_Repair.cpp).

#include "platform/archive/Archive.h"

#include <cstddef>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

class CMapWordToOb;

enum class NullEntries { Refused = 0, Allowed };

// The entries of a map as they are read. A key given again replaces its earlier entry, as the
// framework's maps read; `Add` returns the value it replaced (null when none). Keys come in
// order from our writer: only one out of order builds an index of them.
template <class Key>
class EntriesByKey {
public:
    explicit EntriesByKey(size_t count) { m_entries.reserve(count); }

    CObject* Add(Key key, CObject* value) {
        if (m_index.empty() && (m_entries.empty() || m_entries.back().first < key)) {
            m_entries.emplace_back(std::move(key), value);
            return nullptr;
        }
        if (m_index.empty()) {
            for (size_t i = 0; i < m_entries.size(); ++i) {
                m_index.emplace(m_entries[i].first, i);
            }
        }
        const auto [it, added] = m_index.emplace(key, m_entries.size());
        if (!added) {
            return std::exchange(m_entries[it->second].second, value);
        }
        m_entries.emplace_back(std::move(key), value);
        return nullptr;
    }

    const std::vector<std::pair<Key, CObject*>>& Entries() const { return m_entries; }
    std::vector<std::pair<Key, CObject*>> Take() { return std::move(m_entries); }

private:
    std::vector<std::pair<Key, CObject*>> m_entries;
    std::map<Key, size_t, std::less<>> m_index;
};

// Reads one object reference of `expected` (any class when `expected` is null); `what` names
// the element in the error ("an auxiliary button").
CObject* ReadOwnedObject(CArchive& ar, const CRuntimeClass* expected, NullEntries nulls,
                         std::string_view what);

// The map's own layout (count, then key and object reference per entry). Reading checks each
// value with ReadOwnedObject; of a key stored twice the later entry is kept. The entries are
// added once all of them are read.
void SerializeOwnedMap(CArchive& ar, CMapWordToOb& map, const CRuntimeClass* expected,
                       NullEntries nulls, std::string_view what);

// Deletes every value of an owning map once and empties the map.
void DeleteOwnedValues(CMapWordToOb& map);
