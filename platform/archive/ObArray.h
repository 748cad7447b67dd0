#pragma once
// A growable array of object pointers. It owns nothing: whoever fills it deletes the elements.
// Stored as a count and one object reference per element; reading replaces the contents (the
// framework sizes the array to the stored count), and only once every element has been read.

#include "platform/archive/Object.h"

#include <vector>

class CObArray : public CObject {
    DECLARE_SERIAL(CObArray)
public:
    using iterator = std::vector<CObject*>::iterator;
    using const_iterator = std::vector<CObject*>::const_iterator;

    CObArray() = default;

    int GetSize() const { return static_cast<int>(m_array.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_array.empty(); }
    // New slots are null. `growBy` is accepted for the framework's callers and not needed here.
    void SetSize(int newSize, int growBy = -1);

    // Index checks are our own invariants: a bad index is reported and answers null / does
    // nothing rather than touching memory outside the array.
    CObject* GetAt(int index) const;
    void SetAt(int index, CObject* element);
    // Grows the array (with null slots) when `index` is past its end.
    void SetAtGrow(int index, CObject* element);
    int Add(CObject* element); // returns the new element's index
    void InsertAt(int index, CObject* element, int count = 1);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() { m_array.clear(); }

    CObject*& operator[](int index);
    CObject* operator[](int index) const { return GetAt(index); }

    iterator begin() { return m_array.begin(); }
    iterator end() { return m_array.end(); }
    const_iterator begin() const { return m_array.begin(); }
    const_iterator end() const { return m_array.end(); }

    void Serialize(CArchive& ar) override;

private:
    std::vector<CObject*> m_array;
    CObject* m_outOfRange = nullptr; // what operator[] hands out for a bad index
};
