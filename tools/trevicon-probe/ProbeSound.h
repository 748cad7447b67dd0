#pragma once
// The probe's sound check: a sound file played through the control's audio ring on the wave
// output that MOR_WAVE_OUT names, as the control plays a recording's sound.

#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace treviconprobe {

// The blocks the control hands the ring: 100 ms of 16-bit samples at 8 kHz.
inline constexpr size_t kChunkBytes = 1600;

// 16-bit little-endian mono samples at 8 kHz from a ".ul" file (G.711 mu-law bytes) or a PCM
// wave file at 8000 Hz (8 or 16 bits, one or two channels, which are mixed down).
mor::Result<std::vector<uint8_t>> LoadSound(const std::filesystem::path& file);

struct PlayReport {
    size_t bytes = 0;
    int chunks = 0;
};

// Plays the samples in chunks, each queued when the ring has a free buffer, and returns when
// the last buffer is back. A device that cannot be opened is the ring's error (29680 plus the
// device's code, its source and text).
mor::Result<PlayReport> PlaySamples(const std::vector<uint8_t>& samples);

} // namespace treviconprobe
