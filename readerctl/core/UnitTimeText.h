#pragma once
// Unit times (whole seconds since 01/01/1960 00:00:00, the units' own clock) as the system's
// general date text: "M/D/YYYY h:mm:ss AM" (or PM), and the date alone at exactly midnight,
// as the kit's general date format shows them. No time zone: the units count local time.

#include <cstdint>
#include <optional>
#include <string>

namespace mor::readerctl {

// Seconds since 01/01/1960 00:00:00 as units, recordings and databases stamp them: unsigned, so
// that the count runs to 2096 (four bytes, most significant first, on the wire).
using UnitTime = uint32_t;

std::string GeneralDateText(int64_t unitTime);
// The clock's local date and time now, in the same form.
std::string NowGeneralDateText();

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
// The unit time of a calendar date and a time of day, as the search members and the retail
// dialog compute it: a month or day beyond its range carries into the next (month 13 is January
// of the next year, day 0 the last of the month before); a date before 1960 counts as 0, so
// only the time of day stays. None when the moment lies past the last unit time (2096).
std::optional<UnitTime> UnitTimeOfDate(int64_t year, int64_t month, int64_t day, int64_t hours,
                                       int64_t minutes, int64_t seconds);
// The clock's local date and time now as a unit time; none past 2096.
std::optional<UnitTime> LocalUnitTimeNow();
// The calendar date and the time of day of a unit time.
struct UnitDateParts {
    int year = 1960;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
UnitDateParts UnitDatePartsOf(UnitTime unitTime);
// A count of seconds as hours (two digits or more), minutes and seconds: "100:00:00".
std::string DurationText(uint32_t seconds);

} // namespace mor::readerctl
