// The disk view's analysis and full redraw of a recorder (the mini headers read once per bar,
// 16 passes, and every bar's columns drawn) at 10,000 and 100,000 blocks, beside one memcpy
// pass over the same mini-header bytes. At 100,000 blocks it should stay under 100 ms.

#include "afx/AfxTestSupport.h"
#include "readerctl/FakeControlContext.h"
#include "readerctl/browse/DiskMapFixtures.h"

#include "readerctl/browse/DiskBrowse.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"

#include "CopyYardstick.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace mor::readerctl;
using namespace mor::readerctl::test;

// Times repeated analysis of a synthetic disk map against plain copies of the same bytes. Both
// benchmarks call FillMap, which rebuilds the shared tables with n headers, a matching count and
// one default table entry per block, and both finish by replacing those tables with empty ones.
// The view reads its map from the shared tables, so they must be filled before it is shown.
void FillMap(int32_t n) {
    SharedTables& t = Tables();
    t.DiskMapBytes.clear();
    t.DiskMapBytes.reserve(size_t(n) * 32);
    for (int32_t i = 0; i < n; ++i) {
        // Number ranges are ten wide and adjoin: block 0 gets 1000 to 1009, block 1 gets 1010 to
        // 1019. The three marks recur every 50, 37 and 23 blocks, so they coincide at block 0 and
        // next at 42,550, which only the larger run reaches.
        const auto h = MiniHeader(uint32_t(i), 1000 + 10 * uint32_t(i), 1009 + 10 * uint32_t(i),
                                  uint16_t(0xFFFF), uint16_t(i % 50 == 0 ? 4 : 0),
                                  uint16_t(i % 37 == 0 ? 1 : 0), uint16_t(i % 23 == 0 ? 2 : 0));
        t.DiskMapBytes.insert(t.DiskMapBytes.end(), h.begin(), h.end());
    }
    t.DiskMapCount = n;
    t.DiskBlockTable.assign(size_t(n), DiskBlockEntry{});
}

void BM_AnalysisAndRedraw(benchmark::State& state) {
    mor::afx::test::EnsureQtApp();
    ResetLibraryStateForTests();
    FakeControlContext control;
    SourceState source;
    source.kind = SourceKind::Unit;
    source.unitKind = 'R';
    source.diskMap = DiskMapSource::UnitDisk;
    control.SetSource(source);
    FillMap(int32_t(state.range(0)));
    DiskBrowse browse(control, DiskBrowseHooks{});
    // Opened ahead of the loop, so that creating the window is not timed. The reference taken next
    // belongs to browse, which must outlive the loop.
    browse.ShowDiskView();
    frmDiskView& view = *browse.DiskViewWindow();
    for (auto _ : state) {
        view.Analyze();
    }
    state.SetLabel("yardstick: BM_MemcpyOfTheMiniHeaders, one memcpy of the same mini headers");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Tables() = SharedTables{};
}
BENCHMARK(BM_AnalysisAndRedraw)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheMiniHeaders(benchmark::State& state) {
    FillMap(int32_t(state.range(0)));
    const std::vector<uint8_t>& bytes = Tables().DiskMapBytes;
    // Sized here so that the loop copies into existing memory and allocation stays out of the
    // timing.
    std::vector<uint8_t> copy(bytes.size());
    const benchtool::CopyLoopCheck check;
    for (auto _ : state) {
        benchtool::ObservableCopy(copy.data(), bytes.data(), bytes.size());
    }
    check.Check(state, bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Tables() = SharedTables{};
}
BENCHMARK(BM_MemcpyOfTheMiniHeaders)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
