// The schedule runner keeps the day and minute of its last check by the application's clock.

#include "support/FakeConsoleServices.h"

#include "console/dialogs/schedules/CTimeScheduleRunner.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeScheduleRunner, EachCheckMovesTheMarkersToTheServicesClock) {
    FakeConsoleServices services;
    CTimeScheduleRunner runner(services, 0);
    // As a login leaves them: the next check runs at once.
    LastScheduleDay = 0;
    LastScheduleMinute = 0;
    struct Step {
        const char* name;
        std::tm at;
        int day;
        int minute;
    };
    using mor::win::MakeLocalTime;
    const Step steps[] = {
        {"the first check", MakeLocalTime(2003, 4, 18, 9, 30, 0), 18, 930},
        {"later in the same minute", MakeLocalTime(2003, 4, 18, 9, 30, 59), 18, 930},
        {"the next minute", MakeLocalTime(2003, 4, 18, 9, 31, 0), 18, 931},
        {"the same minute a day later", MakeLocalTime(2003, 4, 19, 9, 31, 0), 19, 931},
        {"midnight", MakeLocalTime(2003, 4, 20, 0, 0, 0), 20, 0},
        {"the last minute of a day", MakeLocalTime(2003, 4, 20, 23, 59, 0), 20, 2359},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        services.clock.SetLocal(step.at);
        runner.CheckTimeSchedules();
        EXPECT_EQ(LastScheduleDay, step.day);
        EXPECT_EQ(LastScheduleMinute, step.minute);
    }
    LastScheduleDay = 0;
    LastScheduleMinute = 0;
}

} // namespace
