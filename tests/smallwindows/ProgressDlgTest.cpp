// The download's progress dialog: its controls, the position it reports back, and the owner
// disabled while it lives; and the monitor tool bar's fixed size.

#include "afx/AfxTestSupport.h"

#include "console/dialogs/progress/CProgressDlg.h"
#include "console/frame/CMonitorToolBar.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/Resources.h"
#include "platform/afx/Static.h"
#include "platform/afx/WinApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Creates the progress dialog over a visible owner frame and follows the owner's enabled state
// through the dialog's life: off at Create, back on in the destructor. For that reason several
// tests keep the dialog in an inner block and check the owner after it. The same frame also hosts
// the monitor tool bar, whose layout is checked against simulated screen sizes.
class ProgressDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(frame->Create(nullptr, "Korvane", WS_OVERLAPPEDWINDOW, CRect(0, 40, 800, 600)));
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        frame->DestroyWindow();
        mor::afx::test::Pump();
    }
    CFrameWnd* frame = new CFrameWnd; // deletes itself with its window
};

TEST_F(ProgressDlgTest, DisablesTheOwnerWhileItLivesAndReportsThePreviousPosition) {
    {
        CProgressDlg progress;
        ASSERT_TRUE(progress.Create(frame));
        EXPECT_FALSE(frame->IsWindowEnabled());
        EXPECT_TRUE(progress.IsWindowVisible());
        EXPECT_EQ(progress.GetWindowText(), "Downloading");
        EXPECT_EQ(progress.GetDlgItemText(CProgressDlg::IDC_STATUS), " ");
        int lower = -1;
        int upper = -1;
        progress.m_Progress.GetRange(lower, upper);
        EXPECT_EQ(lower, 0);
        EXPECT_EQ(upper, 100);
        EXPECT_EQ(progress.m_Progress.GetPos(), 0);

        // SetPos returns the position before the call, so the first call gives 0 and the second
        // 30, while the bar itself ends at 50.
        EXPECT_EQ(progress.SetPos(30), 0);
        EXPECT_EQ(progress.SetPos(50), 30);
        EXPECT_EQ(progress.m_Progress.GetPos(), 50);
        EXPECT_EQ(progress.GetDlgItemText(CProgressDlg::IDC_STATUS), " ");
    }
    EXPECT_TRUE(frame->IsWindowEnabled());
}

TEST_F(ProgressDlgTest, AnOwnerDisabledBeforeStaysDisabled) {
    frame->EnableWindow(FALSE);
    {
        CProgressDlg progress;
        ASSERT_TRUE(progress.Create(frame));
        // The flag records whether this dialog did the disabling. It stays false when the owner
        // was already disabled, and so the destructor does not enable a window that someone else
        // turned off.
        EXPECT_FALSE(progress.m_bParentDisabled);
    }
    EXPECT_FALSE(frame->IsWindowEnabled());
}

// A frame that records the messages posted to it.
class CPostedFrame : public CFrameWnd {
public:
    CPostedFrame() { MapMessage(WM_USER + 4, &CPostedFrame::OnPosted); }
    LRESULT OnPosted(WPARAM wParam, LPARAM) {
        handled.push_back(wParam);
        return 0;
    }
    std::vector<WPARAM> handled;
};

TEST(ProgressDlgPump, SetPosHandlesWhatIsWaitingBeforeItMovesTheBar) {
    mor::afx::test::EnsureQtApp();
    auto* frame = new CPostedFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, "Korvane", WS_OVERLAPPEDWINDOW, CRect(0, 40, 800, 600)));
    frame->ShowWindow(SW_SHOW);
    {
        CProgressDlg progress;
        ASSERT_TRUE(progress.Create(frame));
        // Posted, not sent, so it waits in the queue. Nothing here pumps messages explicitly, and
        // the 7 can reach the handled list only because SetPos dispatches what is waiting.
        frame->PostMessage(WM_USER + 4, 7, 0);
        EXPECT_EQ(progress.SetPos(40), 0);
        EXPECT_EQ(frame->handled, std::vector<WPARAM>{7});
        EXPECT_EQ(progress.m_Progress.GetPos(), 40);
    }
    frame->DestroyWindow();
    mor::afx::test::Pump();
}

TEST_F(ProgressDlgTest, TakesAnotherCaptionFromTheStringTable) {
    // The string must be registered before the dialog is created with its id, since the caption is
    // looked up from there.
    mor::afx::RegisterString(5001, "Downloading Receivers");
    CProgressDlg progress(5001);
    ASSERT_TRUE(progress.Create(frame));
    EXPECT_EQ(progress.GetWindowText(), "Downloading Receivers");
}

TEST_F(ProgressDlgTest, AnOwnerGoneBeforeTheDialogIsNoCrash) {
    auto* other = new CFrameWnd;
    ASSERT_TRUE(other->Create(nullptr, "Other", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    {
        CProgressDlg progress;
        ASSERT_TRUE(progress.Create(other));
        EXPECT_FALSE(other->IsWindowEnabled());
        // The owner is destroyed while the dialog still refers to it, and the pump lets the
        // destruction finish before the dialog's own destructor runs.
        other->DestroyWindow();
        mor::afx::test::Pump();
        // The destructor finds the owner gone and leaves it alone.
    }
    EXPECT_TRUE(frame->IsWindowEnabled());
}

// The monitor tool bar lives in a frame just as the dialog's owner does.
using MonitorToolBarTest = ProgressDlgTest;

TEST_F(MonitorToolBarTest, HasItsFixedSizeWhateverItsButtons) {
    struct Case {
        const char* name;
        int screenHeight;
        CSize size;
    };
    // Only the width depends on the screen: 480 on the 480-line screen and 645 on the two taller
    // ones, with the height fixed at 220.
    const Case cases[] = {
        {"600-line screen", 600, CSize(645, 220)},
        {"480-line screen", 480, CSize(480, 220)},
        {"768-line screen", 768, CSize(645, 220)},
    };
    CMonitorToolBar bar;
    ASSERT_TRUE(bar.Create(frame));
    const UINT ids[] = {32898, 32896, 32897, 32899, 32900, 32901};
    ASSERT_TRUE(bar.SetButtons(ids, 6));
    // Six buttons 39 wide would take 234 in a row, so the expected sizes cannot come from the
    // buttons.
    bar.SetSizes(CSize(39, 28), CSize(32, 22));
    EXPECT_EQ(bar.GetDlgCtrlID(), 0xE802);
    EXPECT_EQ(bar.GetCount(), 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar is created once, before the loop, so CalcFixedLayout has to take the screen
        // height at each call; the override ends with each pass.
        mor::afx::ScopedDisplayInfo display(
            {.screenWidth = 800, .screenHeight = c.screenHeight, .bitsPerPixel = 32});
        EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE), c.size);
    }
    // Destroyed here, before TearDown destroys the frame it sits in.
    bar.DestroyWindow();
}

} // namespace
