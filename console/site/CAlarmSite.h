#pragma once
// An alarm contact.

#include "console/site/CBaseAlarmAuxSite.h"

#include <array>

class CAlarmSite : public CBaseAlarmAuxSite {
    DECLARE_SERIAL(CAlarmSite)
public:
    static constexpr uint8_t kTypeTag = 14;

    CAlarmSite() = default;
    using CBaseAlarmAuxSite::CBaseAlarmAuxSite;

    void Serialize(CArchive& ar) override;

    uint16_t GetWord(int index) const;
    void SetWord(uint16_t word, int index);

    std::array<uint16_t, 16> m_Words{};
};
