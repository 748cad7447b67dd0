#pragma once
// One time-of-day schedule entry, or a holiday date marker, of a schedule owner's map.

#include "console/site/CSite.h"
#include "console/site/SiteWords.h"

class CTimeofDaySchedule : public CSite, public SiteWords<10> {
    DECLARE_SERIAL(CTimeofDaySchedule)
public:
    static constexpr uint8_t kTypeTag = 7;

    CTimeofDaySchedule() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;
};
