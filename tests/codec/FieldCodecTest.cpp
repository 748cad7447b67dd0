// The wavelet field codec: lifting, the hand-built field, round trips, reduced sizes, the picture
// layout handed to the display, and damage refused before anything is drawn.
#include "CodecFixtures.h"
#include "SyntheticScene.h"
#include "platform/codec/codec_internal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <random>

namespace {

using namespace kelvadi;
using codecfix::TwoPixelField;

// Each case is worked by hand and checked in both directions. The output holds the low samples
// first, then the high ones. For 10, 13, 7, 20, 5 the highs are 13 - floor((10 + 7) / 2) = 5 and
// 20 - floor((7 + 5) / 2) = 14. The lows then add a rounded quarter of their neighbouring highs: 7
// + floor((5 + 14 + 2) / 4) = 12.
TEST(Lifting, KnownVectorsAndRoundTrips) {
    struct Case {
        std::vector<int32_t> in, out;
    };
    // The four cases cover odd and even lengths, negatives and a single sample. With four samples
    // the last high has no right neighbour, so 7 is mirrored: 20 - 7 = 13. The negative case pins
    // the rounding: 4 - floor(-11 / 2) is 10, where division that truncates towards zero would
    // give 9. A single sample passes through unchanged.
    const Case cases[] = {{{10, 13, 7, 20, 5}, {13, 12, 12, 5, 14}},
                          {{10, 13, 7, 20}, {13, 12, 5, 13}},
                          {{-3, 4, -8}, {2, -3, 10}},
                          {{5}, {5}}};
    // One scratch line serves both directions and the loops below; 64 entries cover the longest
    // signal, which is 40.
    std::vector<int32_t> tmp(64);
    for (const Case& c : cases) {
        std::vector<int32_t> x = c.in;
        detail::forward53(x.data(), static_cast<int>(x.size()), 1, tmp.data());
        EXPECT_EQ(x, c.out);
        detail::inverse53(x.data(), static_cast<int>(x.size()), 1, tmp.data());
        EXPECT_EQ(x, c.in);
    }
    std::mt19937 gen(7);
    for (int n = 1; n <= 40; ++n) {
        std::vector<int32_t> x(static_cast<size_t>(n));
        for (auto& v : x) {
            // The modulo gives 0 to 510, so the samples run from -255 to 255. That is wider than
            // level-shifted 8-bit pixels, and both signs meet the rounding.
            v = static_cast<int32_t>(gen() % 511) - 255;
        }
        std::vector<int32_t> y = x;
        detail::forward53(y.data(), n, 1, tmp.data());
        detail::inverse53(y.data(), n, 1, tmp.data());
        EXPECT_EQ(y, x) << "length " << n;
    }
}

// Wire and stored bytes of the same field must give identical pictures. Size code 4 is 45 x 36, so
// a 24-bit row is 135 bytes padded to 136, and 36 rows make 4896 bytes.
TEST(FieldDecode, HandBuiltFieldGivesExactBytesInBothForms) {
    for (const auto& field : {TwoPixelField(), codecfix::TwoPixelFieldStored()}) {
        DecodeScratch scratch;
        // The 0xEE fill shows two things later: black areas must really have been written, and the
        // byte after the picture must not have been.
        std::vector<uint8_t> dst(kDecodeBufferBytes, 0xEE);
        const DecodeResult r = convertvb(field, 4, 24, dst, scratch);
        ASSERT_EQ(r.status, Status::Ok);
        EXPECT_EQ(r.width, 45);
        EXPECT_EQ(r.height, 36);
        EXPECT_EQ(r.stride, 136u);
        ASSERT_EQ(r.bytesWritten, 4896u);
        for (size_t i = 0; i < 4896; ++i) {
            const size_t row = i / 136, col = i % 136;
            // Row 35 is the last in the buffer and the top of the picture. Its bytes 0-2 are the
            // first pixel, 0x80, and bytes 3-5 the second, 0x82. The rest, padding included, must
            // be zero.
            const uint8_t want = row != 35 || col >= 6 ? 0 : col < 3 ? 0x80 : 0x82;
            ASSERT_EQ(dst[i], want) << "row " << row << " byte " << col;
        }
        EXPECT_EQ(dst[4896], 0xEE) << "written past the picture";
        Planes p;
        ASSERT_EQ(decode_planes(field, 0, p, scratch), Status::Ok);
        EXPECT_EQ(p.y, (std::vector<uint8_t>{128, 130}));
    }
}

using codecfix::Scene;

// Peak signal-to-noise ratio in decibels, higher being closer: a mean squared error of 1 gives
// about 48.1. Identical planes would divide by zero, so they return 99 instead. The loop runs over
// the length of a, so b must be at least as long.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double se = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        se += d * d;
    }
    return se == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * a.size() / se);
}

