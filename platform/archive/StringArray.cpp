/*
 * Keeps a vector of strings behind signed int indexes and saves or loads it through an archive.
 * Indexes and sizes are checked before the cast to size_t, since a negative one would turn into a
 * huge number. Loading fills a separate vector and moves it in at the end, so the old contents
 * stay until the whole list has been read.
 */
#include "platform/archive/StringArray.h"

#include "platform/archive/Archive.h"
#include "platform/base/Check.h"

#include <algorithm>

// Registry() seeds itself with this same record, so the registration made here finds the name
// taken and passes because both pointers match.
IMPLEMENT_SERIAL(CStringArray, CObject, 0)

namespace {

// Elements reserved ahead of reading them, whatever count the bytes claim.
constexpr size_t kReserveLimit = 1024;

} // namespace

void CStringArray::SetSize(int newSize, int) {
    MOR_CHECK(newSize >= 0, return );
    m_array.resize(static_cast<size_t>(newSize));
}

const std::string& CStringArray::GetAt(int index) const {
    static const std::string empty;
    MOR_CHECK(index >= 0 && index < GetSize(), return empty);
    return m_array[static_cast<size_t>(index)];
}

void CStringArray::SetAt(int index, const std::string& text) {
    MOR_CHECK(index >= 0 && index < GetSize(), return );
    m_array[static_cast<size_t>(index)] = text;
}

void CStringArray::SetAtGrow(int index, const std::string& text) {
    MOR_CHECK(index >= 0, return );
    if (index >= GetSize()) {
        m_array.resize(static_cast<size_t>(index) + 1);
    }
    m_array[static_cast<size_t>(index)] = text;
}

int CStringArray::Add(const std::string& text) {
    m_array.push_back(text);
    return GetSize() - 1;
}

void CStringArray::InsertAt(int index, const std::string& text, int count) {
    MOR_CHECK(index >= 0 && count >= 0, return );
    // An index past the end first fills the gap with empty strings: with 3 elements, index 5 and
    // count 2 give a size of 7.
    if (index > GetSize()) {
        m_array.resize(static_cast<size_t>(index));
    }
    m_array.insert(m_array.begin() + index, static_cast<size_t>(count), text);
}

void CStringArray::RemoveAt(int index, int count) {
    // Written as a subtraction so that a large index plus a large count cannot overflow int.
    MOR_CHECK(index >= 0 && count >= 0 && count <= GetSize() - index, return );
    m_array.erase(m_array.begin() + index, m_array.begin() + index + count);
}

std::string& CStringArray::operator[](int index) {
    // The spare string is emptied on each bad index, so text written through an earlier such
    // reference does not show up in a later one.
    MOR_CHECK(index >= 0 && index < GetSize(), {
        m_outOfRange.clear();
        return m_outOfRange;
    });
    return m_array[static_cast<size_t>(index)];
}

void CStringArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_array.size());
        for (const std::string& text : m_array) {
            ar << text;
        }
        return;
    }
    // Each string is at least its length byte. The count only bounds the strings: a string
    // object is far larger than that byte, so they are made as they are read.
    const size_t count = ar.ReadCount(1);
    std::vector<std::string> read;
    read.reserve(std::min(count, kReserveLimit));
    for (size_t i = 0; i < count; ++i) {
        ar >> read.emplace_back();
    }
    m_array = std::move(read);
}
