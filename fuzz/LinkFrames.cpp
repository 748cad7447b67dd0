// Fuzz entry point for the frames the serial link applies: any bytes from the line, read into
// frames and dispatched into the alarm state of a small site, as the serial thread does,
// with the application replaced by a recording host. The first byte chooses the console's
// state (programming mode, an active view, the master build, the macro delay, shunted points).
//
// Checks: a report never adds configuration bits to a point; only monitored alarm and access
// points join the active list, each once; every message posted names a point, module or site
// inside its table; every command queued is made of whole, well-formed commands; and the same
// bytes give the same result twice.
#include "console/devices/AlarmInitialization.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SerialFrameReader.h"
#include "console/devices/SerialLinkMessages.h"
#include "fuzz/FuzzChecks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

using namespace mor::devices;
using namespace mor::devices::AlarmState;

namespace {

// Compared member by member, so two runs agree only when message, wParam and lParam match in the
// same order of posting.
struct Posted {
    unsigned message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    bool operator==(const Posted&) const = default;
};

// The application as the link sees it: records, keeps the active list, serves one snapshot.
class RecordingHost : public SerialLinkHost {
public:
    // Run declares its host before the link that refers to it, so these lists are still there once
    // the link has been destroyed.
    RecordingHost(std::shared_ptr<const SerialSiteSnapshot> sites, SerialLinkSettings settings,
                  bool programming, bool activeView)
        : m_sites(std::move(sites)), m_settings(settings), m_programming(programming),
          m_activeView(activeView) {}

    // Nothing is handled at this point: the post is only stored, and Run judges its parameters
    // after the last frame.
    void PostToGui(unsigned message, uintptr_t wParam, intptr_t lParam) override {
        posts.push_back({message, wParam, lParam});
    }
    void AddEvent(const std::string& text) override { events.push_back(text); }
    int PortChoice() const override { return 1; }
    std::optional<int> BaudChoice() const override { return 1; }
    // The lookup answers nullopt for any name, so no serial port is found; the bytes reach the
    // link through the frame reader in Run instead.
    mor::win::SerialPortLookup PortLookup() const override {
        return [](std::string_view) { return std::nullopt; };
    }
    SerialLinkSettings LinkSettings() const override { return m_settings; }
    // Points stay in the order they were added. A point already listed is refused with false and
    // not added again, which keeps the once-each rule that Run counts after the frames.
    bool AddActiveAlarm(int point) override {
        if (std::find(active.begin(), active.end(), point) != active.end()) {
            return false;
        }
        active.push_back(point);
        return true;
    }
    // Removing a point that is not listed changes nothing.
    void RemoveActiveAlarm(int point) override { std::erase(active, point); }
    int ActiveAlarmCount() const override { return int(active.size()); }
    std::shared_ptr<const SerialSiteSnapshot> SiteSnapshot() const override { return m_sites; }
    bool InProgrammingMode() const override { return m_programming; }
    bool HasActiveView() const override { return m_activeView; }
    void OnReportRaised(char letter, int number) override { raised.emplace_back(letter, number); }

