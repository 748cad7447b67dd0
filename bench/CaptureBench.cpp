// The capture's hot paths: frames from the synthetic source at 25, 30 and unpaced to a preview
// that takes the newest one every 40 ms, as the video window does (frames delivered and shown
// per second, drops, CPU per delivered frame), beside a bare copy of a frame; drawing a
// synthetic frame and converting a YUYV one; a still from frame to 400 x 300 JPEG file.

#include "console/capture/KorStillCap.h"
#include "platform/capture/VideoFrame.h"

#include "CopyYardstick.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using mor::capture::SyntheticSource;
using mor::capture::VideoFrame;

HWND SomeWindow() {
    static int window;
    return reinterpret_cast<HWND>(&window);
}

// Arg: frames per second of the source (0 unpaced). Each iteration runs the capture one second.
void BM_PreviewDelivery(benchmark::State& state) {
    const int fps = static_cast<int>(state.range(0));
    double delivered = 0, shown = 0, dropped = 0, cpuSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        KorStillCap capture({}, [fps](const StillCapSettings&) {
            return std::make_unique<SyntheticSource>(
                mor::capture::SyntheticOptions{.framesPerSecond = fps});
        });
        const std::clock_t cpu0 = std::clock();
        const auto wall0 = std::chrono::steady_clock::now();
        capture.StartCapture(SomeWindow());
        int taken = 0;
        const auto end = wall0 + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            if (auto frame = capture.TakeLatestFrame()) {
                benchmark::DoNotOptimize(BuildStillBitmap(*frame));
                ++taken;
            }
        }
        capture.Shutdown();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double d = static_cast<double>(capture.DroppedFrames()) + taken;
        delivered += d;
        shown += taken;
        dropped += static_cast<double>(capture.DroppedFrames());
        cpuSeconds += double(std::clock() - cpu0) / CLOCKS_PER_SEC;
        wallSeconds += wall;
    }
    state.counters["delivered/s"] = delivered / wallSeconds;
    state.counters["shown/s"] = shown / wallSeconds;
    state.counters["dropped/s"] = dropped / wallSeconds;
    state.counters["cpu_us/frame"] = delivered > 0 ? cpuSeconds * 1e6 / delivered : 0;
}
BENCHMARK(BM_PreviewDelivery)->Arg(25)->Arg(30)->Arg(0)->Iterations(2)->Unit(benchmark::kSecond);

// A 640 x 480 x 24 frame copied as it stands: the floor of any hand-over.
void BM_BareFrameCopy(benchmark::State& state) {
    const std::vector<uint8_t> from(640 * 480 * 3, 0x55);
    std::vector<uint8_t> to(from.size());
    const benchtool::CopyLoopCheck check;
    for (auto _ : state) {
        benchtool::ObservableCopy(to.data(), from.data(), from.size());
    }
    check.Check(state, from.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}
BENCHMARK(BM_BareFrameCopy);

// Arg: depth.
void BM_SyntheticDraw(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            SyntheticSource::Draw(640, 480, static_cast<int>(state.range(0)), 32, 0));
    }
}
BENCHMARK(BM_SyntheticDraw)->Arg(16)->Arg(24)->Arg(32);

void BM_ConvertYuyv(benchmark::State& state) {
    const std::vector<uint8_t> yuyv(640 * 480 * 2, 0x80);
    for (auto _ : state) {
        benchmark::DoNotOptimize(mor::capture::ConvertYuyv(yuyv, 640, 480, 1280, 24));
    }
}
BENCHMARK(BM_ConvertYuyv);

// A 640 x 480 frame to a 400 x 300 JPEG file by temporary name.
void BM_StillConversion(benchmark::State& state) {
    const VideoFrame frame = SyntheticSource::Draw(640, 480, 24, 32, 0);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "mor-capture-bench.tga";
    for (auto _ : state) {
        if (!KorStillCap::SaveStillCapture(frame, file.string())) {
            state.SkipWithError("the still was not saved");
            break;
        }
    }
    std::filesystem::remove(StillJpegName(file.string()));
}
BENCHMARK(BM_StillConversion)->Unit(benchmark::kMillisecond);

} // namespace
