#include "platform/capture/TestPatternStill.h"

#include "platform/base/Format.h"
#include "platform/win/FileIo.h"

#include <array>
#include <string_view>

namespace mor::capture {

namespace {

struct Bgr {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
};

constexpr uint8_t kBar = 191; // 75 % of full scale
constexpr std::array<Bgr, 8> kBars = {{
    {kBar, kBar, kBar}, // white
    {0, kBar, kBar},    // yellow
    {kBar, kBar, 0},    // cyan
    {0, kBar, 0},       // green
    {kBar, 0, kBar},    // magenta
    {0, 0, kBar},       // red
    {kBar, 0, 0},       // blue
    {0, 0, 0},          // black
}};

// Row 0 is the top of the picture.
Bgr PatternPixel(int column, int row, int width, int height) {
    const int rampTop = height - height / 4;
    if (row >= rampTop) {
        const int level = width > 1 ? column * 255 / (width - 1) : 0;
        const auto grey = static_cast<uint8_t>(level);
        return {grey, grey, grey};
    }
    return kBars[static_cast<size_t>(column * static_cast<int>(kBars.size()) / width)];
}

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xff));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// Bottom row first, each row padded to `rowAlign` bytes.
void PutPixels(std::vector<uint8_t>& out, int width, int height, size_t rowAlign) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const size_t padding = (rowAlign - rowBytes % rowAlign) % rowAlign;
    for (int row = height - 1; row >= 0; --row) {
        for (int column = 0; column < width; ++column) {
            const Bgr pixel = PatternPixel(column, row, width, height);
            out.push_back(pixel.blue);
            out.push_back(pixel.green);
            out.push_back(pixel.red);
        }
        out.insert(out.end(), padding, 0);
    }
}

std::vector<uint8_t> EncodeBmp(int width, int height) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    constexpr uint32_t kHeaderBytes = 14 + 40;
    std::vector<uint8_t> out;
    out.reserve(kHeaderBytes + imageBytes);
    // File header.
    out.push_back('B');
    out.push_back('M');
    Put32(out, kHeaderBytes + imageBytes);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, kHeaderBytes);
    // Info header: a positive height means bottom row first.
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);  // planes
    Put16(out, 24); // bits per pixel
    Put32(out, 0);  // no compression
    Put32(out, imageBytes);
    Put32(out, 2835); // 72 dpi, in pixels per metre
    Put32(out, 2835);
    Put32(out, 0); // no palette
    Put32(out, 0);
    PutPixels(out, width, height, 4);
    return out;
}

std::vector<uint8_t> EncodeTarga(int width, int height) {
    std::vector<uint8_t> out;
    out.reserve(18 + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    out.push_back(0);            // no image id
    out.push_back(0);            // no colour map
    out.push_back(2);            // uncompressed true colour
    out.insert(out.end(), 5, 0); // colour map specification
    Put16(out, 0);               // x origin
    Put16(out, 0);               // y origin
    Put16(out, static_cast<uint32_t>(width));
    Put16(out, static_cast<uint32_t>(height));
    out.push_back(24); // bits per pixel
    out.push_back(0);  // no alpha, bottom row first
    PutPixels(out, width, height, 1);
    return out;
}

} // namespace

StillFormat StillFormatForPath(const std::filesystem::path& path) {
    return EqualsNoCase(path.extension().string(), ".tga") ? StillFormat::Targa : StillFormat::Bmp;
}

Result<std::vector<uint8_t>> EncodeTestPatternStill(StillFormat format, int width, int height) {
    if (width < 1 || width > kMaxStillSide || height < 1 || height > kMaxStillSide) {
        return MakeError(
            Format("still size %d x %d is outside 1 to %d", width, height, kMaxStillSide));
    }
    switch (format) {
    case StillFormat::Bmp:
        return EncodeBmp(width, height);
    case StillFormat::Targa:
        return EncodeTarga(width, height);
    case StillFormat::None:
        break;
    }
    return MakeError("no still format");
}

Result<void> WriteTestPatternStill(const std::filesystem::path& path, int width, int height) {
    Result<std::vector<uint8_t>> bytes =
        EncodeTestPatternStill(StillFormatForPath(path), width, height);
    if (!bytes) {
        return bytes.error();
    }
    const std::vector<uint8_t>& data = bytes.value();
    // A still is an operator's evidence: a new one is the owner's alone.
    return win::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
        win::FileAccess::NewOwnerOnly);
}

} // namespace mor::capture
