#include "platform/archive/MapStringToString.h"

#include "platform/archive/Archive.h"

#include <algorithm>
#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)

namespace {

// Entries reserved ahead of reading them, whatever count the bytes claim.
constexpr size_t kReserveLimit = 1024;

} // namespace

bool CMapStringToString::Lookup(std::string_view key, std::string& value) const {
    auto it = m_map.find(key);
    if (it == m_map.end()) {
        return false;
    }
    value = it->second;
    return true;
}

void CMapStringToString::SetAt(const std::string& key, const std::string& value) {
    Put(std::string(key), std::string(value));
}

void CMapStringToString::Put(std::string&& key, std::string&& value) {
    if (m_map.empty() || m_map.rbegin()->first < key) {
        m_map.emplace_hint(m_map.end(), std::move(key), std::move(value));
        return;
    }
    m_map[std::move(key)] = std::move(value);
}

bool CMapStringToString::RemoveKey(std::string_view key) {
    auto it = m_map.find(key);
    if (it == m_map.end()) {
        return false;
    }
    m_map.erase(it);
    return true;
}

void CMapStringToString::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_map.size());
        for (const auto& [key, value] : m_map) {
            ar << key << value;
        }
        return;
    }
    // Each entry is at least two length bytes. The count only bounds the entries: two string
    // objects are far larger than those bytes, so entries are made as they are read.
    const size_t count = ar.ReadCount(2);
    std::vector<std::pair<std::string, std::string>> read;
    read.reserve(std::min(count, kReserveLimit));
    for (size_t i = 0; i < count; ++i) {
        auto& [key, value] = read.emplace_back();
        ar >> key >> value;
    }
    for (auto& [key, value] : read) {
        Put(std::move(key), std::move(value));
    }
}
