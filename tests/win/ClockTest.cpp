/*
 * Checks the replaceable clock and the 16-bit millisecond wait. A FakeClock starts from a given
 * local time and tick count, and Advance moves both together; ScopedClock makes it the one
 * CurrentClock returns until the scope ends. Scopes nest, and each must end before the clock it
 * points to is destroyed. Most tests call a clock object directly, so they leave the current clock
 * alone, and ExpectTime compares the results as calendar numbers.
 */
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <climits>

using namespace std::chrono_literals;
using mor::win::Clock;
using mor::win::CurrentClock;
using mor::win::FakeClock;
using mor::win::MakeLocalTime;
using mor::win::ScopedClock;

namespace {

// Values are as a calendar shows them, with the full year and months from 1; weekday counts from
// Sunday as 0.
struct Fields {
    int year, month, day, hour, minute, second, weekday;
};

// std::tm counts years from 1900 and months from 0, so April 2024 is stored as 124 and 3 and is
// converted before comparing.
void ExpectTime(const std::tm& time, const Fields& f) {
    EXPECT_EQ(time.tm_year + 1900, f.year);
    EXPECT_EQ(time.tm_mon + 1, f.month);
    EXPECT_EQ(time.tm_mday, f.day);
    EXPECT_EQ(time.tm_hour, f.hour);
    EXPECT_EQ(time.tm_min, f.minute);
    EXPECT_EQ(time.tm_sec, f.second);
    EXPECT_EQ(time.tm_wday, f.weekday);
}

TEST(Clock, AFakeClockReplacesTheCurrentOneForAScope) {
    Clock* system = &CurrentClock();
    EXPECT_NE(dynamic_cast<mor::win::SystemClock*>(system), nullptr);
    {
        FakeClock fake(MakeLocalTime(2024, 4, 18, 14, 5, 9), 1000);
        // Declared after the fake, so it is destroyed first and the fake is never current after
        // its own end.
        ScopedClock scope(fake);
        EXPECT_EQ(&CurrentClock(), &fake);
        ExpectTime(CurrentClock().LocalTime(), {2024, 4, 18, 14, 5, 9, 4});
        EXPECT_EQ(CurrentClock().TickCountMs(), 1000u);
        {
            FakeClock inner(MakeLocalTime(2000, 1, 1, 0, 0, 0));
            ScopedClock nested(inner);
            EXPECT_EQ(&CurrentClock(), &inner);
        }
        // Ending the inner scope brings back the clock that was current before it, not the system
        // clock.
        EXPECT_EQ(&CurrentClock(), &fake);
    }
    EXPECT_EQ(&CurrentClock(), system);
}

TEST(Clock, AdvancingMovesTimeAndTicksAcrossCalendarBoundaries) {
    struct Case {
        const char* name;
        Fields start;
        std::chrono::milliseconds step;
        Fields end;
    };
    const Case cases[] = {
        {"half seconds add up", {2024, 4, 18, 14, 5, 9, 4}, 1500ms, {2024, 4, 18, 14, 5, 10, 4}},
        {"new year", {2023, 12, 31, 23, 59, 59, 0}, 1000ms, {2024, 1, 1, 0, 0, 0, 1}},
        {"leap day", {2024, 2, 28, 23, 0, 0, 3}, 3600s, {2024, 2, 29, 0, 0, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fields& s = c.start;
        // The start's weekday is not passed on; only the end's is checked. The ticks begin 256
        // below the 32-bit limit, so every step wraps: 1000 ms leads to 744.
        FakeClock clock(MakeLocalTime(s.year, s.month, s.day, s.hour, s.minute, s.second),
                        0xFFFFFF00u);
        clock.Advance(c.step);
        ExpectTime(clock.LocalTime(), c.end);
        // The tick count wraps like a 32-bit millisecond counter.
        EXPECT_EQ(clock.TickCountMs(), uint32_t(0xFFFFFF00u + uint32_t(c.step.count())));
    }
    FakeClock clock(MakeLocalTime(2024, 4, 18, 14, 5, 9));
    // Two steps of 600 ms make 1.2 s, so second 9 becomes 10. Dropping the fraction at each call
    // would leave it at 9.
    clock.Advance(600ms);
    clock.Advance(600ms);
    ExpectTime(clock.LocalTime(), {2024, 4, 18, 14, 5, 10, 4});
}

TEST(Clock, SettingTheTimeOnAFakeSucceedsOrFailsAsToldWithItsReason) {
    FakeClock clock(MakeLocalTime(2024, 4, 18, 14, 5, 9));
    ASSERT_TRUE(clock.SetLocalTime(MakeLocalTime(2024, 5, 1, 8, 0, 0)).ok());
    ExpectTime(clock.LocalTime(), {2024, 5, 1, 8, 0, 0, 3});

    clock.FailSetLocalTime("Operation not permitted");
    const auto refused = clock.SetLocalTime(MakeLocalTime(2030, 1, 1, 0, 0, 0));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "Operation not permitted");
    // The refused attempt leaves the earlier time in place but still counts as a call, hence 2
    // below.
    ExpectTime(clock.LocalTime(), {2024, 5, 1, 8, 0, 0, 3});
    EXPECT_EQ(clock.SetLocalTimeCalls(), 2);
}

TEST(Clock, TheSystemClockRefusesATimeItCannotRepresent) {
    mor::win::SystemClock clock;
    std::tm impossible = MakeLocalTime(2024, 1, 1, 0, 0, 0);
    // This is the real clock, so the year is chosen to be refused; an acceptable time could change
    // the machine's own where the process has the right to.
    impossible.tm_year = INT_MAX;
    const auto result = clock.SetLocalTime(impossible);
    ASSERT_FALSE(result.ok());
    EXPECT_FALSE(result.error().message.empty());
}

TEST(WaitMilliseconds, TheCountIsTakenAsSixteenBits) {
    struct Case {
        unsigned count;
        unsigned waits;
    };
    // The count is taken modulo 65536: 65535 is the longest wait, 65536 gives 0 and 70000 gives
    // 4464.
    const Case cases[] = {{0, 0}, {1, 1}, {65535, 65535}, {65536, 0}, {70000, 4464}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(mor::win::WaitMillisecondsOf(c.count), c.waits);
    }
    // Returns: 65536 is a wait of nothing.
    mor::win::WaitMilliseconds(65536);
}

} // namespace
