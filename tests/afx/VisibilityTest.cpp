// Windows and controls made without the visible style stay hidden when their parent shows, until
// ShowWindow shows them; those made visible come up with their parent.

#include "AfxTestSupport.h"
#include "support/TemplateRows.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/DialogBar.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/ToolBar.h"

#include <gtest/gtest.h>

using namespace mor::afx;

namespace {

// Checks which windows and controls are visible after creation, after their parent shows, and
// after being shown or hidden themselves. One dialog template with two hidden controls feeds the
// modal, the modeless and the template listing tests, and a helper turns its state into a row of
// booleans to compare. Plain child windows and a frame's control bars are built directly. Where a
// hidden state must survive, the parent is shown after the child was made or hidden, since that is
// when it could wrongly appear.
constexpr UINT IDC_SHOWN = 1010;
constexpr UINT IDC_TITLE = 1011;
constexpr UINT IDC_DWELL = 1012;

// Three tests share this template, so a changed row also needs the two lists in the last test
// changed. Its sizes are dialog units, not pixels.
const DialogTemplate kPanel{.id = 2549,
                            .caption = "Presets",
                            .cx = 120,
                            .cy = 80,
                            .controls = {
                                Static(IDC_SHOWN, "Preset", {0, 0, 60, 10}),
                                Edit(IDC_TITLE, {0, 15, 60, 12}).Hidden(),
                                List(IDC_DWELL, {0, 30, 60, 30}, LBS_NOTIFY).Hidden(),
                                PushButton(IDCANCEL, "Cancel", {70, 0, 40, 14}),
                            }};

// What a person sees of the panel's controls, in template order.
std::vector<bool> Shown(const CWnd& dialog) {
    // The order is fixed: Preset, title edit, list. A fresh panel gives {true, false, false};
    // Cancel is not looked at.
    std::vector<bool> shown;
    for (UINT id : {IDC_SHOWN, IDC_TITLE, IDC_DWELL}) {
        CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
        // A missing control reads as false, the same as a hidden one.
        shown.push_back(control && control->IsWindowVisible());
    }
    return shown;
}

class VisibilityTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made.
    void SetUp() override { test::EnsureQtApp(); }
};

TEST_F(VisibilityTest, HiddenTemplateControlsStayHiddenInAModalDialogUntilShown) {
    ScriptedPrompts prompts;
    CDialog dlg(kPanel);
    // The answer is set before DoModal, which returns only once the dialog has ended; the value
    // given to EndDialog is what it returns.
    prompts.AnswerModal([](CDialog& d) {
        ASSERT_TRUE(d.IsWindowVisible());
        EXPECT_EQ(Shown(d), (std::vector<bool>{true, false, false}));
        d.GetDlgItem(IDC_DWELL)->ShowWindow(SW_SHOW);
        EXPECT_EQ(Shown(d), (std::vector<bool>{true, false, true}));
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(VisibilityTest, HiddenTemplateControlsStayHiddenWhenAModelessDialogShowsAgain) {
    CDialog panel(kPanel);
    ASSERT_TRUE(panel.Create());
    EXPECT_TRUE(panel.IsWindowVisible());
    EXPECT_EQ(Shown(panel), (std::vector<bool>{true, false, false}));

    // The panel goes through hide and show because the second showing must not bring up controls
    // that were never shown.
    panel.ShowWindow(SW_HIDE);
    panel.ShowWindow(SW_SHOW);
    EXPECT_EQ(Shown(panel), (std::vector<bool>{true, false, false}));

    panel.GetDlgItem(IDC_TITLE)->ShowWindow(SW_SHOW);
    EXPECT_EQ(Shown(panel), (std::vector<bool>{true, true, false}));
    // A control hidden again stays hidden through the next showing too.
    panel.GetDlgItem(IDC_TITLE)->ShowWindow(SW_HIDE);
    panel.ShowWindow(SW_HIDE);
    panel.ShowWindow(SW_SHOW);
    EXPECT_EQ(Shown(panel), (std::vector<bool>{true, false, false}));
}

TEST_F(VisibilityTest, AChildMadeHiddenStaysHiddenWhenItsParentShows) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 200, 150), nullptr, 0));
    CWnd hidden;
    ASSERT_TRUE(hidden.Create(nullptr, "video", WS_CHILD, CRect(0, 0, 50, 50), &parent, 1));
    CWnd visible;
    ASSERT_TRUE(
        visible.Create(nullptr, "map", WS_CHILD | WS_VISIBLE, CRect(50, 0, 100, 50), &parent, 2));

    parent.ShowWindow(SW_SHOW);
    EXPECT_FALSE(hidden.IsWindowVisible());
    // The style bit must agree with what is on screen.
    EXPECT_FALSE(hidden.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(visible.IsWindowVisible());

    // ShowWindow returns whether the window was visible before, so FALSE here means it had been
    // hidden, not that the call failed.
    EXPECT_FALSE(hidden.ShowWindow(SW_SHOW));
    EXPECT_TRUE(hidden.IsWindowVisible());
    // Destroying the parent takes the child windows with it while all three objects still exist.
    parent.DestroyWindow();
}

