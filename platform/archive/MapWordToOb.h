#pragma once
// A map from 16-bit keys to object pointers. It owns nothing: whoever fills it deletes the
// values. Iterates in key order, so what is written does not depend on insertion history.
// Stored as a count, then per entry the key and an object reference; reading sets each entry
// over what the map already holds (as the framework does), once every entry has been read.

#include "platform/archive/Object.h"

#include <cstdint>
#include <map>

class CMapWordToOb : public CObject {
    DECLARE_SERIAL(CMapWordToOb)
public:
    using map_type = std::map<uint16_t, CObject*>;
    using iterator = map_type::iterator;
    using const_iterator = map_type::const_iterator;

    CMapWordToOb() = default;

    int GetCount() const { return static_cast<int>(m_map.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_map.empty(); }

    bool Lookup(uint16_t key, CObject*& value) const;
    // The value under `key`, or null when there is none.
    CObject* Get(uint16_t key) const;
    // A key above every key held (as a reader meets them: the writer writes in key order) is
    // added at the end without a search.
    void SetAt(uint16_t key, CObject* value);
    // The slot under `key`, created null when missing.
    CObject*& operator[](uint16_t key) { return m_map[key]; }
    bool RemoveKey(uint16_t key) { return m_map.erase(key) != 0; }
    void RemoveAll() { m_map.clear(); }

    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }

    void Serialize(CArchive& ar) override;

private:
    map_type m_map;
};
