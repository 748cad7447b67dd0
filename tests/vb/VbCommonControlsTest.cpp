// The kit's common controls on a form made from its template, on the offscreen platform: the
// flex grid (header row, cells, alignment, highlight, current cell and selection, widths, a
// click and Enter), the report list view (twips columns, keys, sub-items, sorting by a column
// both ways, clicks, check boxes), the progress bar, the month calendar, the up-down with its
// buddy, the sorted check list and the combo box, each driven through its widgets as a person
// would; TextWidth; and a picture of the whole form, kept for a look.

#include "afx/AfxTestSupport.h"

#include "platform/afx/qt/AfxQt.h"
#include "platform/vb/VbCheckList.h"
#include "platform/vb/VbComboBox.h"
#include "platform/vb/VbFlexGrid.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbMonthView.h"
#include "platform/vb/VbProgressBar.h"
#include "platform/vb/VbTextMetrics.h"
#include "platform/vb/VbUpDown.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace mor::vb;
using mor::afx::WindowWidget;

// Loads one form holding every control under test, placed in twips at 15 to the pixel. A test
// fetches its control by name through the form, sets it up through the kit's methods, then finds
// the Qt widget inside it with WindowWidget and findChild. Mouse and key events go to that widget,
// and the outcome is read back from the kit's getters, from the handlers' records or from Qt
// itself. Pump runs after most of these events, so that anything queued is handled before the
// checks.
const VbFormTemplate kCommonControls{.name = "frmCommon",
                                     .caption = "Common controls",
                                     .width = 10500,
                                     .height = 6300,
                                     .border = VbBorderStyle::FixedSingle,
                                     .controls = {
                                         VbFlexGridLine("Grid", {60, 60, 5100, 1500}),
                                         VbListViewLine("ListView1", {5250, 60, 5100, 1500}),
                                         VbProgressBarLine("ProgressBar1", {60, 1650, 5100, 300}),
                                         VbMonthViewLine("Calendar1", {60, 2040, 4200, 2700}),
                                         VbTextBoxLine("Text4", -1, {4350, 2040, 450, 300}),
                                         VbUpDownLine("UpDownH", {4800, 2040, 255, 300}, "Text4"),
                                         VbCheckListLine("List1", {5250, 1650, 2400, 1800}),
                                         VbComboLine("cboOperator", 0, {7800, 1650, 1200, 300}, 2),
                                         VbComboLine("cboOperator", 1, {7800, 2040, 1200, 300}, 2),
                                     }};

// GoogleTest makes a new fixture object for each test, so rows, handlers and scroll positions
// never carry over. The form object is constructed before SetUp runs, so its constructor comes
// before the call that ensures the Qt application; Load and Show come after it.
class VbCommonControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(form.Load());
        form.Show();
        mor::afx::test::Pump();
    }

    VbForm form{kCommonControls};
};

TEST_F(VbCommonControlsTest, TheTemplateMakesEachControlAtItsPlace) {
    struct Case {
        const char* name;
        int index;
        CWnd* control;
        CRect pixels;
    };
    // Each rectangle is left, top, right, bottom in pixels, worked out from the template's left,
    // top, width and height in twips. For the grid, 60 / 15 = 4 and 5100 / 15 = 340, so it runs
    // from 4 to 344 across, and 1500 / 15 = 100 takes it from 4 to 104 down. Index -1 marks a
    // control that is not part of a control array.
    const Case cases[] = {
        {"Grid", -1, form.FlexGrid("Grid"), {4, 4, 344, 104}},
        {"ListView1", -1, form.ListView("ListView1"), {350, 4, 690, 104}},
        {"ProgressBar1", -1, form.ProgressBar("ProgressBar1"), {4, 110, 344, 130}},
        {"Calendar1", -1, form.MonthView("Calendar1"), {4, 136, 284, 316}},
        {"UpDownH", -1, form.UpDown("UpDownH"), {320, 136, 337, 156}},
        {"List1", -1, form.CheckList("List1"), {350, 110, 510, 230}},
        {"cboOperator", 1, form.ComboBox("cboOperator", 1), {520, 136, 600, 156}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.control, nullptr);
        EXPECT_EQ(form.Control(c.name, c.index), c.control);
        CRect at;
        c.control->GetWindowRect(&at);
        // GetWindowRect answers in screen coordinates, so the rectangle must be brought into the
        // form's client area before it can match.
        form.ScreenToClient(&at);
        EXPECT_EQ(at, c.pixels);
    }
    // A line of another kind is not taken for one of these.
    EXPECT_EQ(form.FlexGrid("ListView1"), nullptr);
    EXPECT_EQ(form.UpDown("UpDownH")->Buddy(), form.Control("Text4"));
}