TEST(FieldRoundTrip, LosslessIsExactAtEverySizeAndForm) {
    struct Size {
        int w, h;
    };
    // The sizes include single samples, single rows and columns, and odd sides, where the halves
    // of a split have unequal lengths. The last two are the full 360-wide pictures of 243 and 288
    // rows.
    const Size sizes[] = {{1, 1}, {1, 7}, {7, 1}, {3, 5}, {45, 31}, {360, 243}, {360, 288}};
    DecodeScratch scratch;
    for (const Size s : sizes) {
        for (bool colour : {false, true}) {
            for (FieldForm form : {FieldForm::Wire, FieldForm::Stored}) {
                SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) +
                             (colour ? " colour" : " grey") +
                             (form == FieldForm::Wire ? " wire" : " stored"));
                const Planes in = Scene(s.w, s.h, colour);
                EncodeParams params;
                params.lossless = true;
                params.camera = 31;
                params.form = form;
                // The byte cap is raised to 1 MiB because a lossless encode that does not fit is
                // refused, not made coarser, and this test is about exactness, not size.
                params.maxBytes = 1 << 20;
                std::vector<uint8_t> field;
                ASSERT_EQ(encode_field(in, params, field), Status::Ok);
                // The form is detected from the bytes alone, so this also checks that an encoded
                // field can be told apart without its parameters.
                FieldForm seen{};
                ASSERT_EQ(detect_form(field, seen), Status::Ok);
                EXPECT_EQ(seen, form);
                Planes out;
                ASSERT_EQ(decode_planes(field, 0, out, scratch), Status::Ok);
                EXPECT_EQ(out.width, s.w);
                EXPECT_EQ(out.height, s.h);
                EXPECT_EQ(out.y, in.y);
                EXPECT_EQ(out.cb, in.cb);
                EXPECT_EQ(out.cr, in.cr);
            }
        }
    }
}

// Quality codes 0 to 4 must each give a strictly smaller field and a strictly lower PSNR than the
// code before, while staying above 30 dB.
TEST(FieldRoundTrip, LossyShrinksWithQualityAboveAFloor) {
    DecodeScratch scratch;
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "grey");
        const Planes in = Scene(360, 288, colour);
        // The starting values let code 0 pass the size comparison. Its PSNR must still be under
        // 99, the value for identical planes, so code 0 has to lose something.
        size_t lastBytes = SIZE_MAX;
        double lastPsnr = 99;
        for (uint8_t q = 0; q <= 4; ++q) {
            SCOPED_TRACE(static_cast<int>(q));
            EncodeParams params;
            // Grey pictures use the same five codes with 128 added, so code 2 becomes 130.
            params.qualityCode = static_cast<uint8_t>(colour ? q : q + 128);
            std::vector<uint8_t> field;
            ASSERT_EQ(encode_field(in, params, field), Status::Ok);
            EXPECT_LE(field.size(), kMaxFieldBytes);
            Planes out;
            ASSERT_EQ(decode_planes(field, 0, out, scratch), Status::Ok);
            const double psnr = Psnr(in.y, out.y);
            EXPECT_GT(psnr, 30.0);
            EXPECT_LT(field.size(), lastBytes);
            EXPECT_LT(psnr, lastPsnr);
            lastBytes = field.size();
            lastPsnr = psnr;
        }
    }
}

