// The schedule runner on a fake clock: which events fire, in what order, how often, and what
// they do to the alarm states, the event lines and the send queue.

#include "support/FakeConsoleServices.h"
#include "support/FakeScheduleRunnerHost.h"

#include "console/devices/AlarmState.h"
#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CTimeofDaySchedule.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace State = mor::devices::AlarmState;
namespace sch = mor::schedules;
using mor::win::MakeLocalTime;

// The key is zero-based while the event lines count from one, so key 2 appears in the expected
// texts as "Updating Alarm Group 3".
constexpr int kGroup = 2; // "Group 3"
constexpr int kCamera = 12;
// Day types in the records run to 7 for Sunday, with Friday at 5. The runner's own LastDay()
// counts from Sunday as 1, so the same Friday is 6 there; the two numberings must not be mixed.
constexpr int kFriday = 5;
constexpr int kSunday = 7;
// These are the event functions of a group. Camera events in the tables also carry 0, but what a
// camera sends is set by the site function of its record, not by this value.
constexpr uint16_t kArm = 0;
constexpr uint16_t kShunt = 1;

// Hour and minute are plain clock values here; AddDay encodes them with MinuteValue before they
// reach a record.
struct Event {
    uint16_t function;
    int hour;
    int minute;
};

struct Day {
    // Group indexes and camera keys share one number space, because AddDay passes either of them
    // to DayMapFor. A camera must therefore go through CameraOwnerKey first, or its number would
    // be read as a group's.
    int owner; // group index or camera owner key
    int dayType;
    std::vector<Event> events;
};

// One call of the runner at a given time. The flags act before the clock is set, and both default
// to off, so {At(9, 0)} is a plain pass at nine.
struct Step {
    std::tm at;
    bool login = false;       // the markers go back to 0 first
    bool operatorArm = false; // the operator arms alarm 7 first
};

// A document with group 3 (alarms 7 and 9, both set up) and camera 12, on a current map,
// and a runner on the fake services.
struct World {
    World() {
        services.document = &doc;
        // The raw pointer is taken before the move, since the runner owns the host from then on.
        // It stays usable for as long as the runner lives, which here is the whole life of the
        // World.
        auto fake = std::make_unique<FakeScheduleRunnerHost>();
        host = fake.get();
        runner = std::make_unique<CTimeScheduleRunner>(services, std::move(fake), 0);
        for (int alarm : {7, 9}) {
            doc.m_AlarmSites.SetAt(static_cast<uint16_t>(alarm), new CAlarmSite);
        }
        auto* members = new CMapStringToString;
        // The entry "-1" holds the group's name and is not an alarm; the expected event lines name
        // only alarms 7 and 9.
        members->SetAt("-1", "Front");
        members->SetAt("7", "7");
        members->SetAt("9", "9");
        doc.m_ScheduleGroups.SetAt(kGroup, members);
        doc.m_Cameras.SetAt(kCamera, new CFixedCmraSite);
        doc.m_pCurrentMap = &map;
    }
    // The map is a member, not a heap object, and is destroyed before doc because it is declared
    // after it. Clearing the pointer keeps the document from being torn down with the address of a
    // map that is already gone.
    ~World() { doc.m_pCurrentMap = nullptr; }
    // The services point at this World's doc and the doc at its map, so a copy would hold pointers
    // into the original.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Builds one record and files it under its day type in the owner's map. A second Day with the
    // same owner and day type would take the first one's place, so the cases give each record of
    // an owner its own type. The default site function 1 is what makes the camera commands in the
    // first table read "012R00~".
    void AddDay(const Day& day, uint16_t siteFunction = 1) {
        CMapWordToOb& dayMap = sch::DayMapFor(doc, static_cast<uint16_t>(day.owner));
        CTimeofDaySchedule* record = sch::NewScheduleRecord();
        record->m_Word1 = static_cast<uint16_t>(day.dayType);
        record->SetWord(siteFunction, sch::kSiteFunctionWord);
        // Events are numbered from 1 in the order they are listed, which need not be time order;
        // one case lists 08:00 ahead of 07:00 for that reason.
        int n = 1;
        for (const Event& event : day.events) {
            sch::SetEventFunction(*record, n, event.function);
            sch::SetEventTime(*record, n,
                              static_cast<uint16_t>(sch::MinuteValue(event.hour, event.minute)));
            ++n;
        }
        dayMap.SetAt(static_cast<uint16_t>(day.dayType), record);
    }
    // Marks a date as a holiday for the owner by the presence of its key alone: the record filed
    // there gets no events. The events of the day come from a separate record, day type 11 for
    // holiday 1 and 12 for holiday 2, in the same map.
    void AddDate(int owner, uint16_t key) {
        sch::DayMapFor(doc, static_cast<uint16_t>(owner)).SetAt(key, sch::NewScheduleRecord());
    }
    bool Shunted(int alarm) const {
        return (host->states.Get(alarm).value() & State::Shunted) != 0;
    }
    long Count(const std::string& line) const {
        // The result is kept in a local so that begin and end belong to the same container. Only
        // whole lines that match exactly are counted.
        const auto events = services.Events();
        return std::count(events.begin(), events.end(), line);
    }

