// Sixteen cells at 960 fields a second: the share of 2 cores that the show-field path takes
// (DrawWaveletField: decode into the control's target, copy into the cell, the time stamp),
// at size codes 2 / 12 (layout 2) and 3 / 13 (layout 3), and beside it the share that bare
// convertvb takes for the same fields. Both are measured in the thread's CPU time in the same
// run; "x_bare_convertvb" is their ratio, what drawing adds on top of decoding.

#include "ThreadCpuClock.h"
#include "codec/SyntheticScene.h"
#include "readerctl/FakeControlContext.h"

#include "platform/codec/kelvadi.h"
#include "readerctl/display/ScreenLayout.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace mor::readerctl;

constexpr double kFieldsPerSecond = 960.0;
constexpr double kCores = 2.0;
constexpr int kCells = 16;

std::vector<std::vector<uint8_t>> SixteenFields(bool ntsc) {
    std::vector<std::vector<uint8_t>> fields;
    for (unsigned camera = 0; camera < kCells; ++camera) {
        kelvadi::EncodeParams params;
        params.camera = uint16_t(camera);
        params.ntsc = ntsc;
        params.form = kelvadi::FieldForm::Stored;
        std::vector<uint8_t> field;
        if (kelvadi::encode_field(codecfix::Scene(360, ntsc ? 243 : 288, true, camera + 1), params,
                                  field) != kelvadi::Status::Ok) {
            std::abort();
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

// Args: layout (2 or 3), NTSC.
void BM_ShowFieldSixteenCells(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "display_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    const bool ntsc = state.range(1) != 0;
    const std::vector<std::vector<uint8_t>> fields = SixteenFields(ntsc);

    ResetLibraryStateForTests();
    test::FakeControlContext control;
    ScreenLayout display(control);
    SourceState source;
    source.isPal = !ntsc;
    source.open = true;
    source.kind = SourceKind::Database;
    control.SetSource(source);
    display.InitArrays();
    display.SetDisplayFormat(32);
    int32_t layout = int32_t(state.range(0));
    display.LayoutScreens(layout);
    display.Layout().ShownFieldTime = 1'357'000'000;
    ScreenLayoutState& shown = display.Layout();
    const uint8_t code = shown.SizeCode;

    const double showStart = benchtool::ThreadCpuSeconds();
    for (auto _ : state) {
        for (int camera = 0; camera < kCells; ++camera) {
            shown.ShownCamera = int16_t(camera);
            shown.ShownCell = shown.CellOfCamera[size_t(camera)];
            shown.FieldLength = int32_t(fields[size_t(camera)].size());
            if (!display.DrawWaveletField(fields[size_t(camera)], "", 0)) {
                state.SkipWithError("a field was refused");
                return;
            }
        }
    }
    const double showSeconds = benchtool::ThreadCpuSeconds() - showStart;

    // The yardstick: the same fields decoded alone, as often.
    kelvadi::DecodeScratch scratch;
    std::vector<uint8_t> target(kelvadi::kDecodeBufferBytes);
    const double bareStart = benchtool::ThreadCpuSeconds();
    for (int64_t round = 0; round < int64_t(state.iterations()); ++round) {
        for (const auto& field : fields) {
            benchmark::DoNotOptimize(kelvadi::convertvb(field, code, 32, target, scratch));
        }
    }
    const double bareSeconds = benchtool::ThreadCpuSeconds() - bareStart;

    const double fieldsDone = double(state.iterations()) * kCells;
    const double showPerField = showSeconds / fieldsDone;
    const double barePerField = bareSeconds / fieldsDone;
    state.counters["code"] = code;
    state.SetLabel("yardstick: bare convertvb of the same fields, thread CPU time, in this run");
    state.counters["share_of_2_cores"] = showPerField * kFieldsPerSecond / kCores;
    state.counters["bare_share_of_2_cores"] = barePerField * kFieldsPerSecond / kCores;
    state.counters["x_bare_convertvb"] = barePerField > 0 ? showPerField / barePerField : 0;
    state.SetItemsProcessed(int64_t(fieldsDone));
    ResetLibraryStateForTests();
}
BENCHMARK(BM_ShowFieldSixteenCells)
    ->ArgNames({"layout", "ntsc"})
    ->ArgsProduct({{2, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
