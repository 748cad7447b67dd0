// One blink cycle at a time on a host of the test's own: what sounds, what blinks, what is
// dropped, and what the view is asked to do.

#include "console/mapview/BlinkCycle.h"
#include "console/devices/AlarmState.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/AlarmCounters.h"
#include "support/FakeBlinkWorkerHost.h"

#include <gtest/gtest.h>

namespace {

namespace State = mor::devices::AlarmState;
using mor::test::FakeBlinkWorkerHost;

// The tick, pause and acknowledged counts are reached through free functions, not members, so they
// outlive a test. The fixture sets them to zero on both sides of every test, so a count left over
// from one, such as a pause still at 1, can't change the next.
class BlinkCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        BlinkTickCount() = 0;
        BlinkPauseCount() = 0;
        NoOfAckedAlarms() = 0;
    }
    void TearDown() override { SetUp(); }

    // A whole cycle without its wait: Begin names the wait in milliseconds, which is kept for the
    // test to check, and Finish follows at once. Tests of several cycles therefore take no real
    // time.
    BlinkOutcome Run() {
        m_lastWait = m_cycle.Begin();
        return m_cycle.Finish();
    }

    FakeBlinkWorkerHost m_host;
    // Built from m_host, so it must stay declared after it: members are constructed in this order
    // and destroyed in reverse.
    BlinkCycle m_cycle{m_host};
    unsigned m_lastWait = 0;
};

TEST_F(BlinkCycleTest, AnActiveAlarmOnTheMapBlinksEveryCycleAndSoundsEachCycle) {
    m_host.AddActiveAlarmSite(7);
    bool previous = false;
    for (int cycle = 1; cycle <= 4; ++cycle) {
        SCOPED_TRACE(cycle);
        const BlinkOutcome out = Run();
        EXPECT_EQ(m_lastWait, 200u);
        EXPECT_EQ(out.blinking, std::vector<uint16_t>{7});
        // The first cycle has no earlier phase to compare with; from the second on, the phase must
        // differ from the one before.
        if (cycle > 1) {
            EXPECT_NE(out.inverted, previous);
        }
        previous = out.inverted;
        EXPECT_EQ(m_host.sounds.Count("alarms"), cycle);
        // The Pending button changes on every second cycle.
        EXPECT_EQ(out.toggleFlash, cycle % 2 == 1);
    }
    EXPECT_EQ(m_host.sounds.Played().size(), 4u);
}

TEST_F(BlinkCycleTest, ProgrammingModeStopsBlinkAndSoundAndSlowsTheCycle) {
    m_host.AddActiveAlarmSite(7);
    m_host.programming = true;
    for (int cycle = 0; cycle < 3; ++cycle) {
        const BlinkOutcome out = Run();
        EXPECT_EQ(m_lastWait, 1000u);
        EXPECT_TRUE(out.paused);
        EXPECT_TRUE(out.blinking.empty());
        EXPECT_FALSE(out.toggleFlash);
    }
    EXPECT_TRUE(m_host.sounds.Played().empty());
    // The same host goes on, so this shows that leaving the mode takes effect on the very next
    // cycle. The count of 1 below also shows that the three paused cycles left no sound to be made
    // up.
    m_host.programming = false;
    const BlinkOutcome out = Run();
    EXPECT_EQ(m_lastWait, 200u);
    EXPECT_EQ(out.blinking, std::vector<uint16_t>{7});
    EXPECT_EQ(m_host.sounds.Count("alarms"), 1);
}

TEST_F(BlinkCycleTest, AnAlarmWhoseSiteWasDeletedLeavesTheActiveListOnTheNextCycle) {
    m_host.AddActiveAlarmSite(9);
    m_host.AddActiveAlarmSite(12);
    EXPECT_EQ(Run().blinking, (std::vector<uint16_t>{9, 12}));
    m_host.RemoveAlarmSite(9);
    const BlinkOutcome out = Run();
    EXPECT_FALSE(m_host.Listed(9));
    EXPECT_TRUE(m_host.Listed(12));
    // Dropping the alarm clears the low four state bits but keeps the mark that 9 is an alarm
    // point.
    EXPECT_EQ(m_host.table.Get(9).value() & 0x0Fu, 0u);
    EXPECT_NE(m_host.table.Get(9).value() & State::IsAlarmPoint, 0u);
    EXPECT_EQ(out.blinking, std::vector<uint16_t>{12});
}

