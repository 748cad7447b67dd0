/*
 * Implements the pointer array over a std::vector, checking index arguments before the vector is
 * touched. SetAtGrow and InsertAt accept an index past the end and fill the gap with nulls,
 * whereas GetAt and SetAt refuse it. Loading moves in a fully read vector, so an exception while
 * reading leaves the old elements.
 */
#include "platform/archive/ObArray.h"

#include "platform/archive/Archive.h"
#include "platform/base/Check.h"

IMPLEMENT_SERIAL(CObArray, CObject, 0)

void CObArray::SetSize(int newSize, int) {
    MOR_CHECK(newSize >= 0, return );
    m_array.resize(static_cast<size_t>(newSize), nullptr);
}

CObject* CObArray::GetAt(int index) const {
    MOR_CHECK(index >= 0 && index < GetSize(), return nullptr);
    return m_array[static_cast<size_t>(index)];
}

void CObArray::SetAt(int index, CObject* element) {
    MOR_CHECK(index >= 0 && index < GetSize(), return );
    m_array[static_cast<size_t>(index)] = element;
}

void CObArray::SetAtGrow(int index, CObject* element) {
    MOR_CHECK(index >= 0, return );
    if (index >= GetSize()) {
        m_array.resize(static_cast<size_t>(index) + 1, nullptr);
    }
    m_array[static_cast<size_t>(index)] = element;
}

int CObArray::Add(CObject* element) {
    m_array.push_back(element);
    return GetSize() - 1;
}

void CObArray::InsertAt(int index, CObject* element, int count) {
    MOR_CHECK(index >= 0 && count >= 0, return );
    if (index > GetSize()) {
        // With two elements and index 4, slots 2 and 3 become null first and the new elements
        // start at 4.
        m_array.resize(static_cast<size_t>(index), nullptr);
    }
    m_array.insert(m_array.begin() + index, static_cast<size_t>(count), element);
}

void CObArray::RemoveAt(int index, int count) {
    // Comparing with the space left avoids adding index and count, which could overflow. An index
    // past the end makes the right side negative, so even a count of 0 is refused.
    MOR_CHECK(index >= 0 && count >= 0 && count <= GetSize() - index, return );
    m_array.erase(m_array.begin() + index, m_array.begin() + index + count);
}

CObject*& CObArray::operator[](int index) {
    // The spare slot is nulled each time, so a value written through an earlier bad index is not
    // read back.
    MOR_CHECK(index >= 0 && index < GetSize(), {
        m_outOfRange = nullptr;
        return m_outOfRange;
    });
    return m_array[static_cast<size_t>(index)];
}

void CObArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_array.size());
        for (const CObject* element : m_array) {
            ar.WriteObject(element);
        }
        return;
    }
    // Each element is at least a 16-bit tag.
    const size_t count = ar.ReadCount(2);
    std::vector<CObject*> read;
    read.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        read.push_back(ar.ReadObject(RUNTIME_CLASS(CObject)));
    }
    m_array = std::move(read);
}
