/*
 * Declares a site that adds its own block of words to the shared alarm and auxiliary part, and
 * stores both together.
 */
#pragma once
// An alarm contact.

#include "console/site/CBaseAlarmAuxSite.h"
#include "console/site/SiteWords.h"

class CAlarmSite : public CBaseAlarmAuxSite, public SiteWords<16> {
    DECLARE_SERIAL(CAlarmSite)
public:
    static constexpr uint8_t kTypeTag = 14;

    CAlarmSite() = default;
    using CBaseAlarmAuxSite::CBaseAlarmAuxSite;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;
};
