#pragma once
// The picture the simulated card saves as a still: colour bars (white, yellow, cyan, green,
// magenta, red, blue, black at 75 %, white at the left) over the top three quarters and a
// black-to-white ramp along the bottom quarter. A ".tga" name (any case) gives an
// uncompressed 24-bit Targa file, any other name a 24-bit BMP; both are stored bottom row
// first. The save is atomic, so a failed one leaves an older file as it was. A new file is the
// owner's alone (0600); one saved over keeps its permissions.

#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace mor::capture {

enum class StillFormat {
    None = 0,
    Bmp,
    Targa,
};

// The largest width and height the card saves.
inline constexpr int kMaxStillSide = 4096;

StillFormat StillFormatForPath(const std::filesystem::path& path);

// The file's bytes, or an error for a size outside 1 to kMaxStillSide.
Result<std::vector<uint8_t>> EncodeTestPatternStill(StillFormat format, int width, int height);

Result<void> WriteTestPatternStill(const std::filesystem::path& path, int width, int height);

} // namespace mor::capture
