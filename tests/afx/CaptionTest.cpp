// A child window with a caption style gets a caption drawn by the framework and the non-client
// messages a real mouse makes there: where a press fell (WM_NCHITTEST), whether it activates
// the window (WM_MOUSEACTIVATE), the press itself (WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK) and
// its release; the default processing of a press on the caption drags the window.

#include "AfxTestSupport.h"

#include "platform/afx/Wnd.h"
#include "platform/afx/qt/AfxQt.h"

#include <QColor>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

using namespace mor::afx;

namespace {

// Plays simulated Qt mouse events on a captioned child window inside a visible frame and checks
// what comes of them: the order of messages, the window's place, the focus and the painted
// caption. The child appends a message and hit-test pair to one list as each handler runs, and
// tests compare that list with the sequence they expect. Two public fields change how the child
// answers; a test that uses one sets it, empties the list and then plays the mouse.
struct Seen {
    UINT message;
    UINT hitTest;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print readable pairs when a comparison fails. The message is written in hexadecimal,
// and the stream goes back to decimal for the hit test: WM_NCHITTEST on the caption prints {0x84,
// 2}.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "{0x" << std::hex << seen.message << std::dec << ", " << seen.hitTest << "}";
}

// Records the messages of its caption and client area; answers WM_MOUSEACTIVATE as told.
class CCaptionedWnd : public CWnd {
public:
    LRESULT OnNcHitTest(CPoint point) override {
        const LRESULT hit = CWnd::OnNcHitTest(point);
        seen.push_back({WM_NCHITTEST, static_cast<UINT>(hit)});
        return hit;
    }
    int OnMouseActivate(CWnd*, UINT hitTest, UINT) override {
        seen.push_back({WM_MOUSEACTIVATE, hitTest});
        return activation;
    }
    // The record is made before the base class runs, so it exists whether or not the press is
    // passed on. The base class starts the drag, and with keepInPlace set it is not called.
    void OnNcLButtonDown(UINT hitTest, CPoint point) override {
        seen.push_back({WM_NCLBUTTONDOWN, hitTest});
        if (!keepInPlace) {
            CWnd::OnNcLButtonDown(hitTest, point);
        }
    }
    void OnNcLButtonUp(UINT hitTest, CPoint point) override {
        seen.push_back({WM_NCLBUTTONUP, hitTest});
        CWnd::OnNcLButtonUp(hitTest, point);
    }
    void OnNcLButtonDblClk(UINT hitTest, CPoint point) override {
        seen.push_back({WM_NCLBUTTONDBLCLK, hitTest});
        CWnd::OnNcLButtonDblClk(hitTest, point);
    }
    // This message carries no hit test, so HTCLIENT is filled in to give the pair a fixed form
    // that a test can search for.
    void OnLButtonDown(UINT, CPoint) override { seen.push_back({WM_LBUTTONDOWN, HTCLIENT}); }

    std::vector<Seen> seen;
    int activation = MA_ACTIVATE;
    bool keepInPlace = false; // the press is not passed on: no drag
};

class Caption : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        // QTest remembers the buttons held across tests.
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    CRect(0, 0, 500, 400), nullptr, 0));
        // The rectangle gives edges, not a size: 40 to 240 and 30 to 130 make a window of 200 by
        // 100, and the points and sizes in the tests count on that.
        ASSERT_TRUE(child.Create(nullptr, "Live Camera", WS_CHILD | WS_CAPTION | WS_VISIBLE,
                                 CRect(40, 30, 240, 130), &parent, 7));
        test::Pump();
    }
    void TearDown() override {
        child.DestroyWindow();
        parent.DestroyWindow();
    }
    // The widget of the whole window, frame and caption included, with coordinates from the
    // window's corner. Events for the non-client area go to it, those for the client area to
    // Inner().
    QWidget* Outer() const { return WindowWidget(&child); }
    QWidget* Inner() const { return ClientWidget(&child); }
    // The window's top-left corner in its parent's client area.
    CPoint Corner() const {
        // GetWindowRect answers in screen coordinates; measuring from the parent makes the result
        // independent of where the frame stands on the screen.
        CRect rect;
        child.GetWindowRect(&rect);
        parent.ScreenToClient(&rect);
        return rect.TopLeft();
    }
    // A point on the caption, away from its text.
    static QPoint OnCaption() { return QPoint(150, 10); }
    QColor CaptionColour() const { return QColor(Outer()->grab().toImage().pixel(190, 8)); }

    CWnd parent;
    CCaptionedWnd child;
};

