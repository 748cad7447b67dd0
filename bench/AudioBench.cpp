// Queue_Audio of 1,600 bytes (100 ms, what the unit link hands over) against the memcpy it
// must do anyway: the ring's walk, prepare and write should cost little beside the copy. The
// device hands each buffer straight back, so a free entry is always found.

#include "readerctl/core/clsAudio.h"

#include "CopyYardstick.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

namespace {

using namespace mor::readerctl;
namespace win = mor::win;

// Takes each buffer and hands it back at once, on the caller's thread.
class ImmediateWaveOut : public win::WaveOut {
public:
    uint32_t Open(win::WaveOutProc callback, uintptr_t instance) override {
        Attach(callback, instance);
        return 0;
    }
    uint32_t Pause() override { return 0; }
    uint32_t Restart() override { return 0; }
    uint32_t Reset() override { return 0; }
    uint32_t Close() override { return 0; }

protected:
    uint32_t Queue(win::WaveHdr* header) override {
        Notify(win::WOM_DONE, reinterpret_cast<uintptr_t>(header));
        return 0;
    }
    bool Queued(const win::WaveHdr*) override { return false; }
};

void QueueAudio1600(benchmark::State& state) {
    auto previous = win::SetWaveOutFactory([] { return std::make_unique<ImmediateWaveOut>(); });
    clsAudio audio;
    audio.Initialize_Audio();
    audio.SetNumberOfBuffers(5);
    std::array<uint8_t, 1600> block{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(audio.Queue_Audio(block));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1600);
    win::SetWaveOutFactory(std::move(previous));
}
BENCHMARK(QueueAudio1600);

void Memcpy1600(benchmark::State& state) {
    std::array<uint8_t, 1600> block{};
    std::array<uint8_t, clsAudio::kEntryBytes> entry{};
    const benchtool::CopyLoopCheck check;
    for (auto _ : state) {
        benchtool::ObservableCopy(entry.data(), block.data(), block.size());
    }
    check.Check(state, block.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1600);
}
BENCHMARK(Memcpy1600);

} // namespace