// A picture decoded at a reduced size must equal the low band of a separate forward transform,
// sample for sample. The comparison is made through both decode_planes and convertvb, which ties
// the size codes to the transform levels.
TEST(FieldDecode, ReducedSizesAreTheLowBandsAtTheTableSizes) {
    DecodeScratch scratch;
    for (bool ntsc : {false, true}) {
        const int h = ntsc ? 243 : 288;
        // Grey input keeps the comparison simple: blue, green and red all equal Y, so checking the
        // first byte of each displayed pixel is enough.
        const Planes in = Scene(360, h, false, 3);
        EncodeParams params;
        params.lossless = true;
        params.ntsc = ntsc;
        params.maxBytes = 1 << 20;
        std::vector<uint8_t> field;
        ASSERT_EQ(encode_field(in, params, field), Status::Ok);
        // The forward transform of the test's own: low band after k levels.
        std::vector<int32_t> plane(in.y.begin(), in.y.end());
        // The transform works on samples centred on zero, so 128 comes off here and is added back
        // before comparing.
        for (auto& v : plane) {
            v -= 128;
        }
        std::vector<int32_t> tmp(400);
        int w = 360, hh = h;
        for (int k = 1; k <= 3; ++k) {
            // Each pass transforms the top-left w x hh corner in place and leaves the next low
            // band in that corner. The row pitch stays 360 throughout, which is why the later
            // lookup multiplies y by 360 and not by w.
            detail::forward_level(plane.data(), 360, w, hh, tmp.data());
            // Halving rounds up because the low band takes the extra sample of an odd side. Width
            // goes 360, 180, 90, 45; height goes 288, 144, 72, 36 or 243, 122, 61, 31.
            w = (w + 1) / 2;
            hh = (hh + 1) / 2;
            // Levels 1 to 3 map to codes 2 to 4, or 12 to 14 for NTSC, so two levels on an NTSC
            // picture are code 13, which is 90 x 61.
            const uint8_t code = static_cast<uint8_t>((ntsc ? 10 : 0) + k + 1);
            SCOPED_TRACE(static_cast<int>(code));
            PictureSize size;
            ASSERT_TRUE(picture_size(code, size));
            EXPECT_EQ(size.width, w);
            EXPECT_EQ(size.height, hh);
            std::vector<uint8_t> dst(kDecodeBufferBytes);
            const DecodeResult r = convertvb(field, code, 24, dst, scratch);
            ASSERT_EQ(r.status, Status::Ok);
            EXPECT_EQ(r.width, w);
            EXPECT_EQ(r.height, hh);
            Planes out;
            ASSERT_EQ(decode_planes(field, k, out, scratch), Status::Ok);
            ASSERT_EQ(out.width, w);
            ASSERT_EQ(out.height, hh);
            for (int y = 0; y < hh; ++y) {
                for (int x = 0; x < w; ++x) {
                    // A low band can leave the pixel range through the rounding and overshoot of
                    // lifting, so the expected value is clamped just as the decoded byte has to
                    // be.
                    const int want =
                        std::clamp(plane[static_cast<size_t>(y) * 360 + x] + 128, 0, 255);
                    ASSERT_EQ(out.y[static_cast<size_t>(y) * w + x], want) << x << "," << y;
                    // Bottom-up rows, B G R.
                    ASSERT_EQ(dst[static_cast<size_t>(hh - 1 - y) * r.stride + 3 * x], want);
                }
            }
        }
    }
}