TEST_F(Caption, TheCaptionAndFrameLieOutsideTheClientArea) {
    CRect window;
    child.GetWindowRect(&window);
    EXPECT_EQ(window.Size(), CSize(200, 100));
    CRect client;
    child.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(200 - 2 * AfxCaptionFrame::kFrame,
                                   100 - 2 * AfxCaptionFrame::kFrame - AfxCaptionFrame::kCaption));
    CPoint origin(0, 0);
    child.ClientToScreen(&origin);
    EXPECT_EQ(origin - window.TopLeft(),
              CSize(AfxCaptionFrame::kFrame, AfxCaptionFrame::kFrame + AfxCaptionFrame::kCaption));

    struct Case {
        const char* name;
        CPoint inWindow;
        UINT hitTest;
    };
    // The points count from the window's corner. In a window 100 high, y 98 still lies in the
    // bottom frame, while y 120 is past the edge.
    const Case cases[] = {
        {"the caption", {100, 10}, HTCAPTION},
        {"the frame beside the caption", {1, 10}, HTBORDER},
        {"the frame below the client area", {100, 98}, HTBORDER},
        {"the client area", {100, 60}, HTCLIENT},
        {"outside the window", {100, 120}, HTNOWHERE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // WM_NCHITTEST takes a screen position, so the window's corner is added first.
        const CPoint screen = window.TopLeft() + CSize(c.inWindow.x, c.inWindow.y);
        EXPECT_EQ(child.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)),
                  static_cast<LRESULT>(c.hitTest));
    }
}

TEST_F(Caption, APressOnTheCaptionDragsTheWindowUnlessTheHandlerKeepsIt) {
    struct Case {
        const char* name;
        bool keepInPlace;
        CSize moved;
    };
    const Case cases[] = {
        {"the default processing drags", false, {30, 5}},
        {"a handler that does not pass the press on keeps the window", true, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dragging case leaves the window 30 right and 5 down, so each case starts by putting
        // it back.
        child.MoveWindow(40, 30, 200, 100);
        child.keepInPlace = c.keepInPlace;
        child.seen.clear();
        const CPoint before = Corner();
        QTest::mousePress(Outer(), Qt::LeftButton, {}, OnCaption());
        // Along the caption, so that the release falls on it whether the window followed or not.
        QTest::mouseMove(Outer(), OnCaption() + QPoint(30, 5));
        QTest::mouseRelease(Outer(), Qt::LeftButton, {}, OnCaption() + QPoint(30, 5));
        EXPECT_EQ(Corner() - before, c.moved);
        // One list serves both cases, as the handler records the press before it decides about the
        // drag. The press gives the first three entries and the release the last two, with a hit
        // test of its own; the move between them adds none.
        const std::vector<Seen> expected = {
            {WM_NCHITTEST, HTCAPTION}, {WM_MOUSEACTIVATE, HTCAPTION}, {WM_NCLBUTTONDOWN, HTCAPTION},
            {WM_NCHITTEST, HTCAPTION}, {WM_NCLBUTTONUP, HTCAPTION},
        };
        EXPECT_EQ(child.seen, expected);
    }
}

TEST_F(Caption, ADoubleClickOnTheCaptionArrivesAsOneAndLeavesTheWindowWhereItIs) {
    const CPoint before = Corner();
    // What Qt delivers for a double click: press, release, press, double click, release.
    QTest::mousePress(Outer(), Qt::LeftButton, {}, OnCaption());
    QTest::mouseRelease(Outer(), Qt::LeftButton, {}, OnCaption());
    QTest::mousePress(Outer(), Qt::LeftButton, {}, OnCaption());
    QTest::mouseDClick(Outer(), Qt::LeftButton, {}, OnCaption());
    // The second press began a drag; the double click ended it.
    QTest::mouseMove(Outer(), OnCaption() + QPoint(25, 25));
    QTest::mouseRelease(Outer(), Qt::LeftButton, {}, OnCaption() + QPoint(25, 25));
    EXPECT_EQ(Corner(), before);
    std::vector<UINT> clicks;
    for (const Seen& seen : child.seen) {
        if (seen.message == WM_NCLBUTTONDBLCLK) {
            EXPECT_EQ(seen.hitTest, HTCAPTION);
        }
        if (seen.message != WM_NCHITTEST && seen.message != WM_MOUSEACTIVATE) {
            clicks.push_back(seen.message);
        }
    }
    // Five button events give five messages: the second press still arrives as a plain
    // WM_NCLBUTTONDOWN, and the double click follows it as a message of its own.
    EXPECT_EQ(clicks, (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDOWN,
                                         WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP}));
}

