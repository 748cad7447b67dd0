// The kit's windows on the offscreen platform: timers ticked by hand, picture boxes with their
// persistent image and the display depth a test chooses, pop-up menus, prompts and waits.

#include "afx/AfxTestSupport.h"

#include "platform/afx/Button.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Menu.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbMenu.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbUserControl.h"
#include "platform/vb/VbWait.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace mor::vb;
using mor::afx::ScriptedPrompts;

namespace {

// The tests build real windows on Qt's offscreen platform and drive them without an operator:
// timers are ticked directly or by pumping messages, and menus and dialogs are answered by
// ScriptedPrompts or by a helper that picks from the menu on screen. Calls that block, such as a
// pop-up menu, a dialog or a modal form, need their answer or their closing timer set up
// beforehand. Painting also needs pumped messages, so tests that look at the screen wait for a
// condition and do not read at once.
class VbWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { mor::afx::test::EnsureQtApp(); }
};

// A picture box of that size on a user control on a loaded form.
struct PictureOnForm {
    explicit PictureOnForm(const char* name) : form(name) {}
    bool Make(const CRect& controlRect, const CRect& pictureRect) {
        // Each window is the parent of the next, so the order matters, and && stops at the first
        // one that fails.
        return form.Load() && control.Create(&form, 1, controlRect) &&
               picture.Create(&control, 2, pictureRect);
    }
    // Members are destroyed in reverse order, so the picture goes before the control and the
    // control before the form that holds them.
    VbForm form;
    VbUserControl control;
    VbPictureBox picture;
};

