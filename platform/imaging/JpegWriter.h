#pragma once
// JPEG stills from pixel rows in memory: 24-bit blue-green-red rows, each `stride` bytes (the
// padding at a row's end is skipped), stored top row first or bottom row first, encoded as a
// baseline JPEG of the upright picture through libjpeg.

#include "platform/base/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace mor::imaging {

enum class RowOrder : uint8_t { None = 0, TopDown, BottomUp };

struct BgrRows {
    const uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    size_t stride = 0;
    RowOrder order = RowOrder::None;
};

// The JPEG file's bytes at a quality of 1 (lowest) to 100 (highest). Rows that cannot hold the
// picture, a size of 0 and a quality outside 1-100 are errors.
Result<std::string> EncodeJpeg(const BgrRows& picture, int quality);
// Writes them beside the file and renames them over it, so a failed save leaves the old file.
Result<void> WriteJpegFile(const std::filesystem::path& file, const BgrRows& picture, int quality);

} // namespace mor::imaging
