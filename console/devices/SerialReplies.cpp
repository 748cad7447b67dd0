/*
 * Finds the two query replies in a run of received bytes, works out how long to wait for the EPROM
 * one, and reads the clock reply into a checked date and time. The search functions give only an
 * offset. ParseClockReply wants exactly the 35 bytes from that offset and tests the markers again,
 * so it can also be called on its own.
 */
#include "console/devices/SerialReplies.h"

#include "console/devices/SerialCommand.h"
#include "platform/base/Format.h"

namespace mor::devices {
namespace {

constexpr char kMarkers[] = {'v', 'p', 'q', 'r', 's', 't', 'u'};
constexpr size_t kGroupSize = 5;

// Does no bounds check: the caller makes sure that 35 bytes follow `at`. The marker of the third
// group, 'q', is looked for at at + 2 * 5 + 1 = at + 11.
bool MarkersAt(std::string_view bytes, size_t at) {
    for (size_t group = 0; group < std::size(kMarkers); ++group) {
        if (bytes[at + group * kGroupSize + 1] != kMarkers[group]) {
            return false;
        }
    }
    return true;
}

// Bytes 3-4 of a group as a decimal number, as far as its leading digits go.
int GroupValue(std::string_view reply, size_t group) {
    // "07" gives 7, "7x" gives 7, and "x7" gives 0 because reading stops at the first character
    // that is not a digit.
    int value = 0;
    for (size_t i = 3; i < 5; ++i) {
        const char c = reply[group * kGroupSize + i];
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table, so it must already be known to lie in 1-12.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

std::optional<size_t> FindEpromReply(std::string_view bytes) {
    // The size is added to `at`, not subtracted from bytes.size(), which is unsigned and would
    // wrap for an input shorter than a reply.
    for (size_t at = 0; at + EpromReplySize <= bytes.size(); ++at) {
        if (bytes[at] == '@' && bytes[at + 1] == 'R') {
            return at;
        }
    }
    return std::nullopt;
}

std::optional<size_t> FindClockReply(std::string_view bytes) {
    for (size_t at = 0; at + ClockReplySize <= bytes.size(); ++at) {
        if (MarkersAt(bytes, at)) {
            return at;
        }
    }
    return std::nullopt;
}

Result<UnitDateTime> ParseClockReply(std::string_view reply) {
    if (reply.size() != ClockReplySize) {
        return MakeError(Format("date and time reply of %zu bytes, not 35", reply.size()));
    }
    if (!MarkersAt(reply, 0)) {
        return MakeError("date and time reply without its markers");
    }
    const bool dayFirst = reply[3] == '3';
    UnitDateTime time;
    const int year = GroupValue(reply, 1);
    time.year = year >= 50 ? 1900 + year : 2000 + year;
    time.month = GroupValue(reply, dayFirst ? 3 : 2);
    time.day = GroupValue(reply, dayFirst ? 2 : 3);
    time.hour = GroupValue(reply, 4);
    time.minute = GroupValue(reply, 5);
    time.second = GroupValue(reply, 6);
    // The month is checked before the day because DaysInMonth relies on it.
    if (time.month < 1 || time.month > 12) {
        return MakeError(Format("month %d in the date and time reply", time.month));
    }
    if (time.day < 1 || time.day > DaysInMonth(time.year, time.month)) {
        return MakeError(
            Format("day %d of month %d in the date and time reply", time.day, time.month));
    }
    // GroupValue gives no negative numbers, so upper limits are enough here.
    if (time.hour > 23 || time.minute > 59 || time.second > 59) {
        return MakeError(Format("time %02d:%02d:%02d in the date and time reply", time.hour,
                                time.minute, time.second));
    }
    return time;
}

unsigned EpromReplyWindowMs(int baudRate) {
    // A speed the port cannot have is taken as the slowest the unit offers.
    constexpr int kSlowest = 2400;
    const long long baud = baudRate > 0 ? baudRate : kSlowest;
    const long long bits = static_cast<long long>(SerialCommand::Size + EpromReplySize) * 10;
    // Adding baud - 1 rounds up. The 12 bytes make 120 bits: at 9600 baud (120000 + 9599) / 9600 =
    // 13 ms.
    const long long lineMs = (bits * 1000 + baud - 1) / baud;
    return static_cast<unsigned>(lineMs) + EpromReplyMarginMs;
}

} // namespace mor::devices
