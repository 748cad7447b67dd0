#pragma once
// A keypad record. No operation makes one: it is read, kept and written back as it was.

#include "console/site/CSite.h"
#include "console/site/SiteWords.h"
#include "platform/archive/MapStringToString.h"

class CKeypad : public CSite, public SiteWords<3> {
    DECLARE_SERIAL(CKeypad)
public:
    static constexpr uint8_t kTypeTag = 10;

    CKeypad() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;

    CMapStringToString m_Map1;
    CMapStringToString m_Map2;
};
