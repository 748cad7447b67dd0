#pragma once
// The units' clock: whole seconds since 01/01/1960 00:00:00 of local time (no time zone),
// unsigned 32 bits, so that it runs to 2096. The one calendar arithmetic of that count, for the
// reader control and for the programs that stand in for units.

#include <cstdint>
#include <ctime>
#include <optional>

namespace mor {

inline constexpr int64_t kSecondsPerDay = 86'400;
// Days from 01/01/1960 to 01/01/1970.
inline constexpr int64_t kDays1960To1970 = 3'653;

struct CivilDate {
    int64_t year;
    int month;
    int day;
};
// The proleptic Gregorian date of a day counted from 01/01/1970.
CivilDate CivilFromDays(int64_t days);
// Days from 01/01/1970 to a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);

// The count of a calendar date and a time of day: a month or day beyond its range carries into
// the next (month 13 is January of the next year, day 0 the last of the month before); a date
// before 1960 counts as 0, so only the time of day stays. None past the count's end (2096).
std::optional<uint32_t> Seconds1960OfDate(int64_t year, int64_t month, int64_t day, int64_t hours,
                                          int64_t minutes, int64_t seconds);
// The count of a local time as std::tm holds it.
std::optional<uint32_t> Seconds1960OfLocalTime(const std::tm& local);

} // namespace mor
