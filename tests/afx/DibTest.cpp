// Device-independent bitmaps: the stored layout at 16 (5-5-5), 24 and 32 bits, bottom-up and
// top-down, checked by reading and writing the section's memory by hand; blits with their sign
// rules as pixel tables; SetDIBits, StretchDIBits, GetObject, the BMP writer and the clipboard.

#include "afx/AfxTestSupport.h"
#include "support/HexFixture.h"

#include "platform/afx/Clipboard.h"
#include "platform/afx/DC.h"
#include "platform/afx/Dib.h"
#include "platform/afx/GdiObjects.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Colours that 5-5-5 keeps exactly: every channel 0 or 255.
constexpr COLORREF kRed = RGB(255, 0, 0);
// Green, the top-right pixel of the source picture. Channels of 0 or 255 survive a write and a
// read at each tested depth, so one expected picture serves 16, 24 and 32 bits alike.
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kCyan = RGB(0, 255, 255);
// Absent from the source picture, so it serves as the background fill: a pixel that a blit failed
// to reach still reads magenta.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A 2 x 2 picture, rows top first.
using Picture = std::array<std::array<COLORREF, 2>, 2>;
constexpr Picture kSource = {{{kRed, kGreen}, {kBlue, kYellow}}};

// Builds a header from size and depth alone. A negative height asks for the top-down layout, and
// the remaining fields keep whatever BITMAPINFO's own construction gives them.
BITMAPINFO Header(LONG width, LONG height, WORD bitCount) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = bitCount;
    return info;
}

// Where picture pixel (x, y) is stored, by the layout alone.
size_t StoredAt(const BITMAPINFOHEADER& h, int x, int y) {
    const LONG rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // With a positive height the last picture row is stored first. For height 2, y = 0 gives
    // stored row 1 and y = 1 gives row 0; with height -2 the row is y itself. At 24 bits and width
    // 2 a row takes 8 bytes, so pixel (1, 0) of a bottom-up picture starts at 1 * 8 + 1 * 3 = 11.
    const int storedRow = h.biHeight > 0 ? int(rows) - 1 - y : y;
    return size_t(storedRow) * size_t(mor::afx::DibRowBytes(h.biWidth, h.biBitCount)) +
           size_t(x) * (h.biBitCount / 8);
}

// Writes one pixel straight into memory without going through a device context. The caller must
// pass a buffer that holds every row the header describes, since no bounds are checked here.
void Put(uint8_t* bits, const BITMAPINFOHEADER& h, int x, int y, COLORREF c) {
    uint8_t* p = bits + StoredAt(h, x, y);
    if (h.biBitCount == 16) {
        // Each channel keeps its top five bits: red in bits 10 to 14, green in 5 to 9, blue in 0
        // to 4. Pure red is 31 << 10 = 0x7C00, stored low byte first as 00 7C.
        const unsigned v = (unsigned(GetRValue(c)) >> 3 << 10) |
                           (unsigned(GetGValue(c)) >> 3 << 5) | (unsigned(GetBValue(c)) >> 3);
        p[0] = uint8_t(v & 0xFF);
        p[1] = uint8_t(v >> 8);
        return;
    }
    // 24 and 32 bits share the order blue, green, red. At 32 bits the fourth byte is left as it
    // was, and Get ignores it too.
    p[0] = uint8_t(GetBValue(c));
    p[1] = uint8_t(GetGValue(c));
    p[2] = uint8_t(GetRValue(c));
}

