// The map view's hot paths. Drawing: a map with 512 alarm contacts, each framed by its state,
// drawn offscreen, beside a bare draw of the same picture (what the marks cost on top of it).
// Blinking: one cycle of the blink thread over 512 active alarms; "core_share_pct" is the part
// of one core it takes at its 200 ms cycle.

#include "console/app/CMor3App.h"
#include "console/builds/BuildVariants.h"
#include "console/devices/AlarmState.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/BlinkCycle.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/imaging/Picture.h"
#include "platform/win/WinPath.h"
#include "support/AppTestAccess.h"
#include "support/FakeBlinkWorkerHost.h"
#include "win/ScopedTempDir.h"

#include "ThreadCpuClock.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

namespace State = mor::devices::AlarmState;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kAlarms = 512;

struct Scene {
    Scene() {
        static int argc = 1;
        static char name[] = "mapview_bench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
        // The scene lives to the end of the run; its folder goes at exit.
        static const ScopedTempDir folder;
        root = folder.path();
        ::setenv("MOR_DRIVE_ROOT", root.c_str(), 1);
        app = std::make_unique<CMor3App>(MakeStandaloneRole(), MakeNoCapture());
        CMor3App::RegisterConsoleResources();
        AppTestAccess::GraphicsFolder(*app) = "c:\\graphics\\";
        AppTestAccess::Alarms(*app) = kAlarms;
        file = mor::win::ToNativePath(app->GraphicsFolder() + "bench.png").value();
        std::filesystem::create_directories(file.parent_path());
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                image.setPixel(x, y, qRgb(x % 256, y % 256, 160));
            }
        }
        image.save(QString::fromStdString(file.string()), "PNG");

        auto* plan = new CPlan(CPoint(0, 0), "bench.png", 0, 0);
        plan->m_String2 = "Bench";
        doc.m_Plans.SetAt("Bench", plan);
        doc.m_pCurrentMap = plan;
        doc.m_pCurrentList = &plan->m_SiteList;
        // 512 contacts in rows of 24 pixels, every state the marks know.
        const uint32_t states[] = {State::Active,  0x05, 0x81,           0x85,
                                   State::Shunted, 0x89, State::Standby, 0};
        for (int point = 0; point < kAlarms; ++point) {
            auto* alarm = new CAlarmSite();
            alarm->m_Location = CPoint(point % 26 * 24, point / 26 * 24);
            alarm->m_Word1 = 49;
            alarm->m_Word2 = static_cast<uint16_t>(point);
            alarm->m_Byte = 14;
            alarm->m_String2 = "Bench";
            plan->m_SiteList.AddTail(alarm);
            doc.m_AlarmSites.SetAt(static_cast<uint16_t>(point), alarm);
            const uint32_t s = states[point % 8];
            app->AlarmStates().Store(point, s | State::IsAlarmPoint | State::OnCurrentMap);
            if ((s & 0x0Du) == 0x01u || (s & 0x8Du) == 0x89u) {
                doc.AddActiveAlarm(static_cast<uint16_t>(point));
            }
            NoOfAckedAlarms() += (s & State::Acknowledged) ? 1 : 0;
            NoOfShuntedAlarms() += (s & State::Shunted) ? 1 : 0;
        }
        doc.AddView(&view);
        bitmap.CreateBitmap(kWidth, kHeight);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
    }

    std::filesystem::path root;
    std::filesystem::path file;
    std::unique_ptr<CMor3App> app;
    CLocatorDoc doc;
    CLocatorView view;
    CBitmap bitmap;
    CDC dc;
};

Scene& TheScene() {
    static Scene* scene = new Scene;
    return *scene;
}

// Seconds per call of `draw` in the thread's CPU time, the best of a few rounds of many calls.
double SecondsPerCall(const std::function<void()>& draw) {
    constexpr int kRounds = 5;
    constexpr int kCalls = 200;
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const double start = benchtool::ThreadCpuSeconds();
        for (int call = 0; call < kCalls; ++call) {
            draw();
        }
        best = std::min(best, (benchtool::ThreadCpuSeconds() - start) / kCalls);
    }
    return best;
}

void BM_BarePictureDraw(benchmark::State& state) {
    Scene& scene = TheScene();
    mor::imaging::Picture picture;
    if (!picture.Load(scene.file)) {
        state.SkipWithError("picture not loaded");
        return;
    }
    for (auto _ : state) {
        picture.Draw(scene.dc);
    }
}
BENCHMARK(BM_BarePictureDraw)->Unit(benchmark::kMicrosecond);

// "x_bare_draw": the map's time over the bare picture draw's, both taken in this run (the
// target is 2 or less).
void BM_MapWith512AlarmIcons(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.view.OnDraw(&scene.dc);
    }
    mor::imaging::Picture picture;
    if (!picture.Load(scene.file)) {
        state.SkipWithError("picture not loaded");
        return;
    }
    const double bare = SecondsPerCall([&] { picture.Draw(scene.dc); });
    const double map = SecondsPerCall([&] { scene.view.OnDraw(&scene.dc); });
    state.counters["bare_us"] = bare * 1e6;
    state.counters["map_us"] = map * 1e6;
    state.SetLabel(
        "yardstick: the bare picture drawn into the same window, thread CPU time, in this run");
    state.counters["x_bare_draw"] = map / bare;
}
BENCHMARK(BM_MapWith512AlarmIcons)->Unit(benchmark::kMicrosecond);

// The same map where one alarm icon moves a pixel between paints, so each paint composes the
// picture with its marks anew: what a change on the map costs.
void BM_MapWith512AlarmIconsOneMoving(benchmark::State& state) {
    Scene& scene = TheScene();
    auto* moving = static_cast<CSite*>(scene.doc.m_AlarmSites.Get(0));
    int step = 0;
    const auto draw = [&] {
        moving->m_Location.x += (++step % 2 != 0) ? 1 : -1;
        scene.view.OnDraw(&scene.dc);
    };
    for (auto _ : state) {
        draw();
    }
    mor::imaging::Picture picture;
    if (!picture.Load(scene.file)) {
        state.SkipWithError("picture not loaded");
        return;
    }
    const double bare = SecondsPerCall([&] { picture.Draw(scene.dc); });
    const double map = SecondsPerCall(draw);
    state.counters["bare_us"] = bare * 1e6;
    state.counters["map_us"] = map * 1e6;
    state.SetLabel(
        "yardstick: the bare picture drawn into the same window, thread CPU time, in this run");
    state.counters["x_bare_draw"] = map / bare;
}
BENCHMARK(BM_MapWith512AlarmIconsOneMoving)->Unit(benchmark::kMicrosecond);

void BM_BlinkCycleOver512ActiveAlarms(benchmark::State& state) {
    mor::test::FakeBlinkWorkerHost host;
    for (int point = 0; point < kAlarms; ++point) {
        host.AddActiveAlarmSite(point);
    }
    BlinkCycle cycle(host);
    for (auto _ : state) {
        cycle.Begin();
        benchmark::DoNotOptimize(cycle.Finish());
    }
    // Five cycles a second: the share of one core, in percent.
    state.counters["core_share_pct"] = benchmark::Counter(
        1.0 / 500.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlinkCycleOver512ActiveAlarms)->Unit(benchmark::kMicrosecond);

} // namespace
