// The text log filled to 32,000 lines through AddText (a till's line split, stamped with its
// time and camera, appended, the last line selected and scrolled to) beside the same count of
// bare appends of ready rows to the log's row model. The lines come as a unit's fields do, 25 a
// second of its clock. AddText should stay within 3 times.

#include "afx/AfxTestSupport.h"

#include "readerctl/browse/AtmTextFixtures.h"
#include "readerctl/browse/frmATMText.h"

#include <benchmark/benchmark.h>

namespace {

using namespace mor::readerctl;

constexpr int kLines = 32'000;

void BM_AddTextTo32000Lines(benchmark::State& state) {
    mor::afx::test::EnsureQtApp();
    test::NoAtmTextEvents events;
    frmATMText log(events);
    log.Load();
    log.Show();
    for (auto _ : state) {
        log.Clear_Log();
        for (int i = 0; i < kLines; ++i) {
            log.AddText("WITHDRAWAL 200.00 CARD ****1234", 0, i / 64, uint8_t(i % 64),
                        2'100'000'000u + uint32_t(i / 25), uint8_t(i % 16));
        }
        benchmark::DoNotOptimize(log.LineCount());
    }
    state.SetLabel(
        "yardstick: BM_BareRowAppendOf32000Lines, as many ready rows appended to the row model");
    state.SetItemsProcessed(state.iterations() * kLines);
    log.Unload();
}
BENCHMARK(BM_AddTextTo32000Lines)->Unit(benchmark::kMillisecond);

void BM_BareRowAppendOf32000Lines(benchmark::State& state) {
    mor::afx::test::EnsureQtApp();
    test::NoAtmTextEvents events;
    frmATMText log(events);
    log.Load();
    log.Show();
    const std::string shown = "<7/18/2026 1:20:00 PM 3> WITHDRAWAL 200.00 CARD ****1234";
    for (auto _ : state) {
        log.Clear_Log();
        for (int i = 0; i < kLines; ++i) {
            log.AppendRow({shown, 0, i / 64, uint8_t(i % 64), uint8_t(i % 16)});
        }
        benchmark::DoNotOptimize(log.LineCount());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    log.Unload();
}
BENCHMARK(BM_BareRowAppendOf32000Lines)->Unit(benchmark::kMillisecond);

} // namespace
