// Windows and controls made without the visible style stay hidden when their parent shows, until
// ShowWindow shows them; those made visible come up with their parent.

#include "AfxTestSupport.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/DialogBar.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/ToolBar.h"

#include <gtest/gtest.h>

using namespace mor::afx;

namespace {

constexpr UINT IDC_SHOWN = 1010;
constexpr UINT IDC_TITLE = 1011;
constexpr UINT IDC_DWELL = 1012;

const DialogTemplate kPanel{
    .id = 2549,
    .caption = "Presets",
    .cx = 120,
    .cy = 80,
    .controls = {
        {.id = IDC_SHOWN, .kind = ControlKind::Static, .text = "Preset", .cx = 60, .cy = 10},
        {.id = IDC_TITLE, .kind = ControlKind::Edit, .y = 15, .cx = 60, .cy = 12, .hidden = true},
        {.id = IDC_DWELL,
         .kind = ControlKind::ListBox,
         .y = 30,
         .cx = 60,
         .cy = 30,
         .style = LBS_NOTIFY,
         .hidden = true},
        {.id = IDCANCEL,
         .kind = ControlKind::PushButton,
         .text = "Cancel",
         .x = 70,
         .cx = 40,
         .cy = 14},
    }};

// What a person sees of the panel's controls, in template order.
std::vector<bool> Shown(const CWnd& dialog) {
    std::vector<bool> shown;
    for (UINT id : {IDC_SHOWN, IDC_TITLE, IDC_DWELL}) {
        CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
        shown.push_back(control && control->IsWindowVisible());
    }
    return shown;
}

class VisibilityTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQtApp(); }
};

TEST_F(VisibilityTest, HiddenTemplateControlsStayHiddenInAModalDialogUntilShown) {
    ScriptedPrompts prompts;
    CDialog dlg(kPanel);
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
    EXPECT_FALSE(hidden.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(visible.IsWindowVisible());

    EXPECT_FALSE(hidden.ShowWindow(SW_SHOW));
    EXPECT_TRUE(hidden.IsWindowVisible());
    parent.DestroyWindow();
}

TEST_F(VisibilityTest, BarsMadeHiddenTakeNoPlaceUntilShownButADialogBarShowsItself) {
    auto* frame = new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, "Korvane", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
    CToolBar monitors;
    ASSERT_TRUE(monitors.Create(frame, WS_CHILD | CBRS_TOP));
    const UINT ids[] = {32898, 32896, 32897};
    ASSERT_TRUE(monitors.SetButtons(ids, 3));
    const DialogTemplate bar{.id = 134,
                             .cx = 157,
                             .cy = 480,
                             .units = TemplateUnits::Pixels,
                             .controls = {{.id = 32968,
                                           .kind = ControlKind::PushButton,
                                           .text = "Auto",
                                           .x = 14,
                                           .y = 240,
                                           .cx = 62,
                                           .cy = 35}}};
    CDialogBar buttons;
    ASSERT_TRUE(buttons.Create(frame, bar, CBRS_RIGHT, AFX_IDW_TOOLBAR + 1));

    frame->ShowWindow(SW_SHOW);
    EXPECT_FALSE(monitors.IsWindowVisible());
    EXPECT_TRUE(buttons.IsWindowVisible());
    EXPECT_EQ(frame->GetPaneRect().top, 0);

    frame->ShowControlBar(&monitors, TRUE, FALSE);
    EXPECT_TRUE(monitors.IsWindowVisible());
    EXPECT_GT(frame->GetPaneRect().top, 0);
    frame->DestroyWindow();
    test::Pump();
}

} // namespace
