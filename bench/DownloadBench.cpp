// How long "Switchers Only" takes for one monitor with 512 camera sites and four 64-step tours
// when every character waits for its answer, against the round trip of one bare character on
// the same pseudo-terminal: the download's cost is its character count times that round trip.
#include "console/devices/SwitcherDownloadRecords.h"
#include "console/devices/SwitcherDownloader.h"
#include "console/site/CSwitcher.h"
#include "platform/win/Event.h"
#include "platform/win/SerialPort.h"
#include "platform/win/SerialPty.h"
#include "tools/interface-unit/UnitResponder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace mor::devices;

// The unit's logic on the pty's far end, in a thread. In echo mode every byte is answered 'a'.
class UnitPeer {
public:
    // The thread starts last, once the port is open and configured, because Serve uses the other
    // members as soon as it runs.
    UnitPeer() : m_pty(mor::win::SerialPty::Create().value()), m_responder(nullptr) {
        m_port = mor::win::SerialPort::Open(m_pty.slavePath()).value();
        (void)m_port.Configure({9600});
        m_thread = std::thread([this] { Serve(); });
    }
    // Stop is set before the join, or Serve would never leave its loop. An idle thread notices
    // within about 20 ms, the length of its read wait.
    ~UnitPeer() {
        m_stop.store(true);
        m_thread.join();
    }
    mor::win::SerialPort& port() { return m_port; }
    // The thread is already running when this is called, hence the atomic. Set it before sending
    // the first byte, or that byte may go to the responder instead.
    void SetEcho(bool echo) { m_echo.store(echo); }

private:
    // Answers whatever has arrived in one read, up to 256 bytes, with one combined reply. A
    // timeout or failed read just leads back to the stop check.
    void Serve() {
        std::array<std::byte, 256> buffer;
        while (!m_stop.load()) {
            auto got = m_pty.master().ReadSome(buffer, 20ms);
            if (!got || got.value() == 0) {
                continue;
            }
            const std::string_view bytes(reinterpret_cast<const char*>(buffer.data()), got.value());
            std::string reply;
            if (m_echo.load()) {
                reply.assign(bytes.size(), 'a');
            } else {
                mor::unit::UnitOutput out;
                // The responder is a member, so whatever state it holds carries over from one read
                // to the next.
                m_responder.Feed(bytes, out);
                reply = std::move(out.reply);
            }
            if (!reply.empty()) {
                (void)m_pty.master().Write(std::string_view(reply), 1s);
            }
        }
    }

    // Declared ahead of the port, so destruction in reverse order closes the port before the pty.
    mor::win::SerialPty m_pty;
    mor::win::SerialPort m_port;
    mor::unit::UnitResponder m_responder;
    std::atomic<bool> m_echo{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Discards every report, so the timing includes no display or logging work.
class NoObserver : public DownloadObserver {
public:
    void OnStatus(const std::string&) override {}
    void OnProgress(int) override {}
    void OnError(const std::string&) override {}
};

// Builds the largest load for one monitor: every tour step filled and every camera marked as
// having a site.
DownloadPlan FullMonitor() {
    CSwitcher sw;
    CMapStringToString* tours[] = {&sw.m_Map1, &sw.m_Map2, &sw.m_Map3, &sw.m_Map4};
    for (CMapStringToString* tour : tours) {
        for (int step = 1; step <= MaxTourSteps; ++step) {
            // Steps are keyed from 1, and the factor 7 spreads the cameras: step 1 gives 7, step
            // 64 gives 448, still below 512.
            tour->SetAt(std::to_string(step), std::to_string(step * 7 % SwitcherCameraCount));
        }
    }
    bool hasSite[SwitcherCameraCount];
    std::fill(std::begin(hasSite), std::end(hasSite), true);
    DownloadPlan plan;
    plan.switchers = true;
    plan.monitorCount = 1;
    plan.monitors = {{0, BuildSwitcherRecords(sw, hasSite)}};
    return plan;
}

void BM_SwitchersOnlyOneFullMonitor(benchmark::State& state) {
    UnitPeer unit;
    const DownloadPlan plan = FullMonitor();
    size_t characters = 0;
    // Totals one download's characters once, since each iteration sends the same plan.
    for (const std::string& record : plan.monitors[0].records) {
        characters += record.size();
    }
    // Nothing here signals this event, so no download is stopped through it.
    mor::win::CEvent stop(mor::win::EventReset::Manual);
    NoObserver observer;
    for (auto _ : state) {
        SwitcherDownloader downloader(unit.port(), stop, observer, {},
                                      DownloadWaits::WithoutPauses(3000));
        if (!downloader.SystemDownload(plan)) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.counters["characters"] = static_cast<double>(characters);
    // The per-iteration count is multiplied by the iterations and divided by the elapsed time:
    // 1,000 characters over 5 iterations in 10 s would show 500 per second.
    state.counters["chars/s"] = benchmark::Counter(static_cast<double>(characters),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
// Wall-clock time is needed because this thread mostly waits for answers, which its CPU time would
// miss.
BENCHMARK(BM_SwitchersOnlyOneFullMonitor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareCharacterRoundTrip(benchmark::State& state) {
    UnitPeer unit;
    // Echo mode bypasses the responder, leaving only the pty and the thread hand-over in the
    // measured trip.
    unit.SetEcho(true);
    for (auto _ : state) {
        (void)unit.port().Write(std::string_view("3"), 1s);
        std::byte answer{};
        auto got = unit.port().Read({&answer, 1}, 1000ms);
        if (!got || got.value() != 1) {
            state.SkipWithError("no answer");
            break;
        }
    }
}
BENCHMARK(BM_BareCharacterRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
