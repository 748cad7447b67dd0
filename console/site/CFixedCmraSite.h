#pragma once
// A fixed camera.

#include "console/site/CBaseCameraSite.h"

#include <array>

class CFixedCmraSite : public CBaseCameraSite {
    DECLARE_SERIAL(CFixedCmraSite)
public:
    static constexpr uint8_t kTypeTag = 5;

    CFixedCmraSite() = default;
    using CBaseCameraSite::CBaseCameraSite;

    void Serialize(CArchive& ar) override;

    uint16_t GetWord(int index) const;
    void SetWord(uint16_t word, int index);

    std::array<uint16_t, 2> m_Words{};
};
