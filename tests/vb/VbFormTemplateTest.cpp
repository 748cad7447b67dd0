// Forms made from their templates on the offscreen platform: every kind of control at its
// place in pixels (15 twips each) with its caption by text number, control arrays, the border
// and title-bar buttons, the start position, a close request that QueryUnload refuses, and a
// modal show that ends when the form unloads or its owner goes, and the keys that press the
// default and cancel buttons.

#include "afx/AfxTestSupport.h"

#include "platform/afx/Button.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Static.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/vb/VbAnimation.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbTimer.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace mor::vb;

// Four numbers on a line are left, top, width and height in twips. A name given twice with indexes
// 0 and 1, as optMode is, makes a control array. The numbers from 100 up are caption numbers, all
// different, so that a caption landing on the wrong control is noticed.
const VbFormTemplate kEveryKind{.name = "frmEvery",
                                .captionText = 100,
                                .width = 6000,
                                .height = 3000,
                                .border = VbBorderStyle::Sizable,
                                .controls = {
                                    VbLabelLine("lblName", {150, 150, 1500, 300}, 101),
                                    VbButtonLine("cmdOK", {4500, 150, 1200, 450}, 102),
                                    VbTextBoxLine("txtName", {1800, 150, 2400, 300}),
                                    VbCheckLine("chkAll", {150, 750, 1500, 300}, 103),
                                    VbOptionLine("optMode", 0, {150, 1200, 1500, 300}, 104),
                                    VbOptionLine("optMode", 1, {1800, 1200, 1500, 300}, 105),
                                    VbFrameLine("fraGroup", {150, 1650, 3000, 1200}, 106),
                                    VbPictureLine("picView", {3300, 1650, 1500, 1200}),
                                    VbTimerLine("tmrPoll", 250, false),
                                    VbAnimationLine("aniBusy", {4950, 1650, 900, 900}),
                                }};

// Puts the requested number into the text, so that a window's caption tells which number the form
// asked for: 101 gives "text 101".
std::string Texts(int number) {
    return "text " + std::to_string(number);
}

class VbFormTemplateTest : public ::testing::Test {
protected:
    // Runs before each test, as the forms need the Qt application to exist before they make their
    // first window.
    void SetUp() override { mor::afx::test::EnsureQtApp(); }
};

