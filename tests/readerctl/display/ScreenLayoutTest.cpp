// The layouts: cells, their cameras, decode sizes and picture sizes for PAL and NTSC, the
// viewport off, single view, the remapping for units of 16 cameras, the pages of 32-camera
// units and recording databases, and cameras no cell shows.

#include "afx/AfxTestSupport.h"
#include "readerctl/FakeControlContext.h"

#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/display/ScreenLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace mor::readerctl {
namespace {

// Expected place of one cell. The index is used in two directions: it picks the entry in Cells,
// and CellOfCamera for the wanted camera must give the same index back.
struct CellWant {
    int index;
    int left;
    int top;
    // Equals the top plus the shown height, so a PAL quad cell at 15 with height 254 has 269. With
    // label lines the next row starts 15 lower, at 284; in the packed size 4 it starts 2 lower,
    // from 32 to 34.
    int labelTop;
    int camera; // 0-based
};

// One row of the geometry table: the inputs up to layout, then the expected results. Rows are
// filled by position, so a field inserted in the middle shifts the values after it. The camera
// count stands last with a default of 0, so rows that don't depend on it can leave it out.
struct Case {
    const char* name;
    bool pal;
    uint8_t viewport;
    uint8_t fullScreenCode;
    uint8_t unitKind;
    bool rdbSource;
    int layout;
    int builtAs; // the caller's variable afterwards
    int cellCount;
    // Compared with the viewport size when the viewport input is non-zero, and with the decoded
    // image size when it is 0.
    int shownWidth;
    int shownHeight;
    // Size of the whole picture, not of one cell. For the PAL quad the right column starts at 350
    // and is 346 wide, and 6 more make 702; the lowest label line is at 538, and 19 more make 557.
    int pictureWidth;
    int pictureHeight;
    // May list just some of the cells; the camera count in the test body covers those left out.
    std::vector<CellWant> cells;
    // The camera count of the unit's volume list ('P' of 32 cameras: 32).
    uint8_t cameraCount = 0;
};

// The rows for layout 15 differ in how many cameras the unit has. With 16 the number is rewritten
// to 11 and cell 0 shows camera index 4; with 32 it stays 15 and cell 0 shows index 20. Kind 0x21
// gets the second result with a count of 0, while kind P depends on the count. In layout 40 the
// big cell comes last, so camera 0 is in cell 7 and the small cells start with camera 1.
const Case kCases[] = {
    {"pal quad: four cells of 346 x 254",
     true,
     1,
     0,
     0,
     false,
     1,
     1,
     4,
     346,
     254,
     702,
     557,
     {{0, 2, 15, 269, 0}, {1, 350, 15, 269, 1}, {2, 2, 284, 538, 2}, {3, 350, 284, 538, 3}}},
    {"ntsc quad: tops 15 and 255",
     false,
     1,
     0,
     0,
     false,
     1,
     1,
     4,
     346,
     225,
     702,
     499,
     {{0, 2, 15, 240, 0}, {3, 350, 255, 480, 3}}},
    {"pal sixteen at size 2",
     true,
     1,
     0,
     0,
     false,
     2,
     2,
     16,
     173,
     126,
     706,
     583,
     {{0, 2, 15, 141, 0},
      {1, 177, 15, 141, 1},
      {2, 352, 15, 141, 2},
      {3, 527, 15, 141, 3},
      {4, 2, 156, 282, 4},
      {8, 2, 297, 423, 8},
      {15, 527, 438, 564, 15}}},
    {"pal sixteen packed at size 4, no label lines",
     true,
     1,
     0,
     0,
     false,
     4,
     4,
     16,
     42,
     30,
     182,
     134,
     {{0, 2, 2, 32, 0},
      {1, 46, 2, 32, 1},
      {2, 90, 2, 32, 2},
      {3, 134, 2, 32, 3},
      {4, 2, 34, 64, 4},
      {8, 2, 66, 96, 8},
      {12, 2, 98, 128, 12}}},
    {"pal layout 40: left column, bottom row and the big cell",
     true,
     1,
     0,
     0,
     false,
     40,
     40,
     8,
     173,
     126,
     706,
     583,
     {{0, 2, 15, 141, 1},
      {1, 2, 156, 282, 2},
      {2, 2, 297, 423, 3},
      {3, 2, 438, 564, 4},
      {4, 177, 438, 564, 5},
      {5, 352, 438, 564, 6},
      {6, 527, 438, 564, 7},
      {7, 177, 15, 423, 0}}},
    {"pal single view at full-screen size 1",
     true,
     1,
     1,
     0,
     false,
     0,
     0,
     1,
     346,
     254,
     355,
     288,
     {{0, 2, 15, 269, 0}}},
    {"pal single view at full-screen size 0",
     true,
     1,
     0,
     0,
     false,
     0,
     0,
     1,
     697,
     510,
     706,
     544,
     {{0, 2, 15, 525, 0}}},
    {"viewport 0: whole pictures, cells 364 apart",
     true,
     0,
     0,
     0,
     false,
     1,
     1,
     4,
     360,
     288,
     730,
     625,
     {{0, 2, 15, 303, 0}, {1, 364, 15, 303, 1}, {2, 2, 318, 606, 2}}},
    {"a unit of 16 cameras: layout 15 built as 11 with table 2",
     true,
     1,
     0,
     0,
     false,
     15,
     11,
     4,
     346,
     254,
     702,
     557,
     {{0, 2, 15, 269, 4}, {1, 350, 15, 269, 5}, {2, 2, 284, 538, 6}, {3, 350, 284, 538, 7}}},
    {"kind 0x21 has 32 cameras: layout 15 stays, table 6",
     true,
     1,
     0,
     0x21,
     false,
     15,
     15,
     4,
     346,
     254,
     702,
     557,
     {{0, 2, 15, 269, 20}, {3, 350, 284, 538, 23}}},
    {"kind P of 32 cameras: layout 15 stays, table 6",
     true,
     1,
     0,
     'P',
     false,
     15,
     15,
     4,
     346,
     254,
     702,
     557,
     {{0, 2, 15, 269, 20}, {3, 350, 284, 538, 23}},
     32},
    {"kind P of 32 cameras: layout 31 shows cameras 17 to 32",
     true,
     1,
     0,
     'P',
     false,
     31,
     31,
     16,
     87,
     62,
     362,
     327,
     {{0, 2, 15, 77, 16}, {15, 269, 246, 308, 31}},
     32},
    {"kind P of 16 cameras: layout 15 is built as 11",
     true,
     1,
     0,
     'P',
     false,
     15,
     11,
     4,
     346,
     254,
     702,
     557,
     {{0, 2, 15, 269, 4}, {3, 350, 284, 538, 7}},
     16},
    {"layout 31 with an .RDB open: table 10, cameras 17 to 32",
     true,
     1,
     0,
     0,
     true,
     31,
     31,
     16,
     87,
     62,
     362,
     327,
     {{0, 2, 15, 77, 16}, {15, 269, 246, 308, 31}}},
};

// A row shows as its name in the test's output.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Runs once for each row of the table. The library state is reached through free functions such as
// DiskView() and so outlives the fixture, which is why it is reset both before and after a test.
class ScreenLayoutGeometry : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
    }
    void TearDown() override { ResetLibraryStateForTests(); }
    test::FakeControlContext control;
};

