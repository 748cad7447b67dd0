#pragma once
// Writing pixels into frame rows at the capture depths, shared by the sources.

#include "platform/capture/VideoSource.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace mor::capture {

// Whether a depth is one a frame can have (16, 24, 32); the still and the sources take 24 for
// any other.
int SupportedDepth(int bitsPerPixel);

// Writes one pixel at `out` in the depth's layout (16: RGB555, 24: B G R, 32: B G R X).
inline void PutPixel(uint8_t* out, int bitsPerPixel, int r, int g, int b) {
    if (bitsPerPixel == 16) {
        const unsigned v =
            ((unsigned(r) >> 3) << 10) | ((unsigned(g) >> 3) << 5) | (unsigned(b) >> 3);
        out[0] = static_cast<uint8_t>(v & 0xFF);
        out[1] = static_cast<uint8_t>(v >> 8);
        return;
    }
    out[0] = static_cast<uint8_t>(b);
    out[1] = static_cast<uint8_t>(g);
    out[2] = static_cast<uint8_t>(r);
    if (bitsPerPixel == 32) {
        out[3] = 0;
    }
}

// Converts packed YUYV (4:2:2, top row first, `stride` bytes a row) into a frame of the depth,
// bottom row first. Refuses a buffer too short for the size.
Result<VideoFrame> ConvertYuyv(std::span<const uint8_t> yuyv, int width, int height, size_t stride,
                               int bitsPerPixel);

} // namespace mor::capture
