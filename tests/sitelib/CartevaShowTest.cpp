// Show draws a site's number on the framework's DC of the program that loads Carteva.

#include "afx/AfxTestSupport.h"
#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "sitelib/Carteva.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The rows of [top, bottom) that hold a pixel other than white.
int InkedRows(CDC& dc, int top, int bottom) {
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < 96; ++x) {
            if (dc.GetPixel(x, y) != kWhite) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

TEST(CartevaShow, DrawsTheNumberOnItsBaselineAndRestoresTheModes) {
    mor::afx::test::EnsureQtApp();
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(96, 48));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    CRect all(0, 0, 96, 48);
    dc.FillSolidRect(&all, kWhite);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.SetBkMode(OPAQUE);

    carteva::CMonitorPlan site(CPoint(3, 10), "plan");
    site.SetWord2(65535);
    site.Show(&dc, 0);

    // Baseline at y 25: the digits stand on it, nothing hangs below.
    EXPECT_GT(InkedRows(dc, 13, 25), 4);
    EXPECT_EQ(InkedRows(dc, 27, 48), 0);
    EXPECT_EQ(InkedRows(dc, 0, 10), 0);
    EXPECT_EQ(dc.GetTextAlign(), static_cast<UINT>(TA_LEFT | TA_TOP));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    dc.SelectObject(old);
}

} // namespace
