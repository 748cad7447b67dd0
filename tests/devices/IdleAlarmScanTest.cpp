// The idle alarm scan of one word: the reports consumed, the actions run and a standby point's
// end; and the events each report records as it comes.

#include "console/devices/IdleAlarmScan.h"
#include "console/devices/AlarmState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mor::devices {
namespace {

using namespace AlarmState;

// Both bits matter: with IsAlarmPoint alone, the last row of the report table below expects no
// event for a V.
constexpr uint32_t Point = IsAlarmPoint | Monitored;

// Feeds IdleAlarmStepOf one word per row and checks all four parts of the step. Every expected
// word has lost ReportedOn, ReportedOff and ReportedOffOn, so the same report is not handled again
// on the next pass.
TEST(IdleAlarmScan, ReportsSinceTheLastPassBecomeEventsAndActions) {
    struct Case {
        const char* name;
        uint32_t word;
        bool loggedIn;
        // A standby point whose end is consumed also loses Active and Restored; the other points
        // keep them.
        uint32_t after;
        std::vector<std::string> events;
        // True only where a report came while somebody was logged in and the point has no Trouble
        // bit; an end alone runs no actions.
        bool actions;
        bool leaveList;
    };
    // ReportedOn with ReportedOff reads as On, then Off. ReportedOffOn turns this into Off, then
    // On, and Restored beside it adds a last Off: Standby | Active | Restored with all three
    // report bits gives Off, On, Off and leaves Point | Standby. Shunted and access points leave
    // out the Off texts, and the Trouble row gives one Trouble text in place of both.
    const Case cases[] = {
        {"a report and its end between two passes",
         Point | Restored | ReportedOn | ReportedOff,
         true,
         Point | Restored,
         {" On\t", " Off\t"},
         true,
         false},
        {"the same while nobody is logged in: no actions",
         Point | ReportedOn | ReportedOff,
         false,
         Point,
         {" On\t", " Off\t"},
         false,
         false},
        {"a report only",
         Point | Active | ReportedOn,
         true,
         Point | Active,
         {" On\t"},
         true,
         false},
        {"an end only",
         Point | Restored | ReportedOff,
         true,
         Point | Restored,
         {" Off\t"},
         false,
         false},
        {"a standby point's end leaves the list",
         Point | Standby | Active | Restored | ReportedOff,
         true,
         Point | Standby,
         {" Off\t"},
         false,
         true},
        {"a standby point's report and end",
         Point | Standby | Active | ReportedOn | ReportedOff,
         true,
         Point | Standby,
         {" On\t", " Off\t"},
         true,
         true},
        {"a shunted point's end records nothing",
         Point | Shunted | Restored | ReportedOff,
         true,
         Point | Shunted | Restored,
         {},
         false,
         false},
        {"an access point's end records nothing",
         IsAccessPoint | Monitored | ReportedOff,
         true,
         IsAccessPoint | Monitored,
         {},
         false,
         false},
        {"a shunted point's report and end: the report only",
         Point | Shunted | ReportedOn | ReportedOff,
         true,
         Point | Shunted,
         {" On\t"},
         true,
         false},
        {"a trouble report",
         Point | Trouble | Active | ReportedOn | ReportedOff,
         true,
         Point | Trouble | Active,
         {" Trouble\t"},
         false,
         false},
        {"an end, a report again: the report's actions",
         Point | Active | ReportedOn | ReportedOff | ReportedOffOn,
         true,
         Point | Active,
         {" Off\t", " On\t"},
         true,
         false},
        {"an end, a report again and its end: a standby point ends",
         Point | Standby | Active | Restored | ReportedOn | ReportedOff | ReportedOffOn,
         true,
         Point | Standby,
         {" Off\t", " On\t", " Off\t"},
         true,
         true},
        {"an end, a report again on an access point: the report only",
         IsAccessPoint | Monitored | Active | ReportedOn | ReportedOff | ReportedOffOn,
         false,
         IsAccessPoint | Monitored | Active,
         {" On\t"},
         false,
         false},
        {"nothing reported", Point | Active, true, Point | Active, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IdleAlarmStep step = IdleAlarmStepOf(c.word, c.loggedIn);
        EXPECT_EQ(step.word, c.after);
        EXPECT_EQ(std::vector<std::string>(step.events.begin(), step.events.end()), c.events);
        EXPECT_EQ(step.runActions, c.actions);
        EXPECT_EQ(step.leaveActiveList, c.leaveList);
    }
}

// ReportEvents gets the word as it stood before the report, and returns the texts of that report
// alone. Bits still waiting for a scan add nothing: W on Point | Active | ReportedOn gives just
// Off.
TEST(IdleAlarmScan, EachReportRecordsWhatItWouldAlone) {
    struct Case {
        const char* name;
        uint32_t before;
        char letter;
        std::vector<std::string> events;
    };
    // The letter picks the text, not the Trouble bit: a tampered point still gives On for V and
    // Off for W. A shunted point records neither, though in the scan table above a pending
    // ReportedOn on a shunted point does give On. An access point records V but not W.
    const Case cases[] = {
        {"V", Point, 'V', {" On\t"}},
        {"V again while active", Point | Active, 'V', {" On\t"}},
        {"W after a V not yet scanned", Point | Active | ReportedOn, 'W', {" Off\t"}},
        {"V after a W not yet scanned", Point | Active | Restored | ReportedOff, 'V', {" On\t"}},
        {"W on an acknowledged alarm", Point | Active | Acknowledged, 'W', {" Off\t"}},
        {"W on a standby point", Point | Standby | Active, 'W', {" Off\t"}},
        {"S", Point, 'S', {" Trouble\t"}},
        {"W on a tampered point", Point | Active | Trouble, 'W', {" Off\t"}},
        {"V on a tampered point", Point | Active | Trouble, 'V', {" On\t"}},
        {"U records no scan event", Point | Active | Trouble, 'U', {}},
        {"V on a shunted point", Point | Shunted, 'V', {}},
        {"W on a shunted point", Point | Shunted | Active, 'W', {}},
        {"W on an access point", IsAccessPoint | Monitored | Active, 'W', {}},
        {"V on an access point", IsAccessPoint | Monitored, 'V', {" On\t"}},
        {"V on a point nobody watches", IsAlarmPoint, 'V', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These are C string pointers, which would compare by address, so the check below turns
        // them into strings first.
        const std::vector<const char*> events = ReportEvents(c.before, c.letter);
        EXPECT_EQ(std::vector<std::string>(events.begin(), events.end()), c.events);
    }
}

TEST(IdleAlarmScan, WhatCountsAsAnActiveAlarm) {
    struct Case {
        uint32_t word;
        bool active;
    };
    // Acknowledged or StatusContact rules an active point out whatever else is set. Shunted does
    // so only without Trouble: Active | Shunted is false, Active | Shunted | Trouble is true.
    // Restored doesn't matter, so an ended alarm still counts while it is unacknowledged.
    const Case cases[] = {
        {Point | Active, true},
        {Point | Active | Restored, true},
        {Point | Active | Acknowledged, false},
        {Point | Active | Shunted, false},
        {Point | Active | Shunted | Trouble, true},
        {Point | Active | Shunted | Trouble | Acknowledged, false},
        {Point | Active | StatusContact, false},
        {Point | Active | Shunted | Trouble | StatusContact, false},
        {Point | Restored, false},
        {Point | Active | Standby, true},
    };
    for (const Case& c : cases) {
        // The rows have no names, so the word in hex tells which one failed.
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        EXPECT_EQ(CountsAsActive(c.word), c.active);
    }
}

} // namespace
} // namespace mor::devices