// The inverse of Put, reading memory directly so that a test can compare stored bytes with what a
// device context reports.
COLORREF Get(const uint8_t* bits, const BITMAPINFOHEADER& h, int x, int y) {
    const uint8_t* p = bits + StoredAt(h, x, y);
    if (h.biBitCount == 16) {
        const unsigned v = unsigned(p[0]) | (unsigned(p[1]) << 8);
        // Copies the top three of the five bits into the low end, so 31 becomes 248 | 7 = 255 and
        // 0 stays 0. A plain shift would stop at 248 and pure colours would no longer compare
        // equal.
        const auto expand = [](unsigned five) { return int((five << 3) | (five >> 2)); };
        return RGB(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
    }
    return RGB(p[2], p[1], p[0]);
}

// Turns a colour into text so that a failed comparison prints names. A colour outside the six
// constants comes out as its decimal value: RGB(10, 20, 30) is 10 + 20 * 256 + 30 * 65536 =
// 1971210.
std::string Name(COLORREF c) {
    switch (c) {
    case kRed:
        return "red";
    case kGreen:
        return "green";
    case kBlue:
        return "blue";
    case kYellow:
        return "yellow";
    case kCyan:
        return "cyan";
    case kMagenta:
        return "magenta";
    default:
        return std::to_string(c);
    }
}

// Flattens a picture into one line, top row first, such as "red green / blue yellow". Comparing
// these strings shows the whole picture when a single pixel is wrong.
std::string Describe(const Picture& p) {
    return Name(p[0][0]) + " " + Name(p[0][1]) + " / " + Name(p[1][0]) + " " + Name(p[1][1]);
}

// A bitmap section already selected into its own memory context, giving a test two views of the
// same pixels: raw bytes through bits and drawing through dc. Fill and Read handle exactly 2 x 2
// pixels, so other sizes need their own loops.
struct Section {
    BITMAPINFO info;
    CBitmap bitmap;
    // Points into memory that belongs to the bitmap, so it must not be freed here or used after
    // the bitmap is gone.
    uint8_t* bits = nullptr;
    CDC dc;
    CBitmap* old = nullptr;

    Section(LONG width, LONG height, WORD bitCount) : info(Header(width, height, bitCount)) {
        void* p = nullptr;
        // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor. If creation fails, bits may stay null.
        EXPECT_TRUE(bitmap.CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p));
        bits = static_cast<uint8_t*>(p);
        dc.CreateCompatibleDC(nullptr);
        old = dc.SelectObject(&bitmap);
    }
    // Runs before the members are destroyed, so the bitmap is out of the context by the time
    // either of them goes away.
    ~Section() { dc.SelectObject(old); }
    void Fill(const Picture& picture) {
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                Put(bits, info.bmiHeader, x, y, picture[y][x]);
            }
        }
    }
    // Reads the bytes and not the context, so the result does not depend on GetPixel being right.
    Picture Read() const {
        Picture p{};
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                p[y][x] = Get(bits, info.bmiHeader, x, y);
            }
        }
        return p;
    }
};

class DibTest : public ::testing::Test {
protected:
    void SetUp() override { mor::afx::test::EnsureQtApp(); }
};

struct Layout {
    const char* name;
    WORD bitCount;
    int heightSign; // +1 bottom-up, -1 top-down
};
// Each depth appears with both height signs, so a mistake in row order cannot hide behind one
// depth's pixel format.
const Layout kLayouts[] = {
    {"16-bit bottom-up", 16, 1}, {"16-bit top-down", 16, -1}, {"24-bit bottom-up", 24, 1},
    {"24-bit top-down", 24, -1}, {"32-bit bottom-up", 32, 1}, {"32-bit top-down", 32, -1},
};

TEST_F(DibTest, StoredRowsFollowTheSignOfTheHeight) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Section s(2, 2 * l.heightSign, l.bitCount);
        ASSERT_NE(s.bits, nullptr);
        // The bytes are written after the bitmap was selected into the context, so the reads below
        // also check that the context sees direct writes to the memory.
        s.Fill(kSource);
        // The device context sees the picture the right way up.
        EXPECT_EQ(s.dc.GetPixel(0, 0), kRed);
        EXPECT_EQ(s.dc.GetPixel(1, 0), kGreen);
        EXPECT_EQ(s.dc.GetPixel(0, 1), kBlue);
        EXPECT_EQ(s.dc.GetPixel(1, 1), kYellow);
        // Drawing on the top row lands in the stored row the layout says.
        s.dc.FillSolidRect(0, 0, 2, 1, kCyan);
        // The opposite direction: the drawing has to show up in the raw bytes, while the bottom
        // row, checked for blue, stays as it was.
        EXPECT_EQ(Get(s.bits, s.info.bmiHeader, 0, 0), kCyan);
        EXPECT_EQ(Get(s.bits, s.info.bmiHeader, 1, 0), kCyan);
        EXPECT_EQ(Get(s.bits, s.info.bmiHeader, 0, 1), kBlue);
        // Works out the expected offset without StoredAt, as a check on the helper itself. At 24
        // bits the top row starts at byte 8 when bottom-up and at byte 0 when top-down.
        const size_t topRowStart =
            l.heightSign > 0 ? size_t(mor::afx::DibRowBytes(2, l.bitCount)) : 0;
        EXPECT_EQ(StoredAt(s.info.bmiHeader, 0, 0), topRowStart);
    }
}