TEST_F(VbWindowsTest, TimersTickOnlyWhileEnabled) {
    VbForm form("timers");
    VbTimer timer(form, 5);
    int ticks = 0;
    timer.onTimer = [&] { ++ticks; };
    // A new timer is disabled, and a tick by hand must then do nothing.
    timer.Tick();
    EXPECT_EQ(ticks, 0);
    // The timer is enabled before the form is loaded. That must still take effect once there is a
    // window, since the wait below depends on its real ticks.
    timer.SetEnabled(true);
    ASSERT_TRUE(form.Load());
    timer.Tick();
    timer.Tick();
    // The count is exact because no messages are pumped between the two calls, so no real tick can
    // slip in.
    EXPECT_EQ(ticks, 2);
    // A real tick arrives through the window's timer too.
    EXPECT_TRUE(WaitPumping([&] { return ticks > 2; }, std::chrono::seconds(20)));
    timer.SetEnabled(false);
    int seen = ticks;
    timer.Tick();
    EXPECT_EQ(ticks, seen);
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(VbWindowsTest, PictureKeepsItsImageColoursAndDepth) {
    PictureOnForm on("pictures");
    ASSERT_TRUE(on.Make(CRect(0, 0, 200, 150), CRect(0, 0, 100, 80)));
    VbPictureBox& picture = on.picture;
    EXPECT_EQ(picture.BackColor(), RGB(0x80, 0x80, 0x80));
    picture.SetBackColor(RGB(0x80, 0x80, 0xFF));
    // Setting the colour repaints the stored image at once, without a Refresh.
    EXPECT_EQ(picture.ImageDC().GetPixel(10, 10), RGB(0x80, 0x80, 0xFF));
    // What is drawn stays in the image until the next Cls.
    picture.ImageDC().SetPixel(5, 5, RGB(255, 0, 0));
    EXPECT_EQ(picture.ImageDC().GetPixel(5, 5), RGB(255, 0, 0));
    // Cls fills the image with the present background colour, not with the grey the box started
    // with.
    picture.Cls();
    EXPECT_EQ(picture.ImageDC().GetPixel(5, 5), RGB(0x80, 0x80, 0xFF));

    for (int depth : {16, 24, 32, 8}) {
        SCOPED_TRACE(depth);
        // The display setting lasts for one round of the loop. The picture box was made before it,
        // so the depth has to be asked for at each call and not kept from creation.
        mor::afx::ScopedDisplayInfo display({800, 600, depth, 16, 8, 96});
        EXPECT_EQ(picture.BitsPerPixel(), depth);
    }
    VbShape& mark = picture.AddShape({.left = 4, .top = 4, .width = 30, .height = 30, .shape = 1});
    // AddShape returns a reference to the stored shape, so it can still be hidden afterwards. The
    // refresh and pump below then run a paint with a hidden shape and a label present.
    mark.visible = false;
    picture.AddLabel({.caption = "10", .bold = true});
    picture.Refresh();
    mor::afx::test::Pump();
}

// Parts of a picture drawn and refreshed apart are shown by the paint that follows, each as it
// was drawn; what was drawn without a refresh waits for one.
TEST_F(VbWindowsTest, PartsOfAPictureRefreshedApartAreShownAsDrawn) {
    PictureOnForm on("parts");
    ASSERT_TRUE(on.Make(CRect(0, 0, 300, 200), CRect(0, 0, 200, 150)));
    on.form.Show();
    VbPictureBox& picture = on.picture;
    QWidget* widget = mor::afx::ClientWidget(&picture);
    ASSERT_NE(widget, nullptr);
    // What the screen shows of the picture: its window's flushed backing store.
    auto shown = [widget](int x, int y) {
        // The whole window is grabbed and the point is mapped from the picture's coordinates to
        // the window's. A point outside the grab gives CLR_INVALID, which equals none of the
        // colours compared.
        QWidget* window = widget->window();
        const QImage image = window->screen()->grabWindow(window->winId()).toImage();
        const QPoint at = widget->mapTo(window, QPoint(x, y));
        return image.valid(at) ? COLORREF(mor::afx::FromQColor(QColor(image.pixel(at))))
                               : COLORREF(CLR_INVALID);
    };
    const COLORREF blue = RGB(0, 0, 255);
    const COLORREF red = RGB(255, 0, 0);
    picture.ImageDC().FillSolidRect(0, 0, 200, 150, blue);
    picture.Refresh();
    // The blue ground has to be on the screen first, or the later checks beside the parts would
    // have nothing to compare with.
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return shown(100, 75) == blue; }));

    const CRect parts[] = {{10, 10, 40, 40}, {150, 100, 190, 140}, {60, 110, 70, 145}};
    for (const CRect& part : parts) {
        picture.ImageDC().FillSolidRect(&part, red);
    }
    // The green square lies apart from the three parts but inside the rectangle around them all,
    // which runs from (10, 10) to (190, 145). A paint that joined the parts into that one
    // rectangle would show it too early.
    picture.ImageDC().FillSolidRect(90, 40, 20, 20, RGB(0, 255, 0)); // not refreshed
    // The refreshes follow one another with no messages pumped between them, so one paint may have
    // to serve all three.
    for (const CRect& part : parts) {
        picture.Refresh(part);
    }
    // One point of each part is waited for, so that the checks below do not run on a half shown
    // picture.
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return shown(10, 10) == red && shown(189, 139) == red && shown(60, 144) == red; }));
    for (const CRect& part : parts) {
        SCOPED_TRACE(std::to_string(part.left) + ", " + std::to_string(part.top));
        EXPECT_EQ(shown(part.left, part.top), red);
        // The right and bottom edges are not part of a rectangle: the first one, from 10 to 40, is
        // filled up to pixel 39, and pixel 40 must still be blue.
        EXPECT_EQ(shown(part.right - 1, part.bottom - 1), red);
        EXPECT_EQ(shown(part.left - 1, part.top), blue) << "nothing beside the part";
        EXPECT_EQ(shown(part.left, part.bottom), blue) << "nothing below the part";
    }
    EXPECT_EQ(shown(100, 50), blue) << "drawn, not refreshed";
    picture.Refresh();
    EXPECT_TRUE(mor::afx::test::PumpUntil([&] { return shown(100, 50) == RGB(0, 255, 0); }));
}

