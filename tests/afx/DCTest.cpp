// Device-context drawing into a memory bitmap, checked pixel by pixel against the platform's
// rules: rectangles and lines leave out their right/bottom edge and end point.

#include "AfxTestSupport.h"

#include "platform/afx/DC.h"
#include "platform/afx/Dib.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Resources.h"

#include <gtest/gtest.h>

using namespace mor::afx;

namespace {

// Draws through a device context into a 64 by 48 bitmap that starts out white, then reads single
// pixels back, so an edge that is one pixel off shows as a wrong colour at a known place. The
// fixture owns the bitmap and the context and selects one into the other before a test begins; the
// tests add their own pens, brushes and fonts. Effects that need a second picture, such as blits,
// use a second context with its own bitmap. The display test replaces the screen's figures, and
// the geometry test at the end needs no context.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class DCTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        // The tests use literal coordinates chosen for this size, so a smaller bitmap would put
        // some of their probes outside it.
        ASSERT_TRUE(bitmap.CreateBitmap(64, 48));
        dc.CreateCompatibleDC(nullptr);
        // The context's first bitmap is kept because TearDown has to select it back, which frees
        // the test bitmap before the members are destroyed.
        old = dc.SelectObject(&bitmap);
        CRect all(0, 0, 64, 48);
        // White is what the tests expect wherever nothing was drawn.
        dc.FillSolidRect(&all, kWhite);
    }
    void TearDown() override { dc.SelectObject(old); }
    // Declared before the context: members are destroyed in reverse order, so the context goes
    // first and the bitmap it drew into goes after it.
    CBitmap bitmap;
    CDC dc;
    CBitmap* old = nullptr;
};

// The call covers x 10 to 19 and y 10 to 15. So (19, 15) is the last framed pixel, while (20, 15)
// and (19, 16) are the first ones outside, to the right and below.
TEST_F(DCTest, RectangleFillsInsideAndFramesWithThePenLeavingOutRightAndBottom) {
    CPen pen(PS_SOLID, 1, kRed);
    CBrush brush(kBlue);
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    dc.Rectangle(10, 10, 20, 16);
    EXPECT_EQ(dc.GetPixel(10, 10), kRed);
    EXPECT_EQ(dc.GetPixel(19, 15), kRed);
    EXPECT_EQ(dc.GetPixel(20, 15), kWhite);
    EXPECT_EQ(dc.GetPixel(19, 16), kWhite);
    EXPECT_EQ(dc.GetPixel(15, 13), kBlue);
}

// With its left edge at 10 and a width of 3, the pen covers columns 10, 11 and 12. A pen centred
// on the edge would spill into column 9, which has to stay white.
TEST_F(DCTest, InsideFramePenStaysInsideTheRectangle) {
    CPen amber(PS_INSIDEFRAME, 3, RGB(255, 220, 0));
    dc.SelectObject(&amber);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(10, 10, 34, 34);
    EXPECT_EQ(dc.GetPixel(9, 20), kWhite);
    EXPECT_EQ(dc.GetPixel(10, 20), RGB(255, 220, 0));
    EXPECT_EQ(dc.GetPixel(12, 20), RGB(255, 220, 0));
    EXPECT_EQ(dc.GetPixel(13, 20), kWhite); // null brush: inside untouched
    EXPECT_EQ(dc.GetPixel(33, 33), RGB(255, 220, 0));
    EXPECT_EQ(dc.GetPixel(34, 33), kWhite);
}

