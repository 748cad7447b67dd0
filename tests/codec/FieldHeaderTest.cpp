// The unit's byte-order helpers and the field header at every carrier's offset.
#include "CodecFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

using namespace kelvadi;
using codecfix::TwoPixelField;

// Two-byte numbers are sign-extended, so FF FE reads as -2. A read of 4 at offset 2 needs six
// bytes and only five exist. Sizes other than 2 and 4 are a bad argument, shown here with 3.
TEST(Bytes, BigEndianNumbersSignedAndChecked) {
    const std::vector<uint8_t> b = {0xFF, 0xFE, 0x12, 0x34, 0x56};
    int32_t v = 0;
    ASSERT_EQ(from_ppc(b, 0, 2, v), Status::Ok);
    EXPECT_EQ(v, -2);
    ASSERT_EQ(from_ppc(b, 1, 4, v), Status::Ok);
    EXPECT_EQ(v, static_cast<int32_t>(0xFE123456u));
    EXPECT_EQ(from_ppc(b, 2, 4, v), Status::TooShort);
    EXPECT_EQ(from_ppc(b, 9, 2, v), Status::TooShort);
    EXPECT_EQ(from_ppc(b, 0, 3, v), Status::BadArgument);
}

TEST(Bytes, ToPpcWritesLowBytesMostSignificantFirst) {
    std::vector<uint8_t> out(6, 0xEE);
    // Size 2 keeps the low half of the value, CC DD, and drops AA BB.
    ASSERT_EQ(to_ppc(out, 0, 0xAABBCCDDu, 2), Status::Ok);
    ASSERT_EQ(to_ppc(out, 2, 0x01020304u, 4), Status::Ok);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xCC, 0xDD, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(to_ppc(out, 3, 1, 4), Status::TooShort);
    // A write of 4 at offset 3 would need a seventh byte. The check has to come before the first
    // store, or byte 3 would already have changed.
    EXPECT_EQ(out[3], 0x02);
}

// A fixed seed gives the same bytes on each run, so a failure can be repeated from the traced
// shift or length.
std::vector<uint8_t> Random(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        b = static_cast<uint8_t>(gen());
    }
    return v;
}

