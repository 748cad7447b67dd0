// Fields drawn into their cells on a real (offscreen) picture. Each field is a grey picture
// whose every pixel tells its position, Y = (37x + 101y) mod 256, so a cell shows which picture
// rows and columns reached it: the viewport upright, the whole picture with the viewport off,
// the full-size picture line-doubled from its upper half, the big cell of layout 40, at 16, 24
// and 32 bits. Then the step frames and their erasing, a masked camera, a refused field, and
// the hand-over to the activity grid.

#include "afx/AfxTestSupport.h"
#include "readerctl/FakeControlContext.h"

#include "codec/SyntheticScene.h"
#include "platform/afx/Dib.h"
#include "platform/codec/kelvadi.h"
#include "readerctl/core/ActivityGridHandOver.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/display/ScreenLayout.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace mor::readerctl {
namespace {

using test::row::DisplayMessage;

int PatternAt(int x, int y) {
    return (37 * x + 101 * y) & 0xFF;
}

// A grey lossless field of that size with no transform levels: every size code that names
// exactly this size decodes it pixel for pixel.
std::vector<uint8_t> PatternField(int width, int height, uint16_t camera) {
    kelvadi::Planes picture;
    picture.width = width;
    picture.height = height;
    picture.y.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.y[size_t(y) * size_t(width) + size_t(x)] = uint8_t(PatternAt(x, y));
        }
    }
    kelvadi::EncodeParams params;
    params.camera = camera;
    params.lossless = true;
    params.levels = 0;
    params.maxBytes = 1 << 20;
    params.form = kelvadi::FieldForm::Stored;
    std::vector<uint8_t> field;
    EXPECT_EQ(kelvadi::encode_field(picture, params, field), kelvadi::Status::Ok);
    return field;
}

struct Sample {
    int cellX, cellY;       // from the cell's top left
    int pictureX, pictureY; // the picture pixel it must show
};

struct Case {
    const char* name;
    bool pal;
    int layout;
    uint8_t fullScreenCode;
    uint8_t viewport;
    int16_t camera;
    int fieldWidth, fieldHeight;
    std::vector<Sample> samples;
};

const Case kCases[] = {
    {"quad viewport upright from 8 17",
     true,
     1,
     0,
     1,
     2,
     360,
     288,
     {{0, 0, 8, 17}, {100, 50, 108, 67}, {345, 253, 353, 270}}},
    {"quad viewport off shows rows 287 up to 0",
     true,
     1,
     0,
     0,
     1,
     360,
     288,
     {{0, 0, 0, 0}, {359, 287, 359, 287}, {200, 100, 200, 100}}},
    {"sixteen at size 2", true, 2, 0, 1, 5, 180, 144, {{0, 0, 4, 9}, {172, 125, 176, 134}}},
    {"ntsc sixteen at size 12 counts its viewport from the bottom",
     false,
     2,
     0,
     1,
     5,
     180,
     122,
     {{0, 0, 4, 4}, {172, 110, 176, 114}}},
    {"pal size 0 line-doubled from row 558",
     true,
     0,
     0,
     1,
     0,
     360,
     288,
     {{0, 0, 6, 17}, {1, 1, 7, 17}, {0, 2, 6, 18}, {696, 509, 354, 271}}},
    {"ntsc size 10 line-doubled from row 480",
     false,
     0,
     10,
     1,
     0,
     360,
     243,
     {{0, 0, 4, 5}, {698, 453, 353, 231}}},
    {"big cell pal 523 x 408", true, 40, 0, 1, 0, 360, 288, {{0, 0, 8, 17}, {522, 407, 353, 270}}},
    {"big cell ntsc 523 x 364", false, 40, 0, 1, 0, 360, 243, {{0, 0, 7, 7}, {522, 363, 352, 231}}},
};

