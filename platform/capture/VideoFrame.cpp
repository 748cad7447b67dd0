/*
 * Sizes frames and turns packed YUYV rows into RGB frames stored bottom row first. ConvertYuyv
 * settles the depth with SupportedDepth, takes the output size from FrameBytes, whose 0 means a
 * refused size, and checks the input length before it allocates or writes a pixel.
 */
#include "platform/capture/VideoFrame.h"

#include "platform/base/Format.h"

#include <algorithm>

namespace mor::capture {

size_t FrameBytes(int width, int height, int bitsPerPixel) {
    if (width <= 0 || height <= 0 || SupportedDepth(bitsPerPixel) != bitsPerPixel) {
        return 0;
    }
    return size_t(width) * size_t(height) * size_t(bitsPerPixel / 8);
}

int SupportedDepth(int bitsPerPixel) {
    return bitsPerPixel == 16 || bitsPerPixel == 32 ? bitsPerPixel : 24;
}

namespace {

int Clamp255(int v) {
    return std::clamp(v, 0, 255);
}

} // namespace

Result<VideoFrame> ConvertYuyv(std::span<const uint8_t> yuyv, int width, int height, size_t stride,
                               int bitsPerPixel) {
    VideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bitsPerPixel = SupportedDepth(bitsPerPixel);
    const size_t bytes = FrameBytes(width, height, frame.bitsPerPixel);
    if (bytes == 0 || width % 2 != 0) {
        return MakeError(Format("a YUYV frame of %d x %d cannot be converted", width, height));
    }
    // The last row may come without its stride padding: 640 x 480 at a stride of 1300 needs 1300 *
    // 479 + 1280 = 623980 bytes.
    if (stride < size_t(width) * 2 ||
        yuyv.size() < stride * size_t(height - 1) + size_t(width) * 2) {
        return MakeError(Format("a YUYV frame of %d x %d needs more than %zu bytes", width, height,
                                yuyv.size()));
    }
    frame.pixels.resize(bytes);
    const size_t pixelBytes = size_t(frame.bitsPerPixel / 8);
    const size_t rowBytes = size_t(width) * pixelBytes;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = yuyv.data() + stride * size_t(y);
        // Input row 0 goes to the last output row, which turns the picture bottom-up.
        uint8_t* out = frame.pixels.data() + rowBytes * size_t(height - 1 - y);
        for (int x = 0; x < width; x += 2, in += 4) {
            // BT.601 studio range, in fixed point.
            const int u = in[1] - 128;
            const int v = in[3] - 128;
            for (int k = 0; k < 2; ++k) {
                // The two pixels of a pair share u and v and differ only in luma. With neutral
                // chroma, luma 16 gives 0 and 235 gives (298 * 219 + 128) >> 8 = 255.
                const int c = 298 * (in[k * 2] - 16);
                PutPixel(out, frame.bitsPerPixel, Clamp255((c + 409 * v + 128) >> 8),
                         Clamp255((c - 100 * u - 208 * v + 128) >> 8),
                         Clamp255((c + 516 * u + 128) >> 8));
                out += pixelBytes;
            }
        }
    }
    return frame;
}

} // namespace mor::capture