struct Blit {
    const char* name;
    int x, y, w, h;     // destination
    int xs, ys, ws, hs; // source
    Picture expected;
};
// A negative extent starts at the far edge and runs back, so its origin is 2, one past the last
// pixel, and not 1. Source y = 2 with height -2 covers rows 1 and 0 in that order, which puts blue
// and yellow on top. A negative extent on one side mirrors the picture; the same sign on both
// sides cancels out.
const Blit kBlits[] = {
    {"upright copy", 0, 0, 2, 2, 0, 0, 2, 2, kSource},
    {"negative source height reads upward",
     0,
     0,
     2,
     2,
     0,
     2,
     2,
     -2,
     {{{kBlue, kYellow}, {kRed, kGreen}}}},
    {"negative source width reads leftward",
     0,
     0,
     2,
     2,
     2,
     0,
     -2,
     2,
     {{{kGreen, kRed}, {kYellow, kBlue}}}},
    {"negative destination height mirrors",
     0,
     2,
     2,
     -2,
     0,
     0,
     2,
     2,
     {{{kBlue, kYellow}, {kRed, kGreen}}}},
    {"negative on both sides stays upright", 2, 2, -2, -2, 2, 2, -2, -2, kSource},
    {"one source row stretched", 0, 0, 2, 2, 0, 1, 2, 1, {{{kBlue, kYellow}, {kBlue, kYellow}}}},
};

TEST_F(DibTest, BlitsFollowTheSignRulesAtEveryDepth) {
    for (const Layout& l : kLayouts) {
        for (const Blit& b : kBlits) {
            SCOPED_TRACE(std::string(l.name) + ": " + b.name);
            // Source and target are built afresh for each case, so no pixel carries over from the
            // previous blit. Both use the same layout.
            Section source(2, 2 * l.heightSign, l.bitCount);
            source.Fill(kSource);
            Section target(2, 2 * l.heightSign, l.bitCount);
            target.Fill({{{kMagenta, kMagenta}, {kMagenta, kMagenta}}});
            ASSERT_TRUE(target.dc.StretchBlt(b.x, b.y, b.w, b.h, &source.dc, b.xs, b.ys, b.ws, b.hs,
                                             SRCCOPY));
            EXPECT_EQ(Describe(target.Read()), Describe(b.expected));
        }
    }
}