// A lossless colour field of a 4 x 2 picture with known planes.
std::vector<uint8_t> SmallColourField(uint8_t levels = 1) {
    Planes p;
    p.width = 4;
    p.height = 2;
    p.colour = true;
    p.y = {16, 100, 200, 235, 50, 60, 70, 80};
    p.cb = {128 - 40, 128 + 30};
    p.cr = {128 + 50, 128 - 20};
    return codecfix::LosslessField(p, 0, levels);
}

struct Rgb {
    int r, g, b;
};
// The reference colour conversion, taking Y as it is stored and chroma already centred on zero.
// The factors are scaled by 65536 and 32768 rounds to nearest. For Y 16, Cb -40, Cr 50, red is 16
// + 70 = 86, while green (-6) and blue (-55) clamp to 0. The right shift of negative sums has to
// round down, as an arithmetic shift does.
Rgb Expected(int y, int cb, int cr) {
    auto c = [](int v) { return std::clamp(v, 0, 255); };
    return {c(y + ((91881 * cr + 32768) >> 16)), c(y + ((-22554 * cb - 46802 * cr + 32768) >> 16)),
            c(y + ((116130 * cb + 32768) >> 16))};
}

TEST(FieldDecode, DisplayFormatsAndLayout) {
    const std::vector<uint8_t> field = SmallColourField();
    DecodeScratch scratch;
    // The pixels at x = 0 and x = 2 are compared because they use different chroma samples. They
    // come to R, G, B 86, 0, 0 and 172, 204, 253.
    const Rgb p0 = Expected(16, -40, 50), p2 = Expected(200, 30, -20);
    std::vector<uint8_t> dst(kDecodeBufferBytes);
    // 32 bits: B G R FF; the picture's top row is the buffer's last row.
    DecodeResult r = convertvb(field, 1, 32, dst, scratch);
    ASSERT_EQ(r.status, Status::Ok);
    ASSERT_EQ(r.stride, 1440u);
    const uint8_t* top = dst.data() + 287 * r.stride;
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2], top[3]}),
              (std::vector<int>{p0.b, p0.g, p0.r, 0xFF}));
    EXPECT_EQ((std::vector<int>{top[8], top[9], top[10]}), (std::vector<int>{p2.b, p2.g, p2.r}));
    // Byte 16 starts pixel 4, the first one right of the four-pixel picture. Its fourth byte is
    // still 0xFF, so black here does not mean four zero bytes.
    EXPECT_EQ((std::vector<int>{top[16], top[17], top[18], top[19]}),
              (std::vector<int>{0, 0, 0, 0xFF}))
        << "uncovered pixels are black";
    // 16 bits: 5-5-5, little-endian.
    r = convertvb(field, 1, 16, dst, scratch);
    ASSERT_EQ(r.status, Status::Ok);
    const uint16_t v = static_cast<uint16_t>(dst[287 * r.stride] | (dst[287 * r.stride + 1] << 8));
    // Each channel keeps its top five bits. For the first pixel red is 86 >> 3 = 10, giving
    // 0x2800, stored as bytes 00 28.
    EXPECT_EQ(v, ((p0.r >> 3) << 10) | ((p0.g >> 3) << 5) | (p0.b >> 3));
    // 24 bits at an odd width: the row padding is zero.
    r = convertvb(field, 4, 24, dst, scratch);
    ASSERT_EQ(r.status, Status::Ok);
    EXPECT_EQ(dst[35 * 136 + 135], 0);
    // Codes 0 and 10: pixels doubled across, the top row in the buffer's last row, the rows
    // below the (two-row) picture black.
    for (const auto& [code, rows] : {std::pair{0, 576}, std::pair{10, 486}}) {
        SCOPED_TRACE(code);
        // The refill wipes the previous picture, so the zeros checked below must come from this
        // decode.
        std::fill(dst.begin(), dst.end(), 0xEE);
        r = convertvb(field, static_cast<uint8_t>(code), 24, dst, scratch);
        ASSERT_EQ(r.status, Status::Ok);
        ASSERT_EQ(r.stride, 2160u);
        ASSERT_EQ(r.height, rows);
        const uint8_t* topRow = dst.data() + static_cast<size_t>(rows - 1) * r.stride;
        EXPECT_EQ(topRow[0], topRow[3]);
        EXPECT_EQ(topRow[2], p0.r);
        // Display pixel 4 is source pixel 2 after doubling, hence p2. The four source pixels cover
        // display pixels 0 to 7, and pixel 8 is the first black one.
        EXPECT_EQ(topRow[3 * 4 + 2], p2.r);
        EXPECT_EQ(topRow[3 * 8], 0) << "right of the doubled picture";
        // Only width is doubled, so the picture fills just the last two buffer rows and everything
        // before them must be black.
        EXPECT_TRUE(std::all_of(dst.begin(), dst.begin() + static_cast<ptrdiff_t>(rows - 2) * 2160,
                                [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(dst[static_cast<size_t>(rows) * 2160], 0xEE);
    }
}

// A lossy field's chroma can overshoot -128..127 at saturated colours. Only R, G and B are
// clamped: Y 0 with Cb +140 is blue 248, where clamping Cb to 127 first gave 225.
TEST(FieldDecode, ChromaPastItsRangeIsNotClampedBeforeTheColourFormulas) {
    // The header is 8 fixed words plus 3 section lengths, and one payload word per plane makes W =
    // 14. With no transform levels each coded value is the sample itself. Odd u is negative, -(255
    // + 1) / 2 = -128, and even u is positive, 280 / 2 = 140. An edit to a payload word needs a
    // new CRC.
    const std::vector<uint8_t> field =
        codecfix::Bytes("57 00 00 00  00 01 0B 05" // tag | version 1, 11 header words, colour
                                                   // and lossless
                        "00 00 00 00  00 00 00 0E" // quality 0, levels 0, camera 0 | W = 14
                        "00 01 00 01  01 01 00 00" // 1 x 1 | b = 1, c = 1
                        "6D 90 2B 36  00 00 00 00" // CRC-32 of the three payload words
                        "00 00 00 01  00 00 00 01  00 00 00 01" // (0,Y) (0,Cb) (0,Cr): 1 word
                        "BB FC 00 00"   // 1 | k 0111 | 01 1111111: u 255, Y - 128 = -128
                        "C2 30 00 00"   // 1 | k 1000 | 01 00011000: u 280, Cb = +140
                        "00 00 00 00"); // all zero: Cr = 0
    DecodeScratch scratch;
    std::vector<uint8_t> dst(kDecodeBufferBytes);
    const DecodeResult r = convertvb(field, 4, 24, dst, scratch);
    ASSERT_EQ(r.status, Status::Ok);
    const uint8_t* top = dst.data() + 35 * r.stride;
    // Blue is 0 + ((116130 * 140 + 32768) >> 16) = 248. Green falls to about -48 and clamps to 0.
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2]}), (std::vector<int>{248, 0, 0}));
}

