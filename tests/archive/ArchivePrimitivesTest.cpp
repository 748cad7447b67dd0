// Numbers, strings and counts against hand-written bytes: read back to the expected values and
// written back to the same bytes.
#include "TestClasses.h"

#include "platform/archive/Archive.h"
#include "platform/archive/StringArray.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ArchivePrimitives, NumbersAreLittleEndian) {
    const auto bytes = Hex("7F"          // byte 0x7F
                           "34 12"       // word 0x1234
                           "FE FF FF FF" // int32 -2
                           "78 56 34 12" // uint32 0x12345678
                           "00 00 00 80" // int32 INT32_MIN
    );
    CArchive in(bytes);
    uint8_t b = 0;
    uint16_t w = 0;
    int32_t i = 0;
    uint32_t u = 0;
    int32_t min = 0;
    in >> b >> w >> i >> u >> min;
    EXPECT_EQ(b, 0x7F);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0x12345678u);
    EXPECT_EQ(min, INT32_MIN);
    EXPECT_EQ(in.Offset(), bytes.size());

    CArchive out;
    out << b << w << i << u << min;
    EXPECT_EQ(ToHex(out.StoredBytes()), ToHex(bytes));
}

struct StringCase {
    const char* name;
    size_t length;
    const char* header; // the length bytes as stored
};

// Each length form at its edges. The text itself is 'a' repeated.
const StringCase kStringCases[] = {
    {"empty", 0, "00"},
    {"one byte", 1, "01"},
    {"longest one-byte length", 254, "FE"},
    {"shortest 16-bit length", 255, "FF FF 00"},                    // FF, word 255
    {"longest 16-bit length", 65533, "FF FD FF"},                   // FF, word 65533
    {"65534 needs the 32-bit form", 65534, "FF FF FF FE FF 00 00"}, // FF, FFFF, u32 65534
    {"65535 needs the 32-bit form", 65535, "FF FF FF FF FF 00 00"}, // FF, FFFF, u32 65535
    {"longer string", 70000, "FF FF FF 70 11 01 00"},               // FF, FFFF, u32 0x11170
};

TEST(ArchivePrimitives, StringLengthForms) {
    for (const StringCase& c : kStringCases) {
        SCOPED_TRACE(c.name);
        const std::string text(c.length, 'a');
        const auto bytes = Hex(c.header) + Hex("'" + text + "'");
        CArchive in(bytes);
        std::string read;
        in >> read;
        EXPECT_EQ(read, text);
        EXPECT_EQ(in.Offset(), bytes.size());

        CArchive out;
        out << text;
        EXPECT_EQ(out.StoredBytes(), bytes);
    }
}

TEST(ArchivePrimitives, LongerLengthFormOfAShortStringIsAccepted) {
    // Not what we write, but unambiguous: read it rather than refuse a file.
    const auto bytes = Hex("FF 05 00 'Lobby'"             // FF, word 5, text
                           "FF FF FF 03 00 00 00 'abc'"); // FF, FFFF, u32 3, text
    CArchive in(bytes);
    std::string a;
    std::string b;
    in >> a >> b;
    EXPECT_EQ(a, "Lobby");
    EXPECT_EQ(b, "abc");
}

TEST(ArchivePrimitives, StringsKeepEveryByteValue) {
    const auto bytes = Hex("04 00 FF 0A 80"); // length 4: NUL, 0xFF, LF, 0x80
    CArchive in(bytes);
    std::string read;
    in >> read;
    EXPECT_EQ(read, std::string("\0\xFF\n\x80", 4));
}

struct CountCase {
    const char* name;
    size_t count;
    const char* header;
};

// Counts at the edge of the escape, read through a string array of empty strings (one length
// byte each), so the count is checked against real bytes.
const CountCase kCountCases[] = {
    {"zero", 0, "00 00"},
    {"largest 16-bit count", 0xFFFE, "FE FF"},
    {"0xFFFF needs the escape", 0xFFFF, "FF FF FF FF 00 00"}, // FFFF, u32 65535
    {"0x10000", 0x10000, "FF FF 00 00 01 00"},                // FFFF, u32 65536
};

TEST(ArchivePrimitives, CountForms) {
    for (const CountCase& c : kCountCases) {
        SCOPED_TRACE(c.name);
        const auto bytes = Hex(c.header) + std::vector<std::byte>(c.count, std::byte{0});
        CArchive in(bytes);
        CStringArray strings;
        strings.Serialize(in);
        EXPECT_EQ(strings.GetSize(), static_cast<int>(c.count));
        EXPECT_EQ(in.Offset(), bytes.size());

        CArchive out;
        strings.Serialize(out);
        EXPECT_EQ(out.StoredBytes(), bytes);
    }
}

TEST(ArchivePrimitives, ReadCountChecksAgainstTheElementSize) {
    const auto bytes = Hex("03 00"            // count 3
                           "00 00 00 00 00"); // 5 bytes: room for 3 one-byte elements, 2 two-byte
    {
        CArchive in(bytes);
        EXPECT_EQ(in.ReadCount(1), 3u);
    }
    CArchive in(bytes);
    try {
        in.ReadCount(2);
        FAIL() << "a count of 3 two-byte elements in 5 bytes was accepted";
    } catch (const CArchiveException& e) {
        EXPECT_STREQ(e.what(), "archive damaged at offset 0: expected a count of at most 2 "
                               "(5 bytes left), found 3");
        EXPECT_EQ(e.m_offset, 0u);
    }
}

// A reader that takes bytes in place sees exactly what is left and moves on by Skip, which
// refuses to pass the end.
TEST(ArchivePrimitives, UnreadBytesAndSkip) {
    const auto bytes = Hex("01 02 03 04");
    CArchive in(bytes);
    uint8_t first = 0;
    in >> first;
    ASSERT_EQ(in.UnreadBytes().size(), 3u);
    EXPECT_EQ(in.UnreadBytes().data(), bytes.data() + 1);
    in.Skip(2);
    EXPECT_EQ(in.Offset(), 3u);
    try {
        in.Skip(2);
        FAIL() << "skipping past the end was accepted";
    } catch (const CArchiveException& e) {
        EXPECT_STREQ(e.what(), "archive damaged at offset 3: expected bytes to pass over, 1 byte "
                               "left");
    }
    EXPECT_EQ(in.Offset(), 3u);
    CArchive out;
    EXPECT_TRUE(out.UnreadBytes().empty());
}

} // namespace