TEST_F(VbFormTemplateTest, EveryKindOfControlStandsWhereItsLineSaysWithItsText) {
    VbForm form(kEveryKind);
    // Set before Load, because loading is when the captions are looked up.
    form.textLookup = Texts;
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.GetWindowText(), "text 100");
    CRect client;
    form.GetClientRect(&client);
    // The template's width and height measure the area inside the border and title bar: 6000 / 15
    // = 400 and 3000 / 15 = 200 pixels.
    EXPECT_EQ(client.Width(), 400);
    EXPECT_EQ(client.Height(), 200);

    // What one control should look like. Index -1 stands for a control that is not in an array.
    // The rectangle holds left, top, right and bottom, not width and height as in the template:
    // cmdOK at {4500, 150, 1200, 450} starts at (300, 10), is 80 by 30 pixels, and so ends at
    // (380, 40).
    struct Case {
        const char* name;
        int index;
        CRect pixels;
        std::string text;
    };
    const Case cases[] = {
        {"lblName", -1, {10, 10, 110, 30}, "text 101"},
        {"cmdOK", -1, {300, 10, 380, 40}, "text 102"},
        {"txtName", -1, {120, 10, 280, 30}, ""},
        {"chkAll", -1, {10, 50, 110, 70}, "text 103"},
        {"optMode", 0, {10, 80, 110, 100}, "text 104"},
        {"optMode", 1, {120, 80, 220, 100}, "text 105"},
        {"fraGroup", -1, {10, 110, 210, 190}, "text 106"},
        {"picView", -1, {220, 110, 320, 190}, ""},
        {"aniBusy", -1, {330, 110, 390, 170}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.index));
        CWnd* control = form.Control(c.name, c.index);
        ASSERT_NE(control, nullptr);
        CRect r;
        // The window rectangle comes in screen coordinates and has to be moved into the form's
        // client area before it can match the table, wherever the form stands on the screen.
        control->GetWindowRect(&r);
        form.ScreenToClient(&r);
        EXPECT_EQ(r, c.pixels);
        // An empty text in the table means the caption is not compared.
        if (!c.text.empty()) {
            EXPECT_EQ(control->GetWindowText(), c.text);
        }
    }
    // Control returns a plain CWnd pointer, so the casts are what prove that the right class was
    // made for the line.
    EXPECT_NE(dynamic_cast<CStatic*>(form.Control("lblName")), nullptr);
    EXPECT_NE(dynamic_cast<CEdit*>(form.Control("txtName")), nullptr);
    EXPECT_NE(form.PictureBox("picView"), nullptr);
    EXPECT_NE(form.Animation("aniBusy"), nullptr);
    // A getter for one kind answers null when the name belongs to a control of another kind.
    EXPECT_EQ(form.PictureBox("aniBusy"), nullptr);
    EXPECT_EQ(form.Control("optMode"), nullptr) << "an array's member is reached by its index";
    EXPECT_EQ(form.Indexes("optMode"), (std::vector<int>{0, 1}));
    // The timer has no row in the table of rectangles; it is reached through its own getter, and
    // the line's 250 and false must arrive as its interval and its disabled state.
    ASSERT_NE(form.Timer("tmrPoll"), nullptr);
    EXPECT_EQ(form.Timer("tmrPoll")->Interval(), 250u);
    EXPECT_FALSE(form.Timer("tmrPoll")->Enabled());

    // The options of one array are one group: choosing one clears the other.
    auto* first = dynamic_cast<CButton*>(form.Control("optMode", 0));
    auto* second = dynamic_cast<CButton*>(form.Control("optMode", 1));
    ASSERT_TRUE(first && second);
    // The second check must undo the first, although both are set from code and no mouse is
    // involved.
    first->SetCheck(1);
    second->SetCheck(1);
    EXPECT_EQ(first->GetCheck(), 0);

    // A reload makes the controls afresh; without a lookup a caption shows its literal text.
    ASSERT_TRUE(form.Unload());
    // Unloading takes the controls away, so pointers fetched earlier, such as first and second,
    // must not be used from here on.
    EXPECT_EQ(form.Control("lblName"), nullptr);
    // The lines carry only caption numbers and no literal text, so without a lookup the label
    // comes up empty.
    form.textLookup = nullptr;
    ASSERT_TRUE(form.Load());
    ASSERT_NE(form.Control("lblName"), nullptr);
    EXPECT_EQ(form.Control("lblName")->GetWindowText(), "");
    EXPECT_NE(form.Animation("aniBusy"), nullptr);
}

