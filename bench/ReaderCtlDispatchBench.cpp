// Playback raises one WaveletInfo event per shown field, up to 960 a second: nine arguments by
// reference with a field of some 60 KB. Beside it, a property get by dispatch id and the
// virtual call that an early-bound container would make. The events are the control's own.

#include "platform/com/ControlObject.h"
#include "platform/com/EventSink.h"
#include "readerctl/control/Vidmora.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace mor::com;
using mor::readerctl::VidmoraEvents;

namespace {

constexpr DISPID kWaveletInfo = 19;
constexpr DISPID kWaveletInfoEnable = 0x68030001;

class ShapedControl : public ControlObject {
public:
    ShapedControl() {
        // The getter captures this and reads m_enabled at each call, so the get by id and
        // EnabledDirect end at the same member and differ only in the way there.
        SetInterface({Property(kWaveletInfoEnable, "WaveletInfoEnable", VT_BOOL,
                               [this] { return Variant::Boolean(m_enabled); })},
                     VidmoraEvents());
    }
    void RaiseField(const std::vector<uint8_t>& field) {
        // The nine arguments are built anew for each event, so their construction is part of the
        // measured time. The field must stay first, since CountingSink reads args[0].
        Variant args[] = {Variant::Bytes(field),
                          Variant::Integer(3),
                          Variant::String("Camera 4"),
                          Variant::String(""),
                          Variant::String("12/14/2026 17:00:00"),
                          Variant::Integer(0),
                          Variant::Integer(0),
                          Variant::Long(0),
                          Variant::Integer(0)};
        RaiseEvent(kWaveletInfo, args);
    }
    virtual bool EnabledDirect() const { return m_enabled; }

private:
    bool m_enabled = true;
};

class CountingSink : public IEventSink {
public:
    // Takes the size without walking the bytes, so the sink adds little to the event's own cost;
    // each event adds 61,440 here.
    void OnEvent(const EventCall& call) override { bytes += call.args[0].Deref().bytes().size(); }
    size_t bytes = 0;
};

void BM_WaveletInfoEvent(benchmark::State& state) {
    ShapedControl control;
    auto sink = std::make_shared<CountingSink>();
    // Must come before the loop, or the events raised there would not reach this sink. The local
    // shared_ptr lets the total be read afterwards.
    control.Advise(sink);
    std::vector<uint8_t> field(60 * 1024, 0x5A);
    for (auto _ : state) {
        control.RaiseField(field);
    }
    benchmark::DoNotOptimize(sink->bytes);
}
BENCHMARK(BM_WaveletInfoEvent);

void BM_GetPropertyById(benchmark::State& state) {
    ShapedControl control;
    for (auto _ : state) {
        auto value = control.GetProperty(kWaveletInfoEnable);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetPropertyById);

void BM_VirtualCall(benchmark::State& state) {
    auto control = std::make_unique<ShapedControl>();
    ShapedControl* seen = control.get();
    // Hands the pointer to the optimizer as a value that may have changed; otherwise it could
    // deduce the object's exact type and replace the virtual call with a direct or inlined one.
    benchmark::DoNotOptimize(seen);
    for (auto _ : state) {
        bool enabled = seen->EnabledDirect();
        benchmark::DoNotOptimize(enabled);
    }
}
BENCHMARK(BM_VirtualCall);

} // namespace
