#pragma once
// The menu entries of a universal multiplexer: plain sites, owned by the array.

#include "platform/archive/ObArray.h"

class CSite;

class CExtMenuArray : public CObArray {
public:
    CExtMenuArray() = default;
    CExtMenuArray(const CExtMenuArray&) = delete;
    CExtMenuArray& operator=(const CExtMenuArray&) = delete;
    ~CExtMenuArray() override;

    // Reading accepts new sites only: each entry belongs to this array alone.
    void Serialize(CArchive& ar) override;

    // Deletes every entry, from the last to the first, then empties the array.
    void ClearArray();
    // The entry nearest the end whose site number (`m_Word2`) is `key`, or null.
    CSite* Find(int key) const;
};