    std::vector<Posted> posts;
    std::vector<std::string> events;
    std::vector<int> active;
    std::vector<std::pair<char, int>> raised;

private:
    std::shared_ptr<const SerialSiteSnapshot> m_sites;
    SerialLinkSettings m_settings;
    bool m_programming;
    bool m_activeView;
};

// Alarm sites of every kind the frames treat apart, an access point, auxiliary sites that
// follow status contacts, and macros.
std::shared_ptr<const SerialSiteSnapshot> Sites() {
    auto sites = std::make_shared<SerialSiteSnapshot>();
    for (int point = 0; point < 16; ++point) {
        sites->alarmSites[point].mapName = "Lobby";
    }
    // Points 12 and 13 both ask for their map on alarm but differ in priority, 3 against 1, so the
    // order in which their reports come can matter.
    AlarmSiteData& door = sites->alarmSites[12];
    door.description = "Front door";
    door.words[SiteWord::ShowMapOnAlarm] = 1;
    door.words[SiteWord::Priority] = 3;
    sites->alarmSites[13].words[SiteWord::ShowMapOnAlarm] = 1;
    sites->alarmSites[13].words[SiteWord::Priority] = 1;
    AlarmSiteData& recall = sites->alarmSites[20];
    recall.mapName = "Lobby";
    recall.iconCode = 121;
    recall.callUpNumber = 31;
    // A macro word here is 512 plus an index into the macros list below: 514 stands for index 2,
    // the entry "Restore", and 513 for index 1, "Set".
    recall.words[SiteWord::RestoreMacro] = 512 + 2;
    recall.words[SiteWord::SetMacro] = 512 + 1;
    AlarmSiteData& deferred = sites->alarmSites[21];
    deferred.mapName = "Yard";
    deferred.iconCode = 110;
    AlarmSiteData& contact = sites->alarmSites[30];
    contact.words[SiteWord::StatusContactFlag] = 0x100;
    contact.words[SiteWord::SetMacro] = 512 + 1;
    contact.words[SiteWord::RestoreMacro] = 512 + 9; // no such macro
    AuxSiteData& gate = sites->accessPoints[40];
    gate.mapName = "Lobby";
    gate.description = "Gate";
    gate.words[SiteWord::ShowMapOnAlarm] = 1;
    sites->accessPoints[41].mapName = "Yard";
    sites->auxSites[50].iconCode = 61;
    // The word holds the contact's number plus one: 45 is stored as 46, and the two sites below
    // store 46 as 47 and 511 as 512.
    sites->auxSites[50].words[SiteWord::AuxStatusAlarm] = 45 + 1;
    sites->auxSites[51].iconCode = 63;
    sites->auxSites[51].words[SiteWord::AuxStatusAlarm] = 46 + 1;
    sites->auxSites[52].iconCode = 64;
    sites->auxSites[52].words[SiteWord::AuxStatusAlarm] = 511 + 1;
    // The order matters, as the macro words above count from the empty entry at index 0. The
    // entries differ in form on purpose of coverage: two pieces closed by '~', one piece with a
    // stray 'x' after it, and a name with no tab.
    sites->macros = {"", "Set\t001U00~002#03~", "Restore\t002D00~x", "NoTab"};
    return sites;
}

// The bits a report may not add: the whole word except ReportState and Standby, which frames are
// free to set.
constexpr uint32_t kConfiguration = ~(ReportState | Standby);

// What one run leaves behind, held by value so that it outlives the run's tables and host. The
// defaulted comparison takes in each member, so a field added here is compared between the two
// runs as well.
struct Outcome {
    std::array<uint32_t, AlarmStateTable::Size> words{};
    std::array<int, ModuleStateTable::Size> modules{};
    int mapAlarm = 0;
    std::vector<std::string> queued;
    std::vector<Posted> posts;
    std::vector<std::string> events;
    std::vector<int> active;
    std::vector<std::pair<char, int>> raised;
    bool operator==(const Outcome&) const = default;
};

// Plays the bytes into freshly built tables, checks the result and returns it. Bit 0 is
// programming mode, bit 1 clear gives an active view, bit 2 is the master build, bits 3-4 the
// macro delay (0-3), bit 5 shunts three points, bit 6 puts point 21 on standby and bit 7 gives
// program rights. For example 0x2A means no active view, a macro delay of 1 and shunted points.
Outcome Run(uint8_t options, std::string_view bytes) {
    // Built once and shared by later runs; it is const, so what one run does cannot alter the
    // sites the next one starts from.
    static const std::shared_ptr<const SerialSiteSnapshot> sites = Sites();
    SerialLinkSettings settings;
    settings.macroDelay = (options >> 3) & 3;
    settings.masterBuild = (options & 4) != 0;
    RecordingHost host(sites, settings, (options & 1) != 0, (options & 2) == 0);

    AlarmStateTable alarms;
    ModuleStateTable modules;
    SendQueue queue;
    AlarmInitContext context;
    context.alarms = 64;
    context.cameras = 64;
    // "Yard", the map of alarm site 21 and access point 41, is left out of this list, so sites on
    // a map outside it are met too.
    context.userMaps = {"Lobby"};
    context.programRights = (options & 0x80) != 0;
    context.currentMap = "Lobby";
    InitializeAllAlarms(alarms, modules, queue, *sites, context);
    // Drops whatever the initialization queued, so that the commands checked at the end come from
    // the link alone.
    queue.Clear();
    // Set before the words are copied into `before`, so the checks count these bits as there ahead
    // of the frames.
    if (options & 0x20) {
        for (int point : {12, 20, 40}) {
            alarms.SetBits(point, Shunted);
        }
    }
    if (options & 0x40) {
        alarms.SetBits(21, Standby);
    }
    // The words as they stand before the first frame; the checks on configuration bits and on the
    // active list compare against this copy.
    std::array<uint32_t, AlarmStateTable::Size> before{};
    for (int point = 0; point < AlarmStateTable::Size; ++point) {
        before[size_t(point)] = *alarms.Get(point);
    }

    Outcome outcome;
    {
        CSerialLink link(host, alarms, modules, queue);
        link.ReadLinkSettings();
        SerialFrameReader reader;
        std::vector<SerialFrame> frames;
        reader.Feed(bytes, frames);
        for (const SerialFrame& frame : frames) {
            // Frames are applied in the order they were read, each to the state the earlier ones
            // left.
            link.DispatchReceivedFrame(frame);
        }
        outcome.queued = queue.Entries(); // the link empties the queue when it goes
    }

    for (int point = 0; point < AlarmStateTable::Size; ++point) {
        const uint32_t was = before[size_t(point)];
        const uint32_t now = *alarms.Get(point);
        // Clearing a configuration bit passes, adding one fails: with was 01 and now 11 in two
        // such bits the result is 10, while was 11 and now 01 gives 0.
        FUZZ_CHECK((now & kConfiguration & ~was) == 0);
        outcome.words[size_t(point)] = now;
    }
    for (int point : host.active) {
        // Must come before the lookup in `before`: a failed check aborts, so a point outside the
        // table never becomes an index.
        FUZZ_CHECK(AlarmStateTable::Holds(point));
        const uint32_t was = before[size_t(point)];
        // Judged by the word from before the frames, so a report cannot make a point eligible by
        // changing its bits first.
        FUZZ_CHECK((was & Monitored) && (was & (IsAlarmPoint | IsAccessPoint)));
        FUZZ_CHECK(std::count(host.active.begin(), host.active.end(), point) == 1);
    }
    FUZZ_CHECK(alarms.MapAlarm() == AlarmStateTable::NoMapAlarm ||
               AlarmStateTable::Holds(alarms.MapAlarm()));
    for (const Posted& post : host.posts) {
        switch (post.message) {
        case SerialLinkMessage::ModuleReport:
            FUZZ_CHECK(ModuleStateTable::Holds(int(post.wParam)));
            break;
        case SerialLinkMessage::GoToMap:
        case SerialLinkMessage::RedrawPoint:
            FUZZ_CHECK(AlarmStateTable::Holds(int(post.wParam)));
            // A point number alone does not say which kind of site is meant; lParam does, and only
            // these two kinds are accepted.
            FUZZ_CHECK(post.lParam == intptr_t(PointSite::AlarmSite) ||
                       post.lParam == intptr_t(PointSite::AccessPoint));
            break;
        case SerialLinkMessage::AlarmActivated:
            FUZZ_CHECK(AlarmStateTable::Holds(int(post.wParam)));
            break;
        case SerialLinkMessage::AuxImageState:
            // The number is an auxiliary site's, so it is looked up among the sites and not in the
            // alarm table.
            FUZZ_CHECK(sites->FindAuxSite(int(post.wParam)) != nullptr);
            FUZZ_CHECK(post.lParam == 'V' || post.lParam == 'W');
            break;
        case SerialLinkMessage::LinkOk:
            break;
        default:
            // A message type newly posted for frames needs its own case above, or the run aborts
            // here.
            fuzzcheck::Fail("a message that frames never give");
        }
    }
    for (const std::string& entry : outcome.queued) {
        // An entry may carry several commands end to end. The whole multiple is checked first, so
        // that the loop below cuts full pieces with no short one at the end.
        FUZZ_CHECK(!entry.empty() && entry.size() % SerialCommand::Size == 0);
        for (size_t at = 0; at < entry.size(); at += SerialCommand::Size) {
            FUZZ_CHECK(
                SerialCommand::FromText(std::string_view(entry).substr(at, SerialCommand::Size))
                    .ok());
        }
    }
    for (int module = 0; module < ModuleStateTable::Size; ++module) {
        outcome.modules[size_t(module)] = *modules.Get(module);
    }
    outcome.mapAlarm = alarms.MapAlarm();
    // The host's lists are moved out only now, because the checks above still read them.
    outcome.posts = std::move(host.posts);
    outcome.events = std::move(host.events);
    outcome.active = std::move(host.active);
    outcome.raised = std::move(host.raised);
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // An input of one byte leaves this empty, and the run then checks the initialized state with
    // no bytes fed.
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Each call builds its own host, tables, queue, link and reader, so a difference means that
    // the result depends on something besides the input.
    if (Run(data[0], bytes) != Run(data[0], bytes)) {
        fuzzcheck::Fail("the same frames gave different messages on a second run");
    }
    return 0;
}
