// The alarm state words: the report transitions, the tables' bounds and atomic changes, and
// the alarm initialisation.
#include "console/devices/AlarmState.h"
#include "console/devices/AlarmInitialization.h"
#include "console/devices/AlarmStateTable.h"
#include "console/devices/ModuleStateTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace mor::devices;
using namespace mor::devices::AlarmState;

// A report acts only on a word that is Monitored and also marks an alarm or access point. Later
// cases take away one of the two and expect the word back unchanged.
constexpr uint32_t kWatchedAlarm = Monitored | IsAlarmPoint;

// Each case is a single call on a given word, so the cases are independent of one another. In the
// low byte V sets 0x11 and W adds 0x22: 0x11 followed by W is 0x33, which keeps the unacknowledged
// alarm visible after it is restored. With the acknowledge bit 0x04 set, W ends the alarm instead:
// 0x15 becomes 0x30, where only the two report bits remain.
TEST(AlarmState, PointReportTransitions) {
    struct Case {
        const char* name;
        uint32_t before;
        char letter;
        uint32_t after;
        // True where a report begins a new alarm, as V does in state 0 or after an unseen W (0x22
        // to 0x71). V after an acknowledge brings the old alarm back and leaves this false.
        bool activated;
        // In these cases true exactly where the word before has the acknowledge bit 0x04, which
        // the report then clears: 0x05, 0x07, 0x85, 0x8D and 0x15.
        bool redraw;
    };
    const Case cases[] = {
        {"V in state 0 goes active and on", kWatchedAlarm, 'V', kWatchedAlarm | 0x11, true, false},
        {"the same V again changes nothing", kWatchedAlarm | 0x11, 'V', kWatchedAlarm | 0x11, false,
         false},
        {"W after V: restored and off", kWatchedAlarm | 0x11, 'W', kWatchedAlarm | 0x33, false,
         false},
        {"W in state 0", kWatchedAlarm, 'W', kWatchedAlarm | 0x22, false, false},
        {"V after an acknowledge returns the alarm", kWatchedAlarm | 0x05, 'V',
         kWatchedAlarm | 0x11, false, true},
        {"V on a shunted point: active, nothing else", kWatchedAlarm | 0x08, 'V',
         kWatchedAlarm | 0x09, false, false},
        {"V after an unseen W marks off-on", kWatchedAlarm | 0x22, 'V', kWatchedAlarm | 0x71, true,
         false},
        {"V clears trouble", kWatchedAlarm | 0x91, 'V', kWatchedAlarm | 0x11, false, false},
        {"V on a shunted point in trouble keeps the trouble", kWatchedAlarm | 0x88, 'V',
         kWatchedAlarm | 0x89, false, false},
        {"S in state 0", kWatchedAlarm, 'S', kWatchedAlarm | 0x91, true, false},
        {"S after an acknowledge", kWatchedAlarm | 0x07, 'S', kWatchedAlarm | 0x91, true, true},
        {"U ends an unacknowledged trouble as restored", kWatchedAlarm | 0x91, 'U',
         kWatchedAlarm | 0x93, false, false},
        {"U without trouble does nothing", kWatchedAlarm | 0x01, 'U', kWatchedAlarm | 0x01, false,
         false},
        {"U on an acknowledged trouble ends the alarm", kWatchedAlarm | 0x85, 'U', kWatchedAlarm,
         false, true},
        {"U on an acknowledged, shunted trouble keeps the shunt", kWatchedAlarm | 0x8D, 'U',
         kWatchedAlarm | 0x08, false, true},
        {"W in trouble only reports off", kWatchedAlarm | 0x91, 'W', kWatchedAlarm | 0xB1, false,
         false},
        {"W on a shunted active point", kWatchedAlarm | 0x19, 'W', kWatchedAlarm | 0x08, false,
         false},
        {"W on an acknowledged alarm ends it", kWatchedAlarm | 0x15, 'W', kWatchedAlarm | 0x30,
         false, true},
        {"an access point changes too", Monitored | IsAccessPoint, 'V',
         Monitored | IsAccessPoint | 0x11, true, false},
        {"configuration bits never change", 0x8000F500u | kWatchedAlarm, 'V',
         0x8000F500u | kWatchedAlarm | 0x11, true, false},
        {"a point the user does not watch", IsAlarmPoint, 'V', IsAlarmPoint, false, false},
        {"a watched number that is no point", Monitored, 'V', Monitored, false, false},
        {"a module letter changes nothing", kWatchedAlarm, 'P', kWatchedAlarm, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PointReportChange change = ApplyPointReportBits(c.before, c.letter);
        // The word is printed in hex on failure, so it can be matched against the masks in the
        // table.
        EXPECT_EQ(change.word, c.after) << std::hex << change.word;
        EXPECT_EQ(change.activated, c.activated);
        EXPECT_EQ(change.redraw, c.redraw);
    }
}

// A group report gives the present level of a bit, not a change. GroupReportLetter compares that
// level with the word and names the point report that would bring the two into line, so a repeated
// group report raises nothing new.
TEST(AlarmState, GroupBitsRaiseReports) {
    struct Case {
        const char* name;
        char group;
        bool set;
        uint32_t word;
        // 0 stands for no report, which is the answer when the word already agrees. Active with
        // Restored agrees with a clear alarm bit, because the W has been applied before.
        char raised;
    };
    const Case cases[] = {
        {"alarm bit set on an inactive point", 'L', true, 0, 'V'},
        {"alarm bit set on an active point", 'L', true, Active, 0},
        {"alarm bit clear on an active point", 'L', false, Active, 'W'},
        {"alarm bit clear on a restored point", 'L', false, Active | Restored, 0},
        {"alarm bit clear on an inactive point", 'L', false, 0, 0},
        {"trouble bit set without trouble", 'M', true, Active, 'S'},
        {"trouble bit set in trouble", 'M', true, Trouble, 0},
        {"trouble bit clear in trouble", 'M', false, Trouble, 'U'},
        {"trouble bit clear without trouble", 'M', false, Active, 0},
        {"not a group letter", 'V', true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GroupReportLetter(c.group, c.set, c.word), c.raised);
    }
}

TEST(AlarmStateTable, RefusesNumbersOutsideTheTable) {
    AlarmStateTable table;
    // The values just below and just above the valid range 0 to 511, and one far outside. Each
    // access must answer with an empty optional and leave memory outside the table untouched.
    for (int point : {-1, 512, 999}) {
        SCOPED_TRACE(point);
        EXPECT_FALSE(table.Get(point).has_value());
        EXPECT_FALSE(table.SetBits(point, Active).has_value());
        EXPECT_FALSE(table.Update(point, [](uint32_t w) { return w | 1; }).has_value());
    }
    // The last valid point, which shows that the bound is not one too low. A new table holds 0
    // there, and its map alarm is -1, itself no valid point number.
    EXPECT_EQ(table.Get(511).value(), 0u);
    EXPECT_EQ(table.MapAlarm(), -1);
    EXPECT_EQ(table.MapAlarmPriority(), 8);
}

TEST(AlarmStateTable, ChangesFromTwoThreadsAreNeverLost) {
    AlarmStateTable table;
    // Must stay below 65536: a larger count in the low half would carry into the high half and
    // spoil the other thread's total.
    constexpr uint32_t kEach = 20000;
    // Each thread counts in its own half of the word; a plain load-modify-store would lose
    // the other thread's counts.
    auto count = [&table](uint32_t unit) {
        for (uint32_t i = 0; i < kEach; ++i) {
            table.Update(7, [unit](uint32_t w) { return w + unit; });
        }
    };
    // One thread adds 1 and the other 65536 to the same word, so both write it all the time
    // although their counts never overlap. The expected end value is 20000 + 20000 * 65536.
    std::thread low(count, 1u);
    std::thread high(count, 1u << 16);
    // Both joins come before the read, so the total is final, and before the table that the
    // threads use by reference is destroyed.
    low.join();
    high.join();
    EXPECT_EQ(table.Get(7).value(), kEach | (kEach << 16));
}

// Valid modules are 0 to 31. Despite its name CountDown raises the count, and Restore sets it back
// to 0.
TEST(ModuleStateTable, CountsOnlyItsThirtyTwoModules) {
    ModuleStateTable modules;
    EXPECT_FALSE(modules.CountDown(32));
    EXPECT_FALSE(modules.CountDown(-1));
    EXPECT_FALSE(modules.Restore(40));
    EXPECT_FALSE(modules.Get(999).has_value());
    // More calls than a byte can count: a wrapping counter would show 300 - 256 = 44. The calls
    // past 255 still return true, since the module number is valid.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(modules.CountDown(31));
    }
    EXPECT_EQ(modules.Get(31).value(), 255); // stays, does not wrap to "restored"
    EXPECT_TRUE(modules.Restore(31));
    EXPECT_EQ(modules.Get(31).value(), 0);
}

