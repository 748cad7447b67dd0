// The serial link's hot path. In process: frames cut from the byte stream and dispatched
// (acknowledge queued, state word changed, active list added to) per second, against the 192
// frames a second that a 9600-baud line can carry. Over a pseudo-terminal: the time from the
// last byte of a frame leaving the unit's end to the alarm being in the active list.
#include "console/devices/CSerialLink.h"
#include "console/devices/SerialFrameReader.h"
#include "console/devices/SiteSnapshotPublisher.h"
#include "platform/base/Format.h"
#include "platform/win/SerialPty.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace mor::devices;
using namespace mor::devices::AlarmState;

constexpr double kLineFramesPerSecond = 9600.0 / 10.0 / 5.0;
constexpr uint32_t kWatched = Monitored | IsAlarmPoint;

// The application reduced to what the hot path touches.
class BenchHost : public SerialLinkHost {
public:
    BenchHost() {
        auto sites = std::make_shared<SerialSiteSnapshot>();
        for (int point = 0; point < AlarmStateTable::Size; ++point) {
            sites->alarmSites[point].mapName = "Lobby";
        }
        m_sites.Publish(sites);
    }
    void PostToGui(unsigned, uintptr_t, intptr_t) override { m_posts.fetch_add(1); }
    void AddEvent(const std::string&) override {}
    int PortChoice() const override { return 1; }
    std::optional<int> BaudChoice() const override { return 1; }
    mor::win::SerialPortLookup PortLookup() const override {
        return [this](std::string_view) -> std::optional<std::string> { return devicePath; };
    }
    SerialLinkSettings LinkSettings() const override { return {}; }
    bool AddActiveAlarm(int point) override { return !m_active[point].exchange(true); }
    void RemoveActiveAlarm(int point) override { m_active[point].store(false); }
    int ActiveAlarmCount() const override { return 2; }
    std::shared_ptr<const SerialSiteSnapshot> SiteSnapshot() const override {
        return m_sites.Current();
    }
    bool InProgrammingMode() const override { return false; }
    bool HasActiveView() const override { return true; }

    bool IsActive(int point) const { return m_active[point].load(); }

    std::string devicePath;

private:
    SiteSnapshotPublisher m_sites;
    std::array<std::atomic<bool>, AlarmStateTable::Size> m_active{};
    std::atomic<long> m_posts{0};
};

// V then W for every point: each V activates, each W restores.
std::string AlarmStream() {
    std::string stream;
    for (char letter : {'V', 'W'}) {
        for (int point = 0; point < AlarmStateTable::Size; ++point) {
            stream += mor::Format("@%c%03d", letter, point);
        }
    }
    return stream;
}

void BM_FramesParsedAndDispatched(benchmark::State& state) {
    BenchHost host;
    AlarmStateTable table;
    ModuleStateTable modules;
    SendQueue queue;
    CSerialLink link(host, table, modules, queue);
    const std::string stream = AlarmStream();
    SerialFrameReader reader;
    std::vector<SerialFrame> frames;
    frames.reserve(stream.size() / SerialFrame::Size);
    size_t dispatched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int point = 0; point < AlarmStateTable::Size; ++point) {
            table.Store(point, kWatched);
            host.RemoveActiveAlarm(point);
        }
        queue.Clear();
        state.ResumeTiming();
        // Read by read, as the serial thread does: cut into frames, then dispatched together.
        for (size_t at = 0; at < stream.size(); at += 256) {
            frames.clear();
            reader.Feed(std::string_view(stream).substr(at, 256), frames);
            link.DispatchFrames(frames);
            dispatched += frames.size();
        }
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(dispatched), benchmark::Counter::kIsRate);
    state.counters["headroom"] =
        benchmark::Counter(double(dispatched) / kLineFramesPerSecond, benchmark::Counter::kIsRate);
}

void BM_FrameToActiveListOverPty(benchmark::State& state) {
    auto pty = mor::win::SerialPty::Create();
    if (!pty.ok()) {
        state.SkipWithError(pty.error().message.c_str());
        return;
    }
    BenchHost host;
    host.devicePath = pty.value().slavePath();
    AlarmStateTable table;
    ModuleStateTable modules;
    SendQueue queue;
    CSerialLink link(host, table, modules, queue);
    if (auto opened = link.OpenSerialLink(); !opened.ok()) {
        state.SkipWithError(opened.error().message.c_str());
        return;
    }
    mor::win::SerialPort& unit = pty.value().master();
    // The first frame asks the EPROM version; get that out of the way.
    (void)unit.Write(std::string_view("@T000"), std::chrono::seconds(1));
    std::byte answers[256];
    (void)unit.ReadSome(answers, std::chrono::milliseconds(200));

    // One frame written by the unit and waited for until the alarm is on the active list; the
    // time from the write to the listing, or nothing if it never got there.
    int point = 0;
    auto frameToList = [&]() -> std::optional<std::chrono::steady_clock::duration> {
        point = (point + 1) % AlarmStateTable::Size;
        table.Store(point, kWatched);
        host.RemoveActiveAlarm(point);
        const std::string frame = mor::Format("@V%03d", point);
        if (!unit.Write(std::string_view(frame), std::chrono::seconds(1)).ok()) {
            return std::nullopt;
        }
        const auto written = std::chrono::steady_clock::now();
        const auto deadline = written + std::chrono::seconds(5);
        while (!host.IsActive(point) && std::chrono::steady_clock::now() < deadline) {
        }
        const auto listed = std::chrono::steady_clock::now();
        // Take the acknowledges off the line so it never fills.
        (void)unit.ReadSome(answers, std::chrono::milliseconds(0));
        if (!host.IsActive(point)) {
            return std::nullopt;
        }
        return listed - written;
    };
    // The link's start-up (its reader coming up, the first frame's wait) is not a frame's cost:
    // frames are sent untimed until one goes through in steady state.
    for (int warm = 0; warm < 20; ++warm) {
        const auto took = frameToList();
        if (!took) {
            state.SkipWithError("the alarm never reached the active list");
            link.Close();
            return;
        }
        if (*took < std::chrono::milliseconds(5) && warm >= 2) {
            break;
        }
    }
    for (auto _ : state) {
        const auto took = frameToList();
        if (!took) {
            state.SkipWithError("the alarm never reached the active list");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*took).count());
    }
    link.Close();
}

} // namespace

BENCHMARK(BM_FramesParsedAndDispatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameToActiveListOverPty)->UseManualTime()->Unit(benchmark::kMicrosecond);
