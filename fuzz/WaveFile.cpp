// Fuzz entry point for the wave file reader: any bytes as a sound file. A sound that comes out
// must hold whole frames of a format the player can play.
#include "platform/win/WaveFile.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto wave = mor::win::ParseWaveFile(std::as_bytes(std::span(data, size)));
    if (wave.ok()) {
        const auto& w = wave.value();
        if ((w.channels != 1 && w.channels != 2) ||
            (w.bitsPerSample != 8 && w.bitsPerSample != 16) || w.sampleRate < 1000 ||
            w.sampleRate > 192000 ||
            w.samples.size() % static_cast<size_t>(w.BytesPerFrame()) != 0 ||
            w.samples.size() > size || w.samples.size() > mor::win::kMaxWaveBytes) {
            fuzzcheck::Fail("a wave read with a format, rate or size outside its bounds");
        }
    }
    return 0;
}