TEST_F(VbCommonControlsTest, FlexGridCellsSelectionAndHighlight) {
    VbFlexGrid& grid = *form.FlexGrid("Grid");
    grid.SetCols(5);
    // One row is the header alone; the loop below adds each data row at the end and fills it.
    grid.SetRows(1);
    const char* headers[] = {"Start Time", "End Time", "Cam", "Type", "Text"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_TRUE(grid.SetTextMatrix(0, c, headers[c]));
    }
    grid.SetHighLight(VbFlexHighlight::Never);
    for (int i = 0; i < 3; ++i) {
        grid.SetRows(grid.Rows() + 1);
        const int r = grid.Rows() - 1;
        for (int c = 0; c < 5; ++c) {
            grid.SetTextMatrix(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
            // SetCellAlignment takes no position and works on the current cell, so Row and Col
            // must be set first.
            grid.SetRow(r);
            grid.SetCol(c);
            grid.SetCellAlignment(c == 2 ? VbFlexAlignment::Right : VbFlexAlignment::Left);
        }
    }
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(0, 4), "Text");
    EXPECT_EQ(grid.TextMatrix(2, 3), "r2c3");
    // Reading outside the grid gives an empty string, while writing outside it, as in the next
    // check, returns false. With five columns the last valid one is 4.
    EXPECT_EQ(grid.TextMatrix(9, 0), "");
    EXPECT_FALSE(grid.SetTextMatrix(0, 5, "x"));
    EXPECT_EQ(grid.CellAlignment(1, 2), VbFlexAlignment::Right);
    EXPECT_EQ(grid.CellAlignment(1, 1), VbFlexAlignment::Left);

    // Setting Row and Col collapses the selection onto the cell; RowSel and ColSel widen it.
    grid.SetRow(1);
    grid.SetCol(0);
    // Only the column end moves, so the selection covers columns 0 to 4 of row 1 and RowSel stays
    // at 1.
    grid.SetColSel(4);
    EXPECT_EQ(grid.RowSel(), 1);
    EXPECT_TRUE(grid.Selected(1, 4));
    EXPECT_FALSE(grid.Selected(2, 0));
    EXPECT_FALSE(grid.ShowsHighlight());
    grid.SetHighLight(VbFlexHighlight::Always);
    EXPECT_TRUE(grid.ShowsHighlight());
    grid.SetHighLight(VbFlexHighlight::WithFocus);
    EXPECT_FALSE(grid.ShowsHighlight());
    grid.SetHighLight(VbFlexHighlight::Always);

    // Widths in twips: column 1 starts where column 0's 1200 twips (80 pixels) end.
    grid.SetColWidth(0, 1200);
    grid.SetColWidth(1, 600);
    // Rows are 16 pixels high, so row 2 spans 32 to 48; 600 twips are 40 pixels, so column 1 ends
    // at 80 + 40 = 120.
    EXPECT_EQ(grid.CellRect(2, 1), CRect(80, 32, 120, 48));

    // A person's click on a cell of row 3 makes it current; a click on the header does not.
    std::vector<std::string> heard;
    grid.onClick = [&] { heard.push_back("Click row " + std::to_string(grid.Row())); };
    grid.onKeyPress = [&](int key) { heard.push_back("KeyPress " + std::to_string(key)); };
    QWidget* widget = WindowWidget(&grid);
    // At y = 56 the click lands in row 3 (48 to 64), and at x = 100 in column 1 (80 to 120).
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(100, 3 * 16 + 8));
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 8));
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClick(widget, Qt::Key_Up);
    mor::afx::test::Pump();
    // The header click still raises onClick, but the row stays 3, hence the same entry twice.
    // Return arrives as character code 13. The up arrow gives no KeyPress; it moves the current
    // row from 3 to 2, keeps the column and takes the selection with it.
    EXPECT_EQ(heard, (std::vector<std::string>{"Click row 3", "Click row 3", "KeyPress 13"}));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.RowSel(), 2);

    // Drawn: the header grey, the current cell highlighted navy, other cells white.
    const QImage picture = widget->grab().toImage();
    // Samples one pixel inside the cell's top left corner to read its background.
    const auto colour = [&](int row, int col) {
        const CRect r = grid.CellRect(row, col);
        return QColor(picture.pixel(r.left + 1, r.top + 1));
    };
    EXPECT_EQ(colour(0, 0), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(colour(2, 1), QColor(0, 0, 0x80));
    EXPECT_EQ(colour(3, 1), QColor(0xFF, 0xFF, 0xFF));

    // Clear empties the texts, the header's included, but keeps the number of rows.
    grid.Clear();
    EXPECT_EQ(grid.TextMatrix(0, 0), "");
    EXPECT_EQ(grid.Rows(), 4);
}

