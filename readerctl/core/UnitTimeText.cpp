#include "readerctl/core/UnitTimeText.h"

#include "platform/base/Format.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <charconv>

namespace mor::readerctl {

namespace {

constexpr int64_t kSecondsPerDay = 86'400;
// Days from 1970-01-01 back to 1960-01-01.
constexpr int64_t kDays1960To1970 = 3'653;

struct CivilDate {
    int64_t year;
    int month;
    int day;
};

// The proleptic Gregorian date of a day counted from 1970-01-01.
CivilDate CivilFromDays(int64_t days) {
    days += 719'468;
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

// Days from 1970-01-01 to a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

} // namespace

std::optional<UnitTime> UnitTimeOfDate(int64_t year, int64_t month, int64_t day, int64_t hours,
                                       int64_t minutes, int64_t seconds) {
    // Months carry into years first, then days run on from the first of the month.
    const int64_t monthIndex = month - 1;
    const int64_t yearCarry = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
    const int64_t days =
        DaysFromCivil(year + yearCarry, monthIndex - yearCarry * 12 + 1, 1) + day - 1;
    int64_t dateSeconds = (days + kDays1960To1970) * kSecondsPerDay;
    if (dateSeconds < 0) {
        dateSeconds = 0;
    }
    const int64_t total = dateSeconds + hours * 3'600 + minutes * 60 + seconds;
    if (total < 0 || total > int64_t(UINT32_MAX)) {
        return std::nullopt;
    }
    return UnitTime(total);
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
    if (seconds < 0) {
        seconds += kSecondsPerDay;
        --days;
    }
    const CivilDate date = CivilFromDays(days - kDays1960To1970);
    // Written digit by digit, not through a format: it is made for every live field.
    char text[48];
    char* at = text;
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
    const uint32_t minutes = seconds % 3'600 / 60;
    return Format("%02u:%02u:%02u", hours, minutes, seconds % 60);
}

std::string NowGeneralDateText() {
    const std::tm local = win::CurrentClock().LocalTime();
    const std::optional<UnitTime> time =
        UnitTimeOfDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec);
    return time ? GeneralDateText(*time) : std::string();
}

} // namespace mor::readerctl
