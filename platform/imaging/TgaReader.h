#pragma once
// Our own reader of Targa files, for the stills the capture cards save when the picture readers
// of the machine know no Targa: uncompressed true-colour images of 24 or 32 bits per pixel,
// stored bottom row first or top row first. Everything else is refused with a clear error.

#include "platform/base/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mor::imaging {

// The largest width and height a picture may have.
inline constexpr int kMaxPictureSide = 16384;

struct DecodedPixels {
    int width = 0;
    int height = 0;
    // Row by row from the top, 0xFFRRGGBB per pixel.
    std::vector<uint32_t> pixels;
};

Result<DecodedPixels> DecodeTga(std::span<const std::byte> bytes);

} // namespace mor::imaging