// Rows and columns that do not fit scroll under the header: the bars come when needed, the
// current row stays in sight, and clicks and cells follow the scroll.
TEST_F(VbCommonControlsTest, FlexGridScrollsWhatDoesNotFit) {
    VbFlexGrid& grid = *form.FlexGrid("Grid");
    grid.SetCols(5);
    grid.SetRows(3);
    EXPECT_FALSE(grid.VScrollShown());
    EXPECT_FALSE(grid.HScrollShown());
    grid.SetRows(40);
    for (int r = 1; r < 40; ++r) {
        grid.SetTextMatrix(r, 0, "row " + std::to_string(r));
    }
    ASSERT_TRUE(grid.VScrollShown());
    EXPECT_FALSE(grid.HScrollShown());
    const int shown = grid.VisibleRows();
    ASSERT_GT(shown, 1);
    // One row of the 40 is the fixed header, so 39 can scroll; if all of them were in view, the
    // steps below would have nothing to scroll.
    ASSERT_LT(shown, 39);

    // The down key past the last row shown scrolls by one.
    QWidget* widget = WindowWidget(&grid);
    // Rows 1 to `shown` are in view at the start, so that many presses end on row 1 + shown, the
    // first one out of view, and the top row moves from 1 to 2.
    grid.SetRow(1);
    for (int i = 0; i < shown; ++i) {
        QTest::keyClick(widget, Qt::Key_Down);
    }
    mor::afx::test::Pump();
    EXPECT_EQ(grid.Row(), 1 + shown);
    EXPECT_EQ(grid.TopRow(), 2);

    // A click on the first line under the header takes the top row shown, not row 1.
    ASSERT_TRUE(grid.SetTopRow(20));
    // The header takes the first 16 pixels, so y = 24 is the middle of the first line below it.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 16 + 8));
    mor::afx::test::Pump();
    EXPECT_EQ(grid.Row(), 20);
    EXPECT_EQ(grid.CellRect(20, 0).top, 16);
    EXPECT_EQ(grid.CellRect(0, 0).top, 0); // the header stays
    // The top row never leaves a gap under the last row.
    ASSERT_TRUE(grid.SetTopRow(39));
    // The request for 39 is accepted but held back so that the last page is full. With 5 rows
    // shown, the top row would be 35 and the page would hold rows 35 to 39.
    EXPECT_EQ(grid.TopRow(), 40 - shown);

    // A wide column brings the horizontal bar; the first column shown starts at the left.
    grid.SetColWidth(0, 4000);
    EXPECT_TRUE(grid.HScrollShown());
    ASSERT_TRUE(grid.SetLeftCol(1));
    EXPECT_EQ(grid.CellRect(5, 1).left, 0);
    // Column 0 has moved out past the left edge, so its right side is at 0 or less.
    EXPECT_LT(grid.CellRect(5, 0).right, 1);
    // Fewer rows again: no bar, the first row back at the top.
    grid.SetColWidth(0, 960);
    grid.SetRows(3);
    EXPECT_FALSE(grid.VScrollShown());
    EXPECT_FALSE(grid.HScrollShown());
    // Both scroll positions go back to their start without a call to SetTopRow or SetLeftCol;
    // otherwise the rows left over could stay out of sight with no bar to reach them.
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(grid.LeftCol(), 0);
}