TEST_F(BlinkCycleTest, WhatBlinksFollowsTheAlarmState) {
    struct Case {
        const char* name;
        uint32_t word;
        int acked; // NoOfAckedAlarms
        bool blinks;
    };
    const uint32_t point = State::IsAlarmPoint | State::OnCurrentMap;
    // Some words differ by a single bit. 0x05 blinks while one alarm is counted as acknowledged;
    // adding 0x80 (0x85) or 0x02 (0x07) stops it, and so does a count of 0 with the word
    // unchanged.
    const Case cases[] = {
        {"active and unacknowledged", point | State::Active, 0, true},
        {"active but on another map", State::IsAlarmPoint | State::Active, 0, false},
        {"shunted while active", point | State::Active | State::Shunted, 0, false},
        {"shunted, active and in trouble", point | 0x89u, 0, true},
        {"a status contact", point | State::Active | State::StatusContact, 0, false},
        {"acknowledged and counted", point | 0x05u, 1, true},
        {"acknowledged but no longer counted", point | 0x05u, 0, false},
        {"acknowledged in trouble", point | 0x85u, 1, false},
        {"acknowledged and restored", point | 0x07u, 1, false},
        {"an acknowledged access point", State::IsAccessPoint | State::OnCurrentMap | 0x05u, 1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBlinkWorkerHost host;
        BlinkCycle cycle(host);
        // The site must exist, or the point could be dropped as gone instead of being judged by
        // its state. Store comes second so that the case's word is the one that stands.
        host.AddAlarmSite(3);
        host.table.Store(3, c.word);
        NoOfAckedAlarms() = c.acked;
        cycle.Begin();
        const BlinkOutcome out = cycle.Finish();
        EXPECT_EQ(out.blinking, c.blinks ? std::vector<uint16_t>{3} : std::vector<uint16_t>{});
    }
}

TEST_F(BlinkCycleTest, AnAcknowledgedAlarmWhoseSiteIsGoneIsDroppedAndUncounted) {
    // Only the state word is stored and no site is added, which is what makes this alarm gone. Its
    // whole word ends at 0, unlike a dropped active alarm, which stays an alarm point.
    m_host.table.Store(4, State::IsAlarmPoint | State::OnCurrentMap | 0x05u);
    NoOfAckedAlarms() = 1;
    const BlinkOutcome out = Run();
    EXPECT_TRUE(out.blinking.empty());
    EXPECT_EQ(m_host.table.Get(4).value(), 0u);
    EXPECT_EQ(NoOfAckedAlarms().load(), 0);
}

TEST_F(BlinkCycleTest, TheMasterDropsGoneAlarmsButNeitherSoundsNorBlinks) {
    m_host.master = true;
    m_host.AddActiveAlarmSite(5);
    m_host.AddActiveAlarmSite(6);
    m_host.RemoveAlarmSite(6);
    m_host.captureCountdown = 1;
    const BlinkOutcome out = Run();
    EXPECT_TRUE(out.blinking.empty());
    EXPECT_TRUE(m_host.sounds.Played().empty());
    EXPECT_FALSE(m_host.Listed(6));
    EXPECT_TRUE(m_host.Listed(5));
    // The countdown stands still on the master; elsewhere a start of 1 leads to a capture on the
    // fourth cycle.
    EXPECT_EQ(m_host.captureCountdown.load(), 1);
}

TEST_F(BlinkCycleTest, TheBlinkPauseEndsWithTheRedrawOnItsLastCycle) {
    // From 2, the first cycle leaves 1 without a redraw and the second reaches 0 with it. At 0 no
    // pause is running, so the third asks for nothing.
    BlinkPauseCount() = 2;
    EXPECT_FALSE(Run().redrawMapSites);
    EXPECT_EQ(BlinkPauseCount().load(), 1);
    EXPECT_TRUE(Run().redrawMapSites);
    EXPECT_EQ(BlinkPauseCount().load(), 0);
    EXPECT_FALSE(Run().redrawMapSites);
}

TEST_F(BlinkCycleTest, TheCaptureIsTakenFourCyclesAfterTheAlarm) {
    m_host.captureCountdown = 1;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        EXPECT_FALSE(Run().capture) << cycle;
    }
    EXPECT_TRUE(Run().capture);
    EXPECT_EQ(m_host.captureCountdown.load(), 0);
    EXPECT_FALSE(Run().capture);
}

TEST_F(BlinkCycleTest, TheMonitorScreenSoundsAModuleDownAndBlinksNothing) {
    m_host.monitorPlan = true;
    m_host.moduleDown = true;
    m_host.AddActiveAlarmSite(2);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        EXPECT_TRUE(Run().blinking.empty());
    }
    EXPECT_EQ(m_host.sounds.Count("exclamation"), 3);
    EXPECT_EQ(m_host.sounds.Count("alarms"), 3);
}

TEST_F(BlinkCycleTest, WithoutAViewTheCycleStopsAfterTheScanAndAsksNothingOfIt) {
    m_host.viewActive = false;
    m_host.repaintRequest = true;
    // With a view, a count of 1 would end in a redraw on this cycle. Here it has to stay at 1.
    BlinkPauseCount() = 1;
    m_host.AddActiveAlarmSite(1);
    const BlinkOutcome out = Run();
    EXPECT_TRUE(out.noView);
    EXPECT_FALSE(out.redrawMapSites);
    EXPECT_FALSE(out.repaintView);
    EXPECT_EQ(BlinkPauseCount().load(), 1);
    // The alarm is still heard.
    EXPECT_EQ(m_host.sounds.Count("alarms"), 1);
    m_host.viewActive = true;
    // The repaint request was not used up by the cycle without a view; it is still honoured once
    // the view is back.
    EXPECT_TRUE(Run().repaintView);
}

TEST_F(BlinkCycleTest, AQuietConsoleIsSilentAndTheFlashGoesOff) {
    BlinkOutcome out = Run();
    EXPECT_TRUE(out.blinking.empty());
    EXPECT_FALSE(out.toggleFlash);
    EXPECT_TRUE(out.clearFlash);
    // An active alarm toggles the flash on odd cycles only, so a run of ten covers both halves of
    // that rhythm.
    for (int cycle = 0; cycle < 10; ++cycle) {
        out = Run();
        EXPECT_FALSE(out.toggleFlash);
    }
    EXPECT_TRUE(m_host.sounds.Played().empty());
}

} // namespace
