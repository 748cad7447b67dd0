// List boxes with tab stops and the headings over them: a row's parts start at the stops (in
// dialog units), and a heading given the same stops stands over the columns, as the events and
// users lists need.

#include "AfxTestSupport.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Static.h"
#include "platform/afx/qt/AfxQt.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace mor::afx;

namespace {

constexpr UINT IDC_HEADS = 1554;
constexpr UINT IDC_ROWS = 1553;
constexpr UINT IDC_PLAIN = 1555;

const DialogTemplate kTemplate{.id = 1291,
                               .caption = "Columns",
                               .cx = 300,
                               .cy = 120,
                               .controls = {
                                   Static(IDC_HEADS, "", {7, 5, 280, 9}),
                                   List(IDC_ROWS, {7, 15, 280, 40}, LBS_USETABSTOPS | WS_BORDER),
                                   List(IDC_PLAIN, {7, 60, 280, 40}, LBS_USETABSTOPS | WS_BORDER),
                               }};

// The left edges of the dark runs of a picture's rows from `top` to `bottom`, in x order: the
// start of each part of a line of "I" marks.
std::vector<int> DarkRunStarts(const QImage& picture, int top, int bottom) {
    std::vector<bool> dark(static_cast<size_t>(picture.width()), false);
    for (int y = std::max(0, top); y < std::min(picture.height(), bottom); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 128) {
                dark[static_cast<size_t>(x)] = true;
            }
        }
    }
    std::vector<int> starts;
    for (int x = 0; x < picture.width(); ++x) {
        if (dark[static_cast<size_t>(x)] && (x == 0 || !dark[static_cast<size_t>(x - 1)])) {
            starts.push_back(x);
        }
    }
    return starts;
}

// Where the marks of a control's first line stand in the dialog (a list's inside its frame).
std::vector<int> MarksOf(CDialog& dialog, UINT id, int lineHeight) {
    QWidget* whole = WindowWidget(&dialog);
    QWidget* control = WindowWidget(dialog.GetDlgItem(id));
    if (auto* list = qobject_cast<QListWidget*>(control)) {
        control = list->viewport();
    }
    const QPoint at = control->mapTo(whole, QPoint(0, 0));
    const QImage part = control->grab().toImage();
    std::vector<int> starts = DarkRunStarts(part, 0, lineHeight);
    for (int& x : starts) {
        x += at.x();
    }
    return starts;
}

class TabStopsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        ASSERT_TRUE(dialog.Create(nullptr));
        dialog.ShowWindow(SW_SHOW);
        test::Pump();
    }
    void TearDown() override {
        dialog.DestroyWindow();
        test::Pump();
    }
    CDialog dialog{kTemplate};
};

TEST_F(TabStopsTest, ARowsPartsStartAtTheStopsAndTheHeadingStandsOverThem) {
    auto* rows = dialog.GetDlgItem<CListBox>(IDC_ROWS);
    auto* heads = dialog.GetDlgItem<CStatic>(IDC_HEADS);
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(heads, nullptr);
    const int stops[] = {40, 100};
    ASSERT_TRUE(rows->SetTabStops(2, stops));
    ASSERT_TRUE(heads->SetTabStops(2, stops));
    rows->AddString("I\tI\tI\tI");
    heads->SetWindowText("I\tI\tI\tI");
    test::Pump();

    const int line = QFontMetrics(WindowWidget(rows)->font()).height();
    const std::vector<int> inRows = MarksOf(dialog, IDC_ROWS, line);
    const std::vector<int> inHeads = MarksOf(dialog, IDC_HEADS, line);
    ASSERT_EQ(inRows.size(), 4u);
    ASSERT_EQ(inHeads.size(), 4u);
    // The stops in pixels, from where the first part starts; past the last one they go on as
    // far apart as the last two.
    const int first = inRows[0];
    const std::vector<int> expected = {first, first + DialogUnitsToPixelsX(40),
                                       first + DialogUnitsToPixelsX(100),
                                       first + DialogUnitsToPixelsX(160)};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(inRows[i], expected[i], 1);
        EXPECT_NEAR(inHeads[i], inRows[i], 2) << "the heading stands over its column";
    }
}

TEST_F(TabStopsTest, WithoutStopsOfItsOwnAListHasOneEvery32DialogUnits) {
    auto* plain = dialog.GetDlgItem<CListBox>(IDC_PLAIN);
    ASSERT_NE(plain, nullptr);
    plain->AddString("I\tI");
    test::Pump();
    const int line = QFontMetrics(WindowWidget(plain)->font()).height();
    const std::vector<int> marks = MarksOf(dialog, IDC_PLAIN, line);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[1] - marks[0], DialogUnitsToPixelsX(32), 1);
}

TEST_F(TabStopsTest, StopsThatDoNotGoToTheRightAreRefused) {
    auto* rows = dialog.GetDlgItem<CListBox>(IDC_ROWS);
    ASSERT_NE(rows, nullptr);
    const int backwards[] = {100, 40};
    const int negative[] = {-4};
    EXPECT_FALSE(rows->SetTabStops(2, backwards));
    EXPECT_FALSE(rows->SetTabStops(1, negative));
    EXPECT_FALSE(rows->SetTabStops(0, backwards));
    EXPECT_TRUE(rows->SetTabStops(1, backwards));
}

} // namespace
