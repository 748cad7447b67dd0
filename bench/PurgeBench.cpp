// The purge runs on the GUI thread while the operator waits: each call lists every user and
// month folder to delete one still. Here 50 users x 12 months of stills of 100,000 bytes
// (sparse: the disk keeps none of them), and the purge frees 20,000,000 bytes (200 stills);
// the baseline unlinks the same number of files directly. "x_direct" says how many times
// slower the purge is in the thread's CPU time (the target is 3 or less).

#include "console/document/CapturePurge.h"

#include "ThreadCpuClock.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kUsers = 50;
constexpr int kMonths = 12;
constexpr int kStillsPerMonth = 2;
constexpr uintmax_t kStillSize = 100'000;
constexpr uint64_t kTarget = 20'000'000;

fs::path DriveRoot() {
    return fs::temp_directory_path() / "mor-purge-bench";
}

fs::path CaptureRoot() {
    return DriveRoot() / "c" / "korvan32" / "capture";
}

// The stills, oldest names first within a month.
std::vector<fs::path> MakeStills() {
    fs::remove_all(CaptureRoot());
    std::vector<fs::path> stills;
    for (int user = 0; user < kUsers; ++user) {
        for (int month = 1; month <= kMonths; ++month) {
            const fs::path folder = CaptureRoot() / ("user" + std::to_string(user)) /
                                    ((month < 10 ? "0" : "") + std::to_string(month));
            fs::create_directories(folder);
            for (int i = 0; i < kStillsPerMonth; ++i) {
                const fs::path still = folder / ("0" + std::to_string(1000000 + i) + ".tga");
                std::ofstream(still).put('x');
                fs::resize_file(still, kStillSize);
                stills.push_back(still);
            }
        }
    }
    return stills;
}

void BM_PurgeTwentyMegabytes(benchmark::State& state) {
    setenv("MOR_DRIVE_ROOT", DriveRoot().c_str(), 1);
    double directSeconds = 0;
    double purgeSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<fs::path> stills = MakeStills();
        // The same number of files deleted straight away.
        const double directStart = benchtool::ThreadCpuSeconds();
        for (size_t i = 0; i < kTarget / kStillSize; ++i) {
            ::unlink(stills[i].c_str());
        }
        directSeconds += benchtool::ThreadCpuSeconds() - directStart;
        MakeStills();
        std::set<std::string> undeletable;
        CapturePurge purge("c:\\korvan32\\capture", 6, undeletable);
        state.ResumeTiming();
        const double start = benchtool::ThreadCpuSeconds();
        const CapturePurge::Outcome outcome = purge.FreeSpace(kTarget);
        purgeSeconds += benchtool::ThreadCpuSeconds() - start;
        benchmark::DoNotOptimize(outcome.freed);
        if (outcome.freed < kTarget) {
            state.SkipWithError("the purge freed too little");
        }
    }
    state.SetLabel("yardstick: unlink of as many stills in a loop, once each run, thread CPU time");
    state.counters["x_direct"] = directSeconds > 0 ? purgeSeconds / directSeconds : 0;
    fs::remove_all(DriveRoot());
    unsetenv("MOR_DRIVE_ROOT");
}
BENCHMARK(BM_PurgeTwentyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
