/*
 * Checks a reader that walks a byte buffer field by field, each read moving the position on. A
 * read that does not fit fails the reader for good, so callers can read a whole record and ask
 * once at the end.
 */
#include "platform/base/ByteReader.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using mor::ByteReader;

TEST(ByteReader, ReadsLittleAndBigEndianFields) {
    const std::array<unsigned char, 11> bytes = {0x7f,                   // u8
                                                 0x34, 0x12,             // u16le 0x1234
                                                 0x78, 0x56, 0x34, 0x12, // u32le 0x12345678
                                                 0x12, 0x34,             // u16be 0x1234
                                                 'o',  'k'};
    ByteReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.u8("kind"), 0x7f);
    EXPECT_EQ(reader.u16le("count"), 0x1234);
    EXPECT_EQ(reader.u32le("length"), 0x12345678u);
    EXPECT_EQ(reader.u16be("port"), 0x1234);
    EXPECT_EQ(reader.text(2, "name"), "ok");
    EXPECT_TRUE(reader.ok());
    // The fields take 1 + 2 + 4 + 2 + 2 = 11 bytes, the whole buffer.
    EXPECT_TRUE(reader.atEnd());
}

TEST(ByteReader, ShortReadNamesFieldAndOffsetAndSticks) {
    const std::array<unsigned char, 3> bytes = {0x01, 0x02, 0x03};
    ByteReader reader(bytes.data(), bytes.size());
    // Takes two of the three bytes, low byte first, so the next read starts at offset 2 with one
    // byte left.
    EXPECT_EQ(reader.u16le("count"), 0x0201);
    EXPECT_EQ(reader.u32le("length"), 0u);
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.error(), "length at offset 2: needs 4 bytes, 1 left");
    // Later reads keep the first error and return zeros.
    EXPECT_EQ(reader.u8("next"), 0);
    EXPECT_EQ(reader.error(), "length at offset 2: needs 4 bytes, 1 left");
}

TEST(ByteReader, HugeCountFailsWithoutReading) {
    const std::array<unsigned char, 2> bytes = {'a', 'b'};
    ByteReader reader(bytes.data(), bytes.size());
    // The count is far beyond the two bytes held, and must give an empty text, not a shortened
    // one.
    EXPECT_TRUE(reader.text(SIZE_MAX, "string").empty());
    EXPECT_FALSE(reader.ok());
}

} // namespace
