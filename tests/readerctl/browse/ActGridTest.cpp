// The activity grid editor on real offscreen windows: the grid's bit layout, both modes, both
// brushes at every edge, the change question answered from a script, OK and Cancel, the grids
// that arrive late, the arrays handed to the container, and the counts the editor refuses.
#include "readerctl/browse/DiskBrowseFixture.h"

#include "platform/vb/VbListBox.h"
#include "readerctl/browse/clsActGrid.h"
#include "readerctl/browse/frmActGrid.h"

#include "platform/afx/qt/AfxQt.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <gtest/gtest.h>

#include <set>

namespace mor::readerctl::test {
namespace {

// Opens the activity grid editor through the command rows of the browser and plays both sides:
// SendDataBlk1 delivers the grids that the unit would send, while presses and button clicks stand
// for the user. Results are read from the editor's grids, the motion search tables or the events
// that the control recorded. In zone mode each camera's grid is asked for first and filled when
// its answer comes, so tests send the grids in the order of the requests. OK and Cancel close the
// editor, and the reference to it must not be used after that.
TEST(ActGridLayout, RowsAreBigEndianWordsWithColumnZeroAtTheTop) {
    struct Case {
        const char* name;
        int row, column;
        int byte;
        uint8_t value;
    };
    // A cell lies in byte 2 * row + column / 8, under the bit 0x80 >> (column % 8). Row 3, column
    // 8 gives byte 6 + 1 = 7 and bit 0x80.
    const Case cases[] = {
        {"byte 0 = 0x80 is row 0, column 0", 0, 0, 0, 0x80},
        {"byte 1 = 0x01 is row 0, column 15", 0, 15, 1, 0x01},
        {"byte 31 = 0x01 is row 15, column 15", 15, 15, 31, 0x01},
        {"column 8 is the top bit of the second byte", 3, 8, 7, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsActGrid grid;
        grid.SetActGrid(c.byte, c.value);
        EXPECT_EQ(grid.GetGrid(c.row, c.column), 1);
        // Counting over all 256 cells shows that the byte enabled this one cell and no other.
        int enabled = 0;
        for (int r = 0; r < 16; ++r) {
            for (int col = 0; col < 16; ++col) {
                enabled += grid.GetGrid(r, col);
            }
        }
        EXPECT_EQ(enabled, 1);
        // The same case the other way round: setting the cell must produce the byte.
        clsActGrid written;
        written.SetGrid(c.row, c.column, 1);
        EXPECT_EQ(written.ActGrid(c.byte), c.value);
    }
    clsActGrid grid;
    // A grid has 32 bytes, so 32 is the first index past the end: the write is dropped and the
    // read gives 0.
    grid.SetActGrid(32, 0xFF);
    EXPECT_EQ(grid.ActGrid(32), 0);
}

class ActGridTest : public DiskBrowseFixture {
protected:
    // Command 140 takes the number of cameras as its first value. The helper expects an editor to
    // appear, so the test of refused counts runs the command itself.
    frmActGrid& OpenZones(int32_t cameras) {
        for (const CommandRow& r : browse->Commands()) {
            if (r.command == 140) {
                (void)r.act(control, {140, cameras, 0, {}});
            }
        }
        frmActGrid* editor = browse->ActGridWindow();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    frmActGrid& OpenMotion(uint8_t playCamera) {
        // Command 149 gets no camera in its arguments; the editor takes the one to start with from
        // this stored property, so it has to be set first.
        control.stored["PlayCamera"] = com::Variant::Byte(playCamera);
        for (const CommandRow& r : browse->Commands()) {
            if (r.command == 149) {
                (void)r.act(control, {149, 0, 0, {}});
            }
        }
        frmActGrid* editor = browse->ActGridWindow();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    // Only the first byte differs from zero, so 0x80 means row 0, column 0 and 0x40 means row 0,
    // column 1.
    static std::vector<uint8_t> Grid(uint8_t first) {
        std::vector<uint8_t> bytes(32, 0);
        bytes[0] = first;
        return bytes;
    }
    std::vector<row::GenericStringDataCommand> Requests() const {
        return control.events.Of<row::GenericStringDataCommand>();
    }
    // The enabled cells of a grid.
    static std::set<std::pair<int, int>> Enabled(const clsActGrid& grid) {
        // A set holds each cell once, so its size is the number of enabled cells.
        std::set<std::pair<int, int>> cells;
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                if (grid.GetGrid(r, c)) {
                    cells.insert({r, c});
                }
            }
        }
        return cells;
    }
    // Gives the editor's own grid and not a copy, so it shows later edits and is valid only while
    // the editor is open.
    static clsActGrid& GridOf(frmActGrid& editor, uint8_t camera) {
        clsActGrid* grid = nullptr;
        EXPECT_EQ(editor.GetCamActGrid(camera, grid), 1);
        return *grid;
    }
};

TEST_F(ActGridTest, OpeningAsksForCameraOneAndShowsItsGridWhenItComes) {
    frmActGrid& editor = OpenZones(4);
    // Live look-in first, then the request for camera index 0 and its full-screen showing.
    ASSERT_FALSE(customs.empty());
    EXPECT_EQ(customs[0].command, 114);
    const auto asked = Requests();
    ASSERT_EQ(asked.size(), 1u);
    // Command 4 asks for a grid, with the camera index counted from 0 as the first value.
    EXPECT_EQ(asked[0].command, 4);
    EXPECT_EQ(asked[0].str, "Activity Grid");
    EXPECT_EQ(asked[0].val1, 0);
    EXPECT_EQ(control.stored["Full_Screen_Mode"].ToLong().value(), 1);
    EXPECT_TRUE(control.unitLink.Requests().IsSet(RequestFlag::Quality121));
    EXPECT_EQ(control.display.Layout().GridImageRequested, -1);
    std::vector<int16_t> commands;
    for (const auto& c : control.events.Of<row::GenericCommand>()) {
        commands.push_back(c.command);
    }
    // The request's showing, then the second selection of Init showing camera 1 again.
    EXPECT_EQ(commands, (std::vector<int16_t>{19, 17, 18, 18}));
    // The next decoded field becomes the grid's picture, under the cells.
    ASSERT_NE(control.display.ActivityGrid(), nullptr);
    vb::VbPictureBox field;
    field.SetPictureSize(64, 48);
    field.SetBackColor(RGB(0, 0, 200));
    control.display.ActivityGrid()->TakeGridPicture(field);
    // The cells start at y = 1, so a point at y = 0.5 lies above them and shows the bare picture.
    EXPECT_EQ(editor.Picture()->Point(8, 0.5), RGB(0, 0, 200));
    browse->SendDataBlk1(Grid(0x80));
    EXPECT_EQ(GridOf(editor, 0).GetGrid(0, 0), 1);
    // x counts columns and y counts rows plus 1: (0.5, 1.5) is the middle of row 0, column 0,
    // which 0x80 enables, and (1.5, 1.5) is column 1, which stays disabled.
    EXPECT_EQ(editor.Picture()->Point(0.5, 1.5), frmActGrid::kEnabledColour);
    EXPECT_EQ(editor.Picture()->Point(1.5, 1.5), frmActGrid::kDisabledColour);
    EXPECT_EQ(editor.GetMaxCam(), 4);
}

// The editor is a window of its own owned by the container's window, in both modes: the system
// keeps it above its owner, so the control's cells are never painted over it.
TEST_F(ActGridTest, TheEditorIsOwnedByTheContainersWindow) {
    CWnd container;
    ASSERT_TRUE(container.CreateEx(0, nullptr, "Container", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                   CRect(0, 0, 740, 620), nullptr, 0));
    DiskBrowseHooks hooks;
    hooks.custom = [](int16_t, int32_t, int32_t) { return 0; };
    hooks.containerWindow = [&container] { return &container; };
    // Replaces the fixture's browser by one whose hook names a real container window.
    browse = std::make_unique<DiskBrowse>(control, std::move(hooks));
    for (bool motion : {true, false}) {
        SCOPED_TRACE(motion ? "motion search" : "active zones");
        frmActGrid& editor = motion ? OpenMotion(0) : OpenZones(4);
        // For a popup window GetParent returns the owner, so this check and the next together show
        // a window that is owned but not a child.
        EXPECT_EQ(editor.GetParent(), &container);
        EXPECT_EQ(editor.GetTopLevelParent(), &editor) << "a window of its own, not a child";
        EXPECT_TRUE(editor.IsWindowVisible());
        // Closes the editor, so the next mode opens a new one.
        editor.ClickButton("cmdCancel");
    }
    // The hook refers to the local container, so the browser must go before that window does.
    browse.reset();
    container.DestroyWindow();
}

TEST_F(ActGridTest, LateGridBytesGoToTheCameraThatAskedAndUnaskedOnesAreDropped) {
    frmActGrid& editor = OpenZones(3);
    editor.ChooseCamera(1); // camera 2 is asked for too
    // Two requests are now open, and neither has been answered.
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(editor.CurrentCamera(), 1);
    // Camera 1's answer arrives while camera 2 is current.
    browse->SendDataBlk1(Grid(0x80));
    // The second answer goes to the second camera asked for. Answers carry no camera here and are
    // matched by the order of the requests.
    browse->SendDataBlk1(Grid(0x40));
    EXPECT_EQ(GridOf(editor, 0).ActGrid(0), 0x80);
    EXPECT_EQ(GridOf(editor, 1).ActGrid(0), 0x40);
    browse->SendDataBlk1(Grid(0xFF)); // nobody asked
    EXPECT_EQ(GridOf(editor, 0).ActGrid(0), 0x80);
    EXPECT_EQ(GridOf(editor, 1).ActGrid(0), 0x40);
    // Camera 3 was never chosen, so no request was made for it and its grid is still empty.
    EXPECT_EQ(GridOf(editor, 2).ActGrid(0), 0);
}

TEST_F(ActGridTest, BrushesChangeExactlyTheirCellsAtEveryEdge) {
    struct Case {
        const char* name;
        int brush;
        int row, column;
        size_t cells;
        // A {row, column} pair that the brush must reach, in the wrapping cases on the far side of
        // the grid. The press at row 7, column 15 covers rows 6 to 8 and columns 14, 15 and 0, so
        // it includes {8, 0}.
        std::pair<int, int> wrapped;
    };
    const Case cases[] = {
        {"single cell", 0, 0, 0, 1, {0, 0}},
        {"row 15", 1, 15, 3, 16, {15, 0}},
        {"column 0", 2, 4, 0, 16, {15, 0}},
        {"3x3 at the top left wraps to row 15 and column 15", 3, 0, 0, 9, {15, 15}},
        {"3x3 at row 7, column 15 wraps to column 0", 3, 7, 15, 9, {8, 0}},
        {"3x3 at the bottom right wraps to row 0", 3, 15, 15, 9, {0, 0}},
    };
    frmActGrid& editor = OpenZones(1);
    browse->SendDataBlk1(Grid(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty grid, so that the count is that of one press.
        editor.ClickButton("cmdDisAll");
        editor.SetButtonValue("optActChoice", 0, true);
        editor.SetButtonValue("optBrush", c.brush, true);
        // Aims at the middle of the cell; the extra 1 in y skips the strip above the cells. Row
        // 15, column 3 becomes (3.5, 16.5).
        editor.PressCell(float(c.column) + 0.5f, float(c.row) + 1.5f);
        const auto cells = Enabled(GridOf(editor, 0));
        EXPECT_EQ(cells.size(), c.cells);
        EXPECT_TRUE(cells.count(c.wrapped));
        EXPECT_EQ(editor.Picture()->Point(c.wrapped.second + 0.5, c.wrapped.first + 1.5),
                  frmActGrid::kEnabledColour);
    }
    // Presses outside the cells change nothing.
    editor.ClickButton("cmdDisAll");
    // The cells cover x from 0 to 16 and y from 1 to 17. The three points lie above, below and to
    // the right of that area.
    for (auto [x, y] : {std::pair{3.5f, 0.5f}, {3.5f, 17.2f}, {16.2f, 4.5f}}) {
        editor.PressCell(x, y);
    }
    EXPECT_TRUE(Enabled(GridOf(editor, 0)).empty());
    // Enable All enables every cell whatever the edit mode says.
    editor.SetButtonValue("optActChoice", 1, true);
    editor.ClickButton("cmdEnAll");
    EXPECT_EQ(Enabled(GridOf(editor, 0)).size(), 256u);
}

TEST_F(ActGridTest, TheChangeQuestionAndOkHandOnlySavedGridsInCameraOrder) {
    frmActGrid& editor = OpenZones(3);
    browse->SendDataBlk1(Grid(0));
    afx::ScriptedPrompts prompts;
    // Camera 1: edited, then left with Yes: saved.
    editor.PressCell(0.5f, 1.5f);
    EXPECT_TRUE(editor.Control("cmdSave")->IsWindowVisible());
    // The answer is scripted first, because the question comes up inside ChooseCamera.
    prompts.AnswerMessageBox(IDYES);
    editor.ChooseCamera(2);
    browse->SendDataBlk1(Grid(0));
    // Camera 3: saved with Save Change, then edited and left with No.
    editor.PressCell(15.5f, 16.5f);
    editor.ClickButton("cmdSave");
    // This cell is row 0, column 1, which is bit 0x40 of the first grid byte.
    editor.PressCell(1.5f, 1.5f);
    prompts.AnswerMessageBox(IDNO);
    editor.ChooseCamera(1);
    browse->SendDataBlk1(Grid(0));
    ASSERT_EQ(prompts.Messages().size(), 2u);
    EXPECT_EQ(prompts.Messages()[0].text, "Save change? ");
    EXPECT_EQ(prompts.Messages()[0].caption, "Message");
    editor.ClickButton("cmdOK");
    const auto blocks = control.events.Of<row::UpLoadDataBlk>();
    // Two blocks for three cameras: the second was opened but never edited or saved, so it is left
    // out.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].cmdtype, 1);
    // The camera index comes first and the 32 grid bytes follow, so grid byte n is at n + 1 and
    // blkData[32] is the last one.
    ASSERT_EQ(blocks[0].blkData.size(), 33u);
    EXPECT_EQ(blocks[0].blkData[0], 0);
    EXPECT_EQ(blocks[0].blkData[1], 0x80); // row 0, column 0
    EXPECT_EQ(blocks[1].blkData[0], 2);
    // Saved before the later edit, which No did not save: both cells went with it.
    EXPECT_EQ(blocks[1].blkData[32], 0x01);
    EXPECT_EQ(blocks[1].blkData[1], 0x40);
    EXPECT_EQ(browse->ActGridWindow(), nullptr);
}

TEST_F(ActGridTest, MotionOkSetsTheMaskAndGridsAndCancelKeepsBoth) {
    MotionSearch& search = MotionSearchTables();
    // Bit 2, a camera other than the one edited below, so the test can tell a kept mask from a new
    // one.
    search.MotionSearchCameraMask = 4;
    search.MotionSearchGrids[5][0] = 0x80;
    frmActGrid& editor = OpenMotion(5);
    EXPECT_TRUE(editor.MotionSearchMode());
    EXPECT_EQ(editor.GetWindowText(), "Motion Search Grid Setup");
    EXPECT_EQ(editor.CurrentCamera(), 5);
    EXPECT_EQ(GridOf(editor, 5).ActGrid(0), 0x80);
    // Row 0, column 15 is the lowest bit of byte 1. Cancel must leave that byte 0 in the tables,
    // so the editor works on its own copy.
    editor.PressCell(15.5f, 1.5f);
    editor.ClickButton("cmdCancel");
    EXPECT_EQ(search.MotionSearchCameraMask, 4);
    EXPECT_EQ(search.MotionSearchGrids[5][1], 0);
    EXPECT_EQ(browse->ActGridWindow(), nullptr);

    frmActGrid& again = OpenMotion(5);
    again.PressCell(15.5f, 1.5f);
    again.ClickButton("cmdOK");
    // 1 << 5 = 32, the edited camera alone; the earlier 4 is replaced and not merged.
    EXPECT_EQ(search.MotionSearchCameraMask, 32);
    EXPECT_EQ(search.MotionSearchGrids[5][0], 0x80);
    EXPECT_EQ(search.MotionSearchGrids[5][1], 0x01);
    // In this mode OK only fills the search tables; nothing is handed to the container for upload.
    EXPECT_TRUE(control.events.Of<row::UpLoadDataBlk>().empty());
}

// The motion grid shows its camera alone whatever the screen showed: the single view at size 1
// is left as it is, anything else (a multi-cell layout, another size) is changed and the
// container told with GenericCommand 19 then 17, before the camera's own 18.
TEST_F(ActGridTest, TheGridShowsItsCameraAloneAndTellsTheContainerOfAChange) {
    struct Case {
        const char* name;
        bool pal;
        uint8_t sizeCode; // as Full_Screen_Mode reads it
        bool singleView;
        std::vector<int16_t> commands;
    };
    const Case cases[] = {
        {"a mosaic, Full_Screen_Mode never put (reads 0)", true, 0, false, {19, 17, 18}},
        {"a mosaic set after Full_Screen_Mode 1", true, 1, false, {19, 17, 18}},
        {"an NTSC mosaic after Full_Screen_Mode 1", false, 11, false, {19, 17, 18}},
        {"the single view at size 2", true, 2, true, {19, 17, 18}},
        {"the single view at size 1", true, 1, true, {18}},
        {"the NTSC single view at size 1 (reads 11)", false, 11, true, {18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The control is shared by all cases, so its events and layouts are cleared to count only
        // those of this opening.
        control.events.rows.clear();
        control.display.layouts.clear();
        SourceState source = control.Source();
        source.isPal = c.pal;
        control.SetSource(source);
        control.display.SetFullScreenSizeCode(c.sizeCode);
        control.display.Layout().SingleView = c.singleView ? 1 : 0;
        control.stored["Full_Screen_Mode"] = com::Variant::Byte(1); // the saved value misleads
        frmActGrid& editor = OpenMotion(5);
        std::vector<int16_t> commands;
        for (const auto& command : control.events.Of<row::GenericCommand>()) {
            commands.push_back(command.command);
        }
        EXPECT_EQ(commands, c.commands);
        // Whatever was shown before, the size ends at 1, which reads as 1 on PAL and as 1 + 10 =
        // 11 on NTSC.
        EXPECT_EQ(FullScreenMode(), c.pal ? 1 : 11);
        EXPECT_EQ(control.StoredProperty("PlayCamera").ToLong().value(), 5);
        EXPECT_EQ(control.display.Layout().SingleView, 1);
        ASSERT_FALSE(control.display.layouts.empty());
        EXPECT_EQ(control.display.layouts.back(), 0);
        // Another camera picked in the editor: the single view stays, with that camera.
        control.events.rows.clear();
        editor.ChooseCamera(9);
        // A single event this time: the view is already the single one at size 1, so only the
        // camera changes.
        EXPECT_EQ(control.events.Of<row::GenericCommand>().size(), 1u);
        EXPECT_EQ(control.StoredProperty("PlayCamera").ToLong().value(), 9);
        editor.ClickButton("cmdCancel");
    }
}

TEST_F(ActGridTest, CountsOutsideOneToSixteenAreRefused) {
    // The first values outside the allowed range on either side, as 1 and 16 are still accepted.
    for (int32_t cameras : {0, 17}) {
        SCOPED_TRACE(cameras);
        for (const CommandRow& r : browse->Commands()) {
            if (r.command == 140) {
                (void)r.act(control, {140, cameras, 0, {}});
            }
        }
        EXPECT_EQ(browse->ActGridWindow(), nullptr);
        EXPECT_TRUE(Requests().empty());
    }
    // A camera beyond the table does not stop the motion editor: it opens at camera 0, with its
    // fixed count of 16.
    frmActGrid& editor = OpenMotion(20);
    EXPECT_EQ(editor.CurrentCamera(), 0);
    EXPECT_EQ(editor.GetMaxCam(), 16);
}

// Every caption of the editor shows whole in its control's font: "Single cell" is not cut to
// "Single cel", nor any other option, frame, label or button.
TEST_F(ActGridTest, EveryCaptionShowsWhole) {
    frmActGrid& editor = OpenMotion(0);
    // Widget sizes and fonts are read below, so the window has to be up and laid out first.
    afx::test::PumpUntil([&] { return editor.IsWindowVisible(); });
    QWidget* window = afx::WindowWidget(&editor);
    ASSERT_NE(window, nullptr);
    int looked = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QFontMetrics metrics = w->fontMetrics();
        const QStyle* style = w->style();
        QString text;
        int needed = 0;
        if (auto* option = qobject_cast<QRadioButton*>(w)) {
            // A radio button needs room for its round mark and the gap beside it as well as for
            // the text, and both depend on the style in use.
            text = option->text();
            needed = metrics.horizontalAdvance(text) +
                     style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
                     style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            text = button->text();
            // Buttons and frames get a fixed allowance in pixels for their borders, 6 here and 12
            // for a frame title.
            needed = metrics.horizontalAdvance(text) + 6;
        } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            text = frame->title();
            needed = metrics.horizontalAdvance(text) + 12;
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            needed = metrics.horizontalAdvance(text);
        } else {
            continue;
        }
        if (text.trimmed().isEmpty()) {
            continue;
        }
        ++looked;
        EXPECT_LE(needed, w->width()) << "\"" << text.toStdString() << "\" is cut";
        // A caption can fit its own control and still be cut off if the control reaches past the
        // window, so the lower right corner is checked too.
        EXPECT_TRUE(window->rect().contains(w->mapTo(window, w->rect().bottomRight())))
            << "\"" << text.toStdString() << "\" runs past the window";
    }
    // Guards against a check that passes because it found no widgets to measure.
    EXPECT_GE(looked, 14);
    editor.ClickButton("cmdCancel");
}

TEST_F(ActGridTest, ScreenshotOfTheEditor) {
    frmActGrid& editor = OpenZones(8);
    std::vector<uint8_t> bytes(32);
    for (int r = 0; r < 16; ++r) {
        // In rows 4 to 11 the bytes 0x0F 0xF0 enable columns 4 to 11, which gives a square of 8 x
        // 8 cells in the middle.
        bytes[size_t(2 * r)] = r >= 4 && r < 12 ? 0x0F : 0x00;
        bytes[size_t(2 * r + 1)] = r >= 4 && r < 12 ? 0xF0 : 0x00;
    }
    browse->SendDataBlk1(bytes);
    editor.SetButtonValue("optBrush", 3, true);
    // The 3x3 brush on row 1, column 2 fills rows 0 to 2 and columns 1 to 3, clear of the square,
    // so the picture shows both a received grid and an edit.
    editor.PressCell(2.5f, 2.5f);
    afx::test::PumpUntil([&] { return editor.IsWindowVisible(); });
    EXPECT_TRUE(editor.SaveScreenshot(Shot("activity-grid.png").string()));
}

} // namespace
} // namespace mor::readerctl::test