// Frames and filled rectangles on a plain bitmap are written straight into its rows; on a
// bottom-up section, drawn through a turned painter, the painter fills them. Both show the
// same pixels, edges and parts outside the picture included.
TEST_F(DCTest, RectanglesWrittenIntoAPlainBitmapMatchThePaintersOwn) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 64;
    info.bmiHeader.biHeight = 48; // bottom-up
    info.bmiHeader.biBitCount = 32;
    CBitmap section;
    void* bits = nullptr;
    ASSERT_TRUE(section.CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits));
    CDC painted;
    painted.CreateCompatibleDC(nullptr);
    CBitmap* oldSection = painted.SelectObject(&section);
    const CRect all(0, 0, 64, 48);
    // Both pictures have to start from the same white, since the whole bitmaps are compared at the
    // end, background included.
    painted.FillSolidRect(&all, kWhite);

    CPen thin(PS_SOLID, 1, kRed);
    CPen wide(PS_SOLID, 3, RGB(0, 220, 0));
    CPen wider(PS_SOLID, 4, kBlack);
    CPen inside(PS_INSIDEFRAME, 3, RGB(255, 220, 0));
    CBrush blue(kBlue);
    // The null brush leaves the inside unpainted. It is held as a CGdiObject so that it and the
    // blue CBrush fit the same field of a case.
    CGdiObject* none = CGdiObject::FromStockIndex(NULL_BRUSH);
    struct Case {
        CPen* pen;
        CGdiObject* brush;
        CRect rect;
    };
    // The cases mix odd and even pen widths with inside frames. One rectangle starts at -2 and
    // another runs to 70 by 52, past the 64 by 48 picture, to test clipping. The last three are
    // tiny: a single pixel, one column under a 3 wide pen, and a 2 by 2 square that is smaller
    // than its own frame.
    const Case cases[] = {
        {&thin, &blue, {2, 3, 12, 10}},    {&wide, none, {14, 2, 38, 26}},
        {&wider, none, {40, 4, 52, 9}},    {&inside, &blue, {3, 20, 27, 44}},
        {&wide, none, {-2, -2, 8, 8}},     {&inside, none, {56, 40, 70, 52}},
        {&thin, none, {30, 30, 31, 31}},   {&wide, &blue, {33, 33, 34, 45}},
        {&inside, none, {44, 14, 46, 16}},
    };
    for (const Case& c : cases) {
        // Some cases overlap, such as the second and the fourth, so both targets have to receive
        // them in the same order.
        for (CDC* target : {&dc, &painted}) {
            target->SelectObject(c.pen);
            target->SelectObject(c.brush);
            target->Rectangle(&c.rect);
        }
    }
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // An assertion that stops at the first difference, since a shifted edge could
            // otherwise report up to 64 x 48 = 3072 pixels.
            ASSERT_EQ(dc.GetPixel(x, y), painted.GetPixel(x, y)) << "at " << x << ", " << y;
        }
    }
    // Two pictures left blank would match as well; this pixel is the corner of the second case's
    // green frame.
    EXPECT_EQ(dc.GetPixel(14, 2), RGB(0, 220, 0)) << "something was drawn";
    painted.SelectObject(oldSection);
}

TEST_F(DCTest, LinesLeaveOutTheirEndPoint) {
    struct Case {
        const char* name;
        CPoint from;
        CPoint to;
        CPoint drawn;
        CPoint notDrawn;
    };
    // In each row the third point is the last pixel painted and the fourth is the end point
    // itself. The first line runs from 5 to 15 and so paints x 5 to 14.
    const Case cases[] = {
        {"right", {5, 5}, {15, 5}, {14, 5}, {15, 5}},
        {"left", {15, 7}, {5, 7}, {6, 7}, {5, 7}},
        {"down", {20, 2}, {20, 12}, {20, 11}, {20, 12}},
        {"diagonal", {30, 30}, {40, 40}, {39, 39}, {40, 40}},
    };
    CPen pen(PS_SOLID, 1, kBlack);
    dc.SelectObject(&pen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dc.MoveTo(c.from);
        dc.LineTo(c.to);
        EXPECT_EQ(dc.GetPixel(c.from), kBlack);
        EXPECT_EQ(dc.GetPixel(c.drawn), kBlack);
        EXPECT_EQ(dc.GetPixel(c.notDrawn), kWhite);
        // The position moves to the end point although that pixel is not painted, so a line that
        // follows on starts by painting it.
        EXPECT_EQ(dc.GetCurrentPosition(), c.to);
    }
}

