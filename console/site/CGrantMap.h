#pragma once
// What a user is granted: privilege names, camera and monitor numbers as decimal text, or map
// names, each with a text value. Stored as a string-to-string map (a count, then the key and
// the value string of each entry), but held flat: the texts one after another in one buffer,
// and the entries sorted by key in one array. A site with thousands of users, each granted
// hundreds of cameras, reads its user file without a tree node or a string object per grant.
//
// Iteration is in key order and yields (key, value) pairs of string views into the map: keep
// none of them, nor an iterator, across SetAt, RemoveKey or RemoveAll.

#include "platform/archive/Object.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CGrantMap : public CObject {
    struct Entry {
        // Left unset: a read sizes its entries ahead of filling them.
        Entry() {} // NOLINT(modernize-use-equals-default): = default would zero them
        Entry(uint32_t at, uint32_t keyLength, uint32_t valueGap, uint32_t valueLength)
            : m_at(at), m_keyLength(keyLength), m_valueGap(valueGap), m_valueLength(valueLength) {}

        uint32_t m_at; // the key's first character in m_text
        uint32_t m_keyLength;
        // Characters between the key and its value: none for a value set, the value's length
        // bytes for one read (a read map keeps the record's bytes as they were stored).
        uint32_t m_valueGap;
        uint32_t m_valueLength;
        size_t Span() const { return size_t(m_keyLength) + m_valueGap + m_valueLength; }
    };

public:
    using value_type = std::pair<std::string_view, std::string_view>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CGrantMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        const_iterator() = default;
        value_type operator*() const { return m_map->At(*m_entry); }
        const_iterator& operator++() {
            ++m_entry;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++m_entry;
            return before;
        }
        difference_type operator-(const const_iterator& other) const {
            return m_entry - other.m_entry;
        }
        bool operator==(const const_iterator& other) const { return m_entry == other.m_entry; }

    private:
        friend class CGrantMap;
        const_iterator(const CGrantMap* map, std::vector<Entry>::const_iterator entry)
            : m_map(map), m_entry(entry) {}

        const CGrantMap* m_map = nullptr;
        std::vector<Entry>::const_iterator m_entry;
    };

    CGrantMap() = default;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_entries.empty(); }

    bool Lookup(std::string_view key, std::string& value) const;
    // True when `key` is granted.
    bool Contains(std::string_view key) const;
    void SetAt(std::string_view key, std::string_view value);
    bool RemoveKey(std::string_view key);
    void RemoveAll();

    const_iterator begin() const { return {this, m_entries.begin()}; }
    const_iterator end() const { return {this, m_entries.end()}; }

    // Reading sets each entry over what the map already holds, a later one over an earlier
    // one of the same key, once every entry has been read.
    void Serialize(CArchive& ar) override;

private:
    value_type At(const Entry& entry) const;
    std::string_view KeyOf(const Entry& entry) const;
    std::vector<Entry>::iterator LowerBound(std::string_view key);
    std::vector<Entry>::const_iterator Find(std::string_view key) const;
    Entry Append(std::string_view key, std::string_view value);
    // Drops the texts of replaced and removed entries once they are most of the buffer.
    void Compact();

    std::string m_text;           // keys and values, each value after its key
    std::vector<Entry> m_entries; // sorted by key, each key once
    size_t m_liveText = 0;        // characters of m_text that entries still span
};