// Fills only the fields the tests vary; whatever else the site holds keeps its default.
AlarmSiteData AlarmSite(const char* map, uint16_t icon, int showMap, int priority,
                        uint16_t word13 = 0) {
    AlarmSiteData site;
    site.iconCode = icon;
    site.mapName = map;
    site.words[SiteWord::ShowMapOnAlarm] = uint16_t(showMap);
    site.words[SiteWord::Priority] = uint16_t(priority);
    site.words[SiteWord::StatusContactFlag] = word13;
    return site;
}

// linkedPoint is one more than the point number, so 8 links point 7 and 0 links none. No priority
// is set here, which matters for access points, whose expected priority is 7 all the same.
AuxSiteData AuxSite(const char* map, uint16_t icon, uint16_t modeWord, int linkedPoint,
                    int showMap = 0) {
    AuxSiteData site;
    site.iconCode = icon;
    site.mapName = map;
    site.words[SiteWord::AuxMode] = modeWord;
    site.words[SiteWord::AuxStatusAlarm] = uint16_t(linkedPoint);
    site.words[SiteWord::ShowMapOnAlarm] = uint16_t(showMap);
    return site;
}

// The site data covers the cases that matter to the rebuild: a watched and an unwatched map, an
// access point, two aux sites on one point, an aux site on an alarm site, one without a point and
// one past the camera count.
class AlarmInit : public ::testing::Test {
protected:
    void SetUp() override {
        m_sites.alarmSites[3] = AlarmSite("Lobby", 110, 1, 2);
        m_sites.alarmSites[4] = AlarmSite("Yard", 122, 0, 9, 0x0100);
        m_sites.accessPoints[5] = AuxSite("Lobby", 70, 0, 0, 1);
        m_sites.auxSites[10] = AuxSite("Lobby", 61, 0x0205, 8);  // point 7
        m_sites.auxSites[11] = AuxSite("Lobby", 63, 0x0400, 8);  // point 7 again
        m_sites.auxSites[12] = AuxSite("Lobby", 64, 0x0400, 5);  // point 4, an alarm site
        m_sites.auxSites[13] = AuxSite("Lobby", 62, 0x0100, 0);  // no point
        m_sites.auxSites[30] = AuxSite("Lobby", 61, 0x0200, 10); // beyond the camera count
        // Points 0 to 8 are rebuilt, so 9 is the first one that must be left alone. In the same
        // way only aux sites below 20 take part, which excludes site 30.
        m_context.alarms = 9;
        m_context.cameras = 20;
        m_context.userMaps = {"Lobby"};
        m_context.currentMap = "Lobby";
        m_context.reportStatusClashes = true;
    }

