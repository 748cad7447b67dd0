// An image packet (101/0) of a colour PAL field handled by the link's image handler: read and
// checked whole, the field moved out in the databases' word order, the overlays and WaveletInfo,
// the cell's draw (the display here does not decode: the codec has benchmarks of its own)
// beside a bare memcpy of the same field. The "x_memcpy" counter is the handler's time over the
// copy's, both in the thread's CPU time, the copies taken in batches between the packets.
#include "readerctl/FakeControlContext.h"
#include "readerctl/unitlink/ImagePackets.h"
#include "readerctl/unitlink/UnitLink.h"
#include "tests/codec/SyntheticScene.h"
#include "tests/readerctl/SeamFakes.h"

#include "platform/codec/kelvadi.h"
#include "platform/win/Warning.h"

#include "CopyYardstick.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace mor::readerctl;

// The control's side of a field handed over; a plain unit's fields are never stepped here.
class BenchImageControl final : public FakeLiveImageControl {
public:
    void StepOneField(bool) override {}
};
void EnsureApp() {
    static int argc = 1;
    static char name[] = "image_packets_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

std::vector<uint8_t> WireField(uint8_t camera) {
    kelvadi::EncodeParams params;
    params.camera = camera;
    params.qualityCode = 2;
    params.form = kelvadi::FieldForm::Wire;
    std::vector<uint8_t> field;
    if (kelvadi::encode_field(codecfix::Scene(360, 288, true, 7), params, field) !=
        kelvadi::Status::Ok) {
        std::abort();
    }
    return field;
}

// A plain packet of a unit of kind 'A': header base 2, the field at 11.
std::vector<uint8_t> PlainPacket(const std::vector<uint8_t>& field) {
    std::vector<uint8_t> packet{0, 3, 0, 0, 0, 77, 0, 0x0F, 0x42, 0x40, 0x40};
    packet.insert(packet.end(), field.begin(), field.end());
    return packet;
}

// Copies of the field timed between the packets, a batch at a time with the packets' timer
// paused, so that both sides see the same load; both in the thread's CPU time.
constexpr int kCopiesPerTake = 1024;

void BM_ImagePacket(benchmark::State& state) {
    EnsureApp();
    mor::win::ScopedWarningHandler quiet([](std::string_view) {});
    ResetLibraryStateForTests();
    test::FakeControlContext context;
    SourceState source;
    source.kind = SourceKind::Unit;
    source.unitKind = 'A';
    source.isPal = true;
    context.SetSource(source);
    context.stored["WaveletInfoEnable"] = mor::com::Variant::Boolean(true);
    ScreenLayoutState& layout = context.display.Layout();
    layout.SingleView = 0;
    for (uint8_t camera = 0; camera < 16; ++camera) {
        layout.CellOfCamera[camera] = camera;
    }
    UnitLink link(context);
    BenchImageControl host;
    ImagePackets images(context, link, host);
    const std::vector<uint8_t> field = WireField(3);
    const std::vector<uint8_t> packet = PlainPacket(field);
    std::vector<uint8_t> into(field.size());
    double copySeconds = 0;
    int64_t copies = 0;
    int sinceTake = 0;
    for (auto _ : state) {
        images.HandleImagePacket(packet, ImageForm::Plain, false, std::string(), 0);
        context.events.rows.clear();
        if (++sinceTake == kCopiesPerTake) {
            state.PauseTiming();
            copySeconds +=
                benchtool::CopyCpuSeconds(into.data(), field.data(), field.size(), kCopiesPerTake) *
                kCopiesPerTake;
            copies += kCopiesPerTake;
            sinceTake = 0;
            state.ResumeTiming();
        }
    }
    // A run too short for a batch between its packets takes one after them.
    if (copies == 0) {
        copySeconds =
            benchtool::CopyCpuSeconds(into.data(), field.data(), field.size(), kCopiesPerTake) *
            kCopiesPerTake;
        copies = kCopiesPerTake;
    }
    const double bare = copySeconds / double(copies);
    if (!benchtool::CopyTookTime(state, bare, field.size())) {
        return;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(field.size()));
    state.counters["field_bytes"] = double(field.size());
    state.counters["memcpy_us"] = bare * 1e6;
    state.SetLabel("yardstick: a bare memcpy of the field, thread CPU time, between the packets");
    state.counters["x_memcpy"] =
        benchmark::Counter(double(state.iterations()) * bare,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ImagePacket)->Unit(benchmark::kMicrosecond);
