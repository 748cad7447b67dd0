// Our Targa reader on hand-written files: the layouts it reads and the ones it refuses.

#include "ImagingTestSupport.h"

#include "platform/imaging/TgaReader.h"

#include <gtest/gtest.h>

using imagingtest::HexString;
using mor::imaging::DecodedPixels;
using mor::imaging::DecodeTga;

namespace {

// Feeds Targa files written as hex text to DecodeTga, without touching the disk. One table holds
// layouts that must all decode to the same four pixels, the other holds files that must be refused
// with a message containing a given reason. The decoded colours are 0xAARRGGBB values, while the
// files store each pixel as blue, green, red and, at 32 bits, alpha.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

mor::Result<DecodedPixels> Decode(const std::string& bytes) {
    // The size is passed along because the files contain zero bytes, which would end a C string
    // early. The span only points into the string, which has to outlive the call.
    return DecodeTga(std::as_bytes(std::span(bytes.data(), bytes.size())));
}

TEST(TgaReaderTest, ReadsTheLayoutsStillsAreSavedIn) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The descriptor, the last header byte, sets the order: 20 means top row first, 30 also right
    // pixel first, and 00 or 08 bottom row first.
    const Case cases[] = {
        {"24 bits, bottom row first", imagingtest::TwoByTwoTga()},
        {"24 bits, top row first",
         HexString("00 00 02 0000 0000 00 0000 0000 0200 0200 18 20" // descriptor: top row first
                   "0000FF 00FF00"                                   // top row: red, green
                   "FF0000 FFFFFF")},                                // bottom row: blue, white
        {"32 bits with alpha, an image id to skip",
         HexString("03 00 02 0000 0000 00 0000 0000 0200 0200 20 08" // 3-byte id, 32 bits, 8 alpha
                   "414243"                                          // image id "ABC"
                   "FF000080 FFFFFF80"                               // bottom row: blue, white
                   "0000FF80 00FF0080")},                            // top row: red, green
        {"24 bits, right pixel first",
         HexString("00 00 02 0000 0000 00 0000 0000 0200 0200 18 30" // top row first, right first
                   "00FF00 0000FF"                                   // top row: green, red
                   "FFFFFF FF0000")},                                // bottom row: white, blue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = Decode(c.bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        EXPECT_EQ(decoded.value().width, 2);
        EXPECT_EQ(decoded.value().height, 2);
        // Whatever the order in the file, pixels run from the top left, row by row. The 32-bit
        // case stores alpha 80 but expects FF, so the stored alpha does not reach the result.
        EXPECT_EQ(decoded.value().pixels, (std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite}));
    }
}

TEST(TgaReaderTest, RefusesWhatItCannotReadWithTheReason) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Numbers are little-endian, so width 0150 is 0x5001, or 20481. The short header ends after 12
    // bytes, just where the width should start. The long image id claims FF, or 255, bytes with
    // none behind the header.
    const Case cases[] = {
        {"run-length compressed", HexString("00 00 0A 0000 0000 00 0000 0000 0200 0200 18 00 FF"),
         "image type 10"},
        {"colour-mapped", HexString("00 01 01 0000 0200 18 0000 0000 0200 0200 08 00"),
         "colour map type 1"},
        {"16 bits per pixel", HexString("00 00 02 0000 0000 00 0000 0000 0200 0200 10 00 0000"),
         "16 bits per pixel"},
        {"zero width", HexString("00 00 02 0000 0000 00 0000 0000 0000 0200 18 00"), "size 0 x 2"},
        {"wider than any picture", HexString("00 00 02 0000 0000 00 0000 0000 0150 0100 18 00"),
         "size 20481 x 1"},
        {"header cut short", HexString("00 00 02 0000 0000 00 0000 0000"), "width at offset 12"},
        {"pixels cut short: 2 x 2 needs 12 bytes, 9 left",
         HexString("00 00 02 0000 0000 00 0000 0000 0200 0200 18 00 FF0000 FFFFFF 0000FF"),
         "pixel data at offset 18: needs 12 bytes, 9 left"},
        {"image id longer than the file",
         HexString("FF 00 02 0000 0000 00 0000 0000 0100 0100 18 00"), "image id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = Decode(c.bytes);
        ASSERT_FALSE(decoded.ok());
        // Only a part of the message is compared, so its other wording may change without breaking
        // the test.
        EXPECT_NE(decoded.error().message.find(c.reason), std::string::npos)
            << decoded.error().message;
    }
}

} // namespace
