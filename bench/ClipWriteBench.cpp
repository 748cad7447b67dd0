// Writing a clip of a unit's disk: eight 2 MiB blocks saved as their replies come (each one
// checked write under the clip's temporary name, then flushed and renamed over the clip) beside
// as many bytes written in 2 MiB writes and synced into the same folder in this process, once
// after each clip. Both end on disk, so the numbers compare the clip's own work with the bare
// writes ("x_bare" on the clock, "x_bare_cpu" in the thread's processor time).

#include "readerctl/FakeControlContext.h"
#include "tests/readerctl/SeamFakes.h"
#include "win/ScopedTempDir.h"

#include "readerctl/core/SharedTables.h"
#include "readerctl/unitlink/ClipRecorder.h"
#include "readerctl/unitlink/DiskNeighbours.h"
#include "readerctl/unitlink/UnitLink.h"

#include "SyncedWrite.h"
#include "ThreadCpuClock.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;

constexpr int kBlocks = 8;

const ScopedTempDir& Folder() {
    static const ScopedTempDir folder;
    return folder;
}

// The disk map of kBlocks blocks, numbered from 0, as the unit sends it.
std::vector<uint8_t> DiskMap() {
    std::vector<uint8_t> map(kBlocks * 32);
    for (int i = 0; i < kBlocks; ++i) {
        map[size_t(i) * 32 + 3] = uint8_t(i);
        map[size_t(i) * 32 + 7] = uint8_t(1 + i);
        map[size_t(i) * 32 + 11] = uint8_t(2 + i);
    }
    return map;
}

void BM_ClipOf8Blocks(benchmark::State& state) {
    setenv("MOR_DRIVE_ROOT", Folder().path().c_str(), 1);
    std::filesystem::create_directories(Folder().path() / "c");
    test::FakeControlContext control;
    UnitLink link(control);
    FakeDiskNeighbours neighbours;
    ClipRecorder clip(control, link, neighbours);
    const std::vector<uint8_t> block(kClipBlockBytes, 0x5A);
    double clipSeconds = 0, clipCpu = 0, bareSeconds = 0, bareCpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = benchtool::ThreadCpuSeconds();
        clip.Open_Record_File_60D("c:\\bench.60D", true);
        clip.Start_Recording_60D(kBlocks, false);
        clip.ImageShown(0);
        Tables().DiskMapBytes = DiskMap();
        Tables().DiskMapCount = kBlocks;
        clip.CheckClipRange();
        for (int i = 0; i < kBlocks; ++i) {
            clip.SaveClipBlock(block);
        }
        if (clip.ClipRecording()) {
            state.SkipWithError("the clip did not end");
            return;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        clipSeconds += seconds;
        clipCpu += benchtool::ThreadCpuSeconds() - cpuStart;
        state.SetIterationTime(seconds);
        const benchtool::SyncedWriteTimes bare =
            benchtool::WriteAndSync(Folder().path(), kBlocks, kClipBlockBytes);
        if (bare.seconds < 0) {
            state.SkipWithError("the bare write failed");
            return;
        }
        bareSeconds += bare.seconds;
        bareCpu += bare.cpuSeconds;
    }
    state.SetLabel("yardstick: the same bytes in 2 MiB writes, synced, in process, once a clip");
    const double n = double(state.iterations());
    state.counters["clip_ms"] = clipSeconds / n * 1e3;
    state.counters["bare_ms"] = bareSeconds / n * 1e3;
    state.counters["x_bare"] = clipSeconds / bareSeconds;
    state.counters["x_bare_cpu"] = bareCpu > 0 ? clipCpu / bareCpu : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlocks * int64_t(kClipBlockBytes));
}
BENCHMARK(BM_ClipOf8Blocks)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
