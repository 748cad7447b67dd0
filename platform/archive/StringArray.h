#pragma once
// A growable array of strings. Stored as a count and the strings in order; reading replaces
// the contents (the framework sizes the array to the stored count), once all are read.

#include "platform/archive/Object.h"

#include <string>
#include <vector>

class CStringArray : public CObject {
    DECLARE_SERIAL(CStringArray)
public:
    using iterator = std::vector<std::string>::iterator;
    using const_iterator = std::vector<std::string>::const_iterator;

    CStringArray() = default;

    int GetSize() const { return static_cast<int>(m_array.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_array.empty(); }
    // New slots are empty. `growBy` is accepted for the framework's callers and not needed here.
    void SetSize(int newSize, int growBy = -1);

    // A bad index is reported as a failed check and answers an empty string / does nothing.
    const std::string& GetAt(int index) const;
    void SetAt(int index, const std::string& text);
    void SetAtGrow(int index, const std::string& text);
    int Add(const std::string& text); // returns the new element's index
    void InsertAt(int index, const std::string& text, int count = 1);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() { m_array.clear(); }

    std::string& operator[](int index);
    const std::string& operator[](int index) const { return GetAt(index); }

    iterator begin() { return m_array.begin(); }
    iterator end() { return m_array.end(); }
    const_iterator begin() const { return m_array.begin(); }
    const_iterator end() const { return m_array.end(); }

    void Serialize(CArchive& ar) override;

private:
    std::vector<std::string> m_array;
    std::string m_outOfRange; // what a bad index answers
};