// A grid of many rows takes their cells as they come into sight: a paint asks for the rows on
// screen, a read or a write far down for its own row first, once each; rows that were there
// before the handler, or come by AddItem, are never asked for.
TEST_F(VbCommonControlsTest, FlexGridFetchesRowsAsTheyComeIntoSight) {
    VbFlexGrid& grid = *form.FlexGrid("Grid");
    grid.SetCols(3);
    grid.SetRows(2);
    grid.SetTextMatrix(1, 0, "own");
    std::vector<std::pair<int, int>> asked;
    // The range is inclusive at both ends. The handler writes into rows that are still being
    // fetched, and those writes must not ask for the same rows again; the count of one request
    // after the first paints checks this.
    grid.onFetchRows = [&](int first, int last) {
        asked.emplace_back(first, last);
        for (int r = first; r <= last; ++r) {
            grid.SetTextMatrix(r, 0, "row " + std::to_string(r));
            grid.SetCellBackColor(r, 1, RGB(255, 0, 0));
        }
    };
    // Growing the grid only marks the new rows 2 to 100000 as pending. Row 1 was there before the
    // handler and keeps its own text.
    grid.SetRows(100001);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(grid.RowPending(5000));
    EXPECT_FALSE(grid.RowPending(1));

    QWidget* widget = WindowWidget(&grid);
    (void)widget->grab();
    (void)widget->grab();
    const int shown = grid.VisibleRows();
    // The two grabs above paint the grid twice, and the second must find its rows already fetched.
    ASSERT_EQ(asked.size(), 1u);
    // The request starts at 2 because row 1 is not pending, and ends one row beyond the number
    // that VisibleRows counts.
    EXPECT_EQ(asked[0], std::make_pair(2, 1 + shown));
    EXPECT_EQ(grid.TextMatrix(1, 0), "own");
    EXPECT_EQ(grid.TextMatrix(2, 0), "row 2");

    EXPECT_EQ(grid.TextMatrix(70000, 0), "row 70000");
    // A read far down asks for that single row, not for the rows between it and the screen.
    EXPECT_EQ(asked.back(), std::make_pair(70000, 70000));
    // Writing one cell of a pending row first fetches the row, so its other cells are filled as
    // well and the written text stays.
    EXPECT_TRUE(grid.SetTextMatrix(80000, 2, "mine"));
    EXPECT_EQ(grid.TextMatrix(80000, 0), "row 80000");
    EXPECT_EQ(grid.TextMatrix(80000, 2), "mine");
    EXPECT_EQ(grid.CellBackColor(80000, 1), RGB(255, 0, 0));
    // One request came from painting, one from reading row 70000 and one from writing row 80000;
    // the later reads of row 80000 add none.
    EXPECT_EQ(asked.size(), 3u);

    // Scrolled to the end, the last row is fetched and drawn.
    ASSERT_TRUE(grid.SetTopRow(100000));
    const QImage picture = widget->grab().toImage();
    EXPECT_TRUE(grid.RowIsVisible(100000));
    EXPECT_EQ(asked.back().second, 100000);
    // The handler sets this red background during the fetch, so finding it in the picture shows
    // that the rows were fetched before they were drawn, in the same paint.
    const CRect last = grid.CellRect(100000, 1);
    EXPECT_EQ(QColor(picture.pixel(last.left + 1, last.top + 1)), QColor(255, 0, 0));

    const size_t before = asked.size();
    // Tabs separate the cells, so column 0 gets "added", column 1 is empty and column 2 gets "x".
    // The new row's index is 100001, after the last pending one.
    ASSERT_TRUE(grid.AddItem("added\t\tx"));
    EXPECT_EQ(grid.TextMatrix(100001, 0), "added");
    grid.Clear();
    // Row 50000 was never fetched, yet after Clear it reads as empty and asks for nothing:
    // clearing also ends the pending state.
    EXPECT_EQ(grid.TextMatrix(50000, 0), "");
    EXPECT_EQ(grid.Rows(), 100002);
    EXPECT_EQ(asked.size(), before);
}

