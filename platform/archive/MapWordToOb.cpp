/*
 * Keeps object pointers in a vector sorted by 16-bit key and finds them by binary search.
 * LowerBound underlies lookups, inserts and removals, and Resync and After use it to put an
 * iterator back in place when the vector has shifted under it. Loading reads the pairs into a
 * local vector and gives them to SetAll, which adopts, appends or merges them, so an exception
 * while reading leaves the map unchanged.
 */
#include "platform/archive/MapWordToOb.h"

#include "platform/archive/Archive.h"
#include "platform/base/StableSort.h"

#include <algorithm>
#include <cassert>

IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)

namespace {

bool KeyBelow(const CMapWordToOb::value_type& entry, uint16_t key) {
    return entry.first < key;
}

// Equal neighbours count as a break, so a true result means strictly rising keys with no
// duplicates. An empty span passes.
bool Ascending(std::span<const CMapWordToOb::value_type> entries) {
    return std::adjacent_find(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
               return a.first >= b.first;
           }) == entries.end();
}

} // namespace

size_t CMapWordToOb::LowerBound(uint16_t key) const {
    return static_cast<size_t>(std::lower_bound(m_entries.begin(), m_entries.end(), key, KeyBelow) -
                               m_entries.begin());
}

size_t CMapWordToOb::Resync(size_t& index, uint16_t key) const {
    if (index >= m_entries.size() || m_entries[index].first != key) {
        index = LowerBound(key);
    }
    assert(index < m_entries.size() && m_entries[index].first == key); // its entry is gone
    return index;
}

// Steps past `key` even if its entry has gone. With keys 2, 5, 9 and an iterator on 5 at index 1,
// removing 5 puts 9 at index 1; the search for 5 also gives 1, which is already the successor, so
// the index is not advanced.
size_t CMapWordToOb::After(size_t index, uint16_t key) const {
    if (index == kEnd) {
        return kEnd;
    }
    if (index >= m_entries.size() || m_entries[index].first != key) {
        index = LowerBound(key);
        if (index < m_entries.size() && m_entries[index].first == key) {
            ++index;
        }
    } else {
        ++index;
    }
    return index < m_entries.size() ? index : kEnd;
}

bool CMapWordToOb::Lookup(uint16_t key, CObject*& value) const {
    const size_t at = LowerBound(key);
    if (at == m_entries.size() || m_entries[at].first != key) {
        return false;
    }
    value = m_entries[at].second;
    return true;
}

CObject* CMapWordToOb::Get(uint16_t key) const {
    CObject* value = nullptr;
    return Lookup(key, value) ? value : nullptr;
}

CObject*& CMapWordToOb::operator[](uint16_t key) {
    if (m_entries.empty() || m_entries.back().first < key) {
        return m_entries.emplace_back(key, nullptr).second;
    }
    // The last key is at least `key` here, so the search lands inside the vector and the access
    // below needs no end check.
    const size_t at = LowerBound(key);
    if (m_entries[at].first != key) {
        m_entries.emplace(m_entries.begin() + static_cast<std::ptrdiff_t>(at), key, nullptr);
    }
    return m_entries[at].second;
}

void CMapWordToOb::SetAt(uint16_t key, CObject* value) {
    (*this)[key] = value;
}

void CMapWordToOb::SetAll(std::span<const value_type> entries) {
    if (entries.empty()) {
        return;
    }
    if (Ascending(entries) && (m_entries.empty() || m_entries.back().first < entries[0].first)) {
        m_entries.insert(m_entries.end(), entries.begin(), entries.end());
        return;
    }
    // Out of order or over keys held (a file written by hand): sort, keep the last entry of
    // each key, and merge, rather than shift the vector once per entry.
    std::vector<value_type> added(entries.begin(), entries.end());
    mor::StableSort(added,
                    [](const value_type& a, const value_type& b) { return a.first < b.first; });
    // Equal keys now sit together in their given order, so copying only the last of each run lets
    // the later entry win: keys 3, 3, 5 keep the second 3 and the 5. `kept` never passes `i`, so
    // no unread entry is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < added.size(); ++i) {
        if (i + 1 == added.size() || added[i + 1].first != added[i].first) {
            added[kept++] = added[i];
        }
    }
    added.resize(kept);
    std::vector<value_type> merged;
    merged.reserve(m_entries.size() + added.size());
    auto held = m_entries.begin();
    for (const value_type& entry : added) {
        for (; held != m_entries.end() && held->first < entry.first; ++held) {
            merged.push_back(*held);
        }
        // The held entry of the same key is skipped, so the new one takes its place and the key
        // stays unique.
        if (held != m_entries.end() && held->first == entry.first) {
            ++held;
        }
        merged.push_back(entry);
    }
    merged.insert(merged.end(), held, m_entries.end());
    m_entries = std::move(merged);
}

bool CMapWordToOb::RemoveKey(uint16_t key) {
    const size_t at = LowerBound(key);
    if (at == m_entries.size() || m_entries[at].first != key) {
        return false;
    }
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

void CMapWordToOb::SetAll(std::vector<value_type>&& entries) {
    // The buffer is adopted only by an empty map; otherwise the entries are copied through the
    // span overload.
    if (m_entries.empty() && Ascending(entries)) {
        m_entries = std::move(entries);
        return;
    }
    SetAll(std::span<const value_type>(entries));
}

void CMapWordToOb::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_entries.size());
        for (const auto& [key, value] : m_entries) {
            ar << key;
            ar.WriteObject(value);
        }
        return;
    }
    // Each entry is at least a 16-bit key and a 16-bit tag.
    const size_t count = ar.ReadCount(4);
    std::vector<value_type> read;
    read.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint16_t key = 0;
        ar >> key;
        read.emplace_back(key, ar.ReadObject(RUNTIME_CLASS(CObject)));
    }
    SetAll(std::move(read));
}
