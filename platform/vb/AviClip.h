#pragma once
// The clips the animation control plays: RIFF "AVI " files with one video stream and no sound,
// frames uncompressed at 8 bits (a palette) or 24 bits, or RLE8-compressed. Read from outside
// bytes, so every chunk must lie inside its parent, every count is checked before anything is
// allocated by it, and anything else (a sound stream, two streams, another compression) is
// refused with an error that names the field and the offset.

#include "platform/base/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mor::vb {

struct AviClip {
    int width = 0;
    int height = 0;
    // Time of one frame.
    uint32_t microsecondsPerFrame = 0;
    // Each frame top-down, width * height pixels of 0x00RRGGBB.
    std::vector<std::vector<uint32_t>> frames;
};

// The animation control's limits: small cues, never a film.
inline constexpr int kMaxAviSide = 1024;
inline constexpr size_t kMaxAviPixels = 16u * 1024u * 1024u; // over all frames

Result<AviClip> ParseAviClip(std::span<const std::byte> bytes);

} // namespace mor::vb
