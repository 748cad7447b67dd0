// Bars placed by their frame: a tool bar whose buttons or sizes change is placed again at the
// size it now asks for, and a derived bar that fixes its size by overriding CalcFixedLayout
// keeps that size whatever its buttons. A change of one button changes that button in place.

#include "AfxTestSupport.h"

#include "platform/afx/FrameWnd.h"
#include "platform/afx/ToolBar.h"
#include "platform/afx/qt/AfxQt.h"

#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace mor::afx;

namespace {

class CFixedToolBar : public CToolBar {
public:
    CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(645, 220); }
};

// Records the commands its buttons send.
class CRecordingToolBar : public CToolBar {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    std::vector<UINT> commands;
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

TEST_F(ControlBarTest, ChangingOneButtonChangesItInPlace) {
    CRecordingToolBar bar;
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    const UINT ids[] = {32898, 32896, 32897, 32900};
    ASSERT_TRUE(bar.SetButtons(ids, 4));
    bar.SetSizes(CSize(39, 28), CSize(32, 22));
    auto buttons = [&] {
        std::vector<QPointer<QToolButton>> found;
        for (QToolButton* b : ClientWidget(&bar)->findChildren<QToolButton*>()) {
            found.emplace_back(b);
        }
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return std::make_pair(a->y(), a->x()) < std::make_pair(b->y(), b->x());
        });
        return found;
    };
    const std::vector<QPointer<QToolButton>> before = buttons();
    ASSERT_EQ(before.size(), 4u);

    // A text, an id and a row's end: the same four buttons show them.
    bar.SetButtonText(3, "1");
    UINT id = 0;
    UINT style = 0;
    int image = 0;
    bar.GetButtonInfo(3, id, style, image);
    bar.SetButtonInfo(3, 32901, style, 5);
    bar.SetButtonStyle(2, bar.GetButtonStyle(2) | TBBS_WRAPPED);
    const std::vector<QPointer<QToolButton>> after = buttons();
    ASSERT_EQ(after.size(), 4u);
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].data(), before[i].data()) << i;
    }
    EXPECT_EQ(after[3]->text(), "1");
    // The fourth button starts the second row.
    EXPECT_EQ(after[3]->geometry(), QRect(1, 1 + 28, 39, 28));
    CRect rect;
    bar.GetItemRect(3, &rect);
    EXPECT_EQ(ToQRect(rect), after[3]->geometry());

    // A click sends the id the button has now.
    after[3]->click();
    EXPECT_EQ(bar.commands, std::vector<UINT>{32901});
    bar.DestroyWindow();
}

} // namespace

// Rows of the frame that another window stands over hold no bar: the side bars start below
// them and run down to the bottom bar, the bars along the top start below them too, beside the
// side bars; the view runs up to the client's top only while no bar is docked along it.
TEST_F(ControlBarTest, NoBarIsLaidUnderTheCoveredRows) {
    constexpr int kCovered = 20;
    CToolBar bottom;
    ASSERT_TRUE(bottom.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
    CFixedToolBar top;
    ASSERT_TRUE(top.Create(frame, WS_CHILD | CBRS_TOP));
    CToolBar right;
    ASSERT_TRUE(right.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_RIGHT));
    const UINT ids[] = {32898, 32896, 32897};
    for (CToolBar* bar : {&bottom, static_cast<CToolBar*>(&top), &right}) {
        ASSERT_TRUE(bar->SetButtons(ids, 3));
    }
    frame->SetCoveredTop(kCovered);
    auto placed = [this](CWnd& bar) {
        CRect rect;
        bar.GetWindowRect(&rect);
        frame->ScreenToClient(&rect);
        return rect;
    };
    CRect client;
    frame->GetClientRect(&client);

    // Without a bar along the top the view takes the covered rows.
    EXPECT_EQ(frame->GetPaneRect().top, client.top);
    EXPECT_EQ(placed(right).top, client.top + kCovered);
    EXPECT_EQ(placed(right).bottom, placed(bottom).top) << "the side bar runs to the bottom bar";

    frame->ShowControlBar(&top, TRUE, FALSE);
    EXPECT_EQ(placed(top).top, client.top + kCovered);
    EXPECT_EQ(placed(top).right, placed(right).left) << "the top bar stands beside the side bar";
    EXPECT_EQ(placed(right).top, client.top + kCovered);
    EXPECT_EQ(frame->GetPaneRect().top, client.top + kCovered + 220);

    frame->SetCoveredTop(0);
    EXPECT_EQ(placed(top).top, client.top);
    EXPECT_EQ(placed(right).top, client.top);
    for (CToolBar* bar : {&bottom, static_cast<CToolBar*>(&top), &right}) {
        bar->DestroyWindow();
    }
    frame->RecalcLayout();
}