TEST_F(VisibilityTest, BarsMadeHiddenTakeNoPlaceUntilShownButADialogBarShowsItself) {
    auto* frame = new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, "Korvane", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
    CToolBar monitors;
    // No WS_VISIBLE here, so the toolbar starts hidden.
    ASSERT_TRUE(monitors.Create(frame, WS_CHILD | CBRS_TOP));
    const UINT ids[] = {32898, 32896, 32897};
    ASSERT_TRUE(monitors.SetButtons(ids, 3));
    const DialogTemplate bar{.id = 134,
                             .caption = "",
                             .cx = 157,
                             .cy = 480,
                             .units = TemplateUnits::Pixels,
                             .controls = {PushButton(32968, "Auto", {14, 240, 62, 35})}};
    CDialogBar buttons;
    // This bar docks on the right, so showing it leaves the pane's top alone and the checks below
    // measure the toolbar only.
    ASSERT_TRUE(buttons.Create(frame, bar, CBRS_RIGHT, AFX_IDW_TOOLBAR + 1));

    frame->ShowWindow(SW_SHOW);
    EXPECT_FALSE(monitors.IsWindowVisible());
    EXPECT_TRUE(buttons.IsWindowVisible());
    EXPECT_EQ(frame->GetPaneRect().top, 0);

    // The last FALSE asks for no delay, so the pane has already moved down when it is read next.
    frame->ShowControlBar(&monitors, TRUE, FALSE);
    EXPECT_TRUE(monitors.IsWindowVisible());
    EXPECT_GT(frame->GetPaneRect().top, 0);
    // The frame object is gone after this, so the pointer must not be used again.
    frame->DestroyWindow();
    test::Pump();
}

// The template, one control per line, still makes the controls it made when written field by
// field.
TEST(PanelTemplateTest, ThePanelTemplateKeepsItsControls) {
    // This test has no fixture to set up Qt for it.
    test::EnsureQtApp();
    const std::vector<std::string> written = {
        R"(1010 Static "Preset" {0, 0, 60, 10} style=00000000)",
        R"(1011 Edit "" {0, 15, 60, 12} style=00000000 hidden)",
        R"(1012 ListBox "" {0, 30, 60, 30} style=00000001 hidden)",
        R"(2 PushButton "Cancel" {70, 0, 40, 14} style=00000000)",
    };
    // Built sizes are pixels: a width of 60 becomes 90, a height of 12 becomes 19. Hidden is
    // listed apart from the style, which stays 00000001 for the list.
    const std::vector<std::string> built = {
        R"(1010 CStatic QLabel "Preset" {0, 0, 90, 16} style=00000000)",
        R"(1011 CEdit QLineEdit "" {0, 24, 90, 19} style=00000000 hidden)",
        R"(1012 CListBox QListWidget "" {0, 48, 90, 48} style=00000001 hidden)",
        R"(2 CButton QPushButton "Cancel" {105, 0, 60, 22} style=00000000)",
    };
    EXPECT_EQ(mor::test::TemplateRows(kPanel), written);
    EXPECT_EQ(mor::test::BuiltRows(kPanel), built);
}

} // namespace