// Reversal is its own inverse, so swapping twice gives back the source. The rest of the test moves
// words within one buffer, where a wrong copy direction would overwrite input not yet read.
TEST(Bytes, SwapWordReversesEachWordAndMayOverlap) {
    const std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> dst(8);
    ASSERT_EQ(swap_word(src, dst, 2), Status::Ok);
    EXPECT_EQ(dst, (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
    std::vector<uint8_t> back(8);
    ASSERT_EQ(swap_word(dst, back, 2), Status::Ok);
    EXPECT_EQ(back, src);

    // A received packet is shifted down over itself by its header length, and the other way.
    const size_t words = 40;
    // Some shifts are smaller than a word or not a multiple of 4, so source and destination words
    // overlap partly and lie at different alignments.
    for (size_t shift : {1, 2, 3, 4, 9, 11, 12, 22}) {
        SCOPED_TRACE(shift);
        std::vector<uint8_t> buf = Random(shift + 4 * words, static_cast<unsigned>(shift));
        std::vector<uint8_t> expect(4 * words);
        // The expected words come from a swap between separate buffers, so overlap cannot affect
        // them.
        ASSERT_EQ(swap_word(std::span(buf).subspan(shift), expect, words), Status::Ok);
        std::vector<uint8_t> down = buf;
        ASSERT_EQ(swap_word(std::span(down).subspan(shift), down, words), Status::Ok);
        EXPECT_TRUE(std::equal(expect.begin(), expect.end(), down.begin()));
        std::vector<uint8_t> expectUp(4 * words);
        ASSERT_EQ(swap_word(std::span(buf).first(4 * words), expectUp, words), Status::Ok);
        std::vector<uint8_t> up = buf;
        // Moving up is the opposite hazard to moving down. With a shift of 1, writing the first
        // word to bytes 1-4 front to back would destroy byte 4, the start of the second word,
        // before it is read.
        ASSERT_EQ(swap_word(std::span(up).first(4 * words), std::span(up).subspan(shift), words),
                  Status::Ok);
        EXPECT_TRUE(std::equal(expectUp.begin(), expectUp.end(), up.begin() + shift));
        std::vector<uint8_t> copied = buf;
        ASSERT_EQ(copy_word(std::span(copied).subspan(shift), copied, words), Status::Ok);
        EXPECT_TRUE(std::equal(buf.begin() + shift, buf.end(), copied.begin()));
    }
}

// Each word's bytes reversed one at a time, the plain reading of the wire order.
std::vector<uint8_t> Reversed(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> out(bytes.begin(), bytes.end());
    // Only whole words are reversed; one to three bytes left at the end would keep their order.
    for (size_t i = 0; i + 4 <= out.size(); i += 4) {
        std::reverse(out.begin() + std::ptrdiff_t(i), out.begin() + std::ptrdiff_t(i + 4));
    }
    return out;
}

TEST(Bytes, SwapWordMatchesByteReversalAtEveryLengthAndAlignment) {
    // Lengths around the vector widths and a PAL field; spans starting off a word boundary.
    for (size_t words : {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 33, 1350}) {
        for (size_t offset : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << words << " words at " << offset);
            // The buffer is longer than the words used, so the input span ends inside it and not
            // at its end.
            const std::vector<uint8_t> buf = Random(offset + 4 * words + 5, unsigned(words));
            const auto in = std::span(buf).subspan(offset, 4 * words);
            const std::vector<uint8_t> expect = Reversed(in);
            // Three guard bytes follow the last word, and the final one is checked. With zero
            // words that guard must survive too.
            std::vector<uint8_t> apart(offset + 4 * words + 3, 0xEE);
            ASSERT_EQ(swap_word(in, std::span(apart).subspan(offset), words), Status::Ok);
            EXPECT_TRUE(std::equal(expect.begin(), expect.end(), apart.begin() + offset));
            EXPECT_EQ(apart.back(), 0xEE) << "wrote past the words";
            // Source and destination are exactly the same memory here, the in-place case that the
            // shifted test does not cover.
            std::vector<uint8_t> same(in.begin(), in.end());
            ASSERT_EQ(swap_word(same, same, words), Status::Ok);
            EXPECT_EQ(same, expect);
        }
    }
}

// The count is checked against both spans: src has only two words for the first two calls, and in
// the third the source has three but the destination two.
TEST(Bytes, WordsPastEitherSpanAreRefusedUntouched) {
    const std::vector<uint8_t> src(8, 1);
    std::vector<uint8_t> dst(12, 0);
    EXPECT_EQ(swap_word(src, dst, 3), Status::LengthPastEnd);
    EXPECT_EQ(copy_word(src, dst, 3), Status::LengthPastEnd);
    EXPECT_EQ(swap_word(dst, std::span(dst).first(8), 3), Status::LengthPastEnd);
    // Four times this count does not fit in size_t, so it must be refused without relying on the
    // byte length being computed correctly.
    EXPECT_EQ(swap_word(src, dst, SIZE_MAX / 2), Status::LengthPastEnd);
    EXPECT_EQ(dst, std::vector<uint8_t>(12, 0));
}

// The 40-byte field is ten words: eight fixed header words, one section length and one payload
// word. The stored form is the same field with the bytes of each word reversed.
TEST(FieldHeader, ReadsTheHandBuiltFieldInBothForms) {
    const std::vector<uint8_t> wire = TwoPixelField();
    FieldHeader h;
    ASSERT_EQ(read_wavelet_header(wire, 0, h), Status::Ok);
    EXPECT_EQ(h.camera, 5);
    EXPECT_EQ(h.fieldWords, 10u);
    EXPECT_EQ(h.width, 2);
    EXPECT_EQ(h.height, 1);
    EXPECT_TRUE(h.lossless());
    EXPECT_FALSE(h.colour());
    EXPECT_EQ(h.headerWords, 9);
    EXPECT_EQ(h.sectionWords[0], 1u);
    EXPECT_EQ(h.payloadCrc, 0x7B32B890u);

    const std::vector<uint8_t> stored = codecfix::TwoPixelFieldStored();
    FieldForm form{};
    ASSERT_EQ(detect_form(stored, form), Status::Ok);
    EXPECT_EQ(form, FieldForm::Stored);
    FieldHeader hs;
    ASSERT_EQ(read_wavelet_header(stored, 0, hs, FieldForm::Stored), Status::Ok);
    EXPECT_EQ(hs.camera, 5);
    EXPECT_EQ(hs.fieldWords, 10u);
    // Reversal moves the tag byte from offset 0 to offset 3, so reading stored bytes as wire fails
    // at the tag before any other field is trusted.
    EXPECT_EQ(read_wavelet_header(stored, 0, hs, FieldForm::Wire), Status::BadTag);
    std::vector<uint8_t> swapped(stored.size());
    // Swapping the wire fixture must give the stored one, which keeps the two hand-written byte
    // lists in step.
    ASSERT_EQ(swap_word(wire, swapped, 10), Status::Ok);
    EXPECT_EQ(swapped, stored);
}

TEST(FieldHeader, RefusesBadHeadersStepByStep) {
    struct Case {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes; // written at `at`
        size_t keep;                // bytes of the field kept; 0 = all
        Status want;
    };
    // Each row spoils one thing in a valid field, so the status shows which check caught it. The
    // good field has W = 10: 9 is less than header plus section, and 11 needs 44 bytes of the 40.
    // A section count of 0xFFFFFFFF plus 9 would wrap to 8 in 32 bits and seem to fit, so the sum
    // must not wrap.
    const Case cases[] = {
        {"empty", 0, {}, 0xFFFF, Status::TooShort},
        {"31 bytes", 0, {}, 31, Status::TooShort},
        {"table cut off", 0, {}, 32, Status::TooShort},
        {"tag 0", 0, {0x00}, 0, Status::BadTag},
        {"byte 1 not zero", 1, {0x01}, 0, Status::BadHeader},
        {"byte 4 not zero", 4, {0x01}, 0, Status::BadHeader},
        {"version 2", 5, {0x02}, 0, Status::BadVersion},
        {"levels 5", 9, {0x05}, 0, Status::BadHeader},
        {"header words wrong", 6, {0x0A}, 0, Status::BadHeader},
        {"reserved flag bit", 7, {0x0C}, 0, Status::BadHeader},
        {"camera 32", 10, {0x00, 0x20}, 0, Status::BadCamera},
        {"camera high byte", 10, {0x01, 0x05}, 0, Status::BadCamera},
        {"W = 0", 12, {0, 0, 0, 0}, 0, Status::BadSections},
        {"W below header and sections", 12, {0, 0, 0, 9}, 0, Status::BadSections},
        {"W past the span", 12, {0, 0, 0, 11}, 0, Status::LengthPastEnd},
        {"W huge", 12, {0xFF, 0xFF, 0xFF, 0xFF}, 0, Status::LengthPastEnd},
        {"sections past W", 32, {0, 0, 0, 2}, 0, Status::BadSections},
        {"section count overflows", 32, {0xFF, 0xFF, 0xFF, 0xFF}, 0, Status::BadSections},
        {"width 0", 16, {0, 0}, 0, Status::BadHeader},
        {"width 721", 16, {0x02, 0xD1}, 0, Status::BadHeader},
        {"height 577", 18, {0x02, 0x41}, 0, Status::BadHeader},
        {"reserved byte 22", 22, {0x01}, 0, Status::BadHeader},
        {"reserved byte 31", 31, {0x01}, 0, Status::BadHeader},
        {"quality code on a lossless field", 8, {0x02}, 0, Status::BadHeader},
        {"base step 0", 20, {0x00}, 0, Status::BadHeader},
        {"lossless with step 2", 20, {0x02}, 0, Status::BadHeader},
        {"grey with chroma step 2", 21, {0x02}, 0, Status::BadHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> f = TwoPixelField();
        std::copy(c.bytes.begin(), c.bytes.end(), f.begin() + static_cast<ptrdiff_t>(c.at));
        // Zero already means keep everything, so the empty case needs a marker of its own.
        if (c.keep == 0xFFFF) {
            f.clear();
        } else if (c.keep != 0) {
            f.resize(c.keep);
        }
        FieldHeader h;
        // Valid cameras end at 31, so 99 cannot come from a field. If it is still there, the
        // header was filled in only after all checks passed.
        h.camera = 99;
        EXPECT_EQ(read_wavelet_header(f, 0, h), c.want);
        EXPECT_EQ(h.camera, 99) << "written on failure";
    }
}

TEST(FieldHeader, CameraAndLengthAtEachCarriersOffset) {
    // The field's first byte in each packet: payload 9, 11 (camera byte 22, W at 23-26), 12,
    // and 22 (camera byte 33, W at 34-37).
    for (size_t start : {9, 11, 12, 22}) {
        SCOPED_TRACE(start);
        // The bytes ahead of the field are zero, so a start one too low finds 0 where the tag
        // should be. One too high lands on the field's second byte, which is also zero.
        std::vector<uint8_t> packet(start, 0);
        const std::vector<uint8_t> f = TwoPixelField();
        packet.insert(packet.end(), f.begin(), f.end());
        FieldHeader h;
        ASSERT_EQ(read_wavelet_header(packet, start, h), Status::Ok);
        // The camera is byte 11 of the field and W starts at byte 12. Offsets 11 and 22 therefore
        // give packet bytes 22 and 33 for the camera, and 23 and 34 for W.
        EXPECT_EQ(h.camera, packet[start + 11]);
        EXPECT_EQ(h.fieldWords, be32(packet.data() + start + 12));
        EXPECT_EQ(read_wavelet_header(packet, start - 1, h), Status::BadTag) << "header byte off";
        EXPECT_EQ(read_wavelet_header(packet, start + 1, h), Status::BadTag);
        // At this offset, packet bytes 12-15 are field bytes 1-4, which a valid header keeps at
        // zero, and packet byte 22 is the camera, at most 31. That is why the older reading of the
        // packet still holds.
        if (start == 11) {
            // The mobile unit's first layout reads bytes 12-15 as a trailer offset and byte 22
            // as the camera: no trailer, camera below 0x40.
            EXPECT_EQ(be32(packet.data() + 12), 0u);
            EXPECT_LT(packet[22], 0x40);
        }
    }
}

} // namespace
