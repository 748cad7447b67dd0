/*
 * Converts between calendar dates and day counts by arithmetic alone, and builds the 32-bit
 * seconds count on top. Both conversions use years that start on 1 March, which puts the leap day
 * last, and group them in eras of 400 years, or 146,097 days.
 */
#include "platform/base/Seconds1960.h"

namespace mor {

CivilDate CivilFromDays(int64_t days) {
    // Day 0 moves from 01/01/1970 to 1 March of year 0, where an era starts.
    days += 719'468;
    // Division truncates toward zero, so negative days are shifted first: day -1 falls in era -1,
    // not era 0.
    const int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const int64_t dayOfEra = days - era * 146'097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

std::optional<uint32_t> Seconds1960OfDate(int64_t year, int64_t month, int64_t day, int64_t hours,
                                          int64_t minutes, int64_t seconds) {
    // Months carry into years first, then days run on from the first of the month.
    const int64_t monthIndex = month - 1;
    // Rounds down as well: month 0 has index -1 and carry -1, which makes it December of the year
    // before.
    const int64_t yearCarry = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
    const int64_t days =
        DaysFromCivil(year + yearCarry, monthIndex - yearCarry * 12 + 1, 1) + day - 1;
    int64_t dateSeconds = (days + kDays1960To1970) * kSecondsPerDay;
    // Clamped before the time of day is added, so 31/12/1959 05:00 gives 18,000.
    if (dateSeconds < 0) {
        dateSeconds = 0;
    }
    const int64_t total = dateSeconds + hours * 3'600 + minutes * 60 + seconds;
    if (total < 0 || total > int64_t(UINT32_MAX)) {
        return std::nullopt;
    }
    return uint32_t(total);
}

std::optional<uint32_t> Seconds1960OfLocalTime(const std::tm& local) {
    return Seconds1960OfDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec);
}

} // namespace mor
