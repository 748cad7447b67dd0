#pragma once
// The wave files behind the system sounds: RIFF "WAVE" files holding uncompressed PCM, 8 or 16
// bits a sample, one or two channels. Read from outside bytes, so every length is checked: a
// file that is cut short, names a chunk longer than itself or holds another encoding is an
// error naming the field.

#include "platform/base/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mor::win {

struct WaveSound {
    int channels = 0;      // 1 or 2
    int sampleRate = 0;    // frames a second, 1000 to 192000
    int bitsPerSample = 0; // 8 (unsigned) or 16 (signed, little-endian)
    // Whole frames only, as stored.
    std::vector<std::byte> samples;

    int BytesPerFrame() const { return channels * (bitsPerSample / 8); }
    size_t FrameCount() const;
};

// A sound longer than this is refused: the system sounds are short cues.
inline constexpr size_t kMaxWaveBytes = 16u * 1024u * 1024u;

Result<WaveSound> ParseWaveFile(std::span<const std::byte> bytes);

} // namespace mor::win
