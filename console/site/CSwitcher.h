#pragma once
// A matrix switcher's programming record.

#include "console/site/CSite.h"
#include "platform/archive/MapStringToString.h"

#include <array>

class CSwitcher : public CSite {
    DECLARE_SERIAL(CSwitcher)
public:
    static constexpr uint8_t kTypeTag = 16;

    CSwitcher() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;

    uint16_t GetWord(int index) const;
    void SetWord(uint16_t word, int index);

    std::array<uint16_t, 3> m_Words{};
    CMapStringToString m_Map1;
    CMapStringToString m_Map2;
    CMapStringToString m_Map3;
    CMapStringToString m_Map4;
    CMapStringToString m_Map5;
};
