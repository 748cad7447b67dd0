#pragma once
// A dome (pan-tilt-zoom camera) or receiver site, with up to nine auxiliary buttons, which it
// owns.

#include "console/site/CBaseCameraSite.h"
#include "console/site/SiteWords.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/archive/WordArray.h"

class CPTZCmraSite : public CBaseCameraSite, public SiteWords<10> {
    DECLARE_SERIAL(CPTZCmraSite)
public:
    static constexpr uint8_t kTypeTag = 9;
    // The icon code of a HelixDome, the dome whose receiver takes menu commands.
    static constexpr uint16_t kHelixDomeIcon = 38;

    CPTZCmraSite() = default;
    using CBaseCameraSite::CBaseCameraSite;
    CPTZCmraSite(const CPTZCmraSite&) = delete;
    ~CPTZCmraSite() override;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;
    void ForgetOwnedObjects() override;

    CWordArray m_WordArray;
    CMapWordToOb m_Buttons; // CAuxiliaryBttn under keys 0 to 8, owned
};
