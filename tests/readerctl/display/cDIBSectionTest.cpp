// The control's DIB section: its layout for odd widths, whole-picture copies in and out,
// bilinear resampling (the worked 2 x 2 to 4 x 4 values, rounding halves to even, and sources
// one pixel narrow or low), random fills, the clipboard and what stays after ClearUp.

#include "afx/AfxTestSupport.h"

#include "platform/afx/Clipboard.h"
#include "platform/afx/ScriptedPrompts.h"
#include "readerctl/display/cDIBSection.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using mor::readerctl::cDIBSection;

namespace {

using Bgr = std::array<uint8_t, 3>;

class cDIBSectionTest : public ::testing::Test {
protected:
    void SetUp() override { mor::afx::test::EnsureQtApp(); }

    // Pixel at column x of memory row y.
    static uint8_t* At(const cDIBSection& s, int x, int y) {
        return s.DIBSectionBitsPtr() + size_t(y) * size_t(s.BytesPerScanLine()) + size_t(3 * x);
    }
    static void Set(const cDIBSection& s, int x, int y, Bgr bgr) {
        std::memcpy(At(s, x, y), bgr.data(), 3);
    }
    static Bgr Get(const cDIBSection& s, int x, int y) {
        const uint8_t* p = At(s, x, y);
        return {p[0], p[1], p[2]};
    }
};

TEST_F(cDIBSectionTest, CreateLaysOutRowsOfWholeWords) {
    cDIBSection dib;
    EXPECT_EQ(dib.Width(), 0);
    EXPECT_EQ(dib.hdc(), nullptr);
    ASSERT_TRUE(dib.Create(45, 36));
    EXPECT_EQ(dib.BytesPerScanLine(), 136);
    EXPECT_EQ(dib.Info().biSizeImage, 4'896u);
    EXPECT_EQ(dib.Info().biSize, 40u);
    EXPECT_EQ(dib.Info().biBitCount, 24);
    EXPECT_EQ(dib.Info().biHeight, 36); // bottom-up
    ASSERT_NE(dib.DIBSectionBitsPtr(), nullptr);
    ASSERT_NE(dib.hDib(), nullptr);
    // Memory row 0 is the picture's bottom row.
    Set(dib, 44, 0, {0, 0, 255});
    EXPECT_EQ(dib.hdc()->GetPixel(44, 35), RGB(255, 0, 0));

    dib.ClearUp();
    EXPECT_EQ(dib.hdc(), nullptr);
    EXPECT_EQ(dib.hDib(), nullptr);
    EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
    EXPECT_EQ(dib.Width(), 45);
    EXPECT_EQ(dib.Height(), 36);
    EXPECT_EQ(dib.BytesPerScanLine(), 136);
    // A size the platform refuses leaves the object empty.
    EXPECT_FALSE(dib.Create(0, 10));
    EXPECT_EQ(dib.hdc(), nullptr);
}

TEST_F(cDIBSectionTest, ResamplingToTheSameSizeCopiesThePixels) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(45, 36));
    dib.RandomiseBits(false);
    auto copy = dib.Resample(36, 45);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Width(), 45);
    EXPECT_EQ(copy->Height(), 36);
    for (int y = 0; y < 36; ++y) {
        ASSERT_EQ(std::memcmp(At(*copy, 0, y), At(dib, 0, y), 45 * 3), 0) << "row " << y;
    }
}

TEST_F(cDIBSectionTest, ResamplingInterpolatesRowsThenColumnsRoundingHalvesToEven) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(2, 2));
    // Blue carries the values; green and red are flat, so they must come out unchanged.
    Set(dib, 0, 0, {0, 7, 255});
    Set(dib, 1, 0, {100, 7, 255});
    Set(dib, 0, 1, {200, 7, 255});
    Set(dib, 1, 1, {40, 7, 255});
    auto big = dib.Resample(4, 4);
    ASSERT_NE(big, nullptr);
    struct Case {
        const char* name;
        int x, y;
        uint8_t blue;
    };
    const Case cases[] = {
        {"(0, 0) is the source's (0, 0)", 0, 0, 0},
        // dx = dy = 0.75: c1 = 150, c2 = 55, then round(37.5 + 41.25) = 79.
        {"(3, 3) weighs all four", 3, 3, 79},
        // dx = 0.25, dy = 0.5: c1 = 100, c2 = 70, then 92.5 goes to the even 92.
        {"(1, 2) rounds a half down to even", 1, 2, 92},
        // dx = 0.5, dy = 0.25: c1 = 50, c2 = 85, then 67.5 goes to the even 68.
        {"(2, 1) rounds a half up to even", 2, 1, 68},
        // dx = 0.5, dy = 0: round(0.5 x 0 + 0.5 x 100).
        {"(2, 0) interpolates along the row only", 2, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Get(*big, c.x, c.y), (Bgr{c.blue, 7, 255}));
    }
}

