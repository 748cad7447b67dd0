// A group box is drawn as on the desktop the system was written for: its frame's top line runs
// through the middle of the caption's line, so the first row of controls in the box, which a
// template places a caption's height below the box's top, stands clear of it.

#include "AfxTestSupport.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/DialogTemplate.h"
#include "platform/afx/qt/AfxQt.h"

#include <QGroupBox>
#include <QImage>

#include <gtest/gtest.h>

using namespace mor::afx;

namespace {

constexpr UINT kGroup = 100;
constexpr UINT kFirstRow = 101;

const DialogTemplate& BoxTemplate() {
    static const DialogTemplate t{
        .caption = "Setup",
        .cx = 160,
        .cy = 80,
        .controls = {
            Group(kGroup, "Setup HelixDome", {5, 5, 150, 60}),
            Check(kFirstRow, "Auto Iris Ctrl On/Off", {10, 15, 90, 10}, BS_AUTOCHECKBOX),
        }};
    return t;
}

// The first row from the top whose pixel in column x differs from the one at the bottom-left
// inside the box (the background); -1 for none.
int FirstMarkedRow(const QImage& image, int x) {
    const QRgb background = image.pixel(image.width() / 2, image.height() / 2);
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) != background) {
            return y;
        }
    }
    return -1;
}

class GroupBoxTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQtApp(); }
};

TEST_F(GroupBoxTest, TheTopLineRunsThroughTheCaptionsMiddleAboveTheFirstRow) {
    CDialog dialog(BoxTemplate());
    ASSERT_TRUE(dialog.Create(nullptr));
    test::Pump();
    auto* group = qobject_cast<QGroupBox*>(WindowWidget(dialog.GetDlgItem(kGroup)));
    QWidget* firstRow = WindowWidget(dialog.GetDlgItem(kFirstRow));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(firstRow, nullptr);
    const QImage image = group->grab().toImage();
    const int band = group->fontMetrics().height();
    // Right of the caption the line stands alone; left of it, at the box's edge, the line runs
    // down from the same place.
    const int line = FirstMarkedRow(image, image.width() - image.width() / 4);
    ASSERT_GE(line, 0) << "no top line";
    EXPECT_LE(line, band / 2 + 1) << "the caption's line is " << band << " high";
    EXPECT_LT(line, firstRow->y() - group->y()) << "the line runs through the first row";
    EXPECT_EQ(FirstMarkedRow(image, 0), line);
    // The caption is drawn, the line broken behind it.
    int marked = 0;
    for (int x = 0; x < image.width() / 4; ++x) {
        for (int y = 0; y < band; ++y) {
            marked += image.pixel(x, y) != image.pixel(image.width() / 2, image.height() / 2);
        }
    }
    EXPECT_GT(marked, 20) << "no caption";
    dialog.DestroyWindow();
}

} // namespace