TEST_F(VbFormTemplateTest, BorderAndCloseBoxGiveTheTitleBarsButtons) {
    // A border setting with the window style bits it must give and those it must not.
    struct Case {
        const char* name;
        VbBorderStyle border;
        bool controlBox;
        DWORD present;
        DWORD absent;
    };
    const Case cases[] = {
        {"fixed single, no boxes", VbBorderStyle::FixedSingle, true, WS_CAPTION | WS_SYSMENU,
         WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
        {"no control box: no close box", VbBorderStyle::FixedSingle, false, WS_CAPTION,
         WS_SYSMENU | WS_THICKFRAME},
        {"sizable", VbBorderStyle::Sizable, true, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, 0},
        {"fixed dialog", VbBorderStyle::FixedDialog, true, WS_CAPTION | WS_SYSMENU,
         WS_THICKFRAME | WS_MINIMIZEBOX},
        {"no border", VbBorderStyle::None, true, WS_POPUP, WS_CAPTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The minimize and maximize buttons are switched off for every row, so differences between
        // rows come from the border and the control box alone.
        const VbFormTemplate t{.name = "frmBorder",
                               .caption = "Border",
                               .width = 3000,
                               .height = 1500,
                               .border = c.border,
                               .controlBox = c.controlBox,
                               .minButton = false,
                               .maxButton = false};
        VbForm form(t);
        ASSERT_TRUE(form.Load());
        // Comparing with the whole mask asks for every bit in it. WS_CAPTION is two bits, so a
        // test for any nonzero result would pass on a window that has only one of them.
        EXPECT_EQ(form.GetStyle() & c.present, c.present);
        // None of these bits may be set. The sizable row has an absent mask of 0 and so forbids
        // nothing.
        EXPECT_EQ(form.GetStyle() & c.absent, 0u);
    }
}

TEST_F(VbFormTemplateTest, StartPositionPlacesTheForm) {
    const VbFormTemplate owned{.name = "frmOwned",
                               .width = 1500,
                               .height = 1500,
                               .border = VbBorderStyle::FixedSingle,
                               .startUp = VbStartUpPosition::CenterOwner};
    // Left and top count only because the position is manual: 1500 / 15 = 100 and 3000 / 15 = 200,
    // the point checked at the end.
    const VbFormTemplate manual{.name = "frmManual",
                                .width = 1500,
                                .height = 1500,
                                .left = 1500,
                                .top = 3000,
                                .border = VbBorderStyle::FixedSingle,
                                .startUp = VbStartUpPosition::Manual};
    VbForm owner("owner");
    ASSERT_TRUE(owner.Load());
    // Gives the owner a known place before the second form loads, since that form's position is
    // worked out from it. The owner's centre is then (400, 250).
    owner.MoveWindow(200, 100, 400, 300);
    owner.Show();
    VbForm centred(owned);
    // The owner is handed to Load, as the template asks for a place centred on it.
    ASSERT_TRUE(centred.Load(&owner));
    CRect o, c;
    owner.GetWindowRect(&o);
    centred.GetWindowRect(&c);
    // The two forms differ in size, so their centres are compared and not their corners.
    EXPECT_EQ(c.CenterPoint(), o.CenterPoint());
    VbForm placed(manual);
    ASSERT_TRUE(placed.Load());
    CRect p;
    placed.GetWindowRect(&p);
    EXPECT_EQ(p.TopLeft(), CPoint(100, 200));
}

TEST_F(VbFormTemplateTest, QueryUnloadRefusesACloseRequestButNotTheCode) {
    const VbFormTemplate t{.name = "frmStay", .border = VbBorderStyle::FixedSingle};
    VbForm form(t);
    std::vector<VbUnloadMode> asked;
    // Returning true refuses the unload. This handler refuses only the close box's request and
    // lets the program's own through, noting each mode it was asked about.
    form.onQueryUnload = [&](VbUnloadMode mode) {
        asked.push_back(mode);
        return mode == VbUnloadMode::FormControlMenu;
    };
    int unloads = 0;
    form.onUnload = [&] { ++unloads; };
    form.Show();
    // SendMessage returns after the message has been handled, so the outcome can be checked at
    // once without pumping events.
    form.SendMessage(WM_CLOSE);
    EXPECT_TRUE(form.Loaded());
    // onUnload belongs to an unload that goes ahead; a refused request must not raise it.
    EXPECT_EQ(unloads, 0);
    EXPECT_TRUE(form.Unload());
    EXPECT_FALSE(form.Loaded());
    EXPECT_EQ(unloads, 1);
    // The handler is asked for both requests, also for the one from code, and learns from the mode
    // which is which.
    EXPECT_EQ(asked,
              (std::vector<VbUnloadMode>{VbUnloadMode::FormControlMenu, VbUnloadMode::FormCode}));
}

TEST_F(VbFormTemplateTest, AModalShowEndsWhenATimerUnloadsTheForm) {
    // The timer starts enabled, so it fires about 20 milliseconds after loading and ends the modal
    // wait without any input.
    const VbFormTemplate t{.name = "frmModal",
                           .border = VbBorderStyle::FixedSingle,
                           .controls = {VbTimerLine("tmrEnd", 20, true)}};
    VbForm owner("owner");
    owner.Show();
    VbForm form(t);
    // The timer exists only once the form is loaded, and ShowModal does the loading. Its handler
    // is therefore attached in onLoad, the first moment when Timer can find it.
    form.onLoad = [&] {
        form.Timer("tmrEnd")->onTimer = [&] {
            EXPECT_FALSE(owner.IsWindowEnabled()) << "the owner takes no input meanwhile";
            // Unloads the form from inside a call made by one of its own timers, so the form has
            // to cope with losing that timer while its handler is still running.
            form.Unload();
        };
    };
    // Does not return until the form is unloaded; the checks below see the state after the wait.
    form.ShowModal(&owner);
    EXPECT_FALSE(form.Loaded());
    // The owner was disabled for the wait and has to take input again afterwards.
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(VbFormTemplateTest, AModalShowEndsWhenItsOwnerGoes) {
    const VbFormTemplate t{.name = "frmModal",
                           .border = VbBorderStyle::FixedSingle,
                           .controls = {VbTimerLine("tmrOwnerGoes", 20, true)}};
    VbForm owner("owner");
    owner.Show();
    VbForm form(t);
    // The form refuses every unload of its own; only its owner's end ends the wait.
    form.onQueryUnload = [](VbUnloadMode) { return true; };
    // The timer belongs to the modal form but unloads the owner, so the owner disappears while
    // ShowModal is still waiting on its behalf.
    form.onLoad = [&] { form.Timer("tmrOwnerGoes")->onTimer = [&] { owner.Unload(); }; };
    form.ShowModal(&owner);
    EXPECT_FALSE(owner.Loaded());
    // Losing the owner overrides the refusal: the modal form is gone too, although its handler
    // answers true to every request.
    EXPECT_FALSE(form.Loaded());
}

// Real key presses at the control with the focus: Enter presses the default button, or the
// command button that has the focus; Esc the cancel button; a text box of several lines keeps
// its Enter; a disabled default button is not pressed.
TEST_F(VbFormTemplateTest, EnterAndEscPressTheDefaultAndCancelButtons) {
    const VbFormTemplate t{
        .name = "frmKeys",
        .border = VbBorderStyle::FixedSingle,
        .controls = {VbTextBoxLine("txtName", {150, 150, 2400, 300}),
                     [] {
                         // The helper is given no style, so a lambda called on the spot makes the
                         // line, sets the style and hands the finished line to the list.
                         VbControlLine notes = VbTextBoxLine("txtNotes", {150, 600, 2400, 900});
                         notes.style = kTextBoxMultiLine;
                         return notes;
                     }(),
                     VbButtonLine("cmdOK", {2700, 150, 1200, 450}, 0),
                     VbButtonLine("cmdCancel", {2700, 750, 1200, 450}, 0),
                     VbButtonLine("cmdOther", {2700, 1350, 1200, 450}, 0)},
        .defaultButton = "cmdOK",
        .cancelButton = "cmdCancel"};
    // The control with the focus, the key, whether cmdOK is enabled, and the buttons expected to
    // be clicked in order. An empty list means the key must press nothing.
    struct Case {
        const char* focus;
        Qt::Key key;
        bool okEnabled;
        std::vector<std::string> clicks;
    };
    // Return is the main key and Enter the one on the keypad; both must work. The rows with
    // cmdOther show that a focused button takes Enter from the default button but leaves Esc to
    // the cancel button.
    const std::vector<Case> cases{
        {"txtName", Qt::Key_Return, true, {"cmdOK"}},
        {"txtName", Qt::Key_Enter, true, {"cmdOK"}},
        {"txtName", Qt::Key_Escape, true, {"cmdCancel"}},
        {"cmdOther", Qt::Key_Return, true, {"cmdOther"}},
        {"cmdOther", Qt::Key_Escape, true, {"cmdCancel"}},
        {"txtNotes", Qt::Key_Return, true, {}},
        {"txtName", Qt::Key_Return, false, {}},
        {"txtName", Qt::Key_A, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " key " + std::to_string(int(c.key)));
        // Each row gets a new form, so that focus, enabled state and recorded clicks do not carry
        // over from the row before.
        VbForm form(t);
        std::vector<std::string> clicks;
        form.onControlClick = [&](const std::string& name, int) { clicks.push_back(name); };
        form.Show();
        ASSERT_TRUE(form.Loaded());
        // The template names the default button by its control name; the form turns that into the
        // button's style, while cmdOther stays an ordinary push button.
        EXPECT_EQ(form.Button("cmdOK")->GetButtonStyle(), UINT(BS_DEFPUSHBUTTON))
            << "drawn as the default button";
        EXPECT_EQ(form.Button("cmdOther")->GetButtonStyle(), UINT(BS_PUSHBUTTON));
        form.Control("cmdOK")->EnableWindow(c.okEnabled);
        form.SetActiveWindow();
        CWnd* focus = form.Control(c.focus);
        focus->SetFocus();
        // Focus may arrive only after events have been handled. Waiting for it matters because the
        // form's answer to a key depends on which control has the focus.
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return CWnd::GetFocus() == focus; }));
        // QTest works on Qt widgets, so the widget behind the CWnd is fetched first.
        QTest::keyClick(mor::afx::WindowWidget(focus), c.key);
        // Lets clicks that are still queued arrive before the list is compared.
        mor::afx::test::Pump();
        EXPECT_EQ(clicks, c.clicks);
        form.Unload();
    }
}

