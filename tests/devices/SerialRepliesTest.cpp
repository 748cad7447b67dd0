// The unit's answers to the EPROM and date-and-time queries, written by hand from the layout.
#include "console/devices/SerialReplies.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace mor::devices;

// Seven groups of five: marker at byte 1 of each, value in bytes 3-4.
std::string ClockReply(const char* order, const char* year, const char* first, const char* second,
                       const char* hour, const char* minute, const char* sec) {
    // Group n starts at byte 5 * n and the total is 35 bytes. The order is one character padded
    // with '0', while the other values must have two: a shorter one would move the markers behind
    // it.
    std::string reply;
    reply += std::string("@v0") + order + "0"; // date order: '3' day first
    reply += std::string("@p0") + year;
    reply += std::string("@q0") + first; // month, or the day when day first
    reply += std::string("@r0") + second;
    reply += std::string("@s0") + hour;
    reply += std::string("@t0") + minute;
    reply += std::string("@u0") + sec;
    return reply;
}

// A reply is "@R" and three more characters, so four bytes are not enough. The result is the
// offset where it starts: 5 when one five-byte frame stands before it.
TEST(SerialReplies, FindsTheEpromReplyAmongFrames) {
    EXPECT_EQ(FindEpromReply("@R101"), 0u);
    EXPECT_EQ(FindEpromReply("@V012@R2.3@W013"), 5u);
    EXPECT_FALSE(FindEpromReply("@R10").has_value()); // not whole yet
    EXPECT_FALSE(FindEpromReply("@V012").has_value());
}

// The 12 bytes make 120 bits, and at 9600 baud 120000 / 9600 = 12.5 ms, which becomes 13. Speed 0
// gets the 50 ms of 2400 baud, so a bad setting lengthens the wait and does not divide by zero.
TEST(SerialReplies, TheEpromQueryWaitsTheLineTimeOfQueryAndReplyAndAMargin) {
    struct Case {
        const char* name;
        int baud;
        unsigned windowMs;
    };
    // 12 bytes of 10 bits each, rounded up to whole milliseconds, and 250 ms.
    const Case cases[] = {
        {"9600 baud: 12.5 ms on the line", 9600, 13 + 250},
        {"2400 baud: 50 ms on the line", 2400, 50 + 250},
        {"19200 baud: 6.25 ms on the line", 19200, 7 + 250},
        {"a speed the port cannot have counts as the slowest", 0, 50 + 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EpromReplyWindowMs(c.baud), c.windowMs);
    }
}

TEST(SerialReplies, FindsTheClockReplyAmongFrames) {
    const std::string reply = ClockReply("1", "25", "12", "24", "13", "45", "30");
    ASSERT_EQ(reply.size(), 35u);
    EXPECT_EQ(FindClockReply(reply), 0u);
    EXPECT_EQ(FindClockReply("@V012" + reply + "@W0"), 5u);
    // One byte short of the 35: the caller has to go on reading, not take what is there.
    EXPECT_FALSE(FindClockReply(reply.substr(0, 34)).has_value());
    std::string moved = reply;
    // Group 3 starts at byte 15, so its marker is at 16. The length is still right, which shows
    // that the markers are checked as well.
    moved[16] = 'x'; // the "r" marker
    EXPECT_FALSE(FindClockReply(moved).has_value());
}

// Covers the date order, the century, the ranges and damaged fields. With order '3' the first
// value is the day, so 25 then 12 is valid, while order '1' makes the same bytes month 25 and
// fails.
TEST(SerialReplies, ReadsTheDateAndTime) {
    struct Case {
        const char* name;
        std::string reply;
        bool ok;
        UnitDateTime time;
    };
    // Years up to 49 fall in the 2000s and from 50 in the 1900s. In the case with leading digits
    // "1x" reads as 1, and "0x" and "x9" both as 0, giving 5 January 2025 at midnight. The missing
    // marker replaces three bytes with three, so the length stays 35 and cannot be the reason for
    // the refusal.
    const Case cases[] = {
        {"month first",
         ClockReply("1", "25", "12", "24", "13", "45", "30"),
         true,
         {2025, 12, 24, 13, 45, 30}},
        {"day first: 25 then 12 is 25 December",
         ClockReply("3", "24", "25", "12", "00", "00", "00"),
         true,
         {2024, 12, 25, 0, 0, 0}},
        {"the same bytes month first: month 25",
         ClockReply("1", "24", "25", "12", "00", "00", "00"),
         false,
         {}},
        {"year 49 is 2049",
         ClockReply("1", "49", "01", "01", "00", "00", "00"),
         true,
         {2049, 1, 1, 0, 0, 0}},
        {"year 50 is 1950",
         ClockReply("1", "50", "01", "01", "00", "00", "00"),
         true,
         {1950, 1, 1, 0, 0, 0}},
        {"minute 60", ClockReply("1", "25", "01", "01", "00", "60", "00"), false, {}},
        {"hour 24", ClockReply("1", "25", "01", "01", "24", "00", "00"), false, {}},
        {"second 60", ClockReply("1", "25", "01", "01", "00", "00", "60"), false, {}},
        {"day 0", ClockReply("1", "25", "01", "00", "00", "00", "00"), false, {}},
        // Setting the PC's clock to a day the month does not have would move it elsewhere.
        {"31 April", ClockReply("1", "25", "04", "31", "00", "00", "00"), false, {}},
        {"29 February of a leap year",
         ClockReply("1", "24", "02", "29", "00", "00", "00"),
         true,
         {2024, 2, 29, 0, 0, 0}},
        {"29 February of another year",
         ClockReply("1", "25", "02", "29", "00", "00", "00"),
         false,
         {}},
        {"a field that is no number reads its leading digits",
         ClockReply("1", "25", "1x", "05", "0x", "x9", "00"),
         true,
         {2025, 1, 5, 0, 0, 0}},
        {"a marker missing",
         "@x0" + ClockReply("1", "25", "01", "01", "00", "00", "00").substr(3),
         false,
         {}},
        {"too short", ClockReply("1", "25", "01", "01", "00", "00", "00").substr(0, 34), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto time = ParseClockReply(c.reply);
        // Stops the test on a mismatch, because value() below needs a result that succeeded. Cases
        // expected to fail have an empty time that is not compared.
        ASSERT_EQ(time.ok(), c.ok);
        if (!c.ok) {
            continue;
        }
        const UnitDateTime& t = time.value();
        EXPECT_EQ(t.year, c.time.year);
        EXPECT_EQ(t.month, c.time.month);
        EXPECT_EQ(t.day, c.time.day);
        EXPECT_EQ(t.hour, c.time.hour);
        EXPECT_EQ(t.minute, c.time.minute);
        EXPECT_EQ(t.second, c.time.second);
    }
}

} // namespace
