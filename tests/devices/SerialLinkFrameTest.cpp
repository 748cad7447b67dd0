// The frames of the interface unit as the serial thread applies them, driven without a port:
// acknowledges, state bits, the active list and what is posted to the GUI thread.
#include "devices/FakeSerialLinkHost.h"

#include "console/devices/CSerialLink.h"
#include "console/devices/SerialLinkMessages.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using namespace mor::devices;
using namespace mor::devices::AlarmState;
using Posted = FakeSerialLinkHost::Posted;
using Commands = std::vector<std::string>;
namespace Msg = SerialLinkMessage;

// Seeds the table words directly, since no site loading runs here. The expected words are built
// from the same constants, so a frame that dropped a configuration bit would fail the comparison.
constexpr uint32_t kWatched = Monitored | IsAlarmPoint;
// The table bit alone does not bring a map up: points 1 and 2 carry this word in the batch test
// and yet post no GoToMap, because their sites leave SiteWord::ShowMapOnAlarm unset.
constexpr uint32_t kOnMap = kWatched | OnCurrentMap | ShowMapOnAlarm;
// GoToMap carries the kind of site as its third value, so the expected posts need it as an
// intptr_t.
constexpr intptr_t kAlarmSite = intptr_t(PointSite::AlarmSite);
constexpr intptr_t kAccessPoint = intptr_t(PointSite::AccessPoint);

// Builds a fresh snapshot on each call, so a test may change its copy before publishing it. The
// cases rely on the gaps as much as on the entries: 13, 21 and 70 have no site here and stand for
// deleted or unknown numbers.
std::shared_ptr<SerialSiteSnapshot> Sites() {
    auto sites = std::make_shared<SerialSiteSnapshot>();
    // Points 0 to 11 get a map name and no description, which is why their events end right after
    // the tab, as in "ALARM 0 On\t".
    for (int point = 0; point < 12; ++point) {
        sites->alarmSites[point].mapName = "Lobby";
    }
    AlarmSiteData& door = sites->alarmSites[12];
    door.mapName = "Lobby";
    door.description = "Front door";
    door.words[SiteWord::ShowMapOnAlarm] = 1;
    // A lower number is more urgent; AMoreUrgentAlarmTakesTheMap relies on that order.
    door.words[SiteWord::Priority] = 3;
    // Calls itself up when it returns to normal.
    AlarmSiteData& recall = sites->alarmSites[20];
    recall.iconCode = 121;
    // The command carries one less than this number: 31 is expected in the queue as "030\00~".
    recall.callUpNumber = 31;
    // The part added to 512 selects the entry in macros below: 2 is "Restore", so a W on this
    // point has to queue "002D00~".
    recall.words[SiteWord::RestoreMacro] = 512 + 2;
    recall.words[SiteWord::SetMacro] = 512 + 1;
    // A status contact with its set and restore macros.
    AlarmSiteData& contact = sites->alarmSites[30];
    contact.words[SiteWord::SetMacro] = 512 + 1;
    contact.words[SiteWord::RestoreMacro] = 512 + 2;
    // A contact programmed without an icon: no alarm point.
    sites->offMapAlarms[22].description = "Panic button";
    AuxSiteData& gate = sites->accessPoints[40];
    gate.description = "Gate";
    gate.words[SiteWord::ShowMapOnAlarm] = 1;
    // The two auxiliary sites differ in nothing but their icon code. A status contact tied to 50
    // posts AuxImageState, one tied to 51 posts nothing, so the code decides whether there is an
    // image to change.
    sites->auxSites[50].iconCode = 61;
    sites->auxSites[51].iconCode = 63;
    // Entry 0 stays empty so that the macro numbers 1 and 2 match their positions. The text before
    // the tab is a name and is not sent; what follows it is queued.
    sites->macros = {"", "Set\t001U00~", "Restore\t002D00~"};
    return sites;
}

// Runs the link on the test's own thread with the real table, module counts and queue. Only the
// host is a fake, and it records what the link posts, raises and logs, so each result can be
// checked as soon as Dispatch returns.
class SerialLinkFrames : public ::testing::Test {
protected:
    SerialLinkFrames() : m_link(m_host, m_table, m_modules, m_queue) {
        // Sites and settings have to be in the host before ReadLinkSettings runs. A later change
        // to the settings would not reach the link without another read, whereas a later Publish
        // does take effect.
        m_host.publisher.Publish(Sites());
        SerialLinkSettings settings;
        settings.macroDelay = 1;
        m_host.SetSettings(settings);
        // As an opening would: the link reads its settings once.
        m_link.ReadLinkSettings();
    }

