#pragma once
// A map from 16-bit keys to object pointers. It owns nothing: whoever fills it deletes the
// values. Iterates in key order, so what is written does not depend on insertion history.
// Stored as a count, then per entry the key and an object reference; reading sets each entry
// over what the map already holds (as the framework does), once every entry has been read.
//
// The entries sit in one vector sorted by key: a site holds tens of thousands of these maps,
// mostly of a few entries filled in key order, and a node per entry cost more than the rest of
// reading them. An iterator keeps the key it stands on, so, as with a tree, adding or removing
// other entries while iterating is safe, and so is removing the entry an iterator stands on
// before stepping it forward; what an iterator refers to goes with its entry.

#include "platform/archive/Object.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

class CMapWordToOb : public CObject {
    DECLARE_SERIAL(CMapWordToOb)
public:
    using value_type = std::pair<uint16_t, CObject*>;

    template <bool Const>
    class Iterator {
        using Map = std::conditional_t<Const, const CMapWordToOb, CMapWordToOb>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CMapWordToOb::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;

        Iterator() = default;
        operator Iterator<true>() const requires(!Const) {
            return Iterator<true>(m_map, m_index, m_key);
        }

        reference operator*() const { return m_map->m_entries[m_map->Resync(m_index, m_key)]; }
        pointer operator->() const { return &**this; }
        Iterator& operator++() {
            m_index = m_map->After(m_index, m_key);
            if (m_index != kEnd) {
                m_key = m_map->m_entries[m_index].first;
            }
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }

        template <bool OtherConst>
        bool operator==(const Iterator<OtherConst>& other) const {
            return (m_index == kEnd) == (other.m_index == kEnd) &&
                   (m_index == kEnd || m_key == other.m_key);
        }

    private:
        friend class CMapWordToOb;
        template <bool>
        friend class Iterator;

        Iterator(Map* map, size_t index, uint16_t key) : m_map(map), m_index(index), m_key(key) {}

        Map* m_map = nullptr;
        mutable size_t m_index = kEnd; // where the entry of m_key was last seen
        uint16_t m_key = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    CMapWordToOb() = default;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_entries.empty(); }

    bool Lookup(uint16_t key, CObject*& value) const;
    // The value under `key`, or null when there is none.
    CObject* Get(uint16_t key) const;
    // A key above every key held (as a reader meets them: the writer writes in key order) is
    // added at the end without a search.
    void SetAt(uint16_t key, CObject* value);
    // The same as SetAt for each entry in turn (a later entry of a key wins), in one pass
    // whatever order the keys come in.
    void SetAll(std::span<const value_type> entries);
    // The same, keeping `entries` as they are when they fall in key order after every key held.
    void SetAll(std::vector<value_type>&& entries);
    // The slot under `key`, created null when missing. It moves when entries are added.
    CObject*& operator[](uint16_t key);
    bool RemoveKey(uint16_t key);
    void RemoveAll() { std::vector<value_type>().swap(m_entries); }

    iterator begin() { return MakeIterator<false>(this, 0); }
    iterator end() { return iterator(this, kEnd, 0); }
    const_iterator begin() const { return MakeIterator<true>(this, 0); }
    const_iterator end() const { return const_iterator(this, kEnd, 0); }

    void Serialize(CArchive& ar) override;

private:
    static constexpr size_t kEnd = static_cast<size_t>(-1);

    template <bool Const, class Map>
    static Iterator<Const> MakeIterator(Map* map, size_t index) {
        if (index >= map->m_entries.size()) {
            return Iterator<Const>(map, kEnd, 0);
        }
        return Iterator<Const>(map, index, map->m_entries[index].first);
    }

    // The index of the first entry whose key is not below `key`.
    size_t LowerBound(uint16_t key) const;
    // The index of the entry of `key`, with `index` as the first guess.
    size_t Resync(size_t& index, uint16_t key) const;
    // The index of the entry after `key` (kEnd past the last), with `index` as the first guess
    // of where `key` is.
    size_t After(size_t index, uint16_t key) const;

    std::vector<value_type> m_entries; // sorted by key, each key once
};
