// Fuzz entry point for our Targa reader: any bytes as a still file. A picture that comes out
// holds the file's pixels where the header's row and column order put them, each as the file
// stores it (blue, green, red); and a file the reader supports, with all its pixels there, is
// never refused.
#include "platform/imaging/TgaReader.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <span>

using fuzzcheck::Require;

namespace {

uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mor::Result<mor::imaging::DecodedPixels> decoded = mor::imaging::DecodedPixels{};
    fuzzcheck::NoException(
        [&] { decoded = mor::imaging::DecodeTga(std::as_bytes(std::span(data, size))); });
    if (size < 18) {
        Require(!decoded.ok(), "a picture from less than a header");
        return 0;
    }
    const size_t idLength = data[0];
    const int width = Le16(data + 12);
    const int height = Le16(data + 14);
    const int depth = data[16];
    const bool topFirst = (data[17] & 0x20) != 0;
    const bool rightFirst = (data[17] & 0x10) != 0;
    const bool supported = data[1] == 0 && data[2] == 2 && (depth == 24 || depth == 32) &&
                           width >= 1 && height >= 1 && width <= mor::imaging::kMaxPictureSide &&
                           height <= mor::imaging::kMaxPictureSide;
    const size_t pixelBytes = size_t(depth / 8);
    const size_t start = 18 + idLength;
    const bool whole =
        supported && size >= start && size - start >= pixelBytes * size_t(width) * size_t(height);
    Require(decoded.ok() == whole, whole ? "a whole supported picture refused"
                                         : "a picture from an unsupported or short file");
    if (!decoded.ok()) {
        return 0;
    }
    const auto& picture = decoded.value();
    Require(picture.width == width && picture.height == height,
            "the picture's size is not the header's");
    Require(picture.pixels.size() == size_t(width) * size_t(height),
            "the picture holds another number of pixels than its size");
    for (int row = 0; row < height; ++row) {
        const int y = topFirst ? row : height - 1 - row;
        for (int col = 0; col < width; ++col) {
            const int x = rightFirst ? width - 1 - col : col;
            const uint8_t* p =
                data + start + (size_t(row) * size_t(width) + size_t(col)) * pixelBytes;
            const uint32_t stored =
                0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            Require(picture.pixels[size_t(y) * size_t(width) + size_t(x)] == stored,
                    "a pixel is not the file's pixel for its place");
        }
    }
    return 0;
}