TEST_F(cDIBSectionTest, SourcesNarrowerOrLowerThanTwoPixelsStayInside) {
    // One pixel: every target pixel is its colour.
    cDIBSection one;
    ASSERT_TRUE(one.Create(1, 1));
    Set(one, 0, 0, {30, 20, 10});
    auto grown = one.Resample(3, 5);
    ASSERT_NE(grown, nullptr);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(Get(*grown, x, y), (Bgr{30, 20, 10})) << x << ", " << y;
        }
    }
    // One pixel wide: the column stands for its missing neighbour; rows still interpolate.
    cDIBSection column;
    ASSERT_TRUE(column.Create(1, 2));
    Set(column, 0, 0, {0, 0, 0});
    Set(column, 0, 1, {200, 0, 0});
    auto wide = column.Resample(4, 3);
    ASSERT_NE(wide, nullptr);
    const uint8_t rows[] = {0, 50, 100, 150}; // fy = 0, 0.25, 0.5, 0.75
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(Get(*wide, x, y)[0], rows[y]) << x << ", " << y;
        }
    }
    // One pixel low: the same along the row.
    cDIBSection row;
    ASSERT_TRUE(row.Create(2, 1));
    Set(row, 0, 0, {0, 0, 0});
    Set(row, 1, 0, {0, 0, 200});
    auto tall = row.Resample(2, 4);
    ASSERT_NE(tall, nullptr);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Get(*tall, x, y)[2], rows[x]) << x << ", " << y;
        }
    }
}

TEST_F(cDIBSectionTest, PicturesCopyInAndOutWhole) {
    CBitmap picture;
    ASSERT_TRUE(picture.CreateBitmap(5, 4));
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&picture);
        dc.FillSolidRect(0, 0, 5, 4, RGB(0, 0, 255));
        dc.SetPixel(0, 0, RGB(255, 0, 0)); // top left
        dc.SetPixel(4, 3, RGB(0, 255, 0)); // bottom right
        dc.SelectObject(old);
    }
    cDIBSection dib;
    dib.CreateFromPicture(picture);
    EXPECT_EQ(dib.Width(), 5);
    EXPECT_EQ(dib.Height(), 4);
    EXPECT_EQ(Get(dib, 0, 3), (Bgr{0, 0, 255})); // top row is the last in memory
    EXPECT_EQ(Get(dib, 4, 0), (Bgr{0, 255, 0}));
    EXPECT_EQ(Get(dib, 2, 2), (Bgr{255, 0, 0}));

    CBitmap out;
    ASSERT_TRUE(out.CreateBitmap(7, 6));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&out);
    dc.FillSolidRect(0, 0, 7, 6, RGB(0, 0, 0));
    dib.PaintPicture(&dc, 2, 1, -1, -1, 0, 0);
    EXPECT_EQ(dc.GetPixel(2, 1), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(6, 4), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 0));
    // Part of the section from (3, 2) on.
    dc.FillSolidRect(0, 0, 7, 6, RGB(0, 0, 0));
    dib.PaintPicture(&dc, 0, 0, 2, 2, 3, 2);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(2, 0), RGB(0, 0, 0));
    dc.SelectObject(old);
}

TEST_F(cDIBSectionTest, RandomFillsAreGreyOrBlueless) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(13, 7));
    dib.RandomiseBits(true);
    int distinct = 0;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) {
            const Bgr p = Get(dib, x, y);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
            distinct += p != Get(dib, 0, 0) ? 1 : 0;
        }
    }
    EXPECT_GT(distinct, 0);
    dib.RandomiseBits(false);
    int coloured = 0;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) {
            const Bgr p = Get(dib, x, y);
            EXPECT_EQ(p[0], 0);
            coloured += p[1] != p[2] ? 1 : 0;
        }
    }
    EXPECT_GT(coloured, 0);
}

TEST_F(cDIBSectionTest, TheClipboardTakesABitmapButNotADib) {
    mor::afx::ScriptedPrompts prompts;
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(3, 2));
    Set(dib, 0, 1, {0, 0, 255}); // top left red
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();

    EXPECT_FALSE(dib.CopyToClipboard(true));
    EXPECT_EQ(GetClipboardBitmap(), nullptr);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text,
              "I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!");

    EXPECT_TRUE(dib.CopyToClipboard(false));
    ASSERT_NE(GetClipboardBitmap(), nullptr);
    EXPECT_EQ(GetClipboardBitmap()->GetSize(), CSize(3, 2));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(const_cast<CBitmap*>(GetClipboardBitmap()));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
    dc.SelectObject(old);
    EXPECT_EQ(prompts.Messages().size(), 1u);
    // The clipboard held open by someone else takes nothing.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(dib.CopyToClipboard(false));
    CloseClipboard();
}

} // namespace
