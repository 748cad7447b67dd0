// How many frames per second the frame reader cuts from the line. At 9600 baud, 10 bits a
// byte and 5 bytes a frame, the line carries at most 192 frames a second; the "headroom"
// counter is that many times over (shown per second, as benchmark rates are).
#include "console/devices/SerialFrameReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kLineFramesPerSecond = 9600.0 / 10.0 / 5.0;

std::string CleanStream(int frames) {
    std::string stream;
    for (int i = 0; i < frames; ++i) {
        char frame[6];
        std::snprintf(frame, sizeof frame, "@%c%03d", "VWSU"[i % 4], i % 512);
        stream += frame;
    }
    return stream;
}

// One frame in four cut short by the next, with noise between frames.
std::string DirtyStream(int frames) {
    std::string stream;
    for (int i = 0; i < frames; ++i) {
        char frame[6];
        std::snprintf(frame, sizeof frame, "@%c%03d", "VWSU"[i % 4], i % 512);
        stream += "x\r";
        stream += i % 4 == 3 ? std::string(frame, 3) : std::string(frame, 5);
    }
    return stream;
}

void Run(benchmark::State& state, const std::string& stream, size_t chunk) {
    mor::devices::SerialFrameReader reader;
    std::vector<mor::devices::SerialFrame> frames;
    frames.reserve(stream.size() / 5 + 1);
    size_t delivered = 0;
    for (auto _ : state) {
        frames.clear();
        for (size_t at = 0; at < stream.size(); at += chunk) {
            reader.Feed(std::string_view(stream).substr(at, chunk), frames);
        }
        delivered += frames.size();
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(delivered), benchmark::Counter::kIsRate);
    state.counters["headroom"] =
        benchmark::Counter(double(delivered) / kLineFramesPerSecond, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}

void BM_CleanFramesWhole(benchmark::State& state) {
    Run(state, CleanStream(4096), 1 << 20);
}
void BM_CleanFramesByteByByte(benchmark::State& state) {
    Run(state, CleanStream(4096), 1);
}
void BM_NoisyFramesIn64ByteReads(benchmark::State& state) {
    Run(state, DirtyStream(4096), 64);
}

} // namespace

BENCHMARK(BM_CleanFramesWhole);
BENCHMARK(BM_CleanFramesByteByByte);
BENCHMARK(BM_NoisyFramesIn64ByteReads);
