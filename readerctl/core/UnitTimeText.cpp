/*
 * Turns second counts from the start of 1960 into calendar parts and text, and dates into counts.
 * A count is split into whole days and the seconds left over; the days are shifted to count from
 * 1970 before the calendar conversion. The text functions share GeneralDateText.
 */
#include "readerctl/core/UnitTimeText.h"

#include "platform/base/Format.h"
#include "platform/base/Seconds1960.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <charconv>

namespace mor::readerctl {

std::optional<UnitTime> UnitTimeOfDate(int64_t year, int64_t month, int64_t day, int64_t hours,
                                       int64_t minutes, int64_t seconds) {
    return Seconds1960OfDate(year, month, day, hours, minutes, seconds);
}

std::optional<UnitTime> LocalUnitTimeNow() {
    return Seconds1960OfLocalTime(win::CurrentClock().LocalTime());
}

UnitDateParts UnitDatePartsOf(UnitTime unitTime) {
    const int64_t days = int64_t(unitTime) / kSecondsPerDay;
    const int64_t seconds = int64_t(unitTime) % kSecondsPerDay;
    const CivilDate date = CivilFromDays(days - kDays1960To1970);
    return {int(date.year),         date.month,       date.day, int(seconds / 3'600),
            int(seconds / 60 % 60), int(seconds % 60)};
}

std::string GeneralDateText(int64_t unitTime) {
    int64_t days = unitTime / kSecondsPerDay;
    int64_t seconds = unitTime % kSecondsPerDay;
    // Division rounds toward zero, so a time before 1960 needs a day borrowed: -1 gives day 0 and
    // second -1, which becomes day -1 and second 86,399, or 12/31/1959 11:59:59 PM.
    if (seconds < 0) {
        seconds += kSecondsPerDay;
        --days;
    }
    const CivilDate date = CivilFromDays(days - kDays1960To1970);
    // Written digit by digit, not through a format: it is made for every live field.
    char text[48];
    char* at = text;
    // Appends value at the write position, with zeros in front up to width: 5 with width 2 gives
    // "05".
    const auto number = [&](long long value, int width) {
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        for (auto length = end - digits; length < width; ++length) {
            *at++ = '0';
        }
        at = std::copy(digits, end, at);
    };
    number(date.month, 1);
    *at++ = '/';
    number(date.day, 1);
    *at++ = '/';
    number(static_cast<long long>(date.year), 1);
    if (seconds != 0) {
        const int hour = int(seconds / 3'600);
        *at++ = ' ';
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        number(hour % 12 == 0 ? 12 : hour % 12, 1);
        *at++ = ':';
        number(seconds / 60 % 60, 2);
        *at++ = ':';
        number(seconds % 60, 2);
        at = std::copy_n(hour < 12 ? " AM" : " PM", 3, at);
    }
    return std::string(text, at);
}

EventTime UnitTimeParts(UnitTime unitTime) {
    const int64_t seconds = int64_t(unitTime) % kSecondsPerDay;
    const CivilDate date = CivilFromDays(int64_t(unitTime) / kSecondsPerDay - kDays1960To1970);
    return {int16_t(seconds / 3'600), int16_t(seconds / 60 % 60), int16_t(seconds % 60),
            int16_t(date.day),        int16_t(date.month),        int16_t(date.year)};
}

std::string UnitTimeText(UnitTime unitTime) {
    return GeneralDateText(int64_t(unitTime));
}

std::string DurationText(uint32_t seconds) {
    const uint32_t hours = seconds / 3'600;
    // For 3,725 seconds, 125 remain after the hour, which makes 2 minutes: "01:02:05".
    const uint32_t minutes = seconds % 3'600 / 60;
    return Format("%02u:%02u:%02u", hours, minutes, seconds % 60);
}

std::string NowGeneralDateText() {
    const std::optional<UnitTime> now = LocalUnitTimeNow();
    // Past the last unit time there is no value, and the text is empty.
    return now ? GeneralDateText(*now) : std::string();
}

} // namespace mor::readerctl
