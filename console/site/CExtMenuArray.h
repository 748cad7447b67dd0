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

    // Reading takes the entries as the file lists them; the document's repair after a read
    // leaves each in one place.
    void Serialize(CArchive& ar) override;

    // Deletes every entry, from the last to the first, then empties the array.
    void ClearArray();
    // The entry nearest the end whose site number (`m_Word2`) is `key`, or null.
    CSite* Find(int key) const;
};
