// Deleting a site in programming mode: the question by kind, and what the deletion does to
// the alarm states and the shunted count.

#include "console/mapview/ProgrammingEdits.h"
#include "console/devices/AlarmStateTable.h"
#include "console/site/CSite.h"

#include <gtest/gtest.h>

namespace {

using mor::devices::AlarmStateTable;
namespace AlarmState = mor::devices::AlarmState;

TEST(ProgrammingEdits, TheDeleteQuestionNamesTheKind) {
    struct Case {
        uint8_t tag;
        uint16_t code;
        uint16_t number;
        const char* name;
        const char* question;
    };
    // The tag alone does not choose the question: tag 4 asks about a VCR with code 80 but about a
    // preset with code 73, and tag 12 likewise splits between 80 and 61. VCR numbers are shown one
    // higher than stored, 4 as # 5, while alarm and site numbers appear as stored.
    const Case cases[] = {
        {4, 80, 4, "Vcr\tPreset", "Delete VCR # 5 ?"},
        {12, 80, 0, "Aux", "Delete VCR # 1 ?"},
        {4, 73, 4, "Gate\tPreset", "Delete This Preset ?"},
        {3, 85, 0, "Map Link", "Delete This Map Link ?"},
        {12, 61, 7, "Auxiliary", "Delete This Auxiliary ?"},
        {14, 49, 7, "Alarm",
         "If Deleted, Alarm Will Be Removed From \r\nAlarm Group List. Delete Alarm 7 ?"},
        {17, 75, 0, "", "Delete Talk Icon ?"},
        {5, 30, 12, "Fixed Camera", "Delete Site 12 ?"},
        {1, 96, 3, "Hall\tMonitor", "Delete Site 3 ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        const CSite site(CPoint(0, 0), c.name, c.code, c.number, "", "", "", 0, 0, c.tag);
        EXPECT_EQ(mor::mapview::DeleteQuestion(site), c.question);
    }
}

TEST(ProgrammingEdits, ADeletedShuntedAlarmLowersTheCountOnceNeverBelowZero) {
    struct Case {
        const char* name;
        uint32_t word;
        int countBefore;
        int countAfter;
    };
    // The shunted bit decides whether the count drops: 3 becomes 2 with it and stays 3 without it.
    // A count already at 0 stays there.
    const Case cases[] = {
        {"shunted", AlarmState::Shunted | AlarmState::IsAlarmPoint, 3, 2},
        {"shunted, count already 0", AlarmState::Shunted, 0, 0},
        {"not shunted", AlarmState::Active | AlarmState::Monitored, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlarmStateTable states;
        states.Store(7, c.word);
        std::atomic<int> shunted{c.countBefore};
        CLocatorDoc::SiteDeletion deletion;
        deletion.deleted = true;
        deletion.resetAlarm = 7;
        mor::mapview::ApplySiteDeletion(deletion, states, shunted);
        // The whole word is cleared, not just the shunted bit, and that holds for an alarm that
        // was not shunted too.
        EXPECT_EQ(states.Get(7), 0u);
        EXPECT_EQ(shunted.load(), c.countAfter);
        // Applied once per deletion: a second pass finds no shunt left.
        mor::mapview::ApplySiteDeletion(deletion, states, shunted);
        EXPECT_EQ(shunted.load(), c.countAfter);
    }
}

// Here the alarm itself remains: it loses its StatusContact bit and keeps Active, unlike
// resetAlarm, which empties the word.
TEST(ProgrammingEdits, ADeletedAuxiliarySiteFreesItsStatusAlarm) {
    AlarmStateTable states;
    states.Store(11, AlarmState::StatusContact | AlarmState::Active);
    std::atomic<int> shunted{0};
    CLocatorDoc::SiteDeletion deletion;
    deletion.deleted = true;
    deletion.statusContactAlarm = 11;
    mor::mapview::ApplySiteDeletion(deletion, states, shunted);
    EXPECT_EQ(states.Get(11), AlarmState::Active);
    // Out-of-table numbers are ignored.
    deletion.statusContactAlarm = 600;
    deletion.resetAlarm = -1;
    // No expectation follows; the test passes if the call returns normally with 600 and -1.
    mor::mapview::ApplySiteDeletion(deletion, states, shunted);
}

} // namespace