TEST_F(VbCommonControlsTest, ListViewKeysSubItemsSortingClicksAndChecks) {
    VbListView& list = *form.ListView("ListView1");
    list.AddColumn("#", 700);
    list.AddColumn("Start Time", 1800);
    // A column of zero width still holds its text, as the check of "Rec 7 1 0" shows.
    list.AddColumn("RecId", 0);
    auto* tree = WindowWidget(&list)->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    // 700 / 15 is 46.67, and the fraction is dropped.
    EXPECT_EQ(tree->header()->sectionSize(0), 46); // 700 twips
    EXPECT_EQ(tree->header()->sectionSize(1), 120);

    const char* times[] = {"01/02/2001 10:00:00", "01/01/2001 09:00:00", "01/03/2001 08:00:00"};
    for (int i = 0; i < 3; ++i) {
        const auto added = list.AddItem("00000" + std::to_string(i), "k" + std::to_string(i));
        ASSERT_TRUE(added.ok());
        list.SetItemText(added.value, 1, times[i]);
        list.SetItemText(added.value, 2, "Rec 7 " + std::to_string(i) + " 0");
    }
    // Keys are compared without regard to case, so "K1" collides with "k1". The refused item is
    // not added, and the count stays at 3.
    EXPECT_EQ(list.AddItem("dup", "K1").error, vbErrKeyNotUnique);
    EXPECT_EQ(list.ItemCount(), 3);
    EXPECT_EQ(list.IndexOfKey("K2"), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(2).toStdString(), "Rec 7 1 0");

    // Each column click sorts by that column, flipping the order, as the results window does.
    list.onColumnClick = [&](int column) {
        list.SetSortKey(column);
        list.SetSortOrder(list.SortOrder() == VbSortOrder::Ascending ? VbSortOrder::Descending
                                                                     : VbSortOrder::Ascending);
        list.SetSorted(true);
    };
    list.SelectItem(0);
    QTest::mouseClick(tree->header()->viewport(), Qt::LeftButton, {},
                      QPoint(tree->header()->sectionViewportPosition(1) + 5, 5));
    mor::afx::test::Pump();
    // By start time, descending, the rows are k2, k0, k1. The selected k0 therefore moves from
    // index 0 to index 1.
    EXPECT_EQ(list.ItemKey(0), "k2") << "descending by start time";
    EXPECT_EQ(list.ItemKey(2), "k1");
    EXPECT_EQ(list.SelectedItem(), 1) << "the selected row moved with its row";
    list.ClickColumn(1);
    EXPECT_EQ(list.ItemKey(0), "k1") << "then ascending";
    EXPECT_EQ(tree->topLevelItem(0)->text(1).toStdString(), "01/01/2001 09:00:00");

    // A click on a row.
    std::vector<int> clicked;
    list.onItemClick = [&](int index) { clicked.push_back(index); };
    const QRect second = tree->visualItemRect(tree->topLevelItem(1));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second.center());
    mor::afx::test::Pump();
    EXPECT_EQ(clicked, std::vector<int>{1});
    EXPECT_EQ(list.SelectedItem(), 1);
    // Clearing removes the rows only; the three columns remain.
    list.ClearItems();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(list.ColumnCount(), 3);
}

