#pragma once
// The interface unit's answers to the two direct queries, found in the byte stream. Frames
// may arrive around an answer, so the link looks for the answer among the bytes read and
// hands every other byte to the frame reader: a query never costs an alarm frame.
//
// EPROM version: '@', 'R', three version characters.
// Date and time: 35 bytes, seven groups of five, each with its marker letter at the group's
// byte 1 (v p q r s t u) and its value in the group's bytes 3-4; byte 3 of the first group
// is '3' when the day comes before the month.

#include "platform/base/Result.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace mor::devices {

inline constexpr size_t EpromReplySize = 5;
inline constexpr size_t ClockReplySize = 35;

// Beyond the line time of the EPROM query and its reply: the unit's turnaround, the serial
// driver's buffering and a busy PC's scheduling.
inline constexpr unsigned EpromReplyMarginMs = 250;
// How long the EPROM query waits for its reply after the query was handed to the port: the
// line time of the 7-byte query and the 5-byte reply at `baudRate` (10 bits a byte), rounded
// up, plus the margin. 13 + 250 ms at 9600 baud, 50 + 250 ms at 2400.
unsigned EpromReplyWindowMs(int baudRate);

// Where the first whole EPROM reply starts in `bytes`.
std::optional<size_t> FindEpromReply(std::string_view bytes);
// Where the first whole date and time reply (all seven markers in place) starts in `bytes`.
std::optional<size_t> FindClockReply(std::string_view bytes);

struct UnitDateTime {
    int year = 0; // four digits: 50-99 are 1950-1999, 0-49 are 2000-2049
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A 35-byte reply: its markers, then every value in range (a day that the month does not
// have included). A two-digit field that is not a number reads as its leading digits.
Result<UnitDateTime> ParseClockReply(std::string_view reply);

} // namespace mor::devices
