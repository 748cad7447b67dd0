/*
 * Implements the pointer list over std::list, whose iterators stay valid while other elements come
 * and go, so a position returned by one call can be passed to a later one until its own element is
 * removed. Loading gathers the pointers in a local vector before appending them, so an exception
 * while reading leaves the list as it was.
 */
#include "platform/archive/ObList.h"

#include "platform/archive/Archive.h"

#include <vector>

IMPLEMENT_SERIAL(CObList, CObject, 0)

CObList::iterator CObList::AddHead(CObject* element) {
    m_list.push_front(element);
    return m_list.begin();
}

CObList::iterator CObList::AddTail(CObject* element) {
    return m_list.insert(m_list.end(), element);
}

// Null can also mean that the head element itself was null; IsEmpty beforehand tells the two
// apart.
CObject* CObList::RemoveHead() {
    if (m_list.empty()) {
        return nullptr;
    }
    CObject* element = m_list.front();
    m_list.pop_front();
    return element;
}

CObject* CObList::RemoveTail() {
    if (m_list.empty()) {
        return nullptr;
    }
    CObject* element = m_list.back();
    m_list.pop_back();
    return element;
}

CObList::iterator CObList::InsertBefore(iterator position, CObject* element) {
    return m_list.insert(position, element);
}

CObList::iterator CObList::InsertAfter(iterator position, CObject* element) {
    // end() has no successor to step to, so inserting after it appends.
    if (position == m_list.end()) {
        return m_list.insert(position, element);
    }
    return m_list.insert(std::next(position), element);
}

CObList::iterator CObList::Find(const CObject* element) {
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
        if (*it == element) {
            return it;
        }
    }
    return m_list.end();
}

CObList::const_iterator CObList::Find(const CObject* element) const {
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
        if (*it == element) {
            return it;
        }
    }
    return m_list.end();
}

// `position` must refer to an element of this list; end() cannot be erased.
CObList::iterator CObList::RemoveAt(iterator position) {
    return m_list.erase(position);
}

void CObList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_list.size());
        for (const CObject* element : m_list) {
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
    m_list.insert(m_list.end(), read.begin(), read.end());
}
