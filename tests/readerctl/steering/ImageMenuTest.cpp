// The camera-map menu's items after a right click: a camera put into the clicked cell (the
// cells exchange cameras when the other one shows it), the adjustment items on CameraTable, the
// restore items, the audio switch, and the enhancement window's two events.

#include "readerctl/steering/MouseRig.h"

#include "platform/afx/DC.h"
#include "readerctl/display/frmVidmoraStudio.h"

using namespace mor::readerctl;
using namespace mor::readerctl::test;

namespace {

// Checks what the camera-map menu changes, either through a scripted right click on a laid-out
// cell or by calling the item handlers directly. The click path goes from Choose through the
// picture's mouse into the menu and ends in the display's camera map, the layout's cells and a
// request flag. The adjustment items act on the record of CameraTable that SelectedCamera names,
// so those tests set it by hand first. The remaining tests read the audio state, the recorded
// event rows and the enhancement window's pictures.
class ImageMenuTest : public MouseRig {
protected:
    // Right click on a cell of the layout and choose the item of that menu id.
    void Choose(int32_t layout, int cell, UINT menuId) {
        // The layout comes first, because the click point is worked out from the cell positions it
        // leaves.
        control.screen.ShowLayout(layout);
        const ScreenLayoutState& state = control.screen.Layout();
        const ScreenCell& c = state.Cells[size_t(cell)];
        // The answer is queued before the click, since the menu opens and is answered while Down
        // is still running.
        mor::afx::ScriptedPrompts prompts;
        prompts.AnswerMenu(menuId);
        // The point lies 3 units inside the cell's top left corner; button 2 is the right one.
        Down(float(c.Left + 3), float(c.Top + 3), 0, 2);
    }
    // Reads the cameras in cell order and stops at CellCount, because Cells can hold more entries
    // than the layout shows.
    std::vector<int32_t> Cameras() const {
        std::vector<int32_t> cameras;
        const ScreenLayoutState& state = control.screen.Layout();
        for (int32_t i = 0; i < state.CellCount; ++i) {
            cameras.push_back(state.Cells[size_t(i)].Camera);
        }
        return cameras;
    }
};

TEST_F(ImageMenuTest, ACameraChosenForACell) {
    // menuId counts cameras from 1 while the tables count from 0, so id 3 stands for camera 2. The
    // field table is the index into camMap that belongs to the layout.
    struct Case {
        const char* name;
        uint8_t unitKind;
        int32_t layout;
        int cell;
        UINT menuId;
        size_t table;
        std::vector<uint8_t> tableAfter;
        std::vector<int32_t> cellsAfter;
    };
    // In the layout 40 case the map starts as 1 to 7 followed by 0. Id 2 is camera 1, which cell 0
    // shows, so cell 7 takes 1 and cell 0 takes 0. In layout 21 the cells start at 16 to 19, and
    // id 20 exchanges cells 0 and 3.
    const Case cases[] = {
        {"layout 10, cell 0, camera 3: cells 0 and 2 exchange",
         'P',
         10,
         0,
         3,
         1,
         {2, 1, 0, 3},
         {2, 1, 0, 3}},
        {"layout 10, cell 0, camera 7 (not shown): only cell 0 changes",
         'P',
         10,
         0,
         7,
         1,
         {6, 1, 2, 3},
         {6, 1, 2, 3}},
        {"layout 40, cell 7 (camera 1), camera 2: cells 7 and 0 exchange",
         'P',
         40,
         7,
         2,
         0,
         {0, 2, 3, 4, 5, 6, 7, 1},
         {0, 2, 3, 4, 5, 6, 7, 1}},
        {"layout 21 of 32 cameras, cell 0 (camera 17), camera 20",
         0x21,
         21,
         0,
         20,
         10,
         {19, 17, 18, 16},
         {19, 17, 18, 16}},
        {"layout 1: no table changes", 'P', 1, 0, 3, 1, {0, 1, 2, 3}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects the default maps as its start. Without this the second case would
        // begin with the exchange the first one left in the same table.
        control.screen.InitArrays();
        SourceState source = control.Source();
        source.unitKind = c.unitKind;
        control.SetSource(source);
        // Cleared so that the check at the end proves this case's choice raised the flag.
        requests->Clear(RequestFlag::CameraMask106);
        Choose(c.layout, c.cell, c.menuId);
        const std::vector<uint8_t>& table = CurrentDisplay().camMap[c.table];
        // Only the leading entries are compared, as many as the case lists; the table must be at
        // least that long.
        EXPECT_EQ(std::vector<uint8_t>(table.begin(),
                                       table.begin() + std::ptrdiff_t(c.tableAfter.size())),
                  c.tableAfter);
        const std::vector<int32_t> cells = Cameras();
        EXPECT_EQ(std::vector<int32_t>(cells.begin(),
                                       cells.begin() + std::ptrdiff_t(c.cellsAfter.size())),
                  c.cellsAfter);
        // The flag is expected in every case, including layout 1, where no table changes.
        EXPECT_TRUE(requests->IsSet(RequestFlag::CameraMask106));
    }
}

// Each level stops at ten steps from zero, and each item adds its own flag without removing the
// others.
TEST_F(ImageMenuTest, AdjustmentsKeepTheirLimits) {
    Tables().SelectedCamera = 2;
    // Eleven rounds are one more than the limit, so a missing clamp would show as 11 or -11.
    for (int i = 0; i < 11; ++i) {
        imageMenu->mnuContrastAdd_Click();
        imageMenu->mnuIntensityRed_Click();
        imageMenu->mnuSharpen_Click();
    }
    // A single blur already moves its level to 3, unlike the items above, which need several
    // clicks.
    imageMenu->mnuBlur_Click();
    // A reference, so the checks after mnuNormal_Click see the changed record without fetching it
    // again.
    const CameraRecord& record = Tables().CameraTable[2];
    EXPECT_EQ(record.ContrastLevel, 10);
    EXPECT_EQ(record.IntensityLevel, -10);
    EXPECT_EQ(record.SharpenLevel, 10);
    EXPECT_EQ(record.BlurLevel, 3);
    EXPECT_EQ(record.AdjustFlags,
              kAdjustContrast | kAdjustIntensity | kAdjustSharpen | kAdjustBlur);

    imageMenu->ShowAdjustItems(2);
    EXPECT_TRUE(menu.Find("mnuEnhance")->enabled);
    imageMenu->mnuEnhance_Click();
    // The items are shown a second time because the state of mnuEnhance is checked as it stands
    // after the click: enabled before it, greyed after it.
    imageMenu->ShowAdjustItems(2);
    EXPECT_TRUE(menu.Find("mnuContrastAdd")->visible);
    EXPECT_FALSE(menu.Find("mnuEnhance")->enabled);
    imageMenu->HideAdjustItems();
    EXPECT_FALSE(menu.Find("mnuContrastAdd")->visible);

    imageMenu->mnuNormal_Click();
    EXPECT_EQ(record.AdjustFlags, 0);
    EXPECT_EQ(record.ContrastLevel, 0);
    // Normal puts the levels and flags to 0 but this field is expected at -1, so the record is not
    // simply zero-filled.
    EXPECT_EQ(record.reservedAfterZoom, -1);
}

// Before the first right click no camera is selected: the items change no record.
TEST_F(ImageMenuTest, NoCameraSelectedChangesNothing) {
    // The two values next to the valid indexes 0 to 31, one on each side.
    for (int32_t selected : {-1, 32}) {
        SCOPED_TRACE(selected);
        Tables().SelectedCamera = selected;
        imageMenu->mnuContrastAdd_Click();
        imageMenu->mnuBlur_Click();
        imageMenu->mnuNormal_Click();
        // All records are examined, so a write that landed on some other camera is noticed too.
        for (const CameraRecord& record : Tables().CameraTable) {
            EXPECT_EQ(record.AdjustFlags, 0);
            EXPECT_EQ(record.ContrastLevel, 0);
        }
    }
}

TEST_F(ImageMenuTest, RestoreAllClearsEveryCameraAndLaysOutAgain) {
    control.screen.ShowLayout(40);
    // The first and the last camera, so a restore loop that misses either end fails.
    for (int32_t camera : {0, 31}) {
        Tables().SelectedCamera = camera;
        imageMenu->mnuContrastAdd_Click();
    }
    // A red marker pixel; finding the back colour there afterwards shows that the picture was
    // cleared.
    control.picture1.ImageDC().SetPixel(1, 1, RGB(255, 0, 0));
    imageMenu->mnuRestoreAll_Click();
    EXPECT_EQ(Tables().CameraTable[0].ContrastLevel, 0);
    EXPECT_EQ(Tables().CameraTable[31].AdjustFlags, 0);
    EXPECT_EQ(control.picture1.ImageDC().GetPixel(1, 1), control.picture1.BackColor());
    EXPECT_EQ(control.screen.Layout().ScreenMode, 40);
}

TEST_F(ImageMenuTest, TheAudioItemSwitchesOffThenOn) {
    imageMenu->mnuAudio_Click();
    EXPECT_TRUE(CurrentAudio().off);
    imageMenu->mnuAudio_Click();
    EXPECT_FALSE(CurrentAudio().off);
    // The first number after the text carries the new state: 0 for off, 1 for on.
    EXPECT_EQ(control.events.rows,
              (std::vector<EventRow>{row::GenericStringDataCommand{176, "", 0, 0, 0},
                                     row::GenericStringDataCommand{176, "", 1, 0, 0}}));
}

TEST_F(ImageMenuTest, TheEnhancementWindowsEvents) {
    // ShowHelp passes its argument on in the event row, as the 7 below shows.
    frmVidmoraStudio studio(control);
    studio.ShowHelp(7);
    EXPECT_EQ(control.events.rows,
              (std::vector<EventRow>{row::GenericStringDataCommand{5, "", 7, 0, 0}}));

    control.picture1.SetPictureSize(40, 30);
    control.picture1.SetBackColor(RGB(10, 20, 30));
    // One pixel unlike the back colour, so the checks tell a copied image from a box that was only
    // resized and filled.
    control.picture1.ImageDC().SetPixel(5, 6, RGB(200, 0, 0));
    studio.LoadNewImage();
    EXPECT_EQ(studio.LEAD1.BackColor(), RGB(10, 20, 30));
    // Both boxes receive the same image, size and pixels alike.
    for (mor::vb::VbPictureBox* lead : {&studio.LEAD1, &studio.LEAD2}) {
        EXPECT_EQ(lead->ImageSize().cx, 40);
        EXPECT_EQ(lead->ImageSize().cy, 30);
        EXPECT_EQ(lead->ImageDC().GetPixel(5, 6), RGB(200, 0, 0));
    }
}

} // namespace