TEST_P(ScreenLayoutGeometry, CellsCamerasAndSizes) {
    const Case& c = GetParam();
    SourceState source;
    source.isPal = c.pal;
    source.unitKind = c.unitKind;
    source.rdbSource = c.rdbSource;
    control.SetSource(source);
    // Has to be set before LayoutScreens, since the count helps decide whether layout 15 is
    // rewritten for a kind P unit.
    DiskView().UnitCameraCount = c.cameraCount;
    ScreenLayout display(control);
    display.InitArrays();
    display.SetFullScreenSizeCode(c.fullScreenCode);
    // Written straight into the state, not through SetViewport, which would also send the
    // container a notice.
    display.Layout().Viewport = c.viewport;

    // A copy that can be changed, because LayoutScreens takes it by reference and writes back the
    // number it really built: 15 comes back as 11 for a unit of 16 cameras, while ScreenMode keeps
    // 15.
    int32_t layout = c.layout;
    display.LayoutScreens(layout);

    const ScreenLayoutState& state = display.Layout();
    EXPECT_EQ(layout, c.builtAs);
    EXPECT_EQ(state.ScreenMode, c.layout) << "the number as given";
    EXPECT_EQ(state.SingleView, c.layout == 0 ? 1 : 0);
    // Stops the test on a wrong count, before the cells are looked at one by one.
    ASSERT_EQ(state.CellCount, c.cellCount);
    EXPECT_EQ(c.viewport ? state.ViewportWidth : state.ImageWidth, c.shownWidth);
    EXPECT_EQ(c.viewport ? state.ViewportHeight : state.ImageHeight, c.shownHeight);
    EXPECT_EQ(control.picture1.ImageSize(), CSize(c.pictureWidth, c.pictureHeight));
    for (const CellWant& want : c.cells) {
        SCOPED_TRACE("cell " + std::to_string(want.index));
        const ScreenCell& cell = state.Cells.at(size_t(want.index));
        EXPECT_EQ(cell.Left, want.left);
        EXPECT_EQ(cell.Top, want.top);
        EXPECT_EQ(cell.LabelTop, want.labelTop);
        EXPECT_EQ(cell.Camera, want.camera);
        EXPECT_EQ(state.CellOfCamera[size_t(want.camera)], want.index);
    }
    // Every camera is in the cell that shows it, and no other camera is anywhere.
    int shown = 0;
    for (int camera = 0; camera < 32; ++camera) {
        const uint8_t cell = state.CellOfCamera[size_t(camera)];
        // The marker is no cell number, so it must be sorted out before the value is used as an
        // index.
        if (cell == kCameraNotShown) {
            continue;
        }
        ++shown;
        EXPECT_EQ(state.Cells[cell].Camera, camera);
    }
    // A cell holds one camera, so two cameras cannot both pass the check above with the same cell.
    // A count equal to the cell count therefore means no cell is left without its camera: for a
    // quad, 4 are found and 28 are skipped.
    EXPECT_EQ(shown, c.cellCount);
    EXPECT_EQ(control.events.Of<test::row::ChangedSize>().size(), 1u);
}

