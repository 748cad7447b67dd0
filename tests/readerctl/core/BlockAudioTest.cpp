// The sound of a field of a recorder block, from bytes written by hand: the chunk's place from
// the next field's start and the field's audio sectors, the marker 0xAD10 big-endian, exactly n
// mu-law bytes as samples, and "no sound" (one byte) for every chunk that is not whole inside
// its field.

#include "readerctl/core/BlockAudio.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace mor::readerctl;

namespace {

// Field 0 from sector 2 to sector 40 (bytes 0 to 19,455), three audio sectors: the chunk at
// (40 - 3 - 2) x 512 = 17,920.
struct Fixture {
    Fixture() : block(20'480, 0) {
        tables.FieldCount = 1;
        tables.FieldStart = {2, 40};
        tables.FieldAudioSectors = {3, 0};
    }
    void Chunk(size_t at, std::vector<uint8_t> bytes) {
        std::memcpy(&block[at], bytes.data(), bytes.size());
    }
    std::vector<uint8_t> block;
    BlockTables tables;
};

std::vector<int16_t> Samples(const std::vector<uint8_t>& out) {
    std::vector<int16_t> samples;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        samples.push_back(int16_t(out[i] | (out[i + 1] << 8)));
    }
    return samples;
}

TEST(BlockAudio, TheChunkOfAFieldAsSamples) {
    struct Case {
        const char* name;
        std::vector<uint8_t> chunk; // at 17,920
        uint8_t audioSectors;
        std::vector<int16_t> samples; // empty: no sound
    };
    const Case cases[] = {
        {"four bytes at 17,920, in stream order",
         {0xAD, 0x10, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0x00, 0x80, 0xFF, 0x7F},
         3,
         {-32124, 32124, 0, 0}},
        {"n = 5: exactly five samples",
         {0xAD, 0x10, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0x00, 0x80, 0xFF, 0x7F, 0x01},
         3,
         {-32124, 32124, 0, 0, -31100}},
        {"the marker in little-endian order (10 AD) is not sound",
         {0x10, 0xAD, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0x00, 0x80, 0xFF, 0x7F},
         3,
         {}},
        {"n = 0", {0xAD, 0x10, 0, 0, 0, 0, 0, 0}, 3, {}},
        {"n past the field's end", {0xAD, 0x10, 0, 0, 0, 0, 0x06, 0x01}, 3, {}},
        {"no audio sectors", {0xAD, 0x10, 0, 0, 0, 0, 0, 4}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.tables.FieldAudioSectors[0] = c.audioSectors;
        f.Chunk(17'920, c.chunk);
        std::vector<uint8_t> out;
        AudioFromBlock(out, f.block, f.tables, 0);
        if (c.samples.empty()) {
            EXPECT_EQ(out.size(), 1u);
        } else {
            EXPECT_EQ(Samples(out), c.samples);
            EXPECT_EQ(out.size(), 2 * c.samples.size());
        }
    }
}

TEST(BlockAudio, AChunkOutsideItsFieldIsNoSound) {
    struct Case {
        const char* name;
        std::vector<uint32_t> start;
        uint8_t audioSectors;
    };
    const Case cases[] = {
        {"more audio sectors than the field has: before its start", {38, 40}, 3},
        {"the next field past the block", {2, 60}, 3},
        {"no next field", {2}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.tables.FieldStart = c.start;
        f.tables.FieldAudioSectors[0] = c.audioSectors;
        // A marker where each chunk would begin.
        for (size_t at = 0; at + 8 <= f.block.size(); at += 512) {
            f.Chunk(at, {0xAD, 0x10, 0, 0, 0, 0, 0, 4});
        }
        std::vector<uint8_t> out;
        AudioFromBlock(out, f.block, f.tables, 0);
        EXPECT_EQ(out.size(), 1u);
    }
}

TEST(BlockAudio, MuLawToLinearTakesExactlyN) {
    const std::vector<uint8_t> source = {0xFF, 0x00, 0x80, 0x7F, 0x01, 0xFE, 0x0F};
    std::vector<uint8_t> out;
    ASSERT_TRUE(MuLawToLinear(out, source, 1, 6));
    EXPECT_EQ(Samples(out), (std::vector<int16_t>{-32124, 32124, 0, -31100, 8, -16764}));
    EXPECT_FALSE(MuLawToLinear(out, source, 2, 6)); // past the source
    EXPECT_EQ(out.size(), 12u);                     // untouched
}

} // namespace
