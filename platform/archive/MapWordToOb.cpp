#include "platform/archive/MapWordToOb.h"

#include "platform/archive/Archive.h"

#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)

bool CMapWordToOb::Lookup(uint16_t key, CObject*& value) const {
    auto it = m_map.find(key);
    if (it == m_map.end()) {
        return false;
    }
    value = it->second;
    return true;
}

void CMapWordToOb::SetAt(uint16_t key, CObject* value) {
    if (m_map.empty() || m_map.rbegin()->first < key) {
        m_map.emplace_hint(m_map.end(), key, value);
        return;
    }
    m_map[key] = value;
}

CObject* CMapWordToOb::Get(uint16_t key) const {
    auto it = m_map.find(key);
    return it != m_map.end() ? it->second : nullptr;
}

void CMapWordToOb::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_map.size());
        for (const auto& [key, value] : m_map) {
            ar << key;
            ar.WriteObject(value);
        }
        return;
    }
    // Each entry is at least a 16-bit key and a 16-bit tag.
    const size_t count = ar.ReadCount(4);
    std::vector<std::pair<uint16_t, CObject*>> read;
    read.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint16_t key = 0;
        ar >> key;
        read.emplace_back(key, ar.ReadObject(RUNTIME_CLASS(CObject)));
    }
    for (const auto& [key, value] : read) {
        SetAt(key, value);
    }
}
