// The overlays on a real (offscreen) picture: event letters in their colours and their erasing,
// the quality mark only in the single view, one time stamp per time, and the camera labels of
// a whole layout.

#include "afx/AfxTestSupport.h"
#include "readerctl/FakeControlContext.h"

#include "readerctl/display/ScreenLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace mor::readerctl {
namespace {

class Overlays : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        control.picture1.SetBackColor(kDisplayBackColour);
        for (int i = 0; i < kTitleCount; ++i) {
            control.titles[size_t(i)] = "Camera " + std::to_string(i + 1);
        }
        SourceState source;
        source.isPal = true;
        control.SetSource(source);
        display.InitArrays();
        display.SetFullScreenSizeCode(1);
        // Read through a DC taken once: reading is no change of the picture.
        image = &control.picture1.ImageDC();
    }
    void TearDown() override { ResetLibraryStateForTests(); }

    void Layout(int layout) {
        int32_t number = layout;
        display.LayoutScreens(number);
    }
    // Pixels of that colour in the rectangle; text edges are smoothed into the background, so
    // each channel may be off by `tolerance`.
    int Count(const CRect& box, COLORREF colour, int tolerance = 0) {
        int found = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const COLORREF got = image->GetPixel(x, y);
                found += std::abs(GetRValue(got) - GetRValue(colour)) <= tolerance &&
                                 std::abs(GetGValue(got) - GetGValue(colour)) <= tolerance &&
                                 std::abs(GetBValue(got) - GetBValue(colour)) <= tolerance
                             ? 1
                             : 0;
            }
        }
        return found;
    }
    static constexpr int kTextTolerance = 32;
    CRect LetterBox(int camera) {
        const ScreenLayoutState& state = display.Layout();
        const ScreenCell& cell = state.Cells[state.SingleView ? 0 : state.CellOfCamera[camera]];
        const int x = cell.Left + state.ViewportWidth - 20;
        return CRect(x, cell.LabelTop, x + 20, cell.LabelTop + 14);
    }
    // The part of a letter's box that its clearing covers whatever the font.
    CRect MarkBox(int camera) {
        const CRect box = LetterBox(camera);
        return CRect(box.left, box.top, box.left + 15, box.top + 12);
    }
    CRect StampBox() {
        const CSize size = control.picture1.ImageSize();
        return CRect(size.cx - 200, 0, size.cx, 14);
    }

    test::FakeControlContext control;
    ScreenLayout display{control};
    CDC* image = nullptr;
};

struct LetterCase {
    const char* name;
    uint8_t code;
    bool mobileUnit;
    COLORREF colour;
};

TEST_F(Overlays, EventLettersInTheirColoursAndCodeZeroErases) {
    const LetterCase cases[] = {
        {"alarm A red", 1, false, RGB(255, 0, 0)},
        {"motion M green", 2, false, RGB(0, 255, 0)},
        {"mobile unit P yellow", 2, true, RGB(255, 255, 0)},
        {"event E", 3, false, RGB(225, 225, 0)},
    };
    Layout(1);
    for (const LetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        control.settings.Bandwidth.ShowRq9Menus = c.mobileUnit;
        display.DrawEventFlags(1, c.code);
        EXPECT_GT(Count(LetterBox(1), c.colour, kTextTolerance), 0);
        display.DrawEventFlags(1, 0);
        EXPECT_EQ(Count(LetterBox(1), kDisplayBackColour),
                  LetterBox(1).Width() * LetterBox(1).Height())
            << "erased: the box is clear";
    }
    // A camera no cell shows draws nothing, an unknown code only erases.
    display.DrawEventFlags(9, 1);
    display.DrawEventFlags(1, 7);
    EXPECT_EQ(Count(LetterBox(1), kDisplayBackColour),
              LetterBox(1).Width() * LetterBox(1).Height());
    // The single view marks the play camera only.
    control.stored["PlayCamera"] = com::Variant::Integer(3);
    Layout(0);
    display.DrawEventFlags(2, 1);
    EXPECT_EQ(Count(LetterBox(3), RGB(255, 0, 0), kTextTolerance), 0);
    display.DrawEventFlags(3, 1);
    EXPECT_GT(Count(LetterBox(3), RGB(255, 0, 0), kTextTolerance), 0);
}

