#pragma once
// An auxiliary site (door, gate, output) with up to nine auxiliary buttons, which it owns.
// Word 1's high byte is its mode (1 or 3 after reading); word 2 the alarm point whose reports
// make it an access point (1 and up, 0 none); word 7 its status alarm (1 and up, 0 none).

#include "console/site/CBaseAlarmAuxSite.h"
#include "console/site/SiteWords.h"
#include "platform/archive/MapWordToOb.h"

class CAuxSite : public CBaseAlarmAuxSite, public SiteWords<9> {
    DECLARE_SERIAL(CAuxSite)
public:
    static constexpr uint8_t kTypeTag = 12;

    CAuxSite() = default;
    using CBaseAlarmAuxSite::CBaseAlarmAuxSite;
    CAuxSite(const CAuxSite&) = delete;
    ~CAuxSite() override;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;
    void ForgetOwnedObjects() override;

    // The mode kept in the high byte of word 1: 1 and 3 stay, 4 reads as 1, 2 as 3, any other
    // value as 0; the low byte is kept.
    static uint16_t NormaliseModeWord(uint16_t word);

    CMapWordToOb m_Buttons; // CAuxiliaryBttn under keys 0 to 8, owned
};
