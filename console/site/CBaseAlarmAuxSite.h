#pragma once
// The common part of alarm contacts and auxiliary sites. Its record is the site record plus,
// from schema 2 on, `m_nOption`.

#include "console/site/CSite.h"

#include <cstdint>

class CBaseAlarmAuxSite : public CSite {
    DECLARE_SERIAL(CBaseAlarmAuxSite)
public:
    static constexpr unsigned kSchema = 2;

    CBaseAlarmAuxSite() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;

    int32_t m_nOption = 0; // 0 or 1; stored, read by nothing else

protected:
    // The record of this class under the given stored schema (loading) or the current one.
    void SerializeAlarmAuxPart(CArchive& ar, unsigned schema);
};
