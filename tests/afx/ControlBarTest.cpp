// Bars placed by their frame: a tool bar whose buttons or sizes change is placed again at the
// size it now asks for, and a derived bar that fixes its size by overriding CalcFixedLayout
// keeps that size whatever its buttons.

#include "AfxTestSupport.h"

#include "platform/afx/FrameWnd.h"
#include "platform/afx/ToolBar.h"

#include <gtest/gtest.h>

using namespace mor::afx;

namespace {

class CFixedToolBar : public CToolBar {
public:
    CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(645, 220); }
};

class ControlBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        ASSERT_TRUE(frame->Create(nullptr, "Korvane", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        frame->DestroyWindow();
        test::Pump();
    }
    CFrameWnd* frame = new CFrameWnd; // deletes itself with its window
};

TEST_F(ControlBarTest, TheFramePlacesAToolBarAgainWhenItsSizeChanges) {
    struct Case {
        const char* name;
        bool fixed;
        DWORD align;
        int paneTopAfterButtons;
        int paneTopAfterSizes;
        int paneLeftAfterSizes;
    };
    // A plain bar: borders 1 around buttons of 23 x 22, then of 39 x 28; on the left the width
    // follows the buttons (one row of three, 3 x 39 + 1 + 1).
    const Case cases[] = {
        {"plain bar on top", false, CBRS_TOP, 24, 30, 0},
        {"plain bar on the left", false, CBRS_LEFT, 0, 0, 119},
        {"fixed bar on top keeps its height", true, CBRS_TOP, 220, 220, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CToolBar> bar =
            c.fixed ? std::make_unique<CFixedToolBar>() : std::make_unique<CToolBar>();
        ASSERT_TRUE(bar->Create(frame, WS_CHILD | WS_VISIBLE | c.align));
        const UINT ids[] = {32898, 32896, 32897};
        ASSERT_TRUE(bar->SetButtons(ids, 3));
        EXPECT_EQ(frame->GetPaneRect().top, c.paneTopAfterButtons);

        bar->SetSizes(CSize(39, 28), CSize(32, 22));
        EXPECT_EQ(frame->GetPaneRect().top, c.paneTopAfterSizes);
        EXPECT_EQ(frame->GetPaneRect().left, c.paneLeftAfterSizes);
        CRect placed;
        bar->GetClientRect(&placed);
        const CSize wanted = bar->CalcFixedLayout(TRUE, c.align == CBRS_TOP ? TRUE : FALSE);
        EXPECT_EQ(c.align == CBRS_TOP ? placed.Height() : placed.Width(),
                  c.align == CBRS_TOP ? wanted.cy : wanted.cx);
        bar->DestroyWindow();
        frame->RecalcLayout();
    }
}

} // namespace
