// The picture's mouse in the multi-screen views: which cell a point hits in the grid layouts
// and in layout 40, a click that shows the cell's camera alone, and the right click that opens
// the camera map menu over the cell.

#include "readerctl/steering/MouseRig.h"

#include "platform/afx/Menu.h"
#include "readerctl/core/DiskViewState.h"

using namespace mor::readerctl;
using namespace mor::readerctl::test;

namespace {

// The menu shown, item by item: "caption" or "caption (grey)", submenus by their caption.
class MenuPeek : public mor::afx::ScriptedPrompts {
public:
    // Records the items before the scripted answer is returned. Every menu opened adds one entry,
    // so the size of shown counts the menus.
    std::optional<UINT> TrackPopupMenu(CMenu& menu, CPoint at) override {
        std::vector<std::string> items;
        Collect(menu, items);
        shown.push_back(items);
        return ScriptedPrompts::TrackPopupMenu(menu, at);
    }
    std::vector<std::vector<std::string>> shown;

private:
    // Walks the menu depth first into one flat list: a submenu gives its caption and then its
    // items, so a set of 16 cameras takes 17 entries.
    static void Collect(CMenu& menu, std::vector<std::string>& items) {
        for (const CMenu::Item& item : menu.Items()) {
            if (item.popup) {
                // The colon sets a submenu's caption apart from an ordinary item. Its own grey
                // state is not recorded.
                items.push_back(item.text + ":");
                Collect(*item.popup, items);
            } else if (!item.text.empty()) {
                // Items without text are left out, so they do not disturb the counts and indexes
                // the tests rely on.
                items.push_back(item.text + ((item.state & MF_GRAYED) ? " (grey)" : ""));
            }
        }
    }
};

// Show has to run before In: it stores the shown cell size in w and h, and while these are 0 every
// point falls on the cell's top left corner.
class PictureMouseTest : public MouseRig {
protected:
    void Show(int32_t layout) {
        control.screen.ShowLayout(layout);
        const ScreenLayoutState& state = control.screen.Layout();
        w = float(state.ShownWidth());
        h = float(state.ShownHeight());
    }
    // A point inside cell c, (fx, fy) of the way across it.
    std::pair<float, float> In(int cell, float fx = 0.5f, float fy = 0.5f) const {
        // The fractions are of the ordinary cell size, also for cell 7 of layout 40, which is
        // three cells wide. Its 0.5 is therefore half an ordinary cell in from the left, not its
        // middle.
        const ScreenCell& c = control.screen.Layout().Cells[size_t(cell)];
        return {float(c.Left) + fx * w, float(c.Top) + fy * h};
    }
    std::vector<EventRow> Shown() const { return control.events.rows; }
    float w = 0;
    float h = 0;
};

TEST_F(PictureMouseTest, HitsInLayout40) {
    Show(40);
    // References into the layout's cells; they hold because nothing lays the screen out again
    // during this test.
    const ScreenCell& big = control.screen.Layout().Cells[7];
    const ScreenCell& bottom = control.screen.Layout().Cells[5];
    struct Case {
        const char* name;
        float x;
        float y;
        // Empty when the point belongs to no cell.
        std::optional<int32_t> cell;
    };
    // Cell 7 reaches three cell widths across and three heights plus 30 down. The first point is 1
    // short of both edges and hits; the third lies halfway between the lower edge and the bottom
    // row and hits nothing.
    const Case cases[] = {
        {"cell 7's enlarged area, far right and low", float(big.Left) + 3 * w - 1,
         float(big.Top) + 3 * h + 29, 7},
        {"cell 5 (column 2, row 3)", In(5).first, In(5).second, 5},
        {"below cell 7's area, above the bottom row", In(5).first,
         float(big.Top) + 3 * h + 30 + (float(bottom.Top) - (float(big.Top) + 3 * h + 30)) / 2,
         std::nullopt},
        {"cell 2 of the left column", In(2).first, In(2).second, 2},
        {"cell 3, the corner of both", In(3).first, In(3).second, 3},
        {"cell 6", In(6).first, In(6).second, 6},
        {"right of every cell", float(big.Left) + 3 * w + 20, In(6).second, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mouse->HitCell(c.x, c.y), c.cell);
    }
}

TEST_F(PictureMouseTest, AClickShowsTheCellsCameraAlone) {
    struct Case {
        const char* name;
        int32_t layout;
        int16_t button;
        int cell;
        int32_t camera;
    };
    // In layout 1 cell and camera numbers agree, so the layout 40 cases carry the proof that the
    // map is used: cell 7 shows camera 0 and cell 5 shows camera 6.
    const Case cases[] = {
        {"layout 1, the lower right cell", 1, 1, 3, 3},
        {"layout 1, the middle button as the left", 1, 4, 2, 2},
        {"layout 40, cell 7", 40, 1, 7, 0},
        {"layout 40, cell 5", 40, 1, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The control is kept across the cases, so rows, cameras and the flag of the case before
        // have to go first.
        control.events.rows.clear();
        playCameras.clear();
        requests->Clear(RequestFlag::Quality121);
        // Laid out anew for every case, because the previous click asked for a single camera.
        Show(c.layout);
        const auto [x, y] = In(c.cell);
        Down(x, y, 0, c.button);
        // The order counts: command 19 comes before 17.
        EXPECT_EQ(control.events.Only<row::GenericCommand>(),
                  (std::vector<EventRow>{row::GenericCommand{19}, row::GenericCommand{17}}));
        // Exactly one choice, so a click that set the camera twice would fail.
        EXPECT_EQ(playCameras, std::vector<int32_t>{c.camera});
        EXPECT_TRUE(requests->IsSet(RequestFlag::Quality121));
    }
}

TEST_F(PictureMouseTest, AClickInAGapDoesNothing) {
    Show(1);
    const ScreenCell& right = control.screen.Layout().Cells[1];
    // One unit left of the upper right cell, at that cell's middle height.
    Down(float(right.Left) - 1, In(1).second);
    // A right click in the column of cell 0, 5 units above the lower row. No menu answer is
    // prepared, as the gap must not open a menu.
    Down(In(0).first, float(control.screen.Layout().Cells[2].Top) - 5, 0, 2);
    EXPECT_TRUE(control.events.Of<row::GenericCommand>().empty());
    EXPECT_TRUE(playCameras.empty());
}

TEST_F(PictureMouseTest, ARightClickOpensTheMenuWithoutTheCellsOwnCamera) {
    Show(1);
    MenuPeek prompts;
    // Answer 0 picks no item, so the menu can be examined without changing the map.
    prompts.AnswerMenu(0);
    const auto [x, y] = In(3);
    Down(x, y, 0, 2);
    EXPECT_EQ(imageMenu->MenuCell, 3);
    EXPECT_EQ(Tables().SelectedCamera, 3);
    // An assertion that ends the test, because the next line indexes the first entry.
    ASSERT_EQ(prompts.shown.size(), 1u);
    const std::vector<std::string>& items = prompts.shown[0];
    ASSERT_EQ(items.size(), 17u); // the first set only, for a unit of 16 cameras
    EXPECT_EQ(items[0], "Cameras(1-16):");
    // Entry 0 is the caption, so entry n is Camera n. The clicked cell shows camera index 3, which
    // is Camera 4, the greyed one.
    EXPECT_EQ(items[3], "Camera 3");
    EXPECT_EQ(items[4], "Camera 4 (grey)");
    EXPECT_TRUE(control.events.Of<row::GenericCommand>().empty());
}

TEST_F(PictureMouseTest, MenuPagesByUnitAndSetting) {
    // Cases that leave cameraCount out get 0. With that count kind 0x21 still offers the second
    // set.
    struct Case {
        const char* name;
        uint8_t unitKind;
        bool rq9Menus;
        int32_t layout;
        const char* firstSet;
        size_t firstItems;
        bool secondSet;
        // The camera count of the unit's volume list.
        uint8_t cameraCount = 0;
    };
    // The first set's caption stays as the last menu left it: these come first.
    const Case cases[] = {
        {"kind P of 32 cameras offers cameras 17-32", 'P', false, 30, "Cameras(1-16):", 16, true,
         32},
        {"kind P of 16 cameras does not", 'P', false, 30, "Cameras(1-16):", 16, false, 16},
        {"kind 0x21 offers cameras 17-32", 0x21, false, 30, "Cameras(1-16):", 16, true},
        {"kind 0x21 with the RQ9 menus on still does", 0x21, true, 30, "Cameras(1-8):", 8, true},
        {"kind P with the RQ9 menus on: eight", 'P', true, 1, "Cameras(1-8):", 8, false},
        {"layout 40: eight", 'P', false, 40, "Cameras(1-8):", 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskView().UnitCameraCount = c.cameraCount;
        SourceState source = control.Source();
        source.unitKind = c.unitKind;
        control.SetSource(source);
        // Written in every case, on or off, so the setting of one case does not reach the next.
        control.settings.Bandwidth.ShowRq9Menus = c.rq9Menus;
        Show(c.layout);
        MenuPeek prompts;
        prompts.AnswerMenu(0);
        const auto [x, y] = In(1);
        Down(x, y, 0, 2);
        ASSERT_EQ(prompts.shown.size(), 1u);
        const std::vector<std::string>& items = prompts.shown[0];
        EXPECT_EQ(items[0], c.firstSet);
        // When the second set is missing this is the end of the list, and the distance below then
        // measures the first set alone.
        const auto second = std::find(items.begin(), items.end(), "Cameras(17-32):");
        EXPECT_EQ(second != items.end(), c.secondSet);
        // The caption is taken off: 17 entries up to the second set mean 16 cameras, 9 mean eight.
        EXPECT_EQ(size_t(std::distance(items.begin(), second)) - 1, c.firstItems);
        if (c.secondSet) {
            // The second set has to be the last thing in the menu for this count to hold. It stays
            // at 16 even when the first set is cut to eight.
            EXPECT_EQ(size_t(std::distance(second, items.end())) - 1, 16u);
        }
    }
    DiskView().UnitCameraCount = 0;
}

TEST_F(PictureMouseTest, InTheSingleViewAPressOnlySelectsTheCamera) {
    struct Case {
        const char* name;
        uint8_t role;
        int16_t button;
    };
    const Case cases[] = {{"role 1, the left button", 1, 1}, {"role 0, the right button", 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are link up, live mode and the connection role.
        LinkWriter::Set(true, true, c.role);
        SingleView(5);
        // Reset to no camera, so that the 5 found afterwards comes from this press.
        Tables().SelectedCamera = -1;
        // Created before the press to catch any menu it might open; the list must stay empty.
        MenuPeek prompts;
        Down(kX, kY, 0, c.button);
        EXPECT_EQ(Tables().SelectedCamera, 5);
        EXPECT_FALSE(shape1->visible);
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_TRUE(control.events.Of<row::GenericCommand>().empty());
    }
}

} // namespace
