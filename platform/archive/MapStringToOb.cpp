/*
 * Looks up, sets, removes and archives object pointers held in a std::map under string keys.
 * Searches take a string_view without building a std::string, because the map's comparator is
 * std::less<>. Loading gathers the entries in a local vector and then passes them through SetAt,
 * so an exception while reading leaves the map as it was.
 */
#include "platform/archive/MapStringToOb.h"

#include "platform/archive/Archive.h"

#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)

bool CMapStringToOb::Lookup(std::string_view key, CObject*& value) const {
    auto it = m_map.find(key);
    if (it == m_map.end()) {
        return false;
    }
    value = it->second;
    return true;
}

void CMapStringToOb::SetAt(const std::string& key, CObject* value) {
    // A key equal to the last one fails this test and is overwritten below. With "a" and "c" held,
    // "d" goes in at the end while "b" takes the ordinary search.
    if (m_map.empty() || m_map.rbegin()->first < key) {
        m_map.emplace_hint(m_map.end(), key, value);
        return;
    }
    m_map[key] = value;
}

CObject* CMapStringToOb::Get(std::string_view key) const {
    auto it = m_map.find(key);
    return it != m_map.end() ? it->second : nullptr;
}

bool CMapStringToOb::RemoveKey(std::string_view key) {
    auto it = m_map.find(key);
    if (it == m_map.end()) {
        return false;
    }
    m_map.erase(it);
    return true;
}

void CMapStringToOb::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_map.size());
        for (const auto& [key, value] : m_map) {
            ar << key;
            ar.WriteObject(value);
        }
        return;
    }
    // Each entry is at least a length byte and a 16-bit tag.
    const size_t count = ar.ReadCount(3);
    std::vector<std::pair<std::string, CObject*>> read;
    read.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string key;
        ar >> key;
        CObject* value = ar.ReadObject(RUNTIME_CLASS(CObject));
        read.emplace_back(std::move(key), value);
    }
    for (const auto& [key, value] : read) {
        SetAt(key, value);
    }
}