// A field whose letter has not changed leaves the letter as it is; a new letter, a clear of
// the picture, a drawing over the box or a new layout make the next field draw it again.
TEST_F(Overlays, EventLetterDrawnAgainOnlyWhenItOrThePictureChanged) {
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF green = RGB(0, 255, 0);
    const COLORREF marker = RGB(0, 0, 200);
    Layout(2);
    // Marked through the DC taken at the start, which is not seen as a change of the picture:
    // a mark left there shows the letter was not drawn again.
    CDC& held = *image;
    auto mark = [&] {
        const CRect box = MarkBox(5);
        held.FillSolidRect(&box, marker);
    };
    display.DrawEventFlags(5, 1);
    ASSERT_GT(Count(LetterBox(5), red, kTextTolerance), 0);
    mark();
    display.DrawEventFlags(5, 1);
    EXPECT_EQ(Count(MarkBox(5), marker), MarkBox(5).Width() * MarkBox(5).Height())
        << "the same letter: not drawn again";

    struct Step {
        const char* what;
        std::function<void()> change;
        uint8_t code;
        COLORREF expected;
    };
    const Step steps[] = {
        {"a new letter", [] {}, 2, green},
        {"the box marked through a DC taken for it",
         [&] {
             const CRect box = MarkBox(5);
             control.picture1.ImageDC().FillSolidRect(&box, marker);
         },
         2, green},
        {"the picture cleared", [&] { control.picture1.Cls(); }, 2, green},
        {"the border erased around the cells", [&] { display.EraseBorder(); }, 2, green},
        {"code 0 after a letter", [] {}, 0, kDisplayBackColour},
        {"a letter after code 0", [] {}, 1, red},
        {"another layout", [&] { Layout(3); }, 1, red},
        {"the first layout again", [&] { Layout(2); }, 1, red},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        display.DrawEventFlags(5, step.code);
        EXPECT_EQ(Count(MarkBox(5), marker), 0) << "drawn again";
        if (step.code == 0) {
            EXPECT_EQ(Count(LetterBox(5), step.expected),
                      LetterBox(5).Width() * LetterBox(5).Height());
        } else {
            EXPECT_GT(Count(LetterBox(5), step.expected, kTextTolerance), 0);
        }
        mark();
    }
}

TEST_F(Overlays, QualityMarkOnlyForThePlayCameraInTheSingleView) {
    Layout(1);
    const ScreenLayoutState& state = display.Layout();
    auto markBox = [&] {
        const ScreenCell& cell = state.Cells[0];
        const int x = cell.Left + state.ViewportWidth - 80;
        return CRect(x, cell.LabelTop, x + 30, cell.LabelTop + 14);
    };
    display.DrawQualityMark(0, 1);
    EXPECT_EQ(Count(markBox(), RGB(0, 0, 0), kTextTolerance), 0) << "multi-screen: nothing";
    Layout(0);
    display.DrawQualityMark(0, 2);
    EXPECT_GT(Count(markBox(), RGB(0, 0, 0), kTextTolerance), 0);
    display.DrawQualityMark(0, 9);
    EXPECT_EQ(Count(markBox(), RGB(0, 0, 0), kTextTolerance), 0) << "cleared, nothing printed";
}

TEST_F(Overlays, OneTimeStampPerTime) {
    Layout(1);
    SourceState source = control.Source();
    source.open = true;
    source.kind = SourceKind::Database;
    control.SetSource(source);
    const COLORREF marker = RGB(0, 200, 0);
    CDC& dc = control.picture1.ImageDC();

    display.Layout().ShownFieldTime = 1'357'000'000;
    display.DrawTimeStamp();
    EXPECT_GT(Count(StampBox(), RGB(0, 0, 0), kTextTolerance), 0);
    EXPECT_EQ(display.Layout().LastStampTime, 1'357'000'000);

    {
        const CRect box = StampBox();
        dc.FillSolidRect(&box, marker);
    }
    display.DrawTimeStamp();
    EXPECT_EQ(Count(StampBox(), marker), StampBox().Width() * StampBox().Height())
        << "the same time is not drawn again";

    display.Layout().LastStampTime = -1;
    display.DrawTimeStamp();
    EXPECT_LT(Count(StampBox(), marker), StampBox().Width() * StampBox().Height() / 2)
        << "forced: drawn again";

    {
        const CRect box = StampBox();
        dc.FillSolidRect(&box, marker);
    }
    display.Layout().ShownFieldTime = 1'357'000'001;
    display.DrawTimeStamp();
    EXPECT_GT(Count(StampBox(), RGB(0, 0, 0), kTextTolerance), 0) << "a new time";

    // Nothing open: the stamp is erased and the last time kept.
    source.open = false;
    control.SetSource(source);
    display.DrawTimeStamp();
    EXPECT_EQ(Count(StampBox(), RGB(0, 0, 0), kTextTolerance), 0);
    EXPECT_EQ(display.Layout().LastStampTime, 1'357'000'001);
}

TEST_F(Overlays, EveryCellOfSixteenHasItsLabel) {
    Layout(2);
    // The label of each cell sits under its picture.
    const ScreenLayoutState& state = display.Layout();
    for (int i = 0; i < 16; ++i) {
        const ScreenCell& cell = state.Cells[size_t(i)];
        EXPECT_GT(Count(CRect(cell.Left, cell.LabelTop, cell.Left + 60, cell.LabelTop + 13),
                        RGB(0, 0, 0), kTextTolerance),
                  0)
            << "label of cell " << i;
    }
}

} // namespace
} // namespace mor::readerctl