    AlarmStateTable m_table;
    ModuleStateTable m_modules;
    SendQueue m_queue;
    SerialSiteSnapshot m_sites;
    AlarmInitContext m_context;
};

TEST_F(AlarmInit, RebuildsConfigurationKeepingOnlyTheShunt) {
    // Of these four bits only Shunted may survive. Activity and report bits have to go, because
    // the unit is asked for its inputs afresh.
    m_table.Store(3, Active | Shunted | ReportedOn | Standby);
    // Point 6 has no site: 0x1F contains the shunt bit 0x08, and that is all that stays. The old
    // IsAlarmPoint and Monitored must not outlive the configuration they came from.
    m_table.Store(6, 0x1F | IsAlarmPoint | Monitored);
    m_table.Store(9, Active | Monitored | IsAlarmPoint); // beyond the alarm count: left alone
    m_modules.CountDown(3);

    const AlarmInitResult result =
        InitializeAllAlarms(m_table, m_modules, m_queue, m_sites, m_context);

    // Exactly one command is queued, and the module counts are cleared as well: module 3 had been
    // counted once.
    EXPECT_EQ(m_queue.Entries(), std::vector<std::string>{"000+63~"});
    EXPECT_EQ(m_modules.Get(3).value(), 0);
    struct Expected {
        int point;
        uint32_t word;
    };
    // Point 7 carries site 10, the first one linked to it; site 11 comes later and leaves no trace
    // in the word. Point 4 lacks Monitored and OnCurrentMap because Yard is neither in the user's
    // maps nor the current map.
    const Expected expected[] = {
        {3, Shunted | IsAlarmPoint | ShowMapOnAlarm | PriorityBits(2) | DeferredActions |
                Monitored | OnCurrentMap},
        // Priority 9 is no priority; the user does not watch the yard.
        {4, IsAlarmPoint | CallOnRestore | StatusContact},
        {5, IsAccessPoint | ShowMapOnAlarm | PriorityBits(7) | Monitored | OnCurrentMap},
        {6, Shunted},
        {7, StatusContact | StatusSiteBits(10)},
        {9, Active | Monitored | IsAlarmPoint},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.point);
        EXPECT_EQ(m_table.Get(e.point).value(), e.word) << std::hex << m_table.Get(e.point).value();
    }
    // The second site on point 7 and the site on alarm site 4 clash.
    EXPECT_EQ(result.messages,
              (std::vector<std::string>{
                  "Two Alarms Are Assigned To The Same Number\t\t\t\t\t\t\t\t\nStatus Alarm # 7 "
                  "Is Not Executable",
                  "Two Alarms Are Assigned To The Same Number\t\t\t\t\t\t\t\t\nStatus Alarm # 4 "
                  "Is Not Executable"}));
    // Stops the test on a wrong count, since the elements are indexed below. Site 10 goes from
    // 0x0205 to 0x0305 with its low byte kept, and site 12 from 0x0400 to 0x0100. Site 11 clashes
    // too but has no entry, nor has site 13.
    ASSERT_EQ(result.auxModeChanges.size(), 2u);
    EXPECT_EQ(result.auxModeChanges[0].site, 10);
    EXPECT_EQ(result.auxModeChanges[0].modeWord, 0x0305);
    EXPECT_EQ(result.auxModeChanges[1].site, 12);
    EXPECT_EQ(result.auxModeChanges[1].modeWord, 0x0100);
}