TEST_F(DCTest, AWideInvertingLineInvertsEachPixelOnceAndDrawnAgainErasesItself) {
    CPen pen(PS_SOLID, 2, kBlack);
    dc.SelectObject(&pen);
    // Inverting shows double painting: a pixel covered twice by one line would turn from white to
    // black and back to white, and the first check would fail.
    dc.SetROP2(R2_NOT);
    struct Case {
        const char* name;
        CPoint from;
        CPoint to;
        CPoint inside;
    };
    const Case cases[] = {
        {"across", {4, 10}, {40, 10}, {20, 10}},
        {"down", {50, 4}, {50, 40}, {50, 20}},
        {"slanting", {4, 20}, {30, 40}, {17, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dc.MoveTo(c.from);
        dc.LineTo(c.to);
        EXPECT_EQ(dc.GetPixel(c.inside), kBlack);
        EXPECT_EQ(dc.GetPixel(c.inside.x + 1, c.inside.y + 1), kBlack) << "two pixels wide";
        // LineTo left the position at the far end, so the start has to be set again before the
        // same line can be repeated.
        dc.MoveTo(c.from);
        dc.LineTo(c.to);
        EXPECT_EQ(dc.GetPixel(c.inside), kWhite);
        EXPECT_EQ(dc.GetPixel(c.inside.x + 1, c.inside.y + 1), kWhite);
    }
}

TEST_F(DCTest, SelectObjectGivesBackThePreviousObject) {
    CPen first(PS_SOLID, 1, kRed);
    CPen second(PS_SOLID, 1, kBlue);
    CPen* stock = dc.SelectObject(&first);
    EXPECT_NE(stock, nullptr); // the DC's default pen
    EXPECT_EQ(dc.SelectObject(&second), &first);
    // Putting the default pen back returns the second pen, which shows that the context tracks the
    // latest selection and not the first.
    EXPECT_EQ(dc.SelectObject(stock), &second);
    CFont font;
    font.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    CFont* systemFont = dc.SelectObject(&font);
    // Selecting the old font back also releases the local font before it is destroyed, as the
    // context outlives this test body.
    EXPECT_EQ(dc.SelectObject(systemFont), &font);
}

TEST_F(DCTest, FrameInvertAndBlitEffects) {
    CBrush green(RGB(0, 255, 0));
    CRect box(2, 2, 8, 8);
    // The frame is one pixel thick and drawn with the brush: (2, 2) is its corner, (4, 4) lies
    // inside it and (8, 8) is already past the excluded edge.
    dc.FrameRect(&box, &green);
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(4, 4), kWhite);
    EXPECT_EQ(dc.GetPixel(8, 8), kWhite);

    CRect inv(40, 0, 50, 10);
    dc.InvertRect(&inv);
    EXPECT_EQ(dc.GetPixel(45, 5), kBlack);

    // Source: a second memory DC with a red square.
    CBitmap srcBitmap;
    srcBitmap.CreateBitmap(4, 4);
    CDC src;
    src.CreateCompatibleDC(&dc);
    CBitmap* srcOld = src.SelectObject(&srcBitmap);
    src.FillSolidRect(0, 0, 4, 4, kRed);
    struct Case {
        const char* name;
        DWORD rop;
        int x;
        COLORREF expected;
    };
    // Red inverted is cyan, (0, 255, 255). The destination inversion ignores the red source and
    // turns the white below it black. The columns are 10 apart, so the 4 wide blits cannot touch
    // each other.
    const Case cases[] = {
        {"copy", SRCCOPY, 10, kRed},
        {"inverted copy", NOTSRCCOPY, 20, RGB(0, 255, 255)},
        {"inverted destination", DSTINVERT, 30, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(dc.BitBlt(c.x, 30, 4, 4, &src, 0, 0, c.rop));
        EXPECT_EQ(dc.GetPixel(c.x + 1, 31), c.expected);
        // Column x + 4 is the first one past the blit and has to keep its white.
        EXPECT_EQ(dc.GetPixel(c.x + 4, 31), kWhite);
    }
    src.SelectObject(srcOld);
}

TEST_F(DCTest, TextSitsOnItsBaselineAndTransparentLeavesTheBackground) {
    CFont font;
    font.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    dc.SelectObject(&font);
    dc.SetTextColor(kBlack);
    dc.SetBkMode(TRANSPARENT);
    // With baseline alignment the y given to TextOut is the line the letters stand on, so the ink
    // belongs in rows above 30.
    dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    dc.TextOut(2, 30, "WWW");
    bool above = false;
    bool below = false;
    for (int x = 2; x < 60; ++x) {
        for (int y = 0; y < 48; ++y) {
            // Just full black counts as ink, so grey pixels from smoothed edges do not decide the
            // result.
            if (dc.GetPixel(x, y) == kBlack) {
                (y < 30 ? above : below) = true;
            }
        }
    }
    EXPECT_TRUE(above);
    EXPECT_FALSE(below); // no descenders in "W"
    EXPECT_EQ(dc.GetPixel(1, 29), kWhite);

    CSize extent = dc.GetTextExtent("WWW");
    EXPECT_GT(extent.cx, 20);
    EXPECT_GT(extent.cy, 10);
}

TEST_F(DCTest, RegisteredPicturesAreDrawnByTheirNumbers) {
    // The last argument is the colour treated as transparent, so the blue pixel at (21, 20) lets
    // the white show through.
    RegisterImage(ResourceKind::Icon, 399 + 5, 2, 2, {kRed, kBlue, kBlue, kRed}, kBlue);
    HICON icon = FindImage(ResourceKind::Icon, 404);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(ImageSize(icon), CSize(2, 2));
    EXPECT_TRUE(dc.DrawIcon(20, 20, icon));
    EXPECT_EQ(dc.GetPixel(20, 20), kRed);
    EXPECT_EQ(dc.GetPixel(21, 20), kWhite); // transparent
    // The kind is part of the key: an icon's number does not find a bitmap.
    EXPECT_EQ(FindImage(ResourceKind::Bitmap, 404), nullptr);

    // This picture is given as a drawing function instead of pixels, yet LoadBitmap reaches it by
    // number like a stored one.
    RegisterDrawnImage(ResourceKind::Bitmap, 137, CSize(3, 3),
                       [](CDC& pad) { pad.FillSolidRect(0, 0, 3, 3, kBlue); });
    CBitmap pad;
    ASSERT_TRUE(pad.LoadBitmap(137));
    CDC padDC;
    padDC.CreateCompatibleDC(&dc);
    CBitmap* padOld = padDC.SelectObject(&pad);
    EXPECT_TRUE(dc.BitBlt(0, 40, 3, 3, &padDC, 0, 0, SRCCOPY));
    EXPECT_EQ(dc.GetPixel(2, 42), kBlue);
    padDC.SelectObject(padOld);
}

TEST_F(DCTest, DisplayQueriesAnswerWhatTheTestSets) {
    ScopedDisplayInfo display(DisplayInfo{.screenWidth = 800,
                                          .screenHeight = 600,
                                          .bitsPerPixel = 8,
                                          .systemFontHeight = 20,
                                          .systemFontWidth = 9});
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 8);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    TEXTMETRIC tm;
    // The height and width set above belong to the system font, so it has to be selected before
    // the metrics are read.
    dc.SelectStockObject(SYSTEM_FONT);
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmAveCharWidth, 9);
}

TEST(Geometry, PointsAreCloseOnlyInsideTheTolerance) {
    struct Case {
        const char* name;
        CPoint a;
        CPoint b;
        CPoint tolerance;
        bool close;
    };
    // The distance on both axes has to be strictly less than the size of the tolerance, whose sign
    // does not count. Distances 3 and 2 pass a tolerance of 4, a distance of 4 does not, and a
    // tolerance of 0 rejects even equal points.
    const Case cases[] = {
        {"the same point", {5, 5}, {5, 5}, {1, 1}, true},
        {"inside both", {10, 10}, {13, 8}, {4, 4}, true},
        {"x equal to the tolerance", {10, 10}, {14, 10}, {4, 4}, false},
        {"y equal to the tolerance", {10, 10}, {10, 6}, {4, 4}, false},
        {"a negative tolerance", {10, 10}, {12, 12}, {-4, -4}, true},
        {"no tolerance", {0, 0}, {0, 0}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointsAreClose(c.a, c.b, c.tolerance), c.close);
        // Swapping the points must not change the answer, which catches a difference taken without
        // its absolute value.
        EXPECT_EQ(PointsAreClose(c.b, c.a, c.tolerance), c.close);
    }
}

} // namespace