TEST_F(DibTest, SameSizeCopiesOfThirtyTwoBitSectionsLandUprightInsideTheClip) {
    // A 3 x 2 picture, rows top first, copied into a plain 4 x 3 bitmap: past its right edge,
    // from an offset in the source, and under a clip that leaves the bottom row out.
    const COLORREF picture[2][3] = {{kRed, kGreen, kBlue}, {kYellow, kCyan, RGB(10, 20, 30)}};
    // The expected strings do not depend on the sign: whichever way the rows are stored, the copy
    // must come out upright.
    for (int sign : {1, -1}) {
        SCOPED_TRACE(sign > 0 ? "bottom-up" : "top-down");
        const BITMAPINFO info = Header(3, 2 * sign, 32);
        CBitmap section;
        void* p = nullptr;
        ASSERT_TRUE(section.CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                Put(static_cast<uint8_t*>(p), info.bmiHeader, x, y, picture[y][x]);
            }
        }
        CDC source;
        source.CreateCompatibleDC(nullptr);
        CBitmap* sourceOld = source.SelectObject(&section);
        CBitmap plain;
        ASSERT_TRUE(plain.CreateBitmap(4, 3));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&plain);
        // Takes the context as a parameter because the last check reads the bitmap through a
        // different one.
        auto rows = [&](CDC& from) {
            std::string text;
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 4; ++x) {
                    text += (x == 0 ? "" : " ") + Name(from.GetPixel(x, y));
                }
                text += y < 2 ? " / " : "";
            }
            return text;
        };
        dc.FillSolidRect(0, 0, 4, 3, kMagenta);
        // The destination spans columns 2 to 4 but the bitmap ends at column 3, so the source's
        // third column, blue and RGB(10, 20, 30), is cut off.
        EXPECT_TRUE(dc.BitBlt(2, 1, 3, 2, &source, 0, 0, SRCCOPY));
        EXPECT_EQ(rows(dc), "magenta magenta magenta magenta / magenta magenta red green / "
                            "magenta magenta yellow cyan");
        dc.FillSolidRect(0, 0, 4, 3, kMagenta);
        // Starts at source pixel (1, 1), so cyan and RGB(10, 20, 30) land at the top left. The
        // latter is exact only because 32 bits keep all eight bits of a channel.
        EXPECT_TRUE(dc.BitBlt(0, 0, 2, 1, &source, 1, 1, SRCCOPY));
        EXPECT_EQ(rows(dc), "cyan 1971210 magenta magenta / magenta magenta magenta magenta / "
                            "magenta magenta magenta magenta");
        dc.FillSolidRect(0, 0, 4, 3, kMagenta);
        // Set after the fill, so the background still covers the bottom row. The clip keeps rows 0
        // and 1; the blit covers rows 1 and 2, so only its first row appears.
        dc.IntersectClipRect(CRect(0, 0, 4, 2));
        EXPECT_TRUE(dc.BitBlt(1, 1, 3, 2, &source, 0, 0, SRCCOPY));
        // Read through a context of its own: the clip hides what lies outside it.
        dc.SelectObject(old);
        CDC reader;
        reader.CreateCompatibleDC(nullptr);
        // The bitmap was taken out of dc first, since GDI lets a bitmap be selected into one
        // context at a time. From here old holds the reader's original bitmap, which goes back
        // into the reader below.
        old = reader.SelectObject(&plain);
        EXPECT_EQ(rows(reader), "magenta magenta magenta magenta / magenta red green blue / "
                                "magenta magenta magenta magenta");
        reader.SelectObject(old);
        source.SelectObject(sourceOld);
    }
}

TEST_F(DibTest, StretchDIBitsMeasuresABottomUpSourceFromItsBottom) {
    struct Case {
        const char* name;
        int ys, hs;
        Picture bottomUp, topDown;
    };
    const Picture upsideDown = {{{kBlue, kYellow}, {kRed, kGreen}}};
    // The source origin counts stored rows, so only a partial copy tells the layouts apart. One
    // row from 0 is blue and yellow when bottom-up but red and green when top-down, stretched over
    // both target rows.
    const Case cases[] = {
        {"whole picture", 0, 2, kSource, kSource},
        {"negative source height reads upward", 2, -2, upsideDown, upsideDown},
        // Row 0 counted from the bottom of a bottom-up picture is its bottom row.
        {"first row only",
         0,
         1,
         {{{kBlue, kYellow}, {kBlue, kYellow}}},
         {{{kRed, kGreen}, {kRed, kGreen}}}},
    };
    for (const Layout& l : kLayouts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(l.name) + ": " + c.name);
            const BITMAPINFO info = Header(2, 2 * l.heightSign, l.bitCount);
            std::vector<uint8_t> bits(size_t(mor::afx::DibRowBytes(2, l.bitCount)) * 2);
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 2; ++x) {
                    Put(bits.data(), info.bmiHeader, x, y, kSource[y][x]);
                }
            }
            // The target layout is the same for each case, so any difference in the result comes
            // from the source bytes.
            Section target(2, -2, 24);
            // The return value is the number of source rows used, without its sign: 2, 2 and 1 for
            // the three cases.
            EXPECT_EQ(StretchDIBits(&target.dc, 0, 0, 2, 2, 0, c.ys, 2, c.hs, bits, &info,
                                    DIB_RGB_COLORS, SRCCOPY),
                      std::abs(c.hs));
            EXPECT_EQ(Describe(target.Read()), Describe(l.heightSign > 0 ? c.bottomUp : c.topDown));
        }
    }
    // Bytes too few for the header's rows draw nothing.
    const BITMAPINFO info = Header(2, 2, 24);
    // Two rows of 8 bytes need 16. The one missing byte is only padding, yet the call must still
    // refuse and return 0.
    std::vector<uint8_t> shortBits(15);
    Section target(2, 2, 24);
    EXPECT_EQ(StretchDIBits(&target.dc, 0, 0, 2, 2, 0, 0, 2, 2, shortBits, &info, DIB_RGB_COLORS,
                            SRCCOPY),
              0);
}

