#pragma once
// Unit times (whole seconds since 01/01/1960 00:00:00, the units' own clock) as the system's
// general date text: "M/D/YYYY h:mm:ss AM" (or PM), and the date alone at exactly midnight,
// as the kit's general date format shows them. No time zone: the units count local time.

#include <cstdint>
#include <string>

namespace mor::readerctl {

// Seconds since 01/01/1960 00:00:00 as units, recordings and databases stamp them: unsigned, so
// that the count runs to 2096 (four bytes, most significant first, on the wire).
using UnitTime = uint32_t;

std::string GeneralDateText(int64_t unitTime);

// Hours to year of a unit time, as the clip recording's events carry each end of a block.
struct EventTime {
    int16_t hours = 0;
    int16_t minutes = 0;
    int16_t seconds = 0;
    int16_t day = 0;
    int16_t month = 0;
    int16_t year = 0;
    bool operator==(const EventTime&) const = default;
};
EventTime UnitTimeParts(UnitTime unitTime);
// The date and time of a unit time.
std::string UnitTimeText(UnitTime unitTime);
// A count of seconds as hours (two digits or more), minutes and seconds: "100:00:00".
std::string DurationText(uint32_t seconds);

} // namespace mor::readerctl
