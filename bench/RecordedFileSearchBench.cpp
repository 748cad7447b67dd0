// The search of a raw recording of 1,000 blocks (a sparse file: only each block's information
// and its first trailing record are written) beside the bare reads it cannot do without: one
// 1,024-byte pread per block at a 2 MiB stride. An alarm search that no block matches reads
// the block information only, so it should stay within 1.5 times the bare reads; a text search
// reads one trailing record per block more. The file sits in the page cache.

#include "platform/win/ReadOnlyFile.h"
#include "readerctl/EventRecorder.h"
#include "readerctl/browse/RawRecordingFixtures.h"
#include "readerctl/browse/RecordedFileSearch.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/SharedTables.h"
#include "tests/readerctl/SeamFakes.h"
#include "win/ScopedTempDir.h"

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace mor::readerctl;
using namespace mor::readerctl::test;

constexpr int kBlocks = 1000;

const std::filesystem::path& RecordingFile() {
    static const ScopedTempDir folder;
    static const std::filesystem::path path = [] {
        auto p = folder / "thousand.60D";
        std::vector<HandBlock> blocks(kBlocks, Format48Block());
        WriteRecording(p, blocks);
        return p;
    }();
    return path;
}

std::shared_ptr<const mor::win::ReadOnlyFile> OpenRecording() {
    auto file = mor::win::ReadOnlyFile::Open(RecordingFile());
    if (!file) {
        return nullptr;
    }
    return std::move(file.value());
}

void Scan(benchmark::State& state, void (*ask)(SearchParameters&)) {
    auto file = OpenRecording();
    if (!file) {
        state.SkipWithError("cannot open the recording");
        return;
    }
    EventRecorder events;
    FakeSearchWindows windows;
    RecordedFilePlay play;
    play.openFile = [&file] { return std::optional(ReaderOfFile(file, kBlocks)); };
    RecordedFileSearch search(events, windows, play);
    Tables().Search = SearchParameters{};
    Tables().Search.SearchStopTime = -1;
    ask(Tables().Search);
    for (auto _ : state) {
        search.SearchRecordedFile();
        events.rows.clear();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void BM_AlarmSearchNoBlockMatches(benchmark::State& state) {
    // The blocks hold camera 4's alarm; camera 1 is asked for.
    Scan(state, [](SearchParameters& s) { s.SearchMask16 = 0x0001; });
}
BENCHMARK(BM_AlarmSearchNoBlockMatches);

void BM_TextSearchEveryBlock(benchmark::State& state) {
    Scan(state, [](SearchParameters& s) { s.SearchText = "VOID"; });
}
BENCHMARK(BM_TextSearchEveryBlock);

void BM_BareInfoReads(benchmark::State& state) {
    auto file = OpenRecording();
    if (!file) {
        state.SkipWithError("cannot open the recording");
        return;
    }
    std::array<uint8_t, 1024> info{};
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            if (!file->ReadAt(uint64_t(b) * kBlock + kInfoAt, info).ok()) {
                state.SkipWithError("a read failed");
                return;
            }
            benchmark::DoNotOptimize(info);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_BareInfoReads);

} // namespace