TEST_F(DibTest, SetDIBitsCopiesStoredRowsIntoAnyBitmap) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        const BITMAPINFO info = Header(2, 2 * l.heightSign, l.bitCount);
        std::vector<uint8_t> bits(size_t(mor::afx::DibRowBytes(2, l.bitCount)) * 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                Put(bits.data(), info.bmiHeader, x, y, kSource[y][x]);
            }
        }
        CBitmap plain;
        ASSERT_TRUE(plain.CreateBitmap(2, 2));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        // Called while the bitmap is in no context; it is selected only afterwards to read the
        // pixels back.
        EXPECT_EQ(SetDIBits(&dc, &plain, 0, 2, bits, &info, DIB_RGB_COLORS), 2);
        CBitmap* old = dc.SelectObject(&plain);
        EXPECT_EQ(dc.GetPixel(0, 0), kRed);
        EXPECT_EQ(dc.GetPixel(1, 1), kYellow);
        dc.SelectObject(old);

        // One stored row from row 1 on: the picture's top row of a bottom-up layout, its
        // bottom row of a top-down one.
        Section section(2, 2, 24);
        section.Fill({{{kMagenta, kMagenta}, {kMagenta, kMagenta}}});
        const size_t rowBytes = size_t(mor::afx::DibRowBytes(2, l.bitCount));
        // Drops the first stored row. The buffer passed to SetDIBits begins at the start row named
        // in the call, so these bytes are row 1 and not a whole picture.
        std::vector<uint8_t> row(bits.begin() + std::ptrdiff_t(rowBytes), bits.end());
        EXPECT_EQ(SetDIBits(nullptr, &section.bitmap, 1, 1, row, &info, DIB_RGB_COLORS), 1);
        // The row that was not set must keep its magenta. The section is bottom-up at 24 bits
        // throughout, so the row's place depends on the sign in the source header.
        const Picture expected = l.heightSign > 0
                                     ? Picture{{{kRed, kGreen}, {kMagenta, kMagenta}}}
                                     : Picture{{{kMagenta, kMagenta}, {kBlue, kYellow}}};
        EXPECT_EQ(Describe(section.Read()), Describe(expected));
        // Past the header's rows, or more rows than the bytes hold: nothing.
        EXPECT_EQ(SetDIBits(nullptr, &section.bitmap, 2, 1, bits, &info, DIB_RGB_COLORS), 0);
        EXPECT_EQ(SetDIBits(nullptr, &section.bitmap, 0, 2, row, &info, DIB_RGB_COLORS), 0);
    }
}