    FakeConsoleServices services;
    CLocatorDoc doc;
    CPlan map;
    FakeScheduleRunnerHost* host = nullptr;
    // Declared last so that it is destroyed first, while the services it was built on still exist.
    std::unique_ptr<CTimeScheduleRunner> runner;
};

// Runs the steps on the world's clock.
void RunSteps(World& w, const std::vector<Step>& steps) {
    // The order within a step matters: the operator's change and the login come first, so that the
    // pass that follows sees both. The runner keeps its markers from one step to the next unless a
    // login clears them.
    for (const Step& step : steps) {
        if (step.operatorArm) {
            // Only alarm 7 is armed, directly in the state table, so no event line is written and
            // no group update is counted for it.
            w.host->states.ClearBits(7, State::Shunted);
        }
        if (step.login) {
            w.runner->ForgetLastPass();
        }
        w.services.clock.SetLocal(step.at);
        w.runner->CheckTimeSchedules();
    }
}

// The expectations hold after the last step. Alarm 7 stands for the group's state, groupUpdates is
// the number of group events that fired over all steps, and commands is the whole send queue in
// order.
struct Case {
    const char* name;
    std::vector<Day> days;
    std::vector<std::pair<int, uint16_t>> dates; // owner, date key
    std::vector<Step> steps;
    bool shunted7;
    long groupUpdates;
    std::vector<std::string> commands;
};

// 18 April 2003 is a Friday.
std::tm At(int hour, int minute, int second = 0, int day = 18) {
    return MakeLocalTime(2003, 4, day, hour, minute, second);
}