// Code 11 shows 243 rows, so the bottom 45 of the 288 must be dropped, with no scaling or
// centring.
TEST(FieldDecode, PalFieldAtAnNtscCodeKeepsItsTopRows) {
    Planes in;
    in.width = 1;
    in.height = 288;
    for (int y = 0; y < 288; ++y) {
        // Each row holds its own number. The cast wraps from row 256 on, but those rows lie below
        // the 243 kept, so the expected values stay unique.
        in.y.push_back(static_cast<uint8_t>(y));
    }
    EncodeParams params;
    params.lossless = true;
    std::vector<uint8_t> field;
    ASSERT_EQ(encode_field(in, params, field), Status::Ok);
    DecodeScratch scratch;
    std::vector<uint8_t> dst(kDecodeBufferBytes);
    const DecodeResult r = convertvb(field, 11, 24, dst, scratch);
    ASSERT_EQ(r.status, Status::Ok);
    ASSERT_EQ(r.height, 243);
    for (int row = 0; row < 243; ++row) {
        // Bottom-up order puts picture row 242 first in the buffer and row 0 last.
        ASSERT_EQ(dst[static_cast<size_t>(row) * r.stride], 242 - row);
    }
}

TEST(FieldDecode, NeverWritesPastTheNeededBytes) {
    const std::vector<uint8_t> field = SmallColourField();
    DecodeScratch scratch;
    for (uint8_t code : {0, 1, 2, 3, 4, 10, 11, 12, 13, 14}) {
        for (uint8_t bits : {16, 24, 32}) {
            SCOPED_TRACE(std::to_string(code) + " / " + std::to_string(bits));
            PictureSize s;
            ASSERT_TRUE(picture_size(code, s));
            // Rows are rounded up to a multiple of 4 bytes. Code 4 at 16 bits needs 45 * 2 = 90,
            // so 92 bytes a row and 3312 in all. The largest case, 720 x 576 at 32 bits, is the
            // 1,658,880 checked below.
            const size_t need = ((static_cast<size_t>(s.width) * bits / 8 + 3) & ~size_t{3}) *
                                static_cast<size_t>(s.height);
            ASSERT_LE(need, 1'658'880u);
            // The span passed in ends exactly at the needed size, and the 64 guard bytes behind it
            // catch an overrun.
            std::vector<uint8_t> dst(need + 64, 0xA5);
            const DecodeResult r =
                convertvb(field, code, bits, std::span(dst).first(need), scratch);
            ASSERT_EQ(r.status, Status::Ok);
            EXPECT_EQ(r.bytesWritten, need);
            EXPECT_TRUE(std::all_of(dst.begin() + static_cast<ptrdiff_t>(need), dst.end(),
                                    [](uint8_t b) { return b == 0xA5; }));
            // One byte short must be refused before any pixel is written, not after filling what
            // fits.
            std::vector<uint8_t> small(need - 1, 0xA5);
            EXPECT_EQ(convertvb(field, code, bits, small, scratch).status, Status::BufferTooSmall);
            EXPECT_TRUE(
                std::all_of(small.begin(), small.end(), [](uint8_t b) { return b == 0xA5; }));
        }
    }
    std::vector<uint8_t> dst(kDecodeBufferBytes, 0xA5);
    EXPECT_EQ(convertvb(field, 1, 8, dst, scratch).status, Status::BadDisplayBits);
    EXPECT_EQ(convertvb(field, 5, 24, dst, scratch).status, Status::BadSizeCode);
    EXPECT_EQ(convertvb(field, 15, 24, dst, scratch).status, Status::BadSizeCode);
    EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](uint8_t b) { return b == 0xA5; }));
}