TEST_F(DibTest, SectionsDescribeThemselvesAndRefuseWhatTheyCannotHold) {
    BITMAPINFO info = Header(45, 36, 24);
    CBitmap section;
    void* bits = nullptr;
    ASSERT_TRUE(section.CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits));
    EXPECT_TRUE(section.IsDIBSection());
    BITMAP bm;
    EXPECT_EQ(GetObject(&section, sizeof(BITMAP), &bm), int(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 45);
    EXPECT_EQ(bm.bmHeight, 36);
    // 45 pixels of 3 bytes make 135, rounded up to a multiple of 4.
    EXPECT_EQ(bm.bmWidthBytes, 136);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    EXPECT_EQ(bm.bmBits, bits);
    // A buffer size too small for a BITMAP yields 0, as does asking for a BITMAP from a pen below.
    EXPECT_EQ(GetObject(&section, 4, &bm), 0);
    CPen pen(PS_SOLID, 1, kRed);
    EXPECT_EQ(GetObject(&pen, sizeof(BITMAP), &bm), 0);

    struct Case {
        const char* name;
        LONG width, height;
        WORD bitCount;
        DWORD compression;
    };
    // Each entry breaks one condition and is otherwise acceptable. The last has a negative height,
    // so the limit has to apply to the number of rows and not to the signed value.
    const Case refused[] = {
        {"8 bits", 4, 4, 8, BI_RGB},        {"compressed", 4, 4, 24, 1},
        {"no width", 0, 4, 24, BI_RGB},     {"no height", 4, 0, 24, BI_RGB},
        {"too wide", 20000, 1, 24, BI_RGB}, {"too high", 1, -20000, 32, BI_RGB},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        BITMAPINFO bad = Header(c.width, c.height, c.bitCount);
        bad.bmiHeader.biCompression = c.compression;
        CBitmap b;
        // Starts out non-null on purpose: the null check below then proves that a refused call
        // clears the pointer, which a null start could not show.
        void* p = &bad;
        EXPECT_FALSE(b.CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &p));
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(b.GetSafeHandle(), nullptr);
    }
    // 3 pixels at 16 bits take 6 bytes and are padded to 8; at 32 bits the 12 bytes are already a
    // multiple of 4.
    EXPECT_EQ(mor::afx::DibRowBytes(3, 16), 8);
    EXPECT_EQ(mor::afx::DibRowBytes(3, 32), 12);
}

TEST_F(DibTest, BmpFilesStoreTheBottomRowFirst) {
    Section s(2, -2, 32); // top-down in memory; the file is bottom-up whatever the source
    s.Fill(kSource);
    // The 32-bit source is written as 24 bits, so the fourth byte of each pixel is dropped. The
    // size is 14 + 40 bytes of headers plus two padded rows of 8, which makes 70.
    const std::string file = mor::afx::EncodeBmp(s.bitmap);
    const auto expected = fixture::Hex("'BM' 46 00 00 00"            // file of 70 bytes
                                       "00 00 00 00"                 // reserved
                                       "36 00 00 00"                 // pixels at 54
                                       "28 00 00 00"                 // header of 40 bytes
                                       "02 00 00 00 02 00 00 00"     // 2 x 2, bottom-up
                                       "01 00 18 00"                 // one plane, 24 bits
                                       "00 00 00 00 10 00 00 00"     // uncompressed, 16 bytes
                                       "13 0B 00 00 13 0B 00 00"     // 72 dots per inch
                                       "00 00 00 00 00 00 00 00"     // no palette
                                       "FF 00 00  00 FF FF  00 00"   // blue, yellow, padding
                                       "00 00 FF  00 FF 00  00 00"); // red, green, padding
    // Both sides are compared as hex text, so a mismatch shows which bytes differ.
    EXPECT_EQ(fixture::ToHex(std::as_bytes(std::span(file))), fixture::ToHex(expected));
}

TEST_F(DibTest, TheClipboardTakesABitmapAndOwnsIt) {
    auto bitmap = std::make_unique<CBitmap>();
    ASSERT_TRUE(bitmap->CreateBitmap(3, 2));
    EXPECT_FALSE(SetClipboardData(CF_BITMAP, std::make_unique<CBitmap>())); // not open
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)); // held
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardBitmap(), nullptr);
    EXPECT_FALSE(SetClipboardData(1 /* CF_TEXT */, std::make_unique<CBitmap>()));
    // Taken before the move, which empties the unique_ptr. The pointer is later only compared, to
    // prove that the clipboard holds this very object and not a copy.
    const CBitmap* given = bitmap.get();
    EXPECT_TRUE(SetClipboardData(CF_BITMAP, std::move(bitmap)));
    EXPECT_TRUE(CloseClipboard());
    // Reading the bitmap works with the clipboard closed; opening is needed to change it.
    EXPECT_EQ(GetClipboardBitmap(), given);
    EXPECT_EQ(GetClipboardBitmap()->GetSize(), CSize(3, 2));
    // Emptying releases the bitmap and leaves nothing behind for a later test in the same process.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardBitmap(), nullptr);
}

} // namespace