// Test names may hold only letters, digits and underscores, so other characters become
// underscores. The names must also stay unique, so two rows may not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Layouts, ScreenLayoutGeometry, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

class ScreenLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        SourceState source;
        source.isPal = true;
        control.SetSource(source);
        display.InitArrays();
    }
    void TearDown() override { ResetLibraryStateForTests(); }
    test::FakeControlContext control;
    // Built from control, so control has to be declared above it; members are built in that order
    // and destroyed in reverse.
    ScreenLayout display{control};
};

// A layout of several cameras has no one sound: the output stops and a unit's sound is held
// back until play is in step again; one camera alone keeps its sound.
TEST_F(ScreenLayoutTest, AMultiCameraLayoutStopsTheSoundAndHoldsTheUnitsSoundBack) {
    LibraryAudio::Create(control);
    ASSERT_NE(CurrentAudio().audio, nullptr);
    LibraryAudio::SetHold(false);
    // Hold goes by the layout number, not by the number of cells: 1 and 2 have 4 and 16 cells in
    // the table above and still leave it off.
    for (int32_t layout : {0, 1, 2}) {
        display.LayoutScreens(layout);
        EXPECT_FALSE(CurrentAudio().hold) << layout;
    }
    for (int32_t layout : {10, 21, 30, 40}) {
        // Cleared again on each pass; otherwise the hold set by the previous layout would let the
        // check pass by itself.
        LibraryAudio::SetHold(false);
        display.LayoutScreens(layout);
        EXPECT_TRUE(CurrentAudio().hold) << layout;
    }
    LibraryAudio::Release();
}

