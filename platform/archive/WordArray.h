#pragma once
// A growable array of 16-bit words. Stored as a count and the words in order; reading replaces
// the contents (the framework sizes the array to the stored count), once all are read.

#include "platform/archive/Object.h"

#include <cstdint>
#include <vector>

class CWordArray : public CObject {
    DECLARE_SERIAL(CWordArray)
public:
    using iterator = std::vector<uint16_t>::iterator;
    using const_iterator = std::vector<uint16_t>::const_iterator;

    CWordArray() = default;

    int GetSize() const { return static_cast<int>(m_array.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_array.empty(); }
    // New slots are 0. `growBy` is accepted for the framework's callers and not needed here.
    void SetSize(int newSize, int growBy = -1);

    // A bad index is reported as a failed check and answers 0 / does nothing.
    uint16_t GetAt(int index) const;
    void SetAt(int index, uint16_t word);
    void SetAtGrow(int index, uint16_t word);
    int Add(uint16_t word); // returns the new element's index
    void InsertAt(int index, uint16_t word, int count = 1);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() { m_array.clear(); }

    uint16_t& operator[](int index);
    uint16_t operator[](int index) const { return GetAt(index); }

    iterator begin() { return m_array.begin(); }
    iterator end() { return m_array.end(); }
    const_iterator begin() const { return m_array.begin(); }
    const_iterator end() const { return m_array.end(); }

    void Serialize(CArchive& ar) override;

private:
    std::vector<uint16_t> m_array;
    uint16_t m_outOfRange = 0; // what operator[] hands out for a bad index
};
