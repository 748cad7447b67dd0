#pragma once
// A dome (pan-tilt-zoom camera) or receiver site, with up to nine auxiliary buttons, which it
// owns.

#include "console/site/CBaseCameraSite.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/archive/WordArray.h"

#include <array>

class CPTZCmraSite : public CBaseCameraSite {
    DECLARE_SERIAL(CPTZCmraSite)
public:
    static constexpr uint8_t kTypeTag = 9;

    CPTZCmraSite() = default;
    using CBaseCameraSite::CBaseCameraSite;
    CPTZCmraSite(const CPTZCmraSite&) = delete;
    ~CPTZCmraSite() override;

    void Serialize(CArchive& ar) override;
    void ForgetOwnedObjects() override;

    uint16_t GetWord(int index) const;
    void SetWord(uint16_t word, int index);

    std::array<uint16_t, 10> m_Words{};
    CWordArray m_WordArray;
    CMapWordToOb m_Buttons; // CAuxiliaryBttn under keys 0 to 8, owned
};
