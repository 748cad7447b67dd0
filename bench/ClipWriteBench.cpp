// Writing a clip of a unit's disk: eight 2 MiB blocks saved as their replies come (each one
// checked write under the clip's temporary name, then flushed and renamed over the clip) beside
// `dd bs=2M` writing and flushing as many bytes to the same folder. Both end on disk, so the
// numbers compare the clip's own work with the bare writes.

#include "readerctl/FakeControlContext.h"
#include "win/ScopedTempDir.h"

#include "readerctl/core/SharedTables.h"
#include "readerctl/unitlink/ClipRecorder.h"
#include "readerctl/unitlink/DiskNeighbours.h"
#include "readerctl/unitlink/UnitLink.h"

#include <benchmark/benchmark.h>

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
    DiskNeighbours neighbours;
    ClipRecorder clip(control, link, neighbours);
    const std::vector<uint8_t> block(kClipBlockBytes, 0x5A);
    for (auto _ : state) {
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
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlocks * int64_t(kClipBlockBytes));
}
BENCHMARK(BM_ClipOf8Blocks)->Unit(benchmark::kMillisecond);

// The program itself, the same bytes flushed to the same folder (its start-up included).
void BM_Dd2M(benchmark::State& state) {
    if (std::system("command -v dd > /dev/null") != 0) {
        state.SkipWithError("dd is not installed");
        return;
    }
    const std::string command = "dd if=/dev/zero of=" + (Folder().path() / "dd.bin").string() +
                                " bs=2M count=" + std::to_string(kBlocks) +
                                " conv=fsync status=none";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlocks * int64_t(kClipBlockBytes));
}
BENCHMARK(BM_Dd2M)->Unit(benchmark::kMillisecond);

} // namespace
