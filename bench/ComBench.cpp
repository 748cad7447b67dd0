// Playback raises WaveletInfo once per shown field, up to 960 a second: the cost of one such
// event (nine arguments by reference, a 60 KB byte array among them) through two sinks, and of a
// property get by dispatch id, beside a plain virtual call.

#include "platform/com/ControlObject.h"

#include <benchmark/benchmark.h>

namespace {

using namespace mor::com;

// SetInterface declares the event under this id and ShowField raises it under the same one, so the
// two uses must stay equal.
constexpr DISPID kWaveletInfo = 19;
constexpr DISPID kWaveletInfoEnable = 0x68030001;

class FieldControl : public ControlObject {
public:
    FieldControl() {
        // The getter captures this, so a copied or moved control would read the first object's
        // flag; the benchmarks keep theirs as a plain local.
        SetInterface({Property(kWaveletInfoEnable, "WaveletInfoEnable", VT_BOOL,
                               [this] { return Variant::Boolean(m_enabled); })},
                     {{kWaveletInfo,
                       "WaveletInfo",
                       {{"WaveletData", VT_VARIANT},
                        {"CameraNumber", VT_I2},
                        {"CameraTitle", VT_BSTR},
                        {"ATMTextString", VT_BSTR},
                        {"TimeStamp", VT_BSTR},
                        {"VideoStandard", VT_I2},
                        {"Flags", VT_I2},
                        {"BlockNumber", VT_I4},
                        {"FieldNumber", VT_I2}}}});
    }
    // The span refers to the caller's values, which must stay alive for the call and follow the
    // order declared above: data first, field number last.
    void ShowField(std::span<Variant> args) { RaiseEvent(kWaveletInfo, args); }

private:
    bool m_enabled = true;
};

class CountingSink : public IEventSink {
public:
    void OnEvent(const EventCall& call) override {
        // Only the array's length is read, 61,440 for each event here, so the sinks add no pass
        // over the bytes to the measured time.
        m_bytes += call.args[0].bytes().size();
        benchmark::DoNotOptimize(m_bytes);
    }
    std::size_t m_bytes = 0;
};

void BM_WaveletInfoEvent(benchmark::State& state) {
    FieldControl control;
    control.Advise(std::make_shared<CountingSink>());
    control.Advise(std::make_shared<CountingSink>());
    // Built once before the loop, so filling the 60 KB is not part of an event's time.
    std::vector<Variant> args = {Variant::Bytes(std::vector<std::uint8_t>(60 * 1024, 0x5A)),
                                 Variant::Integer(3),
                                 Variant::String("Camera 4"),
                                 Variant::String(""),
                                 Variant::String("12/14/2026 16:30:00"),
                                 Variant::Integer(0),
                                 Variant::Integer(0),
                                 Variant::Long(0),
                                 Variant::Integer(0)};
    for (auto _ : state) {
        control.ShowField(args);
    }
    // One item is one event raised to both sinks, which gives a rate to set against the 960 a
    // second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WaveletInfoEvent);

void BM_GetPropertyById(benchmark::State& state) {
    FieldControl control;
    for (auto _ : state) {
        DispResult<Variant> value = control.GetProperty(kWaveletInfoEnable);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetPropertyById);

class Plain {
public:
    virtual ~Plain() = default;
    virtual bool WaveletInfoEnable() const { return m_enabled; }
    bool m_enabled = true;
};

void BM_VirtualCall(benchmark::State& state) {
    std::unique_ptr<Plain> plain = std::make_unique<Plain>();
    // The pointer itself is volatile and is loaded again on each pass, so the compiler cannot work
    // out the object's type and turn the virtual call into a direct one.
    Plain* volatile target = plain.get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(target->WaveletInfoEnable());
    }
}
BENCHMARK(BM_VirtualCall);

} // namespace