TEST_F(VbCommonControlsTest, SortedCheckListKeepsItsOrderAndChecks) {
    VbCheckList& words = *form.CheckList("List1");
    for (const char* w : {"VOID", "cancel", "No Sale", "REFUND", "Cancel"}) {
        words.AddItem(w);
    }
    std::vector<std::string> order;
    for (int i = 0; i < words.ListCount(); ++i) {
        order.push_back(words.List(i));
    }
    // Sorting ignores case; a plain byte order would put "cancel" last. The two spellings count as
    // equal for sorting, yet both are kept, in the order they were added.
    EXPECT_EQ(order, (std::vector<std::string>{"cancel", "Cancel", "No Sale", "REFUND", "VOID"}));
    std::vector<int> checked;
    words.onItemCheck = [&](int index) { checked.push_back(index); };
    // A person's click on the box of "REFUND".
    auto* tree = WindowWidget(&words)->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isHeaderHidden());
    // Changing the item's state in the tree goes through the widget's own change signal, so the
    // control hears of it as it would of a click.
    tree->topLevelItem(3)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(checked, std::vector<int>{3});
    EXPECT_TRUE(words.Selected(3));
    // From code: no event.
    words.SetSelected(0, true);
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(checked, std::vector<int>{3});
    EXPECT_TRUE(words.SetListIndex(2));
    EXPECT_EQ(words.ListIndex(), 2);
}

TEST_F(VbCommonControlsTest, ProgressBarRefusesValuesOutsideItsRange) {
    VbProgressBar& bar = *form.ProgressBar("ProgressBar1");
    EXPECT_EQ(bar.SetValue(40), vbErrNone);
    EXPECT_EQ(bar.ShownPosition(), 40);
    // A refused value returns an error code and leaves the old value of 40 in place; nothing is
    // clamped here, unlike in the up-down.
    EXPECT_EQ(bar.SetValue(101), vbErrInvalidPropertyValue);
    EXPECT_EQ(bar.SetValue(-1), vbErrInvalidPropertyValue);
    EXPECT_EQ(bar.Value(), 40);
    EXPECT_EQ(bar.SetMax(0), vbErrInvalidPropertyValue);
    // A maximum below the current value is accepted and pulls the value down with it, from 40 to
    // 30.
    EXPECT_EQ(bar.SetMax(30), vbErrNone);
    EXPECT_EQ(bar.Value(), 30);
    EXPECT_EQ(ErrorText(vbErrInvalidPropertyValue), "Invalid property value");
}

TEST_F(VbCommonControlsTest, MonthViewTakesADayAndTellsOfAClick) {
    VbMonthView& calendar = *form.MonthView("Calendar1");
    EXPECT_TRUE(calendar.SetValue({2000, 2, 29}));
    // 2001 is not a leap year, so the day does not exist; the call fails and the earlier date
    // stays.
    EXPECT_FALSE(calendar.SetValue({2001, 2, 29}));
    EXPECT_EQ(calendar.Value(), (VbDate{2000, 2, 29}));
    auto* widget = WindowWidget(&calendar)->findChild<QCalendarWidget*>();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->selectedDate(), QDate(2000, 2, 29));
    std::vector<VbDate> clicked;
    calendar.onDateClick = [&](const VbDate& d) { clicked.push_back(d); };
    // A click both moves the value and raises onDateClick once.
    calendar.ClickDay({2000, 3, 1});
    EXPECT_EQ(clicked, std::vector<VbDate>{(VbDate{2000, 3, 1})});
    EXPECT_EQ(calendar.Value(), (VbDate{2000, 3, 1}));
}

