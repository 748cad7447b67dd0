// Shunt, Arm, Stand By and the group forms of Shunt and Arm on one alarm: the state bits, the
// counters, the active list and the activity line, on a real state table.

#include "console/mapview/AlarmArming.h"
#include "console/devices/AlarmStateTable.h"
#include "console/mapview/AlarmCounters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mor::mapview {
namespace {

namespace State = mor::devices::AlarmState;
using enum ArmingCommand;

constexpr uint32_t A = State::Active;
constexpr uint32_t R = State::Restored;
constexpr uint32_t K = State::Acknowledged;
constexpr uint32_t S = State::Shunted;
constexpr uint32_t T = State::Trouble;
constexpr uint32_t B = State::Standby;
// Configuration bits ride along unchanged.
constexpr uint32_t Config = State::IsAlarmPoint | State::Monitored;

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

TEST(AlarmArming, EachCommandChangesTheWordCountersActiveListAndActivity) {
    struct Case {
        const char* name;
        ArmingCommand command;
        uint32_t before;
        uint32_t after;
        int acked;
        int shunted;
        std::vector<std::string> calls; // without the redraw and activity of a recorded step
        bool record;
    };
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
        mor::devices::AlarmStateTable states;
        states.Store(12, c.before | Config);
        NoOfAckedAlarms = 5;
        NoOfShuntedAlarms = 5;
        RecordingHost host;
        ASSERT_TRUE(ApplyArming(c.command, 12, "Front door\r\nCall the guard", states, host));
        EXPECT_EQ(states.Get(12), c.after | Config);
        EXPECT_EQ(NoOfAckedAlarms.load(), 5 + c.acked);
        EXPECT_EQ(NoOfShuntedAlarms.load(), 5 + c.shunted);
        std::vector<std::string> calls = c.calls;
        if (c.record) {
            calls.push_back("redraw 12");
            calls.push_back("activity " +
                            ArmingActivityText(c.command, 12, "Front door\r\nCall the guard"));
        }
        EXPECT_EQ(host.calls, calls);
    }
    NoOfAckedAlarms = 0;
    NoOfShuntedAlarms = 0;
}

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
    NoOfShuntedAlarms = 0;
    for (int point : {-1, 512, 4000}) {
        SCOPED_TRACE(point);
        EXPECT_FALSE(ApplyArming(Shunt, point, "", states, host));
    }
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(NoOfShuntedAlarms.load(), 0);
}

} // namespace
} // namespace mor::mapview