    // Takes the frame as raw text. A text with a wrong first character, such as "xV012", must
    // still parse here, because dropping it is the link's job. The assertion leaves this helper
    // alone, so the calling test goes on after a failed parse.
    void Dispatch(const std::string& text) {
        auto frame = SerialFrame::FromText(text);
        ASSERT_TRUE(frame.ok()) << frame.error().message;
        m_link.DispatchReceivedFrame(frame.value());
    }

    FakeSerialLinkHost m_host;
    AlarmStateTable m_table;
    ModuleStateTable m_modules;
    SendQueue m_queue;
    // Declared last because it is built from references to the members above; it is therefore
    // constructed after them and destroyed before them.
    CSerialLink m_link;
};

// Runs one frame per case from a known state and compares the whole queue, active list, posts and
// events, so an extra entry fails just as a missing one does. Table words and module counts are
// checked for the listed numbers only.
TEST_F(SerialLinkFrames, EachFrameAnswersChangesStateAndTellsTheGuiThread) {
    struct Case {
        const char* name;
        // Points left out start with the word 0, which is how a contact without an icon or an
        // unknown number looks to the link.
        std::map<int, uint32_t> before;
        // A single report is a letter and three digits. A group frame has a group character and a
        // hex mask: blank is points 0-7, '!' is 8-15, '"' is 16-23. So "@L\"40" has bit 6 set, and
        // 16 + 6 = 22. A set bit reports the point on, while a clear bit ends it if it was active;
        // with "@L 81", points 0 and 7 come on and the active point 3 goes off.
        std::string frame;
        // In order of sending, with the acknowledge ahead of any macro. Its last two digits follow
        // the report: V 01, W 00, S 11, U 10, P 21, Q 20. Group frames are acknowledged point by
        // point with the same codes, not once for the frame.
        Commands queued;
        // The hex parts trace the report bits: V takes a quiet point to 0x11, and W takes 0x11 to
        // 0x33; S gives 0x91, and U takes that to 0x93. On a shunted point V adds just 0x01,
        // giving 0x09, and W leads back to 0x08.
        std::map<int, uint32_t> after; // words that must hold these values afterwards
        std::vector<int> active;
        // Order counts: GoToMap is expected before the AlarmActivated of the same point.
        std::vector<Posted> posts;
        std::vector<std::string> events;
        // How many times CountDown is called for a module before the frame. {9, 2} makes two
        // calls, and the report that module 9 is back must then bring its count to 0.
        std::map<int, int> modulesBefore = {};
        std::map<int, int> modulesAfter = {};
        bool programming = false;
        // Without an active view a module report is still acknowledged, but it is neither posted
        // nor counted: the case for "@P003" expects module 3 to stay at 0.
        bool view = true;
    };
    // Rows are filled by position, so a case that sets programming or view has to spell out the
    // empty maps before it. In programming mode a report is dropped without an acknowledge, while
    // a test frame is still answered.
    const Case cases[] = {
        {"V on a watched alarm site: acknowledged, active, its map comes up",
         {{12, kOnMap}},
         "@V012",
         {"012+01~"},
         {{12, kOnMap | 0x11}},
         {12},
         {{Msg::GoToMap, 12, kAlarmSite}, {Msg::AlarmActivated, 12, 0}},
         {"ALARM 12 On\tFront door"}},
        {"W after the V: restored and recorded, no second entry",
         {{12, kOnMap | 0x11}},
         "@W012",
         {"012+00~"},
         {{12, kOnMap | 0x33}},
         {},
         {},
         {"ALARM 12 Off\tFront door"}},
        {"V after an acknowledge redraws the icon only",
         {{12, kOnMap | 0x05}},
         "@V012",
         {"012+01~"},
         {{12, kOnMap | 0x11}},
         {},
         {{Msg::RedrawPoint, 12, kAlarmSite}},
         {"ALARM 12 On\tFront door"}},
        {"V on a shunted point does not blink",
         {{12, kOnMap | Shunted}},
         "@V012",
         {"012+01~"},
         {{12, kOnMap | 0x09}},
         {},
         {},
         {}},
        {"S leaves standby",
         {{12, kOnMap | Standby}},
         "@S012",
         {"012+11~"},
         {{12, kOnMap | 0x91}},
         {12},
         {{Msg::GoToMap, 12, kAlarmSite}, {Msg::AlarmActivated, 12, 0}},
         {"ALARM 12 Trouble\tFront door"}},
        {"U records the site's description",
         {{12, kOnMap | 0x91}},
         "@U012",
         {"012+10~"},
         {{12, kOnMap | 0x93}},
         {},
         {},
         {"ALARM 12 OK\tFront door"}},
        {"U for a number without a site",
         {},
         "@U070",
         {"070+10~"},
         {{70, 0}},
         {},
         {},
         {"ALARM 70 OK\tNot Valid Alarm Site"}},
        {"U for an access point",
         {{40, Monitored | IsAccessPoint | 0x91}},
         "@U040",
         {"040+10~"},
         {{40, Monitored | IsAccessPoint | 0x93}},
         {},
         {},
         {"Access 40 OK\tGate"}},
        {"V of a contact without an icon: acknowledged, nothing raised, but recorded",
         {},
         "@V022",
         {"022+01~"},
         {{22, 0}},
         {},
         {},
         {"ALARM 22 On\tPanic button"}},
        {"W of a contact without an icon",
         {},
         "@W022",
         {"022+00~"},
         {{22, 0}},
         {},
         {},
         {"ALARM 22 Off\tPanic button"}},
        {"S of a contact without an icon",
         {},
         "@S022",
         {"022+11~"},
         {{22, 0}},
         {},
         {},
         {"ALARM 22 Trouble\tPanic button"}},
        {"U of a contact without an icon",
         {},
         "@U022",
         {"022+10~"},
         {{22, 0}},
         {},
         {},
         {"ALARM 22 OK\tPanic button"}},
        {"V for a number without a site",
         {},
         "@V070",
         {"070+01~"},
         {{70, 0}},
         {},
         {},
         {"ALARM 70 On\tNot Valid Alarm Site"}},
        {"V of an alarm site the user does not watch: acknowledged only",
         {{12, IsAlarmPoint | OnCurrentMap}},
         "@V012",
         {"012+01~"},
         {{12, IsAlarmPoint | OnCurrentMap}},
         {},
         {},
         {}},
        {"V on an access point brings its map up",
         {{40, Monitored | IsAccessPoint}},
         "@V040",
         {"040+01~"},
         {{40, Monitored | IsAccessPoint | 0x11}},
         {40},
         {{Msg::GoToMap, 40, kAccessPoint}, {Msg::AlarmActivated, 40, 0}},
         {"Access 40 On\tGate"}},
        {"a deleted site leaves the list again and loses its configuration",
         {{13, kOnMap}},
         "@V013",
         {"013+01~"},
         {{13, 0x10}},
         {},
         {},
         {"ALARM 13 On\tNot Valid Alarm Site"}},
        {"call-on-restore W calls the site up and runs the restore macro",
         {{20, kWatched | CallOnRestore | 0x11}},
         "@W020",
         {"020+00~", "030\\00~", "002D00~"},
         {{20, kWatched | CallOnRestore | 0x33}},
         {},
         {},
         {"ALARM 20 Off\t"}},
        {"call-on-restore whose site is gone changes nothing",
         {{21, kWatched | CallOnRestore | 0x11}},
         "@W021",
         {"021+00~"},
         {{21, kWatched | CallOnRestore | 0x11}},
         {},
         {},
         {}},
        {"call-on-restore while shunted is a plain report",
         {{20, kWatched | CallOnRestore | 0x09}},
         "@W020",
         {"020+00~"},
         {{20, kWatched | CallOnRestore | 0x08}},
         {},
         {},
         {}},
        {"status contact on: set macro",
         {{30, StatusContact}},
         "@V030",
         {"030+01~", "001U00~"},
         {{30, StatusContact | Active}},
         {},
         {},
         {}},
        {"status contact: a second V ends it",
         {{30, StatusContact | Active}},
         "@V030",
         {"030+01~", "002D00~"},
         {{30, StatusContact}},
         {},
         {},
         {}},
        {"status contact W while off does nothing",
         {{30, StatusContact}},
         "@W030",
         {"030+00~"},
         {{30, StatusContact}},
         {},
         {},
         {}},
        {"status contact of an auxiliary site changes its image",
         {{60, StatusContact | StatusSiteBits(50)}},
         "@V060",
         {"060+01~"},
         {{60, StatusContact | StatusSiteBits(50)}},
         {},
         {{Msg::AuxImageState, 50, 'V'}},
         {}},
        {"status contact of an auxiliary site without contact images",
         {{61, StatusContact | StatusSiteBits(51)}},
         "@W061",
         {"061+00~"},
         {},
         {},
         {},
         {}},
        {"L group blank, mask 81: V for 0 and 7, W for an active point",
         {{0, kWatched}, {3, kWatched | 0x11}, {4, kWatched | 0x33}, {7, kWatched}},
         "@L 81",
         {"000+01~", "003+00~", "007+01~"},
         {{0, kWatched | 0x11}, {3, kWatched | 0x33}, {4, kWatched | 0x33}, {7, kWatched | 0x11}},
         {0, 7},
         {{Msg::AlarmActivated, 0, 0}, {Msg::AlarmActivated, 7, 0}},
         {"ALARM 0 On\t", "ALARM 3 Off\t", "ALARM 7 On\t"}},
        {"M group '!', mask 0F: S for 8-11 unless in trouble",
         {{8, kWatched}, {9, kWatched | 0x91}, {10, kWatched}, {11, kWatched | Standby}},
         "@M!0F",
         {"008+11~", "010+11~", "011+11~"},
         // Reports raised by a group leave standby as it was.
         {{8, kWatched | 0x91}, {9, kWatched | 0x91}, {11, kWatched | Standby | 0x91}},
         {8, 10, 11},
         {{Msg::AlarmActivated, 8, 0}, {Msg::AlarmActivated, 10, 0}, {Msg::AlarmActivated, 11, 0}},
         {"ALARM 8 Trouble\t", "ALARM 10 Trouble\t", "ALARM 11 Trouble\t(Standby)"}},
        {"L group: the set bit of a contact without an icon is recorded, a clear one not",
         {},
         "@L\"40",
         {"022+01~"},
         {{22, 0}},
         {},
         {},
         {"ALARM 22 On\tPanic button"}},
        {"group character beyond the output groups",
         {{0, kWatched}},
         "@L~FF",
         {},
         {{0, kWatched}},
         {},
         {},
         {}},
        {"output group: modules down and back",
         {},
         "@Ma05",
         {"008+21~", "009+20~", "010+21~"},
         {},
         {},
         {{Msg::ModuleReport, 8, 1}, {Msg::ModuleReport, 9, 0}, {Msg::ModuleReport, 10, 1}},
         {},
         {{9, 2}},
         {{8, 1}, {9, 0}, {10, 1}}},
        {"P for module 3",
         {},
         "@P003",
         {"003+21~"},
         {},
         {},
         {{Msg::ModuleReport, 3, 1}},
         {},
         {},
         {{3, 1}}},
        {"P without an active view: acknowledged, no report",
         {},
         "@P003",
         {"003+21~"},
         {},
         {},
         {},
         {},
         {},
         {{3, 0}},
         false,
         false},
        {"P for module 40: acknowledged, indexes nothing",
         {},
         "@P040",
         {"040+21~"},
         {},
         {},
         {},
         {}},
        {"Q for module 3",
         {},
         "@Q003",
         {"003+20~"},
         {},
         {},
         {{Msg::ModuleReport, 3, 0}},
         {},
         {{3, 2}},
         {{3, 0}}},
        {"test frame", {}, "@T000", {"000>00~"}, {}, {}, {}, {}},
        {"test frame in programming mode", {}, "@T123", {"000>00~"}, {}, {}, {}, {}, {}, {}, true},
        {"programming mode drops reports",
         {{12, kOnMap}},
         "@V012",
         {},
         {{12, kOnMap}},
         {},
         {},
         {},
         {},
         {},
         true},
        {"a number that is not digits is not echoed",
         {{12, kOnMap}},
         "@V0x2",
         {},
         {{12, kOnMap}},
         {},
         {},
         {}},
        {"another letter is dropped", {{12, kOnMap}}, "@X012", {}, {{12, kOnMap}}, {}, {}, {}},
        {"a point beyond the table is acknowledged and recorded",
         {},
         "@V600",
         {"600+01~"},
         {},
         {},
         {},
         {"ALARM 600 On\tNot Valid Alarm Site"}},
        {"not a frame start", {{12, kOnMap}}, "xV012", {}, {{12, kOnMap}}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so whatever the previous one left has to go: words, module
        // counts, map alarm, active list, records and queue.
        for (int point = 0; point < AlarmStateTable::Size; ++point) {
            m_table.Store(point, 0);
        }
        for (const auto& [point, word] : c.before) {
            m_table.Store(point, word);
        }
        m_modules.Clear();
        for (const auto& [module, count] : c.modulesBefore) {
            for (int i = 0; i < count; ++i) {
                m_modules.CountDown(module);
            }
        }
        // An alarm that still held the map from an earlier case could keep a later one from
        // posting its GoToMap, as point 12 does to point 40 in the batch test.
        m_table.ReleaseMapAlarm();
        for (int point : m_host.ActiveList()) {
            m_host.RemoveActiveAlarm(point);
        }
        // Comes after the list has been emptied, so that nothing those removals might record is
        // counted against the case.
        m_host.ClearRecords();
        m_queue.Clear();
        // Both flags are set for each case, not just where they differ from the default, or one
        // case's programming mode would silence the next.
        m_host.programmingMode = c.programming;
        m_host.activeView = c.view;

        Dispatch(c.frame);

        EXPECT_EQ(m_queue.Entries(), c.queued);
        for (const auto& [point, word] : c.after) {
            SCOPED_TRACE(point);
            // Compares the full word, so bits that should survive are checked along with those
            // that change. For the deleted site 13 the configuration must be gone and 0x10 alone
            // remain. The value is printed in hex to make the bits readable.
            EXPECT_EQ(m_table.Get(point).value(), word) << std::hex << m_table.Get(point).value();
        }
        EXPECT_EQ(m_host.ActiveList(), c.active);
        EXPECT_EQ(m_host.Posts(), c.posts);
        EXPECT_EQ(m_host.Events(), c.events);
        for (const auto& [module, count] : c.modulesAfter) {
            EXPECT_EQ(m_modules.Get(module).value(), count) << "module " << module;
        }
    }
}

// Guards against recording from the scan instead of from the frame. No scan runs between these
// frames, so a link that recorded only the state a scan finds would lose the reports in between.
TEST_F(SerialLinkFrames, EveryReportIsRecordedAsItComesInTheUnitsOrder) {
    // On, scanned: then an end, a report again, an end and a report again before the next
    // scan, and a trouble.
    m_table.Store(12, kOnMap | Active);
    for (const char* frame : {"@W012", "@V012", "@W012", "@V012", "@S012"}) {
        Dispatch(frame);
    }
    EXPECT_EQ(m_host.Events(),
              (std::vector<std::string>{"ALARM 12 Off\tFront door", "ALARM 12 On\tFront door",
                                        "ALARM 12 Off\tFront door", "ALARM 12 On\tFront door",
                                        "ALARM 12 Trouble\tFront door"}));
    // The scan still finds the reports, for the actions that wait for it.
    EXPECT_EQ(m_table.Get(12).value() & ReportedOn, ReportedOn);
}

// Shows that the map follows urgency and not arrival, while the active list takes in each alarm
// whether or not it gets the map.
TEST_F(SerialLinkFrames, AMoreUrgentAlarmTakesTheMap) {
    auto sites = Sites();
    for (int point : {1, 2, 3}) {
        // Sites() gives these points no such word, and without it none of them would ask for the
        // map.
        sites->alarmSites[point].words[SiteWord::ShowMapOnAlarm] = 1;
    }
    sites->alarmSites[1].words[SiteWord::Priority] = 5;
    sites->alarmSites[2].words[SiteWord::Priority] = 6; // less urgent: keeps the map where it is
    sites->alarmSites[3].words[SiteWord::Priority] = 2;
    // Replaces the snapshot published by the fixture. The link was built before this, so it has to
    // look sites up when a frame arrives.
    m_host.publisher.Publish(sites);
    for (int point : {1, 2, 3}) {
        m_table.Store(point, kOnMap);
    }

    // Point 1 finds the map free and takes it with priority 5. Point 2 has 6, which is less
    // urgent, and posts no GoToMap. Point 3 has 2 and takes the map over, which leaves 3 and 2 as
    // the table's map alarm and priority.
    Dispatch("@V001");
    Dispatch("@V002");
    Dispatch("@V003");

    EXPECT_EQ(m_host.PostsOf(Msg::GoToMap),
              (std::vector<Posted>{{Msg::GoToMap, 1, kAlarmSite}, {Msg::GoToMap, 3, kAlarmSite}}));
    EXPECT_EQ(m_table.MapAlarm(), 3);
    EXPECT_EQ(m_table.MapAlarmPriority(), 2);
    EXPECT_EQ(m_host.ActiveList(), (std::vector<int>{1, 2, 3}));
}

TEST_F(SerialLinkFrames, EveryRaisedReportGoesToTheAlarmQueueHook) {
    m_table.Store(0, kWatched);
    m_table.Store(1, kWatched | 0x11);
    // Bit 0 is set and point 0 is quiet, so it comes on. Bit 1 is clear and point 1 is active, so
    // it ends. The other clear bits belong to points with the word 0 and raise nothing.
    Dispatch("@L 01"); // V for 0, W for 1
    Dispatch("@P004");
    // Reports taken from a group reach the hook one by one with their own letter and number, and
    // module reports pass through it too.
    EXPECT_EQ(m_host.RaisedReports(),
              (std::vector<std::pair<char, int>>{{'V', 0}, {'W', 1}, {'P', 4}}));
}

TEST_F(SerialLinkFrames, TheFramesOfOneReadTellTheGuiThreadInOneBatch) {
    for (int point : {1, 2, 12}) {
        m_table.Store(point, kOnMap);
    }
    m_table.Store(40, Monitored | IsAccessPoint);
    std::vector<SerialFrame> frames;
    // "@W001" sits in the middle because it has nothing to tell the GUI thread: it must add no
    // notice and must not split the batch. Point 40 comes after 12 has taken the map, so it is
    // expected to post its activation without a GoToMap.
    for (const char* text : {"@V001", "@V002", "@P003", "@W001", "@V012", "@V040"}) {
        frames.push_back(SerialFrame::FromText(text).value());
    }
    m_link.DispatchFrames(frames);
    // Every notice, in the order of the frames, in one hand-over.
    const std::vector<Posted> expected = {
        {Msg::AlarmActivated, 1, 0},    {Msg::AlarmActivated, 2, 0},  {Msg::ModuleReport, 3, 1},
        {Msg::GoToMap, 12, kAlarmSite}, {Msg::AlarmActivated, 12, 0}, {Msg::AlarmActivated, 40, 0},
    };
    // One inner vector means one hand-over; a link that posted frame by frame would not match.
    EXPECT_EQ(m_host.Batches(), (std::vector<std::vector<Posted>>{expected}));
    // Batching concerns the notices alone: each frame still gets its own acknowledge, including
    // the W that posts nothing.
    EXPECT_EQ(m_queue.Entries(),
              (Commands{"001+01~", "002+01~", "003+21~", "001+00~", "012+01~", "040+01~"}));

    // Frames that ask nothing of the GUI thread hand over nothing; a frame dispatched on its
    // own is posted at once.
    m_host.ClearRecords();
    // A test frame is answered through the queue, so the batch ends up empty, and an empty batch
    // must not be handed over at all.
    m_link.DispatchFrames(std::vector<SerialFrame>{SerialFrame::FromText("@T000").value()});
    EXPECT_TRUE(m_host.Batches().empty());
    Dispatch("@V002"); // already active: nothing
    Dispatch("@P004");
    EXPECT_TRUE(m_host.Batches().empty());
    // Posts holds the notice while Batches stays empty, which tells the direct path of a single
    // frame from the collected path of DispatchFrames.
    EXPECT_EQ(m_host.Posts(), (std::vector<Posted>{{Msg::ModuleReport, 4, 1}}));
}

} // namespace