// Going from 16 cells to 4 checks both sides of the edge: camera index 3 is still shown, 4 is the
// first one dropped and 15 the last. Index 31 was in neither layout.
TEST_F(ScreenLayoutTest, CameraNotShownIs99AndANewLayoutForgetsTheOldCells) {
    int32_t layout = 2;
    display.LayoutScreens(layout);
    EXPECT_EQ(display.Layout().CellOfCamera[15], 15);
    layout = 1;
    display.LayoutScreens(layout);
    EXPECT_EQ(display.Layout().CellOfCamera[3], 3);
    EXPECT_EQ(display.Layout().CellOfCamera[4], kCameraNotShown);
    EXPECT_EQ(display.Layout().CellOfCamera[15], kCameraNotShown);
    EXPECT_EQ(display.Layout().CellOfCamera[31], kCameraNotShown);
}

// Layout 40 is built first to leave something recognisable behind: 8 cells at size code 2, with
// camera 1 in cell 0 and camera 0 in cell 7. Number 7 keeps the count and the size code but
// renumbers the cameras, so cell 0 gets 0 and cell 7 gets 7.
TEST_F(ScreenLayoutTest, AnUnknownNumberKeepsTheCellsAndPutsCamerasInOrder) {
    int32_t layout = 40;
    display.LayoutScreens(layout);
    layout = 7;
    display.LayoutScreens(layout);
    const ScreenLayoutState& state = display.Layout();
    EXPECT_EQ(state.ScreenMode, 7);
    EXPECT_EQ(state.CellCount, 8);
    EXPECT_EQ(state.SizeCode, 2);
    EXPECT_EQ(state.Cells[0].Camera, 0);
    EXPECT_EQ(state.Cells[7].Camera, 7);
}

// With the flag on, the viewport is a part cut out of the decoded image: for code 13, a left edge
// of 2 and a width of 86 leave 2 of the 90 columns on the right.
TEST_F(ScreenLayoutTest, DecodeSizesFollowTheTableAndTheViewportFlag) {
    display.SetDecodeSize(13);
    EXPECT_EQ(display.Layout().ImageWidth, 90);
    EXPECT_EQ(display.Layout().ImageHeight, 61);
    EXPECT_EQ(display.Layout().ViewportLeft, 2);
    EXPECT_EQ(display.Layout().ViewportTop, 4);
    EXPECT_EQ(display.Layout().ViewportWidth, 86);
    EXPECT_EQ(display.Layout().ViewportHeight, 54);
    // A code not in the table changes only the code.
    display.SetDecodeSize(7);
    EXPECT_EQ(display.Layout().SizeCode, 7);
    EXPECT_EQ(display.Layout().ImageWidth, 90);
    // The flag stores 1 for 1 and 0 for anything else, and tells the container.
    display.SetViewport(5);
    EXPECT_EQ(display.Viewport(), 0);
    // The size is set again after the flag changed, and the viewport now starts at 0 and spans the
    // full 360 columns, where the PAL quad with the flag on shows 346.
    display.SetDecodeSize(1);
    EXPECT_EQ(display.Layout().ViewportLeft, 0);
    EXPECT_EQ(display.Layout().ViewportWidth, 360);
    display.SetViewport(1);
    EXPECT_EQ(display.Viewport(), 1);
    // One notice for each SetViewport call, including the one whose 5 was stored as 0;
    // SetDecodeSize adds none.
    EXPECT_EQ(control.notices, (std::vector<std::string>{"Viewport", "Viewport"}));
}

} // namespace
} // namespace mor::readerctl
