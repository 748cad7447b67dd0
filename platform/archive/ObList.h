#pragma once
// A list of object pointers. It owns nothing: whoever fills it deletes the elements.
// Stored as a count and one object reference per element; reading appends to what the list
// already holds, as the framework does, and only once every element has been read.

#include "platform/archive/Object.h"

#include <list>

class CObList : public CObject {
    DECLARE_SERIAL(CObList)
public:
    using iterator = std::list<CObject*>::iterator;
    using const_iterator = std::list<CObject*>::const_iterator;

    CObList() = default;

    iterator AddHead(CObject* element);
    iterator AddTail(CObject* element);
    CObject* RemoveHead(); // null when empty
    CObject* RemoveTail(); // null when empty
    CObject* GetHead() const { return m_list.empty() ? nullptr : m_list.front(); }
    CObject* GetTail() const { return m_list.empty() ? nullptr : m_list.back(); }
    iterator InsertBefore(iterator position, CObject* element);
    iterator InsertAfter(iterator position, CObject* element);
    // The first element equal to `element`, or end().
    iterator Find(const CObject* element);
    const_iterator Find(const CObject* element) const;
    // Removes the element at `position`; returns the position after it.
    iterator RemoveAt(iterator position);
    void RemoveAll() { m_list.clear(); }

    int GetCount() const { return static_cast<int>(m_list.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_list.empty(); }

    iterator begin() { return m_list.begin(); }
    iterator end() { return m_list.end(); }
    const_iterator begin() const { return m_list.begin(); }
    const_iterator end() const { return m_list.end(); }

    void Serialize(CArchive& ar) override;

private:
    std::list<CObject*> m_list;
};