// Notes the texts of each pop-up menu while it is shown.
class MenuPeek : public ScriptedPrompts {
public:
    // The texts are copied before the call is passed on, and the scripted answer still comes from
    // the base class.
    std::optional<UINT> TrackPopupMenu(CMenu& menu, CPoint at) override {
        std::vector<std::string> texts;
        for (const CMenu::Item& item : menu.Items()) {
            texts.push_back(item.text);
        }
        shown.push_back(texts);
        return ScriptedPrompts::TrackPopupMenu(menu, at);
    }
    std::vector<std::vector<std::string>> shown;
};

TEST_F(VbWindowsTest, PopupMenuRunsTheChosenVisibleItem) {
    VbForm form("menus");
    ASSERT_TRUE(form.Load());
    VbMenuItem menu;
    int zoomed = 0;
    int hiddenClicks = 0;
    menu.Add("mnuZoomIn", "ZoomIn").onClick = [&] { ++zoomed; };
    // The reference is kept while further items are added, so adding must not move the items
    // already there. The comparison with Find at the end relies on this as well.
    VbMenuItem& hidden = menu.Add("mnuBlur", "Blur");
    hidden.visible = false;
    hidden.onClick = [&] { ++hiddenClicks; };
    menu.AddSeparator("mnuSeparator1");
    menu.Add("mnuNormal", "Restore");

    MenuPeek prompts;
    // Answers count from 1 over the items shown. The hidden one takes no number.
    prompts.AnswerMenu(1); // the first item shown
    EXPECT_TRUE(PopupMenu(&form, menu, 10, 10));
    EXPECT_EQ(zoomed, 1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    // The hidden item is not in the menu shown.
    EXPECT_EQ(prompts.shown[0], (std::vector<std::string>{"ZoomIn", "", "Restore"}));
    // An answer of 0 means that nothing was chosen, so PopupMenu returns false and no click runs.
    prompts.AnswerMenu(0);
    EXPECT_FALSE(PopupMenu(&form, menu, 10, 10));
    EXPECT_EQ(hiddenClicks, 0);
    // Find also reaches items that are hidden.
    EXPECT_EQ(menu.Find("mnuBlur"), &hidden);
}

// Without a scripted answer the menu is drawn on the screen, as the framework's TrackPopupMenu
// draws its own, and the operator's choice by keys or mouse runs that item's Click.
TEST_F(VbWindowsTest, PopupMenuShowsOnTheScreenAndTheOperatorsChoiceActs) {
    using mor::afx::test::MenuPick;
    struct Case {
        const char* name;
        const char* pick;
        MenuPick how;
        int zoomed, restored;
        bool chosen;
    };
    const Case cases[] = {
        {"keys walk past the separator", "Restore", MenuPick::Keys, 0, 1, true},
        {"a mouse click on the first item", "ZoomIn", MenuPick::Mouse, 1, 0, true},
        {"Escape chooses nothing", "", MenuPick::None, 0, 0, false},
    };
    VbForm form("menus on screen");
    ASSERT_TRUE(form.Load());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VbMenuItem menu;
        int zoomed = 0, restored = 0;
        menu.Add("mnuZoomIn", "ZoomIn").onClick = [&] { ++zoomed; };
        menu.Add("mnuBlur", "Blur").visible = false;
        menu.AddSeparator("mnuSeparator1");
        menu.Add("mnuNormal", "Restore").onClick = [&] { ++restored; };
        // The pick is arranged before PopupMenu, which does not return until the menu closes. What
        // it saw is read from shown afterwards.
        auto shown = mor::afx::test::PickInNextPopup(c.pick, c.how);
        EXPECT_EQ(PopupMenu(&form, menu, 10, 10), c.chosen);
        // Here the separator reads "-", while the scripted menu above gives it an empty text.
        EXPECT_EQ(shown->items, (std::vector<std::string>{"ZoomIn", "-", "Restore"}));
        EXPECT_EQ(zoomed, c.zoomed);
        EXPECT_EQ(restored, c.restored);
    }
}

