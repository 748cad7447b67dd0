// The keys and time words of the schedule records, the six events of a day record, and the
// removal of an owner's schedule with every date it holds.

#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CTimeofDaySchedule.h"
#include "platform/archive/MapWordToOb.h"

#include <gtest/gtest.h>

namespace {

namespace sch = mor::schedules;

// Times are stored as (hour + 1) * 100 + (minute + 1), so 08:30 becomes 9 * 100 + 31 = 931 and
// midnight is 101, leaving 0 free to mean not set.
TEST(ScheduleRecords, KeysAndTimesAreEncodedAsStored) {
    struct Case {
        const char* name;
        int value;
        int expected;
    };
    // These are variables because StoredEventTime changes its arguments. They hold the hour and
    // minute already raised by one, so 24 and 59 stand for 23:58. The table's initializers run in
    // order, so the changes are done before the checks below.
    int hourAlone = 9;
    int noMinute = 0;
    int noHour = 0;
    int minuteAlone = 31;
    int lateHour = 24;
    int lateMinute = 59;
    int lastHour = 24;
    int lastMinute = 56;
    const Case cases[] = {
        {"00:00 is 101", sch::MinuteValue(0, 0), 101},
        {"08:30 is 931", sch::MinuteValue(8, 30), 931},
        {"23:59 is 2460", sch::MinuteValue(23, 59), 2460},
        {"an hour alone is not set", sch::StoredEventTime(hourAlone, noMinute), 0},
        {"a minute alone is not set", sch::StoredEventTime(noHour, minuteAlone), 0},
        {"23:58 is kept as 23:54", sch::StoredEventTime(lateHour, lateMinute), 2455},
        {"23:55 is kept as it is", sch::StoredEventTime(lastHour, lastMinute), 2456},
        {"group 1 is owner 0", 0, 0},
        {"camera 0 is owner 1000", sch::CameraOwnerKey(0), 1000},
        {"keypad 0 is owner 2000", sch::KeypadOwnerKey(0), 2000},
        {"25 December of holiday 2 is 21225", sch::HolidayDateKey(2, 12, 25), 21225},
        {"1 January of holiday 1 is 10101", sch::HolidayDateKey(1, 1, 1), 10101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, c.expected);
    }
    // The rows show what was stored.
    EXPECT_EQ(hourAlone, 0);
    EXPECT_EQ(minuteAlone, 0);
    EXPECT_EQ(lateMinute, 55);
    // A date key is holiday * 10000 + month * 100 + day; the text drops the holiday part and
    // leaves 1225 as 12/25.
    EXPECT_EQ(sch::HolidayDateText(21225, 2), "12/25");
}

TEST(ScheduleRecords, EventsOneToThreeUseTheSiteWordsAndFourToSixTheRun) {
    CTimeofDaySchedule record;
    for (int event = 1; event <= sch::kEvents; ++event) {
        // Functions run from 10 to 60 and times from 101 to 106, so no two values match and a word
        // written twice would show.
        sch::SetEventFunction(record, event, static_cast<uint16_t>(event * 10));
        sch::SetEventTime(record, event, static_cast<uint16_t>(100 + event));
    }
    EXPECT_EQ(record.m_Word2, 10);
    EXPECT_EQ(record.m_Word3, 20);
    EXPECT_EQ(record.m_Word4, 30);
    EXPECT_EQ(record.GetWord(0), 40);
    EXPECT_EQ(record.GetWord(2), 60);
    // All six times lie in the run after the three functions, at word event + 2: event 1 in word
    // 3, event 6 in word 8.
    EXPECT_EQ(record.GetWord(3), 101);
    EXPECT_EQ(record.GetWord(8), 106);
    // This word must stay untouched by the six events.
    EXPECT_EQ(record.GetWord(sch::kSiteFunctionWord), 0);
    for (int event = 1; event <= sch::kEvents; ++event) {
        EXPECT_EQ(sch::EventFunction(record, event), event * 10);
        EXPECT_EQ(sch::EventTime(record, event), 100 + event);
    }
}

TEST(ScheduleRecords, RemovingAScheduleTakesEveryDateEvenPastTen) {
    CLocatorDoc doc;
    CMapWordToOb& dayMap = sch::DayMapFor(doc, 1005);
    dayMap.SetAt(1, sch::NewScheduleRecord());
    // A file may hold more dates than the dialog lets one make.
    for (int day = 1; day <= 14; ++day) {
        dayMap.SetAt(sch::HolidayDateKey(3, 7, day), sch::NewScheduleRecord());
    }
    dayMap.SetAt(sch::HolidayDateKey(1, 7, 1), sch::NewScheduleRecord());
    sch::RemoveHolidayDates(dayMap, 3);
    // Of 16 records, the 14 with keys 30701 to 30714 go. The day record under key 1 and holiday
    // 1's date 10701 stay.
    EXPECT_EQ(dayMap.GetCount(), 2);
    sch::DeleteOwnerSchedule(doc, 1005);
    EXPECT_EQ(doc.m_Schedules.Get(1005), nullptr);
    // Another owner is left alone.
    sch::DayMapFor(doc, 4).SetAt(2, sch::NewScheduleRecord());
    // Deleting an owner whose schedule is already gone must be harmless and must not touch owner
    // 4.
    sch::DeleteOwnerSchedule(doc, 1005);
    EXPECT_NE(sch::DayMapOf(doc, 4), nullptr);
}

} // namespace
