// A drag's cursor shows over every window until the drag gives the windows their own back; a
// window that holds the mouse capture hears when it goes, so its drag can end.

#include "AfxTestSupport.h"

#include "platform/afx/Cursor.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/Resources.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <vector>

using namespace mor::afx;

namespace {

constexpr UINT kDragCursor = 40990;

TEST(Cursor, PictureAndStandardCursorsOverrideUntilCleared) {
    test::EnsureQtApp();
    RegisterImage(ResourceKind::Cursor, kDragCursor, 2, 2, {RGB(255, 0, 0), 0, 0, RGB(255, 0, 0)},
                  0);
    HCURSOR picture = FindImage(ResourceKind::Cursor, kDragCursor);
    ASSERT_NE(picture, nullptr);

    EXPECT_EQ(SetCursor(picture), nullptr);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);

    EXPECT_EQ(SetCursor(StandardCursor(IDC_WAIT)), picture);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(GetCursor(), StandardCursor(IDC_WAIT));

    // Setting the same cursor twice must not stack a second override that a single clear leaves.
    SetCursor(StandardCursor(IDC_WAIT));
    SetCursor(nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(SetCursor(nullptr), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Cursor, TheClipBoundsWhereTheProgramPutsThePointer) {
    test::EnsureQtApp();
    CRect clip;
    ASSERT_TRUE(ClipCursor(nullptr));
    EXPECT_FALSE(GetClipCursor(&clip));

    // Given upside down; the right and bottom edges are outside, as on Windows.
    const CRect given(300, 200, 100, 50);
    ASSERT_TRUE(ClipCursor(&given));
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_EQ(clip, CRect(100, 50, 300, 200));
    struct Case {
        CPoint to;
        CPoint lands;
    };
    const Case cases[] = {
        {{150, 60}, {150, 60}},
        {{20, 10}, {100, 50}},
        {{400, 500}, {299, 199}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.x);
        ASSERT_TRUE(SetCursorPos(c.to.x, c.to.y));
        CPoint at;
        ASSERT_TRUE(GetCursorPos(&at));
        EXPECT_EQ(at, c.lands);
    }

    ASSERT_TRUE(ClipCursor(nullptr));
    EXPECT_FALSE(GetClipCursor(&clip));
    SetCursorPos(400, 500);
    CPoint at;
    GetCursorPos(&at);
    EXPECT_EQ(at, CPoint(400, 500));
}

// Records each capture it loses and to whom.
class CaptureHolder : public CWnd {
public:
    CaptureHolder() { MapMessage(WM_CAPTURECHANGED, &CaptureHolder::OnCaptureChanged); }
    LRESULT OnCaptureChanged(WPARAM, LPARAM lParam) {
        lost.push_back(reinterpret_cast<HWND>(static_cast<uintptr_t>(lParam)));
        return 0;
    }
    std::vector<HWND> lost;
};

TEST(Capture, TheHolderHearsWhenAnotherWindowTakesItOrItIsReleased) {
    test::EnsureQtApp();
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    CaptureHolder first;
    CaptureHolder second;
    ASSERT_TRUE(first.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, 1));
    ASSERT_TRUE(second.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(60, 0, 110, 50), frame, 2));

    EXPECT_EQ(first.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &first);
    // Taking it again tells nobody.
    first.SetCapture();
    EXPECT_TRUE(first.lost.empty());

    EXPECT_EQ(second.SetCapture(), &first);
    EXPECT_EQ(first.lost, std::vector<HWND>{second.m_hWnd});
    EXPECT_EQ(CWnd::GetCapture(), &second);

    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(second.lost, std::vector<HWND>{nullptr});
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Nothing held: nobody is told.
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(second.lost.size(), 1u);
    EXPECT_EQ(first.lost.size(), 1u);
    first.DestroyWindow();
    second.DestroyWindow();
    frame->DestroyWindow();
}

} // namespace
