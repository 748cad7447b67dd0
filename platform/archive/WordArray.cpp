/*
 * Holds 16-bit words in a vector with int indexes, and passes them through an archive as a count
 * followed by the words. SetAtGrow and InsertAt extend the array with zeros when the index lies
 * past the end; the other indexed calls refuse such an index.
 */
#include "platform/archive/WordArray.h"

#include "platform/archive/Archive.h"
#include "platform/base/Check.h"

IMPLEMENT_SERIAL(CWordArray, CObject, 0)

void CWordArray::SetSize(int newSize, int) {
    MOR_CHECK(newSize >= 0, return );
    m_array.resize(static_cast<size_t>(newSize), 0);
}

uint16_t CWordArray::GetAt(int index) const {
    MOR_CHECK(index >= 0 && index < GetSize(), return 0);
    return m_array[static_cast<size_t>(index)];
}

void CWordArray::SetAt(int index, uint16_t word) {
    MOR_CHECK(index >= 0 && index < GetSize(), return );
    m_array[static_cast<size_t>(index)] = word;
}

void CWordArray::SetAtGrow(int index, uint16_t word) {
    MOR_CHECK(index >= 0, return );
    // With 2 elements, index 4 resizes to 5: slots 2 and 3 stay 0 and slot 4 takes the word.
    if (index >= GetSize()) {
        m_array.resize(static_cast<size_t>(index) + 1, 0);
    }
    m_array[static_cast<size_t>(index)] = word;
}

int CWordArray::Add(uint16_t word) {
    m_array.push_back(word);
    return GetSize() - 1;
}

void CWordArray::InsertAt(int index, uint16_t word, int count) {
    MOR_CHECK(index >= 0 && count >= 0, return );
    if (index > GetSize()) {
        m_array.resize(static_cast<size_t>(index), 0);
    }
    m_array.insert(m_array.begin() + index, static_cast<size_t>(count), word);
}

void CWordArray::RemoveAt(int index, int count) {
    // An index equal to the size passes with a count of 0 and erases nothing; a larger one makes
    // the right side negative and is refused.
    MOR_CHECK(index >= 0 && count >= 0 && count <= GetSize() - index, return );
    m_array.erase(m_array.begin() + index, m_array.begin() + index + count);
}

uint16_t& CWordArray::operator[](int index) {
    MOR_CHECK(index >= 0 && index < GetSize(), {
        m_outOfRange = 0;
        return m_outOfRange;
    });
    return m_array[static_cast<size_t>(index)];
}

void CWordArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_array.size());
        for (uint16_t word : m_array) {
            ar << word;
        }
        return;
    }
    // A word takes 2 bytes, so the vector can be sized from the count at once, where the string
    // array has to grow as it reads.
    const size_t count = ar.ReadCount(2);
    std::vector<uint16_t> read(count);
    for (uint16_t& word : read) {
        ar >> word;
    }
    m_array = std::move(read);
}