TEST(TimeScheduleRunner, EventsFireOnceInTimeOrderOnTheirDays) {
    const int cam = sch::CameraOwnerKey(kCamera);
    // In the clock-back case the pass at 10:30 fires the 10:00 event; 09:00 and 10:15 lie before
    // the last minute processed, and 10:31 passes it with no event in between, so the count stays
    // 1. In the login case the pass at 14:30 fires three group events and the camera's; the login
    // makes 15:00 fire the three again, giving 6 updates, with the 14:00 shunt undoing the
    // operator's arming, while the queue still holds one command.
    const Case cases[] = {
        {"a catch-up pass applies the events in their order: arm 08:00, shunt 08:30",
         {{kGroup, kFriday, {{kArm, 8, 0}, {kShunt, 8, 30}}}},
         {},
         {{At(9, 0)}},
         true,
         2,
         {}},
        {"a catch-up pass goes by time, not by event number: shunt 08:00, arm 07:00",
         {{kGroup, kFriday, {{kShunt, 8, 0}, {kArm, 7, 0}}}},
         {},
         {{At(9, 0)}},
         true,
         2,
         {}},
        {"time order holds across the records of the day",
         {{kGroup, kFriday, {{kShunt, 8, 0}}}, {kGroup, sch::kAllDays, {{kArm, 7, 0}}}},
         {},
         {{At(9, 0)}},
         true,
         2,
         {}},
        {"an event at 14:30 fires once over three calls in its minute",
         {{kGroup, kFriday, {{kShunt, 14, 30}}}, {cam, kFriday, {{0, 14, 30}}}},
         {},
         {{At(14, 30, 0)}, {At(14, 30, 21)}, {At(14, 30, 42)}},
         true,
         1,
         {"012R00~"}},
        {"a date of holiday 1 with its record replaces the day's records",
         {{kGroup, kFriday, {{kShunt, 8, 0}}}, {kGroup, 11, {{kArm, 7, 0}}}},
         {{kGroup, sch::HolidayDateKey(1, 4, 18)}},
         {{At(9, 0)}},
         false,
         1,
         {}},
        {"a date of holiday 1 without its record leaves the day's records",
         {{kGroup, kFriday, {{kShunt, 8, 0}}}},
         {{kGroup, sch::HolidayDateKey(1, 4, 18)}},
         {{At(9, 0)}},
         true,
         1,
         {}},
        {"a holiday record without today's date does not apply",
         {{kGroup, kFriday, {{kShunt, 8, 0}}}, {kGroup, 11, {{kArm, 8, 30}}}},
         {{kGroup, sch::HolidayDateKey(1, 12, 25)}},
         {{At(9, 0)}},
         true,
         1,
         {}},
        {"holidays 1 and 2 on one date both apply, holiday 1 first",
         {{kGroup, 11, {{kShunt, 8, 0}}}, {kGroup, 12, {{kArm, 8, 0}}}},
         {{kGroup, sch::HolidayDateKey(1, 4, 18)}, {kGroup, sch::HolidayDateKey(2, 4, 18)}},
         {{At(9, 0)}},
         false,
         2,
         {}},
        {"setting the clock back fires nothing until it passes the last minute processed",
         {{kGroup, kFriday, {{kShunt, 10, 0}}}, {cam, kFriday, {{0, 10, 0}}}},
         {},
         {{At(10, 30)}, {At(9, 0)}, {At(10, 15)}, {At(10, 31)}},
         true,
         1,
         {"012R00~"}},
        {"a change of day starts the day afresh",
         {{kGroup, sch::kAllDays, {{kShunt, 10, 0}}}, {cam, sch::kAllDays, {{0, 10, 0}}}},
         {},
         {{At(10, 30)}, {At(10, 30, 0, 19)}},
         true,
         2,
         {"012R00~", "012R00~"}},
        {"the weekend record applies on Sunday, the weekday's does not",
         {{kGroup, sch::kWeekdays, {{kShunt, 8, 0}}},
          {kGroup, sch::kWeekends, {{kArm, 8, 0}}},
          {kGroup, kSunday, {{kShunt, 7, 0}}}},
         {},
         {{At(9, 0, 0, 20)}},
         false,
         2,
         {}},
        {"a login catches the groups up and repeats no camera command",
         {{kGroup, kFriday, {{kShunt, 8, 0}, {kArm, 12, 0}, {kShunt, 14, 0}}},
          {cam, kFriday, {{0, 9, 0}}}},
         {},
         {{At(14, 30)}, {At(15, 0), true, true}},
         true,
         6,
         {"012R00~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh World for each case, so no markers, states or queued commands carry over.
        World w;
        for (const Day& day : c.days) {
            w.AddDay(day);
        }
        for (const auto& [owner, key] : c.dates) {
            w.AddDate(owner, key);
        }
        RunSteps(w, c.steps);
        EXPECT_EQ(w.Shunted(7), c.shunted7);
        EXPECT_EQ(w.Count("Updating Alarm Group 3"), c.groupUpdates);
        EXPECT_EQ(w.services.sendQueue.Entries(), c.commands);
    }
}

TEST(TimeScheduleRunner, AGroupEventWritesItsLinesFromTheStatesItChanged) {
    // The states are those before the pass, and events is the complete list of lines in order. The
    // two counts are read from the host's counters: shuntedCount moves from 0 by one for each
    // member whose state changes, down to -1 when one is armed, and ackedCount starts from 1, so
    // it drops to 0 when acknowledged alarm 9 is shunted.
    struct Case {
        const char* name;
        int shuntActiveAlarm; // -1: not set
        uint16_t function;
        uint32_t state7;
        uint32_t state9;
        bool hasView;
        std::vector<std::string> events;
        bool shunted7;
        std::vector<int> removed;
        int shuntedCount;
        int ackedCount;
    };
    const std::string by = "\tby time schedule";
    const Case cases[] = {
        {"by default an active member is reported and stays armed",
         -1,
         kShunt,
         State::Active,
         0,
         true,
         {"Updating Alarm Group 3", "ALARM 7 Active, Not Shunted" + by, "ALARM 9 Shunted" + by},
         false,
         {},
         1,
         1},
        {"a restored member counts as active too",
         0,
         kShunt,
         State::Restored,
         0,
         true,
         {"Updating Alarm Group 3", "ALARM 7 Active, Not Shunted" + by, "ALARM 9 Shunted" + by},
         false,
         {},
         1,
         1},
        {"with ShuntActiveAlarm an active member leaves the active list and is shunted",
         1,
         kShunt,
         State::Active,
         State::Acknowledged,
         true,
         {"Updating Alarm Group 3", "ALARM 7 Shunted" + by, "ALARM 9 Acknowledged and Shunted" + by,
          "ALARM 9 Shunted" + by},
         true,
         {7},
         2,
         0},
        {"without a view the active member is named NoView and still shunted",
         1,
         kShunt,
         State::Active,
         0,
         false,
         {"Updating Alarm Group 3", "NoView", "ALARM 7 Shunted" + by, "ALARM 9 Shunted" + by},
         true,
         {},
         2,
         1},
        {"shunting a shunted member records nothing for it",
         -1,
         kShunt,
         State::Shunted,
         State::Shunted,
         true,
         {"Updating Alarm Group 3"},
         true,
         {},
         0,
         1},
        {"arming members that are not shunted records only the group line",
         -1,
         kArm,
         0,
         State::Active,
         true,
         {"Updating Alarm Group 3"},
         false,
         {},
         0,
         1},
        {"arming a shunted member records it",
         -1,
         kArm,
         State::Shunted | State::Active,
         0,
         true,
         {"Updating Alarm Group 3", "ALARM 7 Armed" + by},
         false,
         {},
         -1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // The value is written after the World has built its runner, so the cases that set 1 pass
        // only if the setting is read later than construction. With -1 nothing is stored and the
        // runner's default applies, which gives the same result as a stored 0.
        if (c.shuntActiveAlarm >= 0) {
            ASSERT_TRUE(w.services.store
                            .WriteInt(FakeConsoleServices::kSettingsKey, "Settings",
                                      "ShuntActiveAlarm", c.shuntActiveAlarm)
                            .ok());
        }
        w.host->hasView = c.hasView;
        // Starting from 1 lets the count go down by one without passing below zero.
        w.host->acknowledged = 1;
        w.host->states.Store(7, c.state7 | State::OnCurrentMap);
        w.host->states.Store(9, c.state9);
        w.AddDay({kGroup, kFriday, {{c.function, 8, 0}}});
        RunSteps(w, {{At(9, 0)}});
        EXPECT_EQ(w.services.Events(), c.events);
        EXPECT_EQ(w.Shunted(7), c.shunted7);
        EXPECT_EQ(w.host->removed, c.removed);
        EXPECT_EQ(w.host->shunted.load(), c.shuntedCount);
        EXPECT_EQ(w.host->acknowledged.load(), c.ackedCount);
        // A shunt clears the acknowledgement; the report bits stay.
        if (c.shunted7 && c.function == kShunt) {
            EXPECT_EQ(w.host->states.Get(7).value() & State::Acknowledged, 0u);
        }
    }
}

TEST(TimeScheduleRunner, ACameraEventSendsItsFunctionOrMacro) {
    struct Case {
        const char* name;
        uint16_t siteFunction;
        bool currentMap;
        std::vector<std::string> commands;
    };
    // A command is the camera number in three digits, the function's character, then "00~". Site
    // functions from 512 on name macros by index: 513 is entry 1, and 520 is entry 8, past the two
    // entries added below. Each macro command is followed by two "000 00~" fillers, so the two
    // commands of "Lights" make six entries.
    const Case cases[] = {
        {"function 1 is R at the camera's address", 1, true, {"012R00~"}},
        {"function 12 is a caret", 12, true, {"012^00~"}},
        {"function 86 is a backslash", 86, true, {"012\\00~"}},
        {"function 157 is the last letter, v", 157, true, {"012v00~"}},
        {"a function without a letter sends nothing", 4, true, {}},
        {"function 160 sends nothing", 160, true, {}},
        {"macro 1 goes with its fillers",
         513,
         true,
         {"001A00~", "000 00~", "000 00~", "002B00~", "000 00~", "000 00~"}},
        {"macro 0 is no macro", 512, true, {}},
        {"a macro past the list sends nothing", 520, true, {}},
        {"no current map sends nothing", 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // This entry takes index 0, which is never sent, and so puts "Lights" at index 1. The text
        // before the tab is the macro's name, the rest its commands run together.
        w.doc.m_Macros.Add("none\t000X00~");
        w.doc.m_Macros.Add("Lights\t001A00~002B00~");
        if (!c.currentMap) {
            w.doc.m_pCurrentMap = nullptr;
        }
        w.AddDay({sch::CameraOwnerKey(kCamera), kFriday, {{0, 8, 0}}}, c.siteFunction);
        // No step sets the clock, so the test relies on the fake clock starting on a Friday at
        // 08:00 or later. The event counts as work done even when its function sends nothing; only
        // the lack of a current map gives 0.
        EXPECT_EQ(w.runner->CheckTimeSchedules(), c.currentMap ? 1 : 0);
        EXPECT_EQ(w.services.sendQueue.Entries(), c.commands);
    }
}

TEST(TimeScheduleRunner, TheMarkersAreTheWeekdayAndTheEncodedMinute) {
    World w;
    struct Step {
        const char* name;
        std::tm at;
        int day;
        int minute;
        int workDone;
    };
    // The minute is encoded as (hour + 1) * 100 + minute + 1: 09:30 gives 10 * 100 + 31 = 1031,
    // and the day runs from 101 to 2460. No real minute is 0, which leaves 0 free for cleared
    // markers. The day counts from Sunday as 1. This World has no schedules, so a workDone of 1
    // comes from the disk check alone.
    const Step steps[] = {
        {"the first check, Friday 09:30", MakeLocalTime(2003, 4, 18, 9, 30, 0), 6, 1031, 0},
        {"later in the same minute", MakeLocalTime(2003, 4, 18, 9, 30, 59), 6, 1031, 0},
        {"09:34 is a disk-check minute", MakeLocalTime(2003, 4, 18, 9, 34, 0), 6, 1035, 1},
        {"Saturday", MakeLocalTime(2003, 4, 19, 9, 31, 0), 7, 1032, 0},
        {"Sunday midnight", MakeLocalTime(2003, 4, 20, 0, 0, 0), 1, 101, 0},
        {"the last minute of Sunday is a disk-check minute", MakeLocalTime(2003, 4, 20, 23, 59, 0),
         1, 2460, 1},
    };
    // All steps share one World, so each starts from the markers the last one left. On Saturday
    // the minute goes down from 1035 to 1032, which is accepted because the day has changed.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        w.services.clock.SetLocal(step.at);
        EXPECT_EQ(w.runner->CheckTimeSchedules(), step.workDone);
        EXPECT_EQ(w.runner->LastDay(), step.day);
        EXPECT_EQ(w.runner->LastMinute(), step.minute);
    }
}

} // namespace