TEST_F(Caption, TheMouseActivateAnswerDecidesFocusAndWhetherThePressGoesOn) {
    struct Case {
        const char* name;
        int answer;
        bool focused;
        bool pressSeen;
    };
    const Case cases[] = {
        {"activate", MA_ACTIVATE, true, true},
        {"activate and eat the press", MA_ACTIVATEANDEAT, true, false},
        {"leave the focus where it is", MA_NOACTIVATE, false, true},
        {"leave the focus and eat the press", MA_NOACTIVATEANDEAT, false, false},
    };
    QWidget* top = WindowWidget(&parent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the focus that an earlier case gave the child would pass for the result of
        // this one.
        ClientWidget(&parent)->setFocus();
        child.activation = c.answer;
        child.seen.clear();
        QTest::mousePress(Inner(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseRelease(Inner(), Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_FALSE(child.seen.empty());
        EXPECT_EQ(child.seen.front(), (Seen{WM_MOUSEACTIVATE, HTCLIENT}));
        // For a top-level widget, focusWidget() names the child that last took the focus within
        // it, so the check does not depend on the window being active.
        EXPECT_EQ(top->focusWidget() == Inner(), c.focused);
        const bool pressSeen = std::find(child.seen.begin(), child.seen.end(),
                                         Seen{WM_LBUTTONDOWN, HTCLIENT}) != child.seen.end();
        EXPECT_EQ(pressSeen, c.pressSeen);
    }
    // The window's focus is its client area's, where the keys are read.
    ClientWidget(&parent)->setFocus();
    child.SetFocus();
    EXPECT_EQ(top->focusWidget(), Inner());
}

TEST_F(Caption, TheCaptionShowsTheTitleAndWhetherTheWindowHoldsTheFocus) {
    QWidget* top = WindowWidget(&parent);
    top->activateWindow();
    // In Qt a widget has the keyboard focus only while its window is active, so activation is
    // awaited before the colours are compared.
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    ClientWidget(&parent)->setFocus();
    test::Pump();
    EXPECT_EQ(CaptionColour(), QColor(128, 128, 128)) << "inactive";
    QTest::mousePress(Outer(), Qt::LeftButton, {}, OnCaption());
    QTest::mouseRelease(Outer(), Qt::LeftButton, {}, OnCaption());
    test::Pump();
    EXPECT_EQ(CaptionColour(), QColor(0, 0, 128)) << "the caption click activated it";
    // The title is written on the caption: light pixels where the text stands.
    child.SetWindowText("Camera 12");
    const QImage picture = Outer()->grab().toImage();
    int light = 0;
    // Looks at 76 by 16 pixels at the left of the caption. The background (0, 0, 128) has a
    // lightness of 64, the mean of its largest and smallest channel, so it does not count as
    // light.
    for (int x = 4; x < 80; ++x) {
        for (int y = 4; y < 20; ++y) {
            light += QColor(picture.pixel(x, y)).lightness() > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 20);
    const std::string kept = std::string(MOR_TEST_OUTPUT_DIR) + "/caption.png";
    picture.save(QString::fromStdString(kept));
}

} // namespace
