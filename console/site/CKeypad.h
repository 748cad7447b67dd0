#pragma once
// A keypad record. No operation makes one: it is read, kept and written back as it was.

#include "console/site/CSite.h"
#include "platform/archive/MapStringToString.h"

#include <array>

class CKeypad : public CSite {
    DECLARE_SERIAL(CKeypad)
public:
    static constexpr uint8_t kTypeTag = 10;

    CKeypad() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;

    uint16_t GetWord(int index) const;
    void SetWord(uint16_t word, int index);

    std::array<uint16_t, 3> m_Words{};
    CMapStringToString m_Map1;
    CMapStringToString m_Map2;
};
