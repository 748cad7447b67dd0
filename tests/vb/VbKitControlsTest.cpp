// The kit's horizontal scroll bar, list box and control arrays loaded at run time, on a real
// offscreen form: 32-bit ranges, Change and Click as the kit raises them, and copies of an
// array's first element.

#include "afx/AfxTestSupport.h"

#include "platform/afx/Button.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbHScrollBar.h"
#include "platform/vb/VbListBox.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbToolbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mor::vb;

namespace {

// picBarGraph and Label1 start with member 0 alone, so that further members can be loaded from it.
// On a picture line the index -1 means no array, and the last argument names the container, empty
// for the form itself: picBarGraph(0) sits inside picContainer.
const VbFormTemplate kKit{.name = "frmKit",
                          .caption = "Kit",
                          .width = 6000,
                          .height = 4000,
                          .controls = {
                              VbHScrollLine("scrBar", {120, 120, 3000, 255}),
                              VbListBoxLine("lstCam", {120, 600, 1200, 1500}),
                              VbPictureLine("picContainer", -1, {1500, 600, 3000, 1500}, ""),
                              VbPictureLine("picBarGraph", 0, {0, 60, 3000, 150}, "picContainer"),
                              VbLabelLine("Label1", 0, {120, 2400, 900, 255}, 0),
                              VbOptionLine("optBrush", 0, {120, 2800, 900, 255}, 0),
                              VbOptionLine("optBrush", 1, {1100, 2800, 900, 255}, 0),
                              VbButtonLine("cmdOK", {120, 3300, 900, 375}, 0),
                              VbToolbarLine("tlbTool", {3200, 120, 2700, 420}),
                          }};

class VbKitControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        // A failed assertion here keeps the test body from running, so the tests may use the
        // form's controls without checking the load again.
        ASSERT_TRUE(form.Load());
    }
    // Each test gets its own fixture and so its own form; values set and members loaded in one
    // test are not seen by the next.
    VbForm form{kKit};
};

