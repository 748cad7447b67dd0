#pragma once
// One auxiliary button of an auxiliary site or a dome.

#include "console/site/CSite.h"

#include <array>

class CAuxiliaryBttn : public CSite {
    DECLARE_SERIAL(CAuxiliaryBttn)
public:
    static constexpr uint8_t kTypeTag = 6;

    CAuxiliaryBttn() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;

    uint16_t GetWord(int index) const;
    void SetWord(uint16_t word, int index);

    std::array<uint16_t, 1> m_Words{};
};
