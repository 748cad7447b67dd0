// The serial link's frames with the application itself as the host: the document's alarm lock
// and active-list search, the published site snapshot, and real posts to a real window whose
// GUI thread runs its event loop meanwhile, as the console's does. The serial thread's side is
// timed: frames cut into reads of 51 (what one 256-byte read holds) and dispatched.
//
//   /0  each notice posted as it comes: a wake-up of the GUI thread per alarm
//   /1  the notices of one read handed over at once (the console's way)
#include "console/app/CMor3App.h"
#include "console/builds/BuildVariants.h"
#include "console/devices/CSerialLink.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CAlarmSite.h"
#include "platform/afx/Wnd.h"
#include "platform/base/Format.h"
#include "platform/win/CriticalSection.h"
#include "platform/win/RegistryStore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace mor::devices;
using namespace mor::devices::AlarmState;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kWatched = Monitored | IsAlarmPoint;
constexpr size_t kFramesPerRead = 51;
constexpr unsigned kLastFrame = WM_APP + 0x3F;

void EnsureQtApp() {
    static int argc = 1;
    static char name[] = "serial_app_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QApplication(argc, argv);
    }
}

// The main frame reduced to its part in this: it takes the link's notices as CMainFrame does.
class FrameWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == AppMessage::LinkNoticesWaiting) {
            ++posts;
            while (const auto notice = GetMor3App()->TakeLinkNotice()) {
                ++notices;
            }
            return 0;
        }
        if (message == kLastFrame) {
            done = true;
            return 0;
        }
        if (message >= WM_APP && message < WM_APP + 0x30) {
            ++posts;
            ++notices;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    long posts = 0;
    long notices = 0;
    bool done = false;
};

// The application as host, with the console's batch hand-over or (each = true) a post per
// notice through the application's own PostToGui.
class AppHost : public SerialLinkHost {
public:
    AppHost(CMor3App& app, bool each) : m_app(app), m_each(each) {}
    void PostToGui(unsigned message, uintptr_t wParam, intptr_t lParam) override {
        m_app.PostToGui(message, wParam, lParam);
    }
    void PostBatchToGui(std::span<const GuiNotice> notices) override {
        if (m_each) {
            SerialLinkHost::PostBatchToGui(notices);
        } else {
            m_app.PostBatchToGui(notices);
        }
    }
    void AddEvent(const std::string& text) override { m_app.AddEvent(text); }
    int PortChoice() const override { return m_app.PortChoice(); }
    std::optional<int> BaudChoice() const override { return m_app.BaudChoice(); }
    mor::win::SerialPortLookup PortLookup() const override { return m_app.PortLookup(); }
    SerialLinkSettings LinkSettings() const override { return m_app.LinkSettings(); }
    bool AddActiveAlarm(int point) override { return m_app.AddActiveAlarm(point); }
    void RemoveActiveAlarm(int point) override { m_app.RemoveActiveAlarm(point); }
    int ActiveAlarmCount() const override { return m_app.ActiveAlarmCount(); }
    std::shared_ptr<const SerialSiteSnapshot> SiteSnapshot() const override {
        return m_app.SiteSnapshot();
    }
    bool InProgrammingMode() const override { return m_app.InProgrammingMode(); }
    bool HasActiveView() const override { return m_app.HasActiveView(); }

private:
    CMor3App& m_app;
    bool m_each;
};

// V then W for every point, in reads of kFramesPerRead frames.
std::vector<std::vector<SerialFrame>> AlarmReads() {
    std::vector<SerialFrame> frames;
    for (char letter : {'V', 'W'}) {
        for (int point = 0; point < AlarmStateTable::Size; ++point) {
            frames.push_back(SerialFrame::FromText(mor::Format("@%c%03d", letter, point)).value());
        }
    }
    std::vector<std::vector<SerialFrame>> reads;
    for (size_t at = 0; at < frames.size(); at += kFramesPerRead) {
        const size_t end = std::min(frames.size(), at + kFramesPerRead);
        reads.emplace_back(frames.begin() + long(at), frames.begin() + long(end));
    }
    return reads;
}

void BM_FramesWithTheApplicationHost(benchmark::State& state) {
    EnsureQtApp();
    const auto store = std::filesystem::temp_directory_path() / "serial_app_bench_registry.txt";
    mor::win::RegistryStore::SetInstancePath(store);
    auto app = std::make_unique<CMor3App>(MakeStandaloneRole(), MakeNoCapture());
    auto doc = std::make_unique<CLocatorDoc>();
    for (int point = 0; point < AlarmStateTable::Size; ++point) {
        doc->m_AlarmSites.SetAt(uint16_t(point),
                                new CAlarmSite(CPoint(0, 0), "Alarm", 49, uint16_t(point), "Lobby",
                                               "", "", 0, 0, CAlarmSite::kTypeTag));
    }
    SetLocatorDoc(doc.get());
    app->PublishSiteSnapshot();
    FrameWnd frame;
    if (!frame.CreateEx(0, nullptr, "frame", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0)) {
        state.SkipWithError("no window");
        return;
    }
    app->NoteMainFrame(frame.m_hWnd);

    AppHost host(*app, state.range(0) == 0);
    SendQueue queue;
    CSerialLink link(host, app->AlarmStates(), app->ModuleStates(), queue);
    link.ReadLinkSettings();
    const auto reads = AlarmReads();
    double seconds = 0;
    long frames = 0;
    long posts = 0;
    long notices = 0;
    for (auto _ : state) {
        for (int point = 0; point < AlarmStateTable::Size; ++point) {
            app->AlarmStates().Store(point, kWatched);
        }
        {
            mor::win::CSingleLock lock(AlarmLock());
            doc->ClearActiveAlarms();
            CLocatorDoc::ResetNoOfActiveAlarms();
        }
        queue.Clear();
        frame.posts = frame.notices = 0;
        frame.done = false;

        // The serial thread dispatches while the GUI thread runs its loop.
        std::chrono::duration<double> took{};
        std::thread serial([&] {
            const auto start = Clock::now();
            for (const auto& read : reads) {
                link.DispatchFrames(read);
            }
            took = Clock::now() - start;
            ::PostMessage(frame.m_hWnd, kLastFrame, 0, 0);
        });
        while (!frame.done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            50);
        }
        serial.join();
        QCoreApplication::processEvents();
        state.SetIterationTime(took.count());
        seconds += took.count();
        frames += 2 * AlarmStateTable::Size;
        posts += frame.posts;
        notices += frame.notices;
    }
    state.counters["frames_per_s"] = double(frames) / seconds;
    state.counters["gui_posts_per_read"] =
        double(posts) / double(state.iterations() * reads.size());
    state.counters["notices_per_iter"] = double(notices) / double(state.iterations());

    app->NoteMainFrame(nullptr);
    frame.DestroyWindow();
    SetLocatorDoc(nullptr);
    doc.reset();
    app.reset();
    std::error_code ignored;
    std::filesystem::remove(store, ignored);
}

} // namespace

BENCHMARK(BM_FramesWithTheApplicationHost)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
