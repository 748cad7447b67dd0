#pragma once
// A map from strings to object pointers. It owns nothing: whoever fills it deletes the values.
// Keys compare exactly; iteration is in key order. Stored as a count, then per entry the key
// string and an object reference; reading sets each entry over what the map already holds (as
// the framework does), once every entry has been read.

#include "platform/archive/Object.h"

#include <map>
#include <string>
#include <string_view>

class CMapStringToOb : public CObject {
    DECLARE_SERIAL(CMapStringToOb)
public:
    using map_type = std::map<std::string, CObject*, std::less<>>;
    using iterator = map_type::iterator;
    using const_iterator = map_type::const_iterator;

    CMapStringToOb() = default;

    int GetCount() const { return static_cast<int>(m_map.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_map.empty(); }

    bool Lookup(std::string_view key, CObject*& value) const;
    // The value under `key`, or null when there is none.
    CObject* Get(std::string_view key) const;
    // A key after every key held (as a reader meets them: the writer writes in key order) is
    // added at the end with one comparison.
    void SetAt(const std::string& key, CObject* value);
    // The slot under `key`, created null when missing.
    CObject*& operator[](const std::string& key) { return m_map[key]; }
    bool RemoveKey(std::string_view key);
    void RemoveAll() { m_map.clear(); }

    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }

    void Serialize(CArchive& ar) override;

private:
    map_type m_map;
};