// A row shows as its name in the test's output.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class FieldDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        control.picture1.SetBackColor(kDisplayBackColour);
        display.InitArrays();
    }
    void TearDown() override {
        ResetLibraryStateForTests();
        ResetCameraTable();
    }

    void Layout(bool pal, int layout, uint8_t fullScreenCode = 1, uint8_t viewport = 1) {
        SourceState source;
        source.isPal = pal;
        control.SetSource(source);
        display.SetFullScreenSizeCode(fullScreenCode);
        display.Layout().Viewport = viewport;
        int32_t number = layout;
        display.LayoutScreens(number);
        control.picture1.Cls();
    }
    // A source is open whose fields carry this time.
    void OpenSource(SourceKind kind, uint32_t time) {
        SourceState source = control.Source();
        source.open = true;
        source.kind = kind;
        control.SetSource(source);
        display.Layout().ShownFieldTime = time;
    }
    bool Draw(int16_t camera, const std::vector<uint8_t>& field) {
        ScreenLayoutState& state = display.Layout();
        state.ShownCamera = camera;
        state.ShownCell = state.SingleView ? 0 : state.CellOfCamera[size_t(camera)];
        state.FieldLength = int32_t(field.size());
        return display.DrawWaveletField(field, "", 0);
    }
    COLORREF Pixel(int x, int y) { return control.picture1.ImageDC().GetPixel(x, y); }
    const ScreenCell& CellOf(int16_t camera) {
        const ScreenLayoutState& state = display.Layout();
        return state.Cells[state.SingleView ? 0 : state.CellOfCamera[size_t(camera)]];
    }

    test::FakeControlContext control;
    ScreenLayout display{control};
};

class FieldPositions : public FieldDrawing,
                       public ::testing::WithParamInterface<std::tuple<Case, int>> {};

TEST_P(FieldPositions, CellShowsTheRightPictureRowsAndColumns) {
    const auto& [c, bits] = GetParam();
    display.SetDisplayFormat(bits);
    Layout(c.pal, c.layout, c.fullScreenCode, c.viewport);
    ASSERT_TRUE(Draw(c.camera, PatternField(c.fieldWidth, c.fieldHeight, uint16_t(c.camera))));
    const ScreenCell& cell = CellOf(c.camera);
    // 5-5-5 keeps the top five bits of each channel.
    const int tolerance = bits == 16 ? 7 : 0;
    for (const Sample& s : c.samples) {
        SCOPED_TRACE("cell pixel " + std::to_string(s.cellX) + ", " + std::to_string(s.cellY));
        const COLORREF got = Pixel(cell.Left + s.cellX, cell.Top + s.cellY);
        const int want = PatternAt(s.pictureX, s.pictureY);
        EXPECT_LE(std::abs(int(GetRValue(got)) - want), tolerance) << "red " << int(GetRValue(got));
        EXPECT_LE(std::abs(int(GetGValue(got)) - want), tolerance);
        EXPECT_LE(std::abs(int(GetBValue(got)) - want), tolerance);
    }
    // Nothing left of the cell or above it.
    EXPECT_EQ(Pixel(cell.Left - 1, cell.Top), kDisplayBackColour);
    EXPECT_EQ(Pixel(cell.Left, cell.Top - 1), kDisplayBackColour);
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldPositions,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(16, 24, 32)),
                         [](const ::testing::TestParamInfo<std::tuple<Case, int>>& info) {
                             std::string name;
                             for (const char* p = std::get<0>(info.param).name; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name + "_" + std::to_string(std::get<1>(info.param)) + "bits";
                         });

TEST_F(FieldDrawing, ADecodeTargetMadeAgainLeavesTheDCItsOwnBitmapToRestore) {
    // Fields at 32, then 24, then 16 bits a pixel: the decode target is made again twice. When
    // the display goes (at the test's end) its DC gets back the bitmap it came with, not the
    // first target, which is gone.
    Layout(true, 1);
    for (int bits : {32, 24, 16}) {
        display.SetDisplayFormat(bits);
        ASSERT_TRUE(Draw(2, PatternField(360, 288, 2))) << bits;
        EXPECT_NE(Pixel(CellOf(2).Left + 10, CellOf(2).Top + 10), kDisplayBackColour) << bits;
    }
}