// The two-pixel field with another payload word and its CRC put right.
std::vector<uint8_t> WithPayload(uint32_t word) {
    std::vector<uint8_t> f = TwoPixelField();
    put_be32(f.data() + 36, word);
    put_be32(f.data() + 24, static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), f.data() + 36, 4)));
    return f;
}

// One output buffer is shared by all refused single-bit flips, so a single byte written by any of
// them shows in the check after the loop.
TEST(FieldDamage, EveryBitFlipAndTruncationIsRefused) {
    const std::vector<uint8_t> good = TwoPixelField();
    DecodeScratch scratch;
    std::vector<uint8_t> dst(4896, 0xA5);
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::vector<uint8_t> f = good;
        f[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
        const size_t byte = bit / 8;
        // Flips that give another valid header (camera, the NTSC flag, lossy with steps of 1)
        // still decode to the same pixels.
        const bool stillValid =
            (byte == 7 && (f[7] == 0x06 || f[7] == 0x00)) || (byte == 11 && f[11] <= 31);
        if (stillValid) {
            // Accepted flips draw into a buffer of their own, since dst must keep its fill.
            std::vector<uint8_t> other(4896);
            EXPECT_EQ(convertvb(f, 4, 24, other, scratch).status, Status::Ok) << "bit " << bit;
            EXPECT_EQ(other[35 * 136 + 3], 0x82);
            continue;
        }
        const Status s = convertvb(f, 4, 24, dst, scratch).status;
        EXPECT_NE(s, Status::Ok) << "bit " << bit;
        if (byte >= 24 && byte < 28) {
            EXPECT_EQ(s, Status::ChecksumMismatch) << "bit " << bit;
        }
        if (byte >= 36) {
            EXPECT_EQ(s, Status::ChecksumMismatch) << "bit " << bit;
            Planes p;
            (void)decode_planes(f, 0, p, scratch, false); // without the CRC: no crash
        }
    }
    EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](uint8_t b) { return b == 0xA5; }));
    for (size_t len = 0; len < good.size(); ++len) {
        const Status s = convertvb(std::span(good).first(len), 4, 24, dst, scratch).status;
        // The nine header words take 36 bytes, so shorter input cannot hold the header. From 36 to
        // 39 bytes the header reads well, but its length of 10 words runs past the end.
        EXPECT_EQ(s, len < 36 ? Status::TooShort : Status::LengthPastEnd) << len;
    }
}