TEST_F(VbCommonControlsTest, UpDownStepsItsBuddyWithinItsRange) {
    VbUpDown& hours = *form.UpDown("UpDownH");
    hours.SetRange(0, 23);
    hours.SetValue(12);
    CWnd* buddy = form.Control("Text4");
    // The buddy's text is rewritten whenever the value changes, from code as well as by an arrow.
    EXPECT_EQ(buddy->GetWindowText(), "12");
    int changes = 0;
    hours.onChange = [&] { ++changes; };
    auto* up = WindowWidget(&hours)->findChild<QToolButton*>("up");
    ASSERT_NE(up, nullptr);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(hours.Value(), 13);
    EXPECT_EQ(buddy->GetWindowText(), "13");
    // From 13 the steps go to 18 and then to 23, which is exactly the maximum; the step down
    // returns to 18.
    hours.SetIncrement(5);
    hours.ClickArrow(+1);
    hours.ClickArrow(+1);
    EXPECT_EQ(hours.Value(), 23) << "kept at Max without Wrap";
    hours.ClickArrow(-1);
    EXPECT_EQ(hours.Value(), 18);
    // The handler was set after SetValue(12), so the four changes are 13, 18, 23 and 18.
    EXPECT_EQ(changes, 4);
    // A value from code that is too high is clamped to the maximum instead of being refused.
    hours.SetValue(40);
    EXPECT_EQ(hours.Value(), 23);
}

TEST_F(VbCommonControlsTest, ComboBoxOfAListTakesOnlyItsEntries) {
    VbComboBox& op = *form.ComboBox("cboOperator", 0);
    for (const char* o : {"=", ">=", "<="}) {
        op.AddItem(o);
    }
    EXPECT_EQ(op.ListCount(), 3);
    EXPECT_TRUE(op.SetText("="));
    EXPECT_EQ(op.ListIndex(), 0);
    // A text that is not in the list is refused, and the entry chosen before stays.
    EXPECT_FALSE(op.SetText("<>"));
    EXPECT_EQ(op.Text(), "=");
    int clicks = 0;
    op.onClick = [&] { ++clicks; };
    auto* widget = WindowWidget(&op)->findChild<QComboBox*>();
    ASSERT_NE(widget, nullptr);
    widget->setCurrentIndex(2);
    // Qt emits activated only for a choice made by the user, so the test emits it by hand after
    // setting the index. The count of one shows that setCurrentIndex alone raises no click.
    emit widget->activated(2); // a person's choice
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(op.Text(), "<=");
    EXPECT_TRUE(op.SetListIndex(1));
    EXPECT_EQ(clicks, 2) << "setting ListIndex clicks too";
    EXPECT_FALSE(op.SetListIndex(3));
    // The later entries move up, so ">=" goes from index 1 to index 0.
    EXPECT_TRUE(op.RemoveItem(0));
    EXPECT_EQ(op.List(0), ">=");
}

TEST_F(VbCommonControlsTest, TextWidthMeasuresInTwipsOfTheFont) {
    const VbFont font;
    const int m = TextWidth(font, "M");
    EXPECT_GT(m, 0);
    // Widths are whole pixels turned into twips, so they are multiples of 15.
    EXPECT_EQ(m % kTwipsPerPixel, 0);
    // Two pixels of slack allow for ten letters measured together differing slightly from ten
    // times one.
    EXPECT_NEAR(TextWidth(font, std::string(10, 'M')), 10 * m, 2 * kTwipsPerPixel);
    // The "- 1" makes this "at least as wide", since a font may draw bold text at the same width.
    EXPECT_GT(TextWidth(VbFont{.bold = true}, "Motion"), TextWidth(font, "Motion") - 1);
    EXPECT_EQ(TextWidth(font, ""), 0);
    EXPECT_GT(TextHeight(font, ""), 0);
    EXPECT_EQ(form.TextWidth("  9999"), TextWidth(font, "  9999"));
}

