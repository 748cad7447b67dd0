#pragma once
// One time-of-day schedule entry, or a holiday date marker, of a schedule owner's map.

#include "console/site/CSite.h"

#include <array>

class CTimeofDaySchedule : public CSite {
    DECLARE_SERIAL(CTimeofDaySchedule)
public:
    static constexpr uint8_t kTypeTag = 7;

    CTimeofDaySchedule() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;

    uint16_t GetWord(int index) const;
    void SetWord(uint16_t word, int index);

    std::array<uint16_t, 10> m_Words{};
};