TEST_F(VbWindowsTest, MessageBoxesAndTheFolderBrowserAreScripted) {
    ScriptedPrompts prompts;
    prompts.AnswerMessageBox(IDNO);
    EXPECT_EQ(MsgBox("Go on?", vbYesNo | vbExclamation, "Message"), vbNo);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].caption, "Message");
    // The VB style flags must arrive as the matching message box flags of the framework.
    EXPECT_EQ(prompts.Messages()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));

    // While the dialog runs, the function first checks that the title and the starting path were
    // filled in, then types another path and presses OK.
    prompts.AnswerModal([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(kFolderBrowserPathId), "c:\\data");
        EXPECT_EQ(d.GetDlgItemText(kFolderBrowserTitleId), "Alarm File Path:");
        d.GetDlgItem<CEdit>(kFolderBrowserPathId)->SetWindowText("c:\\alarms");
        d.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(BrowseForFolder(nullptr, "Alarm File Path:", "c:\\data"), "c:\\alarms");
    prompts.AnswerModal([](CDialog& d) { d.GetDlgItem<CButton>(IDCANCEL)->Click(); });
    // A cancel gives an empty text and not the starting path, so the caller can tell the two
    // apart.
    EXPECT_EQ(BrowseForFolder(nullptr, "Alarm File Path:", "c:\\data"), "");
    // Both calls opened the same template. The message box is listed in Messages and does not
    // count as a dialog.
    EXPECT_EQ(prompts.Dialogs(),
              (std::vector<UINT>{kFolderBrowserTemplateId, kFolderBrowserTemplateId}));
}

TEST_F(VbWindowsTest, WaitsProcessMessagesAndAlwaysEnd) {
    VbForm form("waits");
    ASSERT_TRUE(form.Load());
    VbTimer timer(form, 1);
    bool fired = false;
    timer.onTimer = [&] { fired = true; };
    timer.SetEnabled(true);
    // The timer can fire only if the wait handles messages, so true here proves the pumping.
    EXPECT_TRUE(WaitPumping([&] { return fired; }, std::chrono::seconds(20)));
    // A condition that never holds still ends.
    EXPECT_FALSE(WaitPumping([] { return false; }, std::chrono::milliseconds(20)));
}

TEST_F(VbWindowsTest, UnloadTellsTheOwnerOnce) {
    VbForm form("unload");
    int unloads = 0;
    int loads = 0;
    form.onLoad = [&] { ++loads; };
    form.onUnload = [&] { ++unloads; };
    // Show loads the form by itself, which is why a single load is counted although Load is called
    // afterwards.
    form.Show();
    EXPECT_TRUE(form.Loaded());
    EXPECT_TRUE(form.Load()); // already loaded: no second Load event
    form.Unload();
    // The second call finds the form already unloaded and must not raise the event again.
    form.Unload();
    EXPECT_FALSE(form.Loaded());
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(unloads, 1);
}

} // namespace

namespace {

TEST_F(VbWindowsTest, AModelessShowFailsWhileAModalFormOrDialogRuns) {
    ScriptedPrompts prompts;
    VbForm list("list");
    VbForm modal("modal");
    ASSERT_TRUE(modal.Load());
    VbTimer tick(modal, 10);
    VbError duringForm;
    // ShowModal blocks, so the attempt has to come from a timer that ticks inside its loop. The
    // timer switches itself off first so that it acts once, and the Unload at the end is what lets
    // ShowModal return.
    tick.onTimer = [&] {
        tick.SetEnabled(false);
        duringForm = list.TryShow();
        modal.Unload();
    };
    tick.SetEnabled(true);
    ASSERT_TRUE(modal.ShowModal());
    EXPECT_EQ(duringForm.number, vbErrModalFormShown);
    EXPECT_FALSE(list.IsWindowVisible());

    VbError duringDialog;
    prompts.AnswerModal([&](CDialog& d) {
        // The modal form is closed by now, so this refusal comes from the dialog alone. Cancel
        // then ends the dialog.
        duringDialog = list.TryShow();
        d.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    BrowseForFolder(nullptr, "Alarm File Path:", "c:\\data");
    EXPECT_EQ(duringDialog.number, vbErrModalFormShown);
    EXPECT_FALSE(list.IsWindowVisible());

    // With none running it shows.
    EXPECT_EQ(list.TryShow().number, vbErrNone);
    EXPECT_TRUE(list.IsWindowVisible());
}

} // namespace
