// Shunt, Arm, Stand By and the group forms of Shunt and Arm on one alarm: the state bits, the
// counters, the active list and the activity line, on a real state table.

#include "console/mapview/AlarmArming.h"
#include "console/devices/AlarmStateTable.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/AlarmCounters.h"
#include "console/site/CAlarmSite.h"
#include "platform/archive/MapStringToString.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace mor::mapview {
namespace {

namespace State = mor::devices::AlarmState;
using enum ArmingCommand;

// One-letter names keep the before and after words in the tables below short enough to read as
// sums of bits.
constexpr uint32_t A = State::Active;
constexpr uint32_t R = State::Restored;
constexpr uint32_t K = State::Acknowledged;
constexpr uint32_t S = State::Shunted;
constexpr uint32_t T = State::Trouble;
constexpr uint32_t B = State::Standby;
// Configuration bits ride along unchanged.
constexpr uint32_t Config = State::IsAlarmPoint | State::Monitored;

// Stands in for the host and writes each call down as text in the order it came, so a test can
// compare the whole sequence: a missing, extra or misplaced call fails the same comparison.
class RecordingHost : public ArmingHost {
public:
    void AddActiveAlarm(int point) override { calls.push_back("add " + std::to_string(point)); }
    void RemoveActiveAlarm(int point) override {
        calls.push_back("remove " + std::to_string(point));
    }
    void AddActivity(const std::string& text) override { calls.push_back("activity " + text); }
    void RedrawAlarm(int point) override { calls.push_back("redraw " + std::to_string(point)); }
    std::vector<std::string> calls;
};

// Each row runs one command on alarm 12 alone. The word, both counters and the host calls are
// checked together, because a command has to keep all of them in step.
TEST(AlarmArming, EachCommandChangesTheWordCountersActiveListAndActivity) {
    struct Case {
        const char* name;
        ArmingCommand command;
        uint32_t before;
        // The before and after words leave out the configuration bits. The loop adds them to both,
        // so every row also checks that a command preserves them.
        uint32_t after;
        // Change expected from the starting value of 5, not an absolute count. A shunt of A | K
        // gives A | S with -1 here and +1 in shunted, so the counters end at 4 and 6.
        int acked;
        int shunted;
        std::vector<std::string> calls; // without the redraw and activity of a recorded step
        // False for rows that expect neither a redraw nor an activity line. That covers members a
        // group shunt passes over, and also a group arm that ends standby: there the word does
        // change, from B to 0, but silently.
        bool record;
    };
    // The list calls follow from the words. An alarm that becomes active, unacknowledged and
    // unshunted through arming is added, so A | S to A expects "add 12". With A | B to A nothing
    // is added, since standby had not taken it off the list.
    const Case cases[] = {
        {"shunt of an active unacknowledged alarm takes it off the list, Active stays",
         Shunt,
         A,
         A | S,
         0,
         1,
         {"remove 12"},
         true},
        {"shunt of an acknowledged alarm leaves the list alone",
         Shunt,
         A | K,
         A | S,
         -1,
         1,
         {},
         true},
        {"shunt of a restored alarm not acknowledged", Shunt, A | R, A | R | S, 0, 1, {}, true},
        {"shunt ends standby, keeps trouble", Shunt, B | T, T | S, 0, 1, {}, true},
        {"arm of a shunted alarm still in alarm puts it back on the list",
         Arm,
         A | S,
         A,
         0,
         -1,
         {"add 12"},
         true},
        {"arm of a shunted alarm back to normal", Arm, S, 0, 0, -1, {}, true},
        {"arm of an alarm in standby changes no counter", Arm, B, 0, 0, 0, {}, true},
        {"arm of an active alarm in standby leaves the list alone", Arm, A | B, A, 0, 0, {}, true},
        {"arm of an acknowledged trouble alarm counts it off",
         Arm,
         A | T | K,
         A | T,
         -1,
         0,
         {"add 12"},
         true},
        {"stand by of an acknowledged alarm", StandBy, K, B, -1, 0, {}, true},
        {"stand by of a shunted alarm", StandBy, S, B, 0, -1, {}, true},
        {"stand by of a watched alarm", StandBy, 0, B, 0, 0, {}, true},
        {"group shunt passes over an active unacknowledged member",
         GroupShunt,
         A,
         A,
         0,
         0,
         {},
         false},
        {"group shunt passes over a shunted member", GroupShunt, S | K, S | K, 0, 0, {}, false},
        {"group shunt of an acknowledged member", GroupShunt, A | K, A | S, -1, 1, {}, true},
        {"group shunt of a member in standby", GroupShunt, B, S, 0, 1, {}, true},
        {"group arm of a member in standby: no record", GroupArm, B, 0, 0, 0, {}, false},
        {"group arm of a shunted member still in alarm",
         GroupArm,
         A | S | K,
         A | K,
         0,
         -1,
         {"add 12"},
         true},
        {"group arm of a shunted member back to normal", GroupArm, S, 0, 0, -1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each row, so no bits carry over from the row before.
        mor::devices::AlarmStateTable states;
        states.Store(12, c.before | Config);
        // The counters outlive the row, so they are set again each time. Starting at 5 rather than
        // 0 leaves room for rows that count down.
        NoOfAckedAlarms() = 5;
        NoOfShuntedAlarms() = 5;
        RecordingHost host;
        // True is expected even for rows where nothing changes, such as a group shunt of an active
        // unacknowledged member. The result tells that the point was accepted, not that its word
        // was altered.
        ASSERT_TRUE(ApplyArming(c.command, 12, "Front door\r\nCall the guard", states, host));
        EXPECT_EQ(states.Get(12), c.after | Config);
        EXPECT_EQ(NoOfAckedAlarms().load(), 5 + c.acked);
        EXPECT_EQ(NoOfShuntedAlarms().load(), 5 + c.shunted);
        std::vector<std::string> calls = c.calls;
        if (c.record) {
            // A recorded step reports in a fixed order: the list change first if there is one,
            // then the redraw, then the activity line.
            calls.push_back("redraw 12");
            // The expected text comes from the same function that is tested on its own further
            // down, so this row checks only that the line is sent, not how it is worded.
            calls.push_back("activity " +
                            ArmingActivityText(c.command, 12, "Front door\r\nCall the guard"));
        }
        EXPECT_EQ(host.calls, calls);
    }
    // Puts the shared counters back to zero so that later tests do not start from the last row's
    // values.
    NoOfAckedAlarms() = 0;
    NoOfShuntedAlarms() = 0;
}

// The first line ends at a carriage return, even one without a line feed, as "Gate\rx" shows.
// Instructions that are empty or start with a line break leave nothing after the tab, but the tab
// stays. Group forms use the same words as the single commands.
TEST(AlarmArming, TheActivityLineNamesTheAlarmAndTheFirstLineOfItsInstructions) {
    struct Case {
        ArmingCommand command;
        std::string instructions;
        std::string text;
    };
    const Case cases[] = {
        {Shunt, "Front door\r\nCall the guard", "ALARM 12 Shunted\tFront door"},
        {GroupShunt, "Front door", "ALARM 12 Shunted\tFront door"},
        {Arm, "", "ALARM 12 Armed\t"},
        {GroupArm, "\r\nsecond", "ALARM 12 Armed\t"},
        {StandBy, "Gate\rx", "ALARM 12 Standbyed\tGate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ArmingActivityText(c.command, 12, c.instructions), c.text);
    }
}

TEST(AlarmArming, APointOutsideTheTableChangesNothing) {
    mor::devices::AlarmStateTable states;
    RecordingHost host;
    NoOfShuntedAlarms() = 0;
    // One number below the range and two beyond it. 512 must already be refused, so the table's
    // upper bound is exclusive.
    for (int point : {-1, 512, 4000}) {
        SCOPED_TRACE(point);
        EXPECT_FALSE(ApplyArming(Shunt, point, "", states, host));
    }
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(NoOfShuntedAlarms().load(), 0);
}

// Alarms 3, 7 and 9 have contacts; group 0 holds 3, 7 and 8 (no contact), group 4, named
// "Perimeter", holds 3 and 9, group 2 holds 7 only.
class AlarmGroups : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so no test works on a document
    // that could not be set up.
    void SetUp() override {
        ASSERT_TRUE(doc.OnNewDocument());
        AddContact(3, "Front door\r\nCall the guard");
        AddContact(7, "Back door");
        AddContact(9, "");
        AddGroup(0, {"3", "7", "8"});
        AddGroup(2, {"7"});
        // The members are given as 9 before 3 on purpose or not, but the tests expect 3 before 9:
        // results follow the alarm number, not the order of insertion.
        AddGroup(4, {"9", "3", "-1"}, "Perimeter");
    }

    // The number is used twice, in the site itself and as its key in the document, and both must
    // agree for lookups by alarm number to find the right contact.
    void AddContact(uint16_t number, const std::string& instructions) {
        auto* site = new CAlarmSite(CPoint(0, 0), "Alarm", 50, number, "Yard", "", "", 0, 0, 14);
        site->m_String3 = instructions;
        doc.m_AlarmSites.SetAt(number, site);
    }

    // Group numbers count from 0 here. A member key maps to itself, while the key "-1" carries the
    // group's name, so a name passed without "-1" among the keys is not stored.
    void AddGroup(uint16_t group, const std::vector<std::string>& keys,
                  const std::string& name = "") {
        auto* map = new CMapStringToString;
        for (const std::string& key : keys) {
            map->SetAt(key, key == "-1" ? name : key);
        }
        doc.m_ScheduleGroups.SetAt(group, map);
    }

    CLocatorDoc doc;
};

// Groups are found by their number from 0 but printed one higher, so groups 0 and 4 appear as 1
// and 5. Each block ends with an empty line. Alarm 8 is left out for want of a contact, and alarm
// 9, with no instructions, ends at its tab.
TEST_F(AlarmGroups, ListGroupShowsEveryGroupOfTheAlarmWithItsMembers) {
    EXPECT_EQ(GroupsHolding(doc, 3), (std::vector<int>{0, 4}));
    EXPECT_EQ(GroupsHolding(doc, 7), (std::vector<int>{0, 2}));
    EXPECT_TRUE(GroupsHolding(doc, 5).empty());
    EXPECT_EQ(
        ListGroupLines(doc, 3, 512),
        (std::vector<std::string>{"Group # 1", "Alarm 3\tFront door", "Alarm 7\tBack door", "",
                                  "Group # 5 Perimeter", "Alarm 3\tFront door", "Alarm 9\t", ""}));
    EXPECT_TRUE(ListGroupLines(doc, 5, 512).empty());
}

// The alarm count is an exclusive bound: with a count of 7, alarm 3 stays and alarm 7 drops out.
TEST_F(AlarmGroups, MembersHaveAContactAndANumberBelowTheAlarmCount) {
    struct Case {
        int group;
        int alarmCount;
        std::vector<unsigned> members;
    };
    const Case cases[] = {
        {0, 512, {3, 7}}, // 8 has no contact
        {0, 7, {3}},      // 7 is past the console's alarms
        {4, 512, {3, 9}}, // the name's key is no member
        {1, 512, {}},     // no such group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group << " " << c.alarmCount);
        EXPECT_EQ(GroupMembers(doc, c.group, c.alarmCount), c.members);
    }
}

TEST_F(AlarmGroups, GroupShuntAndGroupArmReachEveryMemberOnce) {
    // Alarm 3 is in groups 0 (3, 7) and 4 (3, 9); 7 is active and not acknowledged.
    mor::devices::AlarmStateTable states;
    states.Store(3, K);
    states.Store(7, A);
    states.Store(9, B);
    // Matches the words just stored, of which only alarm 3 is acknowledged.
    NoOfAckedAlarms() = 1;
    NoOfShuntedAlarms() = 0;
    RecordingHost shunting;
    // Alarm 3 goes from K to S, taking the acknowledged count from 1 to 0. Alarm 7 is passed over,
    // and alarm 9 goes from B to S, so the shunted count ends at 2.
    ApplyGroupArming(GroupShunt, 3, doc, 512, states, shunting);
    EXPECT_EQ(states.Get(3), S);
    EXPECT_EQ(states.Get(7), A);
    EXPECT_EQ(states.Get(9), S);
    EXPECT_EQ(NoOfAckedAlarms().load(), 0);
    EXPECT_EQ(NoOfShuntedAlarms().load(), 2);
    EXPECT_EQ(shunting.calls,
              (std::vector<std::string>{"redraw 3", "activity ALARM 3 Shunted\tFront door",
                                        "redraw 9", "activity ALARM 9 Shunted\t"}));

    states.Store(7, A | S);
    // Set by hand to agree with the table, where 3, 7 and 9 are now all shunted. Arming them must
    // bring the count back to exactly 0.
    NoOfShuntedAlarms() = 3;
    RecordingHost arming;
    ApplyGroupArming(GroupArm, 3, doc, 512, states, arming);
    EXPECT_EQ(states.Get(3), 0u);
    EXPECT_EQ(states.Get(7), A);
    EXPECT_EQ(states.Get(9), 0u);
    EXPECT_EQ(NoOfShuntedAlarms().load(), 0);
    // Only alarm 7 is still active once armed, so only it returns to the active list, ahead of its
    // redraw. Alarm 3 belongs to both groups yet appears once.
    EXPECT_EQ(arming.calls,
              (std::vector<std::string>{"redraw 3", "activity ALARM 3 Armed\tFront door", "add 7",
                                        "redraw 7", "activity ALARM 7 Armed\tBack door", "redraw 9",
                                        "activity ALARM 9 Armed\t"}));
    NoOfAckedAlarms() = 0;
    NoOfShuntedAlarms() = 0;
}

// Group shunt is judged by the members of the first group alone, here 3 and 7, although the
// command itself reaches the members of every group the alarm is in.
TEST_F(AlarmGroups, TheMenuOffersWhatTheStateAndTheShuntLevelsAllow) {
    // Every contact's shunt level is 3 (word 11 + 1); alarm 5 has a contact and no group.
    AddContact(5, "");
    struct Case {
        const char* name;
        uint16_t selected; // 0: none
        // A lower number means more rights: level 3 may shunt a contact whose shunt level is 3,
        // level 4 may not. With word 11 set to 0 the contact's level is 1, which shuts out a user
        // of level 3.
        uint16_t userLevel;
        // Prepares the row's special condition, either in the fresh state table or, through a
        // captured fixture, in the document.
        std::function<void(mor::devices::AlarmStateTable&)> change;
        ArmingMenuState menu; // shunt, arm, stand by, group shunt, group arm
    };
    const auto none = [](mor::devices::AlarmStateTable&) {};
    const Case cases[] = {
        {"nothing selected", 0, 1, none, {}},
        {"a watched contact", 3, 3, none, {true, false, true, true, false}},
        {"a user of a higher level", 3, 4, none, {false, false, false, false, false}},
        {"a shunted contact",
         3,
         3,
         [](auto& t) { t.Store(3, S); },
         {false, true, true, false, true}},
        {"a contact in standby",
         3,
         3,
         [](auto& t) { t.Store(3, B); },
         {true, true, false, true, true}},
        {"an active contact",
         3,
         3,
         [](auto& t) { t.Store(3, A); },
         {true, false, false, true, false}},
        {"a contact in trouble",
         3,
         3,
         [](auto& t) { t.Store(3, T); },
         {false, false, true, false, false}},
        {"a status contact",
         3,
         3,
         [](auto& t) { t.Store(3, State::StatusContact | S); },
         {false, true, false, false, true}},
        {"a member of the first group in trouble",
         3,
         3,
         [](auto& t) { t.Store(7, T); },
         {true, false, true, false, false}},
        {"a member of the first group the user may not shunt",
         3,
         3,
         [this](auto&) { dynamic_cast<CAlarmSite*>(doc.m_AlarmSites.Get(7))->SetWord(0, 11); },
         {true, false, true, false, false}},
        {"a member of a later group in trouble does not count",
         3,
         3,
         [](auto& t) { t.Store(9, T); },
         {true, false, true, true, false}},
        {"a shunted contact in no group",
         5,
         3,
         [](auto& t) { t.Store(5, S); },
         {false, true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document is shared by all rows, so the shunt levels are restored before each change.
        // Otherwise the row that lowers alarm 7's level would also turn off group shunt in the row
        // after it.
        for (uint16_t n : {3, 5, 7, 9}) {
            dynamic_cast<CAlarmSite*>(doc.m_AlarmSites.Get(n))->SetWord(2, 11);
        }
        mor::devices::AlarmStateTable states;
        c.change(states);
        const auto* selected =
            c.selected ? dynamic_cast<const CAlarmSite*>(doc.m_AlarmSites.Get(c.selected))
                       : nullptr;
        const ArmingMenuState menu = ArmingMenuStateOf(doc, selected, c.userLevel, states, 512);
        // Compared entry by entry so that a failure names the menu item that is wrong.
        EXPECT_EQ(menu.shunt, c.menu.shunt);
        EXPECT_EQ(menu.arm, c.menu.arm);
        EXPECT_EQ(menu.standBy, c.menu.standBy);
        EXPECT_EQ(menu.groupShunt, c.menu.groupShunt);
        EXPECT_EQ(menu.groupArm, c.menu.groupArm);
    }
}

} // namespace
} // namespace mor::mapview