TEST_F(VbCommonControlsTest, APictureOfTheFormFilled) {
    VbFlexGrid& grid = *form.FlexGrid("Grid");
    grid.SetCols(3);
    grid.SetRows(3);
    grid.SetTextMatrix(0, 0, "Start Time");
    grid.SetTextMatrix(0, 1, "Cam");
    grid.SetTextMatrix(0, 2, "Type");
    grid.SetTextMatrix(1, 0, "[0] 05/08/2000 12:00:04 AM");
    grid.SetTextMatrix(1, 1, "1,4");
    grid.SetTextMatrix(1, 2, "Alarm");
    // The extra 120 twips leave 8 pixels of room beside the text.
    grid.SetColWidth(0, form.TextWidth("[0] 05/08/2000 12:00:04 AM") + 120);
    grid.SetRow(1);
    grid.SetColSel(2);
    VbListView& list = *form.ListView("ListView1");
    list.AddColumn("#", 700);
    list.AddColumn("Text", 3000);
    list.SetItemText(list.AddItem("000000").value, 1, "VOID");
    form.ProgressBar("ProgressBar1")->SetValue(60);
    form.UpDown("UpDownH")->SetValue(12);
    form.CheckList("List1")->AddItem("VOID");
    form.CheckList("List1")->AddItem("NO SALE");
    // The list sorts itself, so "NO SALE" takes index 0 although it was added second, and the
    // check goes to "VOID".
    form.CheckList("List1")->SetSelected(1, true);
    form.ComboBox("cboOperator", 0)->AddItem("=");
    form.ComboBox("cboOperator", 0)->SetListIndex(0);
    mor::afx::test::Pump();
    // Only a failure to draw anything fails the test; the saved picture is not compared with
    // another.
    const QImage picture = WindowWidget(&form)->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    picture.save(QString::fromStdString(std::string(MOR_TEST_OUTPUT_DIR) + "/common-controls.png"));
}

} // namespace

namespace {

TEST_F(VbCommonControlsTest, ListViewCellsKeepTheirTextColoursThroughASort) {
    VbListView& list = *form.ListView("ListView1");
    list.AddColumn("Time", 1500);
    list.AddColumn("Vehicle", 1500);
    auto* tree = WindowWidget(&list)->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    // Added in reverse order, so that the sort below has to swap the two rows.
    list.AddItem("b", "Rec0");
    list.AddItem("a", "Rec1");
    list.SetItemText(0, 1, "V12");
    constexpr uint32_t kRed = 0x6464FF; // red 255, green 100, blue 100
    EXPECT_TRUE(list.SetItemForeColor(0, 0, kRed));
    EXPECT_TRUE(list.SetItemForeColor(0, 1, kRed));
    EXPECT_FALSE(list.SetItemForeColor(2, 0, kRed)) << "no such row";
    EXPECT_FALSE(list.SetItemForeColor(0, 2, kRed)) << "no such column";
    EXPECT_EQ(tree->topLevelItem(0)->foreground(1).color(), QColor(255, 100, 100));
    // A cell that was never coloured reports no value, which keeps it apart from one set to black.
    EXPECT_EQ(list.ItemForeColor(1, 0), std::nullopt);

    // Sorted by the first column, the coloured row moves and keeps its colour.
    list.SetSortKey(0);
    // Turning sorting on reorders the rows at once: "a" comes first and the coloured "b" moves to
    // index 1.
    list.SetSorted(true);
    ASSERT_EQ(list.ItemKey(1), "Rec0");
    EXPECT_EQ(list.ItemForeColor(1, 1), kRed);
    EXPECT_EQ(tree->topLevelItem(1)->foreground(0).color(), QColor(255, 100, 100));
    // Row 0 held the coloured item before the sort; no brush may remain behind for the item that
    // now stands there.
    EXPECT_EQ(tree->topLevelItem(0)->foreground(0).style(), Qt::NoBrush);
}

TEST_F(VbCommonControlsTest, ATextBoxChangeIsToldByItsName) {
    std::vector<std::string> changed;
    form.onControlChange = [&](const std::string& name, int index) {
        changed.push_back(name + " " + std::to_string(index));
    };
    // Setting the text from code raises the change event too, exactly once, with index -1 because
    // the box is not in a control array.
    form.Control("Text4")->SetWindowText("12");
    EXPECT_EQ(changed, std::vector<std::string>{"Text4 -1"});
}

} // namespace