// If the command were queued before the rebuild ended, an answer could reach a word that is not
// yet Monitored and be ignored, or be wiped when the word is rebuilt, because only the shunt is
// kept. Either way the low byte would lose the V.
TEST_F(AlarmInit, TheUnitIsAskedForItsInputsOnlyOnceEveryWordIsRebuilt) {
    // Every point a watched alarm site, so the rebuild has all 512 words to do.
    m_sites.auxSites.clear();
    for (int n = 0; n < AlarmStateTable::Size; ++n) {
        m_sites.alarmSites[n] = AlarmSite("Lobby", 1, 0, 3);
    }
    m_context.alarms = AlarmStateTable::Size;
    constexpr int kLast = AlarmStateTable::Size - 1;
    // Holds the main thread back until the other one is polling; otherwise the rebuild could be
    // over before anyone watched for the command.
    std::atomic<bool> watching{false};
    // Ends the polling if no command is ever queued, so that the test fails at its checks instead
    // of hanging in join.
    std::atomic<bool> finished{false};
    // The serial thread: the unit answers "000+63~" at once with V for the first and the last
    // point, and the answers are applied as soon as the command is there.
    std::thread unit([&] {
        watching.store(true);
        // Polls without sleeping to answer as early as possible. This needs a queue whose Size can
        // be called while the other thread appends.
        while (m_queue.Size() == 0 && !finished.load()) {
        }
        for (int point : {0, kLast}) {
            m_table.Update(point,
                           [](uint32_t word) { return ApplyPointReportBits(word, 'V').word; });
        }
    });
    while (!watching.load()) {
    }
    InitializeAllAlarms(m_table, m_modules, m_queue, m_sites, m_context);
    finished.store(true);
    unit.join();
    EXPECT_EQ(m_queue.Entries(), std::vector<std::string>{"000+63~"});
    for (int point : {0, kLast}) {
        SCOPED_TRACE(point);
        // The mask leaves out the configuration bits, so only the effect of the V is compared.
        EXPECT_EQ(m_table.Get(point).value() & 0xFF, Active | ReportedOn);
    }
}

// The setting governs the messages alone: point 7 still goes to site 10, just as when the clash is
// reported.
TEST_F(AlarmInit, ClashesAreSilentWithoutTheSetting) {
    m_context.reportStatusClashes = false;
    EXPECT_TRUE(
        InitializeAllAlarms(m_table, m_modules, m_queue, m_sites, m_context).messages.empty());
    EXPECT_EQ(m_table.Get(7).value(), StatusContact | StatusSiteBits(10));
}

// With no user maps at all, the program rights alone make the point on Yard monitored. Without a
// current map, OnCurrentMap is set for no map, not even for Lobby, which the other tests use.
TEST_F(AlarmInit, ProgramRightsWatchEveryMap) {
    m_context.userMaps.clear();
    m_context.programRights = true;
    m_context.currentMap.reset();
    InitializeAllAlarms(m_table, m_modules, m_queue, m_sites, m_context);
    EXPECT_TRUE(m_table.Get(4).value() & Monitored);
    EXPECT_FALSE(m_table.Get(3).value() & OnCurrentMap);
}

// Unlike the initialisation, the refresh only adds bits and never clears any. The table has not
// been initialised here, so point 4 ends with the two view bits and no IsAlarmPoint.
TEST_F(AlarmInit, RefreshOnlySetsTheViewBits) {
    m_table.Store(3, Monitored | Active);
    m_context.userMaps = {"Yard"};
    m_context.currentMap = "Yard";
    RefreshMonitoredBits(m_table, m_sites, m_context);
    EXPECT_EQ(m_table.Get(3).value(), Monitored | Active); // kept, though Lobby is not watched
    EXPECT_EQ(m_table.Get(4).value(), Monitored | OnCurrentMap);
    EXPECT_EQ(m_table.Get(5).value(), 0u);
    EXPECT_EQ(m_table.Get(7).value(), 0u); // a status contact is no site
}

} // namespace