TEST_F(FieldDrawing, TheStepFrameMarksTheCellAndErasesTheOthers) {
    control.settings.Bandwidth.ShowRq9Menus = true; // mobile-unit mode
    display.SetDisplayFormat(32);
    Layout(true, 1);
    const std::vector<uint8_t> field = PatternField(360, 288, 0);
    display.Layout().SingleStep = -1;
    ASSERT_TRUE(Draw(0, field));
    const ScreenCell first = CellOf(0);
    const COLORREF red = RGB(255, 0, 0);
    EXPECT_EQ(Pixel(first.Left - 1, first.Top - 1), red);
    EXPECT_EQ(Pixel(first.Left + 346, first.Top + 254), red);

    ASSERT_TRUE(Draw(2, field));
    const ScreenCell second = CellOf(2);
    EXPECT_EQ(Pixel(second.Left - 1, second.Top - 1), red);
    EXPECT_EQ(Pixel(second.Left + 346, second.Top + 254), red);
    EXPECT_EQ(Pixel(first.Left - 1, first.Top - 1), kDisplayBackColour) << "erased";
    EXPECT_EQ(Pixel(first.Left + 346, first.Top + 254), kDisplayBackColour);

    // Played normally again: no frame drawn.
    display.Layout().SingleStep = 0;
    control.picture1.Cls();
    ASSERT_TRUE(Draw(3, field));
    EXPECT_EQ(Pixel(CellOf(3).Left - 1, CellOf(3).Top - 1), kDisplayBackColour);
    // EraseBorder takes every frame away.
    display.Layout().SingleStep = -1;
    ASSERT_TRUE(Draw(3, field));
    EXPECT_EQ(Pixel(CellOf(3).Left - 1, CellOf(3).Top - 1), red);
    display.EraseBorder();
    EXPECT_EQ(Pixel(CellOf(3).Left - 1, CellOf(3).Top - 1), kDisplayBackColour);
}

TEST_F(FieldDrawing, AMaskedCameraKeepsItsPictureButTheStampIsDrawn) {
    display.SetDisplayFormat(32);
    Layout(true, 1);
    OpenSource(SourceKind::Unit, 1'000'000);
    Tables().CameraTable[2].AdjustFlags = 0x02;
    display.SetAdjustedDrawMask(-1);
    ASSERT_TRUE(Draw(2, PatternField(360, 288, 2)));
    EXPECT_EQ(Pixel(CellOf(2).Left + 10, CellOf(2).Top + 10), kDisplayBackColour);
    EXPECT_EQ(display.Layout().LastStampTime, 1'000'000);
    // Another camera is drawn.
    ASSERT_TRUE(Draw(1, PatternField(360, 288, 1)));
    EXPECT_NE(Pixel(CellOf(1).Left + 10, CellOf(1).Top + 10), kDisplayBackColour);
}

TEST_F(FieldDrawing, ARefusedFieldIsNotDrawnAndToldOncePerSource) {
    display.SetDisplayFormat(24);
    Layout(true, 1);
    const std::vector<uint8_t> good = PatternField(360, 288, 0);
    ASSERT_TRUE(Draw(0, good));
    const COLORREF before = Pixel(CellOf(0).Left + 5, CellOf(0).Top + 5);
    std::vector<uint8_t> damaged = good;
    damaged[damaged.size() / 2] ^= 0x10; // the payload's checksum no longer holds
    EXPECT_FALSE(Draw(0, damaged));
    EXPECT_FALSE(Draw(0, damaged));
    EXPECT_EQ(Pixel(CellOf(0).Left + 5, CellOf(0).Top + 5), before) << "the cell keeps its picture";
    EXPECT_EQ(display.RefusedFields(), 2);
    EXPECT_EQ(control.events.Of<DisplayMessage>(),
              (std::vector<DisplayMessage>{{"Error while decompressing..."}}));
    // A field cut short is refused too; a new source tells again.
    display.NewSource();
    EXPECT_FALSE(Draw(0, std::vector<uint8_t>(good.begin(), good.begin() + 40)));
    EXPECT_EQ(control.events.Of<DisplayMessage>().size(), 2u);
    EXPECT_EQ(display.RefusedFields(), 1);
}

struct RecordingGrid : ActivityGridHandOver {
    void TakeGridPicture(vb::VbPictureBox& picture) override { pictures.push_back(&picture); }
    std::vector<vb::VbPictureBox*> pictures;
};

TEST_F(FieldDrawing, TheNextPictureGoesToTheActivityGridWhenItAsked) {
    display.SetDisplayFormat(32);
    Layout(true, 1);
    const std::vector<uint8_t> field = PatternField(360, 288, 0);
    // Asked without a grid window: the request is only cleared.
    display.Layout().GridImageRequested = -1;
    ASSERT_TRUE(Draw(0, field));
    EXPECT_EQ(display.Layout().GridImageRequested, 0);

    RecordingGrid grid;
    display.SetActivityGrid(&grid);
    ASSERT_TRUE(Draw(0, field));
    EXPECT_TRUE(grid.pictures.empty()) << "not asked";
    display.Layout().GridImageRequested = -1;
    ASSERT_TRUE(Draw(0, field));
    ASSERT_EQ(grid.pictures.size(), 1u);
    EXPECT_EQ(grid.pictures[0], &control.picture1);
    EXPECT_EQ(display.Layout().GridImageRequested, 0);
    display.SetActivityGrid(nullptr);
}