TEST_F(VbFormTemplateTest, TextBoxesOfOneLineOrSeveralStopAtTheirMaxLength) {
    // VbMaxLength takes a finished line and returns it with a limit, so it wraps the single-line
    // box and the box of several lines alike. txtFree has no limit and serves as the control case.
    const VbFormTemplate t{
        .name = "frmLimits",
        .controls = {VbMaxLength(VbTextBoxLine("txtLine", {150, 150, 2400, 300}), 5),
                     [] {
                         VbControlLine notes = VbTextBoxLine("txtNotes", {150, 600, 2400, 900});
                         notes.style = kTextBoxMultiLine;
                         return VbMaxLength(notes, 7);
                     }(),
                     VbTextBoxLine("txtFree", {150, 1600, 2400, 300})}};
    struct Case {
        const char* box;
        const char* typed;
        const char* shown;
    };
    // The limit counts characters, spaces included: the first 7 of "one two three" are "one two".
    // Further typing is dropped and what is already there stays.
    const Case cases[] = {
        {"txtLine", "abcdefgh", "abcde"},
        {"txtNotes", "one two three", "one two"},
        {"txtFree", "no limit of its own", "no limit of its own"},
    };
    VbForm form(t);
    form.Show();
    ASSERT_TRUE(form.Loaded());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        CWnd* box = form.Control(c.box);
        ASSERT_NE(box, nullptr);
        box->SetFocus();
        // Types the text key by key, as a user would, so the limit is met in the middle of the
        // input.
        QTest::keyClicks(mor::afx::WindowWidget(box), c.typed);
        mor::afx::test::Pump();
        EXPECT_EQ(box->GetWindowText(), c.shown);
    }
    // The limit can also be read back from the edit control, not only felt while typing.
    EXPECT_EQ(static_cast<CEdit*>(form.Control("txtNotes"))->GetLimitText(), 7u);
    form.Unload();
}

} // namespace