TEST_F(VbKitControlsTest, TheScrollBarHoldsThirtyTwoBitValuesAndTellsEveryChange) {
    VbHScrollBar& bar = *form.HScrollBar("scrBar");
    std::vector<int32_t> changes;
    // Reads the value inside the handler, which shows that the bar holds the new value by the time
    // it reports the change.
    bar.onChange = [&] { changes.push_back(bar.Value()); };
    // More than a 16-bit range could hold. Widening the range leaves the value where it is, so it
    // adds nothing to the list.
    bar.SetMax(66'666);
    bar.SetLargeChange(1000);
    bar.SetValue(66'000); // from code: Change too
    // 66'000 + 1000 would be 67'000, past the end, so the bar stops at its maximum and reports
    // 66'666.
    bar.Scroll(SB_PAGEDOWN);
    bar.Scroll(SB_PAGEDOWN); // already at the end: no change
    // A line step is 1 here, which gives 66'665.
    bar.Scroll(SB_LINEUP);
    bar.Scroll(SB_THUMBPOSITION, 40'000);
    bar.SetValue(40'000); // the same value: no Change
    // The value 40'000 no longer fits, so it drops to 30'000, and that counts as a change like any
    // other.
    bar.SetMax(30'000);   // the value follows the range
    EXPECT_EQ(changes, (std::vector<int32_t>{66'000, 66'666, 66'665, 40'000, 30'000}));
}

TEST_F(VbKitControlsTest, TheListBoxClicksForAPickAndForCode) {
    VbListBox& list = *form.ListBox("lstCam");
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    for (const char* row : {"1", "2", "3"}) {
        list.AddItem(row);
    }
    EXPECT_EQ(list.ListCount(), 3);
    // Rows count from 0, so this selects "2". Selecting from code raises the click just as a
    // user's pick does.
    EXPECT_TRUE(list.SetListIndex(1));
    list.PickItem(2);
    EXPECT_TRUE(list.SetListIndex(2)); // the same row again clicks again
    // With three rows the last index is 2. The refused call raises no click and leaves the
    // selection on row 2, whose text is "3".
    EXPECT_FALSE(list.SetListIndex(3));
    // One click each for the first selection, the pick and the repeated selection.
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(list.List(list.ListIndex()), "3");
}

TEST_F(VbKitControlsTest, ControlArraysGrowAtRunTimeInsideTheirContainer) {
    // Makes a new member from the array's first element. Member 0 gives the pattern, so a control
    // without an index, such as cmdOK, cannot grow.
    ASSERT_TRUE(form.LoadControl("picBarGraph", 1));
    ASSERT_TRUE(form.LoadControl("Label1", 1));
    EXPECT_FALSE(form.LoadControl("picBarGraph", 1)) << "an index already taken";
    EXPECT_FALSE(form.LoadControl("cmdOK", 1)) << "not an array";
    EXPECT_EQ(form.Indexes("picBarGraph"), (std::vector<int>{0, 1}));
    VbPictureBox* bar = form.PictureBox("picBarGraph", 1);
    ASSERT_NE(bar, nullptr);
    // The copy must land in the container of its first element and not directly on the form.
    EXPECT_EQ(bar->GetParent(), form.PictureBox("picContainer"));
    form.Show();
    // A window counts as visible only when its parents are visible too, so this is checked after
    // the form is shown.
    EXPECT_TRUE(bar->IsWindowVisible());
}

TEST_F(VbKitControlsTest, OptionButtonsAreOneGroupAndClicksCarryNameAndIndex) {
    std::vector<std::string> clicked;
    form.onControlClick = [&](const std::string& name, int index) {
        clicked.push_back(name + "(" + std::to_string(index) + ")");
    };
    // Setting an option from code changes the group but raises no click; the list at the end holds
    // only the two clicks made below.
    form.SetButtonValue("optBrush", 1, true);
    EXPECT_TRUE(form.ButtonValue("optBrush", 1));
    form.SetButtonValue("optBrush", 0, true);
    EXPECT_FALSE(form.ButtonValue("optBrush", 1));
    // A click both chooses the option, clearing its neighbour, and reports it with its index.
    form.Button("optBrush", 1)->Click();
    form.Button("cmdOK")->Click();
    EXPECT_TRUE(form.ButtonValue("optBrush", 1));
    // A control outside any array reports index -1.
    EXPECT_EQ(clicked, (std::vector<std::string>{"optBrush(1)", "cmdOK(-1)"}));
}

// The tool bar: plain buttons raise ButtonClick by key, a drop-down button's arrow shows its
// own menu, a menu button drops its menu on a click; disabled and hidden buttons do nothing.
TEST_F(VbKitControlsTest, TheToolBarClicksByKeyAndDropsItsMenus) {
    VbToolbar& bar = *form.Toolbar("tlbTool");
    // The rows of a picture must be equally long. The ragged one is refused with -1 and takes up
    // no place, so the next picture still gets index 0.
    EXPECT_EQ(bar.imageList.Add("kit.ragged", {"ab", "c"}, {}), -1);
    const int picture = bar.imageList.Add("kit.dot", {"..", ".k"}, {{'k', RGB(0, 0, 0)}});
    ASSERT_EQ(picture, 0);
    ASSERT_TRUE(bar.AddButton("Go", "Go", "Go on", VbButtonStyle::Default, picture));
    ASSERT_TRUE(bar.AddButton("Pick", "Pick", "", VbButtonStyle::DropDown));
    ASSERT_TRUE(bar.AddButton("File", "File", "", VbButtonStyle::Menu));
    // Keys are unique within the bar; a second "Go" is refused and the first keeps its caption.
    EXPECT_FALSE(bar.AddButton("Go", "again"));
    std::vector<std::string> heard;
    bar.onButtonClick = [&](const std::string& key) { heard.push_back("click " + key); };
    for (const char* key : {"Pick", "File"}) {
        for (const char* entry : {"One", "Two"}) {
            // The key and entry are captured by value, because the loop variables are gone when
            // the menu is used; the list is captured by reference, as all handlers write to the
            // same one.
            bar.ButtonMenu(key)->Add(entry, entry).onClick = [&heard, key, entry] {
                heard.push_back(std::string(key) + " " + entry);
            };
        }
    }
    // A default button has no menu to hand out.
    EXPECT_EQ(bar.ButtonMenu("Go"), nullptr);
    mor::afx::ScriptedPrompts prompts;
    bar.ButtonWindow("Go")->Click();
    bar.ButtonWindow("Pick")->Click(); // the button itself: a plain click
    // The answer has to be given before the click, since the menu is shown and answered during it.
    // Answer 2 picks the second entry, "Two".
    prompts.AnswerMenu(2);
    bar.ArrowWindow("Pick")->Click();
    prompts.AnswerMenu(1);
    bar.ButtonWindow("File")->Click(); // a menu button: its menu, no ButtonClick
    // A menu button has no separate arrow, so there is nothing to click and the call answers
    // false.
    EXPECT_FALSE(bar.ClickArrow("File"));
    EXPECT_FALSE(bar.ClickButton("None"));
    bar.SetButtonEnabled("Go", false);
    EXPECT_FALSE(bar.ClickButton("Go"));
    EXPECT_FALSE(bar.ButtonWindow("Go")->IsWindowEnabled());
    bar.SetButtonVisible("Pick", false);
    // Hiding a drop-down button hides its arrow as well, and calling the arrow by key is refused
    // too.
    EXPECT_FALSE(bar.ClickArrow("Pick"));
    EXPECT_FALSE(bar.ArrowWindow("Pick")->IsWindowVisible());
    // Everything heard, in order. The refused calls and the disabled or hidden buttons left no
    // entry.
    EXPECT_EQ(heard, (std::vector<std::string>{"click Go", "click Pick", "Pick Two", "File One"}));
    // Only the shown text changes; the button is still found under its key "File".
    bar.SetCaption("File", "Datei");
    EXPECT_EQ(bar.ButtonWindow("File")->GetWindowText(), "Datei");
    EXPECT_EQ(bar.ToolTipText("Go"), "Go on");
    EXPECT_NE(bar.imageList.Picture(bar.Image("Go")), nullptr);
    EXPECT_EQ(bar.imageList.Picture(5), nullptr);
}

} // namespace