// Sixteen colour fields of camera-like scenes with their labels, letters, time stamp and
// corner text, kept as a screenshot to look at.
// The packed layout has no label lines: a cell's event letter lies over the top of the cell
// below, whose next field covers it. The next field of the letter's camera draws it again,
// though its letter has not changed; a field beside it leaves it.
TEST_F(FieldDrawing, AnEventLetterCoveredByTheCellBelowIsDrawnAgain) {
    display.SetDisplayFormat(32);
    Layout(true, 4);
    // Read through a DC taken once: reading is no change of the picture.
    CDC& image = control.picture1.ImageDC();
    const ScreenLayoutState& state = display.Layout();
    const ScreenCell& cell = CellOf(0);
    const CRect letter(cell.Left + state.ViewportWidth - 20, cell.LabelTop,
                       cell.Left + state.ViewportWidth - 5, cell.LabelTop + 12);
    auto reds = [&] {
        int found = 0;
        for (int y = letter.top; y < letter.bottom; ++y) {
            for (int x = letter.left; x < letter.right; ++x) {
                const COLORREF got = image.GetPixel(x, y);
                found += GetRValue(got) > 200 && GetGValue(got) < 60 && GetBValue(got) < 60;
            }
        }
        return found;
    };
    ASSERT_EQ(CellOf(4).Top, cell.LabelTop + 2) << "the cell below starts on the letter's line";
    display.DrawEventFlags(0, 1);
    const int drawn = reds();
    ASSERT_GT(drawn, 0);
    ASSERT_TRUE(Draw(1, PatternField(45, 36, 1)));
    display.DrawEventFlags(0, 1);
    EXPECT_EQ(reds(), drawn) << "a field beside it";
    ASSERT_TRUE(Draw(4, PatternField(45, 36, 4)));
    ASSERT_LT(reds(), drawn) << "covered by the cell below";
    display.DrawEventFlags(0, 1);
    EXPECT_EQ(reds(), drawn) << "drawn again";
}

TEST_F(FieldDrawing, SixteenCellsOfColourFieldsWithTheirOverlays) {
    for (int i = 0; i < kTitleCount; ++i) {
        control.titles[size_t(i)] = "Camera " + std::to_string(i + 1);
    }
    display.SetDisplayFormat(32);
    Layout(true, 2);
    OpenSource(SourceKind::Database, 1'357'000'000);
    display.DrawCameraNumber(2);
    for (int16_t camera = 0; camera < 16; ++camera) {
        kelvadi::EncodeParams params;
        params.camera = uint16_t(camera);
        params.form = kelvadi::FieldForm::Stored;
        std::vector<uint8_t> field;
        ASSERT_EQ(kelvadi::encode_field(codecfix::Scene(360, 288, true, unsigned(camera) + 1),
                                        params, field),
                  kelvadi::Status::Ok);
        ASSERT_TRUE(Draw(camera, field));
        display.DrawEventFlags(uint8_t(camera), uint8_t(camera % 4));
    }
    display.DrawCornerText("VAN 12");
    // The scene's red disc lies right of the middle, low: in each cell.
    for (int16_t camera = 0; camera < 16; ++camera) {
        const COLORREF disc = Pixel(CellOf(camera).Left + 121, CellOf(camera).Top + 80);
        EXPECT_GT(GetRValue(disc), 150) << "camera " << camera + 1;
        EXPECT_LT(GetGValue(disc), 100) << "camera " << camera + 1;
    }
    const std::string bitmap = afx::EncodeBmp(control.picture1.Image());
    const QImage image =
        QImage::fromData(reinterpret_cast<const uchar*>(bitmap.data()), int(bitmap.size()), "BMP");
    ASSERT_FALSE(image.isNull());
    const std::filesystem::path shot =
        std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "display-sixteen-cells.png";
    ASSERT_TRUE(image.save(QString::fromStdString(shot.string())));
}

} // namespace
} // namespace mor::readerctl
