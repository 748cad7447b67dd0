// Loading a 2 MiB recorder block through the block cache (16 checked reads of 128 KiB at
// explicit offsets, each copied into its slot) beside the same reads alone, as `dd bs=128k`
// makes them, and beside `dd bs=128k` itself. The file sits in the page cache, so the numbers
// compare the cache's own work with the bare reads.

#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/ReadOnlyFile.h"
#include "readerctl/playback/frmCDRead.h"
#include "win/ScopedTempDir.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using mor::readerctl::frmCDRead;

constexpr int kBlocks = 8;

const std::filesystem::path& BlockFile() {
    static const ScopedTempDir folder;
    static const std::filesystem::path path = [] {
        auto p = folder / "blocks.raw";
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        for (int b = 0; b < kBlocks; ++b) {
            const std::string block(frmCDRead::kSlotBytes, char(b + 1));
            out.write(block.data(), std::streamsize(block.size()));
        }
        return p;
    }();
    return path;
}

std::shared_ptr<const mor::win::ReadOnlyFile> OpenBlocks() {
    auto file = mor::win::ReadOnlyFile::Open(BlockFile());
    if (!file) {
        return nullptr;
    }
    return std::move(file.value());
}

void BM_CacheLoadsABlock(benchmark::State& state) {
    auto file = OpenBlocks();
    if (!file) {
        state.SkipWithError("cannot open the block file");
        return;
    }
    // The loader's timer needs its window; on virtual time each wait runs the loader's ticks
    // at once, so only the cache's own work is measured.
    static int argc = 1;
    static char name[] = "block_cache_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 3, 1, 12, 0, 0)};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler virtualTime{scheduler};
    frmCDRead cache;
    if (!cache.Load()) {
        state.SkipWithError("cannot make the loader's window");
        return;
    }
    cache.AllocateSlots();
    cache.SetFile(file, kBlocks);
    int64_t block = 0;
    for (auto _ : state) {
        // Jumps of three blocks: never cached, never prefetched.
        cache.InitVars();
        block = (block + 3) % kBlocks;
        benchmark::DoNotOptimize(cache.GetIndex(block));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frmCDRead::kSlotBytes));
}
BENCHMARK(BM_CacheLoadsABlock)->Unit(benchmark::kMicrosecond);

void BM_Reads128k(benchmark::State& state) {
    auto file = OpenBlocks();
    if (!file) {
        state.SkipWithError("cannot open the block file");
        return;
    }
    std::vector<uint8_t> buffer(frmCDRead::kPieceBytes);
    int64_t block = 0;
    for (auto _ : state) {
        block = (block + 3) % kBlocks;
        for (int p = 0; p < frmCDRead::kPieces; ++p) {
            const uint64_t at =
                uint64_t(block) * frmCDRead::kSlotBytes + uint64_t(p) * buffer.size();
            benchmark::DoNotOptimize(file->ReadAt(at, buffer).ok());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frmCDRead::kSlotBytes));
}
BENCHMARK(BM_Reads128k)->Unit(benchmark::kMicrosecond);

// The program itself, one block per run (its start-up included).
void BM_Dd128k(benchmark::State& state) {
    const std::string command =
        "dd if=" + BlockFile().string() + " of=/dev/null bs=128k count=16 skip=16 status=none";
    if (std::system("command -v dd > /dev/null") != 0) {
        state.SkipWithError("dd is not installed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frmCDRead::kSlotBytes));
}
BENCHMARK(BM_Dd128k)->Unit(benchmark::kMicrosecond);

} // namespace
