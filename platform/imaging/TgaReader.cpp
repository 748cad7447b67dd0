/*
 * Decodes an uncompressed 24 or 32 bit Targa image into opaque pixels ordered from the top left.
 * DecodeTga reads the fixed header, refuses what it cannot handle, makes sure the pixel data is
 * all there, and only then allocates and fills the output. Two descriptor bits decide where each
 * stored row and pixel lands. Refuse gives the errors their common prefix.
 */
#include "platform/imaging/TgaReader.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Format.h"

namespace mor::imaging {
namespace {

constexpr uint8_t kTrueColour = 2;
constexpr uint8_t kTopFirst = 0x20;   // descriptor bit 5: first row is the top one
constexpr uint8_t kRightFirst = 0x10; // descriptor bit 4: first pixel is the right one

Error Refuse(const std::string& what) {
    return MakeError("Targa file: " + what);
}

} // namespace

Result<DecodedPixels> DecodeTga(std::span<const std::byte> bytes) {
    ByteReader in(bytes);
    const uint8_t idLength = in.u8("image id length");
    const uint8_t colourMapType = in.u8("colour map type");
    const uint8_t imageType = in.u8("image type");
    // The header's 18 bytes are read in file order without stopping at a failure; the single ok()
    // test below covers them all, before a value is used.
    in.skip(5, "colour map specification");
    in.skip(4, "origin");
    const uint16_t width = in.u16le("width");
    const uint16_t height = in.u16le("height");
    const uint8_t depth = in.u8("pixel depth");
    const uint8_t descriptor = in.u8("image descriptor");
    if (!in.ok()) {
        return Refuse(in.error());
    }
    if (colourMapType != 0 || imageType != kTrueColour) {
        return Refuse(Format("image type %u with colour map type %u is not supported; only "
                             "uncompressed true-colour images are",
                             imageType, colourMapType));
    }
    if (depth != 24 && depth != 32) {
        return Refuse(Format("%u bits per pixel is not supported; only 24 and 32 are", depth));
    }
    if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        return Refuse(Format("size %u x %u is outside 1 to %d", width, height, kMaxPictureSide));
    }
    // The image id has a variable length and sits between the header and the pixels; with idLength
    // 0 nothing is skipped.
    in.skip(idLength, "image id");
    // 24 bits give 3 bytes and 32 bits give 4, so a row of 100 pixels takes 300 or 400 bytes.
    const size_t pixelBytes = depth / 8;
    const size_t rowBytes = pixelBytes * width;
    // Checked before the pixels are allocated, so a lying header costs nothing.
    if (!in.need(rowBytes * height, "pixel data")) {
        return Refuse(in.error());
    }

    DecodedPixels out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    const bool topFirst = (descriptor & kTopFirst) != 0;
    const bool rightFirst = (descriptor & kRightFirst) != 0;
    for (int row = 0; row < height; ++row) {
        const std::span<const std::byte> stored = in.bytes(rowBytes, "pixel row");
        // With 3 rows stored bottom first, stored row 0 goes to y 2 and stored row 2 to y 0.
        const int y = topFirst ? row : height - 1 - row;
        for (int col = 0; col < width; ++col) {
            const std::byte* p = stored.data() + static_cast<size_t>(col) * pixelBytes;
            // Stored blue, green, red (and alpha, which a still has no use for).
            const uint32_t blue = static_cast<uint8_t>(p[0]);
            const uint32_t green = static_cast<uint8_t>(p[1]);
            const uint32_t red = static_cast<uint8_t>(p[2]);
            const int x = rightFirst ? width - 1 - col : col;
            // The stored bytes 10 20 30 (hex) become 0xFF302010; the top byte is set to FF
            // whatever alpha the file holds.
            out.pixels[static_cast<size_t>(y) * width + x] =
                0xFF000000u | (red << 16) | (green << 8) | blue;
        }
    }
    return out;
}

} // namespace mor::imaging
