// The picture box's mouse as the kit raises it, from real mouse input on the offscreen
// platform: button and shift numbers, pixel coordinates, the buttons held while moving, the
// double-click in place of a second press, and the cross-hair pointer.

#include "afx/AfxTestSupport.h"

#include "platform/afx/Cursor.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbUserControl.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mor::vb;

namespace {

// One event as the picture box raised it. The defaults let a double-click, which carries no
// numbers, be recorded by its name alone.
struct Raised {
    std::string event;
    int16_t button = 0;
    int16_t shift = 0;
    float x = 0;
    float y = 0;
    // Compares all five fields; the vector comparisons in the tests rely on it.
    bool operator==(const Raised&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Raised.
// A failed comparison then prints MouseDown(1, 1, 10, 20) and not raw bytes.
void PrintTo(const Raised& r, std::ostream* os) {
    *os << r.event << "(" << r.button << ", " << r.shift << ", " << r.x << ", " << r.y << ")";
}

class VbPictureMouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(form.Load());
        // The order is fixed: each window needs its parent to exist, so the form comes first, then
        // the control, then the picture.
        ASSERT_TRUE(control.Create(&form, 1, CRect(0, 0, 300, 200)));
        ASSERT_TRUE(picture.Create(&control, 2, CRect(0, 0, 200, 150)));
        // Makes a handler for each event name. The three mouse events share one signature, so only
        // the name differs between the records.
        auto note = [this](const char* event) {
            return [this, event](int16_t button, int16_t shift, float x, float y) {
                raised.push_back({event, button, shift, x, y});
            };
        };
        picture.onMouseDown = note("MouseDown");
        picture.onMouseMove = note("MouseMove");
        picture.onMouseUp = note("MouseUp");
        picture.onDblClick = [this] { raised.push_back({"DblClick"}); };
        // The Qt widget exists only after Create, so it is fetched last; the tests send their
        // input straight to it.
        widget = mor::afx::WindowWidget(&picture);
        ASSERT_NE(widget, nullptr);
    }

    // Members are destroyed in reverse order, so the picture goes before the control and the
    // control before the form. Keep parents declared ahead of their children.
    VbForm form{"mouse"};
    VbUserControl control;
    VbPictureBox picture;
    QWidget* widget = nullptr;
    std::vector<Raised> raised;
};

// Buttons are 1 for left, 2 for right and 4 for middle. The shift number adds 1 for Shift and 2
// for Ctrl, so both together give 3. It is taken anew for each event: the right button goes down
// with Ctrl and comes up without it, giving 2 and then 0.
TEST_F(VbPictureMouseTest, ButtonsShiftAndPixels) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(12, 21));
    QTest::mousePress(widget, Qt::RightButton, Qt::ControlModifier, QPoint(30, 40));
    QTest::mouseRelease(widget, Qt::RightButton, {}, QPoint(30, 40));
    QTest::mousePress(widget, Qt::MiddleButton, Qt::ShiftModifier | Qt::ControlModifier,
                      QPoint(50, 60));
    QTest::mouseRelease(widget, Qt::MiddleButton, {}, QPoint(50, 60));
    EXPECT_EQ(raised, (std::vector<Raised>{{"MouseDown", 1, 1, 10, 20},
                                           {"MouseUp", 1, 1, 12, 21},
                                           {"MouseDown", 2, 2, 30, 40},
                                           {"MouseUp", 2, 0, 30, 40},
                                           {"MouseDown", 4, 3, 50, 60},
                                           {"MouseUp", 4, 0, 50, 60}}));
}

TEST_F(VbPictureMouseTest, AMoveTellsTheButtonsHeld) {
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(100, 70));
    // No button is named here; the 1 in the expected move comes from the left button still being
    // held since the press.
    QTest::mouseMove(widget, QPoint(130, 72));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(130, 72));
    ASSERT_EQ(raised.size(), 3u);
    EXPECT_EQ(raised[1], (Raised{"MouseMove", 1, 0, 130, 72}));
}

TEST_F(VbPictureMouseTest, TheSecondPressOfADoubleClickIsDblClick) {
    // As the window system sends it: press, release, double-click, release.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(20, 20));
    // Raises DblClick and no second MouseDown, while the release after it is still reported, so
    // presses and releases do not pair up in a double-click.
    QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(20, 20));
    std::vector<std::string> events;
    for (const Raised& r : raised) {
        events.push_back(r.event);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown", "MouseUp", "DblClick", "MouseUp"}));
}

TEST_F(VbPictureMouseTest, TheCrossHairPointer) {
    // The starting state, before any pointer was set.
    EXPECT_EQ(picture.MousePointer(), VbPictureBox::kDefaultPointer);
    picture.SetMousePointer(VbPictureBox::kCrossPointer);
    EXPECT_EQ(picture.MousePointer(), VbPictureBox::kCrossPointer);
    // The pointer takes effect at once, and GetCursor shows the one in force.
    ASSERT_NE(GetCursor(), nullptr);
    EXPECT_EQ(GetCursor()->standardCursor, IDC_CROSS);
    picture.SetMousePointer(VbPictureBox::kDefaultPointer);
    // The default pointer means no cursor of the picture's own, so the earlier cross must be
    // cleared and not left behind.
    EXPECT_EQ(GetCursor(), nullptr);
    // Pointers of no meaning to the picture are the default one.
    picture.SetMousePointer(7);
    EXPECT_EQ(picture.MousePointer(), VbPictureBox::kDefaultPointer);
}

} // namespace

namespace {

TEST_F(VbPictureMouseTest, AUserScaleGivesPositionsAndDrawingInItsUnits) {
    // 200 pixels make 50 units across, 150 pixels 6 units down (a disk view's bar).
    picture.SetScale(50, 6);
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(100, 75));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(40, 25));
    EXPECT_EQ(raised, (std::vector<Raised>{{"MouseDown", 1, 0, 25, 3}, {"MouseUp", 1, 0, 10, 1}}));
    // Line BF fills both corners; Line draws DrawWidth pixels about its x.
    picture.SetBackColor(RGB(255, 255, 255));
    // The corners 10 and 11 lie at pixels 40 and 44, and both are filled, so 45 is the first
    // column left white. The lower edge, 6 units, is pixel 150, one past the last row; row 149
    // must still be red.
    picture.LineBF(10, 0, 11, 6, RGB(255, 0, 0));
    EXPECT_EQ(picture.ImageDC().GetPixel(40, 0), RGB(255, 0, 0));
    EXPECT_EQ(picture.ImageDC().GetPixel(44, 149), RGB(255, 0, 0));
    EXPECT_EQ(picture.ImageDC().GetPixel(45, 10), RGB(255, 255, 255));
    picture.SetDrawWidth(5);
    picture.Line(20, 6, 20, 0, RGB(0, 0, 255));
    for (int x : {78, 80, 82}) {
        // Point takes scale units while GetPixel takes pixels, hence the division by 4: pixel 78
        // is unit 19.5.
        EXPECT_EQ(picture.Point(x / 4.0, 3), RGB(0, 0, 255)) << x;
    }
    EXPECT_EQ(picture.ImageDC().GetPixel(83, 10), RGB(255, 255, 255));
}

} // namespace