TEST(FieldDamage, RiceCodesOutOfRangeAreCorrupt) {
    struct Case {
        const char* name;
        uint32_t word;
        Status want;
    };
    // The good word reads 1 | k 0000 | 1 (u = 0) | 00001 (u = 4), the samples 0 and +2, or 128 and
    // 130. Twenty zeros are the escape and 24 literal bits follow it. Bits left over after the
    // last code must be zero.
    const Case cases[] = {
        {"the good payload", 0x84200000, Status::Ok},
        // 1 | 0000 | 1 (u = 0) | 21 zeros | 1: longer than the escape
        {"escape with 21 zeros", 0x84000010, Status::CorruptData},
        {"k = 15", 0xF8000000, Status::CorruptData}, // 1 | 1111
        // 1 | 0000 | 1 | 20 zeros | 1 | 24 bits of which 5 are left
        {"escape runs off the section", 0x84000020, Status::CorruptData},
        {"a one bit after the last code", 0x84200001, Status::CorruptData},
    };
    DecodeScratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Planes p;
        EXPECT_EQ(decode_planes(WithPayload(c.word), 0, p, scratch), c.want);
    }
}

TEST(FieldSize, CapHoldsAndLosslessNeverTurnsLossy) {
    std::mt19937 gen(11);
    std::vector<uint8_t> noise(360 * 288 * 3);
    // Random bytes barely compress, which forces the encoder up against the size cap.
    for (auto& b : noise) {
        b = static_cast<uint8_t>(gen());
    }
    const Planes colour = planes_from_bgr(noise, 360, 288, 360 * 3, true);
    EncodeParams params;
    params.qualityCode = 0;
    std::vector<uint8_t> field;
    ASSERT_EQ(encode_field(colour, params, field), Status::Ok);
    EXPECT_LE(field.size(), kMaxFieldBytes);
    FieldHeader h;
    ASSERT_EQ(read_wavelet_header(field, 0, h), Status::Ok);
    EXPECT_GT(h.baseStep, 2) << "the step was raised to fit";

    params.lossless = true;
    std::vector<uint8_t> untouched = {1, 2, 3};
    // Lossless has no step to raise, so the encoder must report TooLarge and leave the caller's
    // vector as it was.
    EXPECT_EQ(encode_field(colour, params, untouched), Status::TooLarge);
    EXPECT_EQ(untouched, (std::vector<uint8_t>{1, 2, 3}));
}

} // namespace
