// Dialogs from templates: controls by id, data exchange both ways, limits, notifications and
// scripted modal runs.

#include "AfxTestSupport.h"
#include "afx/CodePageTexts.h"
#include "support/TemplateRows.h"

#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/SpinButtonCtrl.h"
#include "platform/afx/Static.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/Controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace mor::afx;

namespace {

// Builds dialogs from templates held in memory and works their controls as a person would. In the
// modal tests a script is queued with AnswerModal before DoModal is called; it runs against the
// open dialog, presses or types, and ends the dialog, after which the test reads what came back
// into the members. CUserDlg supplies most of the behaviour under test: its exchange moves values
// between members and controls, and its handlers count the notifications that reach it. Other
// tests create modeless dialogs directly, plug in a control kind of their own, or compare the
// controls built with a written list.
constexpr UINT IDC_NAME = 332;
constexpr UINT IDC_COUNT = 333;
constexpr UINT IDC_NOTE = 334;
constexpr UINT IDC_ARMED = 340;
constexpr UINT IDC_SERIAL = 1053;
constexpr UINT IDC_DIGITAL = 1055;
constexpr UINT IDC_PRIORITY = 278;
constexpr UINT IDC_MAPS = 2504;
constexpr UINT IDC_LABEL = 1510;
constexpr UINT IDC_SECURITY = 345;
constexpr UINT IDC_SPIN = 346;

// The order of the controls matters. The spin control follows the count edit because UDS_AUTOBUDDY
// takes the control before it as its buddy. WS_GROUP on the first radio button opens the group and
// WS_GROUP on the combo box closes it, which leaves two radio buttons in the group.
// TheUserTemplateKeepsItsControls lists these rows literally, so a change here has to be made
// there too.
const DialogTemplate kTemplate{
    .id = 2526,
    .caption = "New User",
    .cx = 260,
    .cy = 200,
    .controls = {
        Static(IDC_LABEL, "Level", {5, 5, 60, 10}),
        Edit(IDC_NAME, {70, 5, 80, 12}, ES_AUTOHSCROLL | WS_TABSTOP),
        Edit(IDC_COUNT, {70, 20, 40, 12}),
        Spin(IDC_SPIN, {110, 20, 10, 12}, UDS_AUTOBUDDY | UDS_SETBUDDYINT),
        Edit(IDC_NOTE, {70, 35, 80, 30}, ES_MULTILINE),
        Check(IDC_ARMED, "Armed", {5, 70, 60, 10}, BS_AUTOCHECKBOX),
        Radio(IDC_SERIAL, "Serial", {5, 85, 60, 10}, BS_AUTORADIOBUTTON | WS_GROUP),
        Radio(IDC_DIGITAL, "Digital", {70, 85, 60, 10}, BS_AUTORADIOBUTTON),
        Combo(IDC_PRIORITY, {5, 100, 60, 80}, CBS_DROPDOWNLIST | WS_GROUP)
            .Items({"Low", "Normal", "High"}),
        List(IDC_MAPS, {70, 100, 80, 60}, LBS_SORT | LBS_NOTIFY),
        PushButton(IDC_SECURITY, "Security", {200, 40, 50, 14}),
        PushButton(IDOK, "OK", {200, 5, 50, 14}, BS_DEFPUSHBUTTON),
        PushButton(IDCANCEL, "Cancel", {200, 22, 50, 14}),
    }};

// A dialog with one control of most common kinds. The members hold the exchanged values and have
// defaults that differ from an empty control, so a test can tell that they were loaded; the
// counters record which handlers ran.
class CUserDlg : public CDialog {
public:
    // The handlers are tied to a control id and, for notifications, to a code as well, so a change
    // in the combo box does not reach the list box's counter.
    explicit CUserDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {
        MapCommand(IDC_SECURITY, &CUserDlg::OnSecurity);
        MapNotify(IDC_NAME, EN_MAXTEXT, &CUserDlg::OnNameMaxText);
        MapNotify(IDC_NAME, EN_UPDATE, &CUserDlg::OnNameUpdate);
        MapNotify(IDC_PRIORITY, CBN_SELCHANGE, &CUserDlg::OnPriorityChange);
        MapNotify(IDC_MAPS, LBN_SELCHANGE, &CUserDlg::OnMapsChange);
        MapNotify(IDC_SPIN, UDN_DELTAPOS, &CUserDlg::OnSpin);
    }

    std::string m_strName = "Ann";
    int m_nCount = 3;
    std::string m_strNote;
    int m_bArmed = 1;
    // The position within the radio group, counted from 0 at IDC_SERIAL, and not a control id: 1
    // is Digital.
    int m_nSource = 1;
    int m_nPriority = 2;
    std::string m_strMap = "Lobby";
    int m_nSecurityClicks = 0;
    int m_nMaxText = 0;
    int m_nNameUpdates = 0;
    int m_nPriorityChanges = 0;
    int m_nMapsChanges = 0;
    // Set by a test to make OnSpin turn down the next steps.
    bool m_bRefuseSpin = false;

    // Fills the list and sets the spin range before handing over to the base class, which loads
    // the members into the controls.
    BOOL OnInitDialog() override {
        auto* maps = GetDlgItem<CListBox>(IDC_MAPS);
        for (const char* name : {"Yard", "Lobby", "Annex"}) {
            maps->AddString(name);
        }
        GetDlgItem<CSpinButtonCtrl>(IDC_SPIN)->SetRange(0, 5);
        // This has to come last: the load selects "Lobby" in the list, and that finds nothing
        // unless the rows are already there.
        return CDialog::OnInitDialog();
    }

    // Serves both directions, with pDX deciding whether members go to controls or come back. On
    // the way back the first failure ends the exchange, so members further down keep their old
    // values; moving a line changes which ones those are.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_NAME, m_strName);
        // The length check follows the exchange of its own control, because a failure puts the
        // focus on the control exchanged last. During the load it also gives the edit its typing
        // limit of 8.
        DDV_MaxChars(pDX, m_strName, 8);
        DDX_Text(pDX, IDC_COUNT, m_nCount);
        DDX_Text(pDX, IDC_NOTE, m_strNote);
        DDV_MaxChars(pDX, m_strNote, 10);
        DDX_Check(pDX, IDC_ARMED, m_bArmed);
        DDX_Radio(pDX, IDC_SERIAL, m_nSource);
        DDX_CBIndex(pDX, IDC_PRIORITY, m_nPriority);
        DDX_LBString(pDX, IDC_MAPS, m_strMap);
    }

    void OnSecurity() { ++m_nSecurityClicks; }
    void OnNameMaxText() { ++m_nMaxText; }
    void OnNameUpdate() { ++m_nNameUpdates; }
    void OnPriorityChange() { ++m_nPriorityChanges; }
    void OnMapsChange() { ++m_nMapsChanges; }
    // A result other than 0 refuses the step, and 0 lets the spin control carry it out.
    void OnSpin(NMHDR* header, LRESULT* result) {
        *result = m_bRefuseSpin ? 1 : 0;
        (void)header;
    }
};

class DialogTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made, so this comes before any
    // dialog is created.
    void SetUp() override { test::EnsureQtApp(); }
};

TEST_F(DialogTest, ControlsAreReachedByIdAsTheirKind) {
    ScriptedPrompts prompts;
    CUserDlg dlg;
    prompts.AnswerModal([](CDialog& d) {
        EXPECT_NE(d.GetDlgItem<CEdit>(IDC_NAME), nullptr);
        EXPECT_NE(d.GetDlgItem<CComboBox>(IDC_PRIORITY), nullptr);
        EXPECT_NE(d.GetDlgItem<CListBox>(IDC_MAPS), nullptr);
        EXPECT_NE(d.GetDlgItem<CButton>(IDC_ARMED), nullptr);
        EXPECT_NE(d.GetDlgItem<CStatic>(IDC_LABEL), nullptr);
        // The wrong kind and a missing id give null, not a bad cast.
        EXPECT_EQ(d.GetDlgItem<CComboBox>(IDC_NAME), nullptr);
        // Without a type argument the lookup returns the plain window, so this checks the id
        // alone.
        EXPECT_EQ(d.GetDlgItem(9999), nullptr);
        EXPECT_EQ(d.GetDlgItem<CComboBox>(IDC_PRIORITY)->GetCount(), 3);
        EXPECT_EQ(d.GetDlgItemText(IDC_LABEL), "Level");
        d.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The prompts record the template id of each modal dialog run, here the 2526 of kTemplate.
    EXPECT_EQ(prompts.Dialogs(), std::vector<UINT>{2526});
}

TEST_F(DialogTest, DataGoesToTheControlsAndBackOnOk) {
    ScriptedPrompts prompts;
    CUserDlg dlg;
    prompts.AnswerModal([](CDialog& d) {
        // Loaded by OnInitDialog.
        EXPECT_EQ(d.GetDlgItemText(IDC_NAME), "Ann");
        EXPECT_EQ(d.GetDlgItemText(IDC_COUNT), "3");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_ARMED), 1u);
        // The member's 1 selects the second button of the group, and the call answers with that
        // button's id.
        EXPECT_EQ(d.GetCheckedRadioButton(IDC_SERIAL, IDC_DIGITAL), static_cast<int>(IDC_DIGITAL));
        EXPECT_EQ(d.GetDlgItem<CComboBox>(IDC_PRIORITY)->GetCurSel(), 2);
        auto* maps = d.GetDlgItem<CListBox>(IDC_MAPS);
        EXPECT_EQ(maps->GetText(maps->GetCurSel()), "Lobby");
        // A person changes everything and presses OK.
        d.GetDlgItem<CEdit>(IDC_NAME)->SetWindowText("Bob");
        // Spaces around a number are accepted: the member receives 42.
        d.SetDlgItemText(IDC_COUNT, " 42 ");
        // The box starts checked from the member's 1, so one click clears it and 0 comes back.
        d.GetDlgItem<CButton>(IDC_ARMED)->Click();
        d.GetDlgItem<CButton>(IDC_SERIAL)->Click();
        d.GetDlgItem<CComboBox>(IDC_PRIORITY)->SetCurSel(0);
        // The search ignores case, while the member later receives the row's own text, "Yard".
        maps->SetCurSel(maps->FindStringExact(-1, "yard"));
        d.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, "Bob");
    EXPECT_EQ(dlg.m_nCount, 42);
    EXPECT_EQ(dlg.m_bArmed, 0);
    EXPECT_EQ(dlg.m_nSource, 0);
    EXPECT_EQ(dlg.m_nPriority, 0);
    EXPECT_EQ(dlg.m_strMap, "Yard");
}

TEST_F(DialogTest, CancelLeavesTheMembersAlone) {
    ScriptedPrompts prompts;
    CUserDlg dlg;
    prompts.AnswerModal([](CDialog& d) {
        d.SetDlgItemText(IDC_NAME, "Zed");
        d.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    // Cancel ends the dialog without an exchange back, so "Zed" is dropped with the control.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_strName, "Ann");
}

TEST_F(DialogTest, TypingStopsAtTheLimitAndTellsTheDialog) {
    ScriptedPrompts prompts;
    CUserDlg dlg;
    prompts.AnswerModal([&](CDialog& d) {
        // Real key events are needed here, since the limit applies to typing; the test therefore
        // goes down to the Qt widget.
        auto* edit = qobject_cast<QLineEdit*>(WindowWidget(d.GetDlgItem(IDC_NAME)));
        ASSERT_NE(edit, nullptr);
        // The edit holds "Ann" from the load. Left there, it would use up three of the eight
        // places.
        edit->clear();
        QTest::keyClicks(edit, "Christopher");
        EXPECT_EQ(d.GetDlgItemText(IDC_NAME), "Christop");
        // "Christopher" has 11 letters and 8 fit, so the last 3 are refused with one notification
        // apiece.
        EXPECT_EQ(dlg.m_nMaxText, 3);
        EXPECT_GT(dlg.m_nNameUpdates, 0);
        d.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, "Christop");
}

TEST_F(DialogTest, ValidationFailureKeepsTheDialogOpenWithItsMessage) {
    struct Case {
        const char* name;
        UINT control;
        const char* text;
        const char* message;
    };
    // The first text is 12 characters long, against a limit of 10. It gets into the control
    // because text set by code is not cut at the typing limit, which is why the check on OK is
    // needed as well.
    const Case cases[] = {
        {"text over its limit", IDC_NOTE, "eleven chars", "Enter no more than 10 characters."},
        {"number that is not one", IDC_COUNT, "12a", "Please enter an integer."},
        {"empty number", IDC_COUNT, "", "Please enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that the recorded texts hold just this case's message.
        ScriptedPrompts prompts;
        CUserDlg dlg;
        prompts.AnswerModal([&](CDialog& d) {
            // A valid name lets the exchange pass the first field and reach the one under test.
            d.SetDlgItemText(IDC_NAME, "Bob");
            d.SetDlgItemText(c.control, c.text);
            d.GetDlgItem<CButton>(IDOK)->Click();
            // The failed check has to stop OK from closing the dialog and leave the focus on the
            // control to be corrected. The script then cancels, as the dialog would otherwise stay
            // open.
            EXPECT_FALSE(d.IsModalEnded());
            EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(c.control));
            d.GetDlgItem<CButton>(IDCANCEL)->Click();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{c.message});
        // Cancel after the failed exchange: the members after the failing one are untouched.
        EXPECT_EQ(dlg.m_nPriority, 2);
    }
}

TEST_F(DialogTest, NotificationsComeFromAPersonNotFromCode) {
    ScriptedPrompts prompts;
    CUserDlg dlg;
    prompts.AnswerModal([&](CDialog& d) {
        auto* combo = d.GetDlgItem<CComboBox>(IDC_PRIORITY);
        auto* maps = d.GetDlgItem<CListBox>(IDC_MAPS);
        // Selections made by code have to stay silent, or a dialog that fills its own controls
        // would set off its own handlers.
        combo->SetCurSel(1);
        maps->SetCurSel(0);
        EXPECT_EQ(dlg.m_nPriorityChanges, 0);
        EXPECT_EQ(dlg.m_nMapsChanges, 0);

        // One press moves the selection from 1, set above by code, to 2, and this time the dialog
        // is told.
        QTest::keyClick(WindowWidget(combo), Qt::Key_Down);
        EXPECT_EQ(dlg.m_nPriorityChanges, 1);
        EXPECT_EQ(combo->GetCurSel(), 2);

        auto* list = qobject_cast<QListWidget*>(WindowWidget(maps));
        // The click point is taken from the list's own layout, so it holds for whatever row height
        // the font gives. It goes to the viewport, the child widget in which a Qt item view
        // receives its mouse events.
        QRect row = list->visualItemRect(list->item(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_EQ(dlg.m_nMapsChanges, 1);
        EXPECT_EQ(maps->GetCurSel(), 2);

        d.GetDlgItem<CButton>(IDC_SECURITY)->Click();
        EXPECT_EQ(dlg.m_nSecurityClicks, 1);
        d.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

TEST_F(DialogTest, SpinStepsAskTheDialogAndWriteTheBuddy) {
    ScriptedPrompts prompts;
    CUserDlg dlg;
    prompts.AnswerModal([&](CDialog& d) {
        auto* spin = d.GetDlgItem<CSpinButtonCtrl>(IDC_SPIN);
        // One below the top of the range of 0 to 5 set in OnInitDialog, so the first step succeeds
        // and the second has nowhere to go.
        spin->SetPos(4);
        spin->Step(1);
        EXPECT_EQ(spin->GetPos(), 5);
        // The step also writes the new position into the count edit, which the template's
        // UDS_SETBUDDYINT asks for.
        EXPECT_EQ(d.GetDlgItemText(IDC_COUNT), "5");
        spin->Step(1); // at the top of the range
        EXPECT_EQ(spin->GetPos(), 5);
        dlg.m_bRefuseSpin = true;
        spin->Step(-1);
        // Position 4 is within the range, so the position stays at 5 solely because the dialog
        // refused.
        EXPECT_EQ(spin->GetPos(), 5);
        d.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

TEST_F(DialogTest, ListSearchesIgnoreCaseAndWrap) {
    ScriptedPrompts prompts;
    CUserDlg dlg;
    prompts.AnswerModal([&](CDialog& d) {
        auto* maps = d.GetDlgItem<CListBox>(IDC_MAPS);
        // Sorted: Annex, Lobby, Yard.
        EXPECT_EQ(maps->GetText(0), "Annex");
        // The search starts after the given index, and -1 means from the first row. FindString
        // accepts the beginning of a row.
        EXPECT_EQ(maps->FindString(-1, "lo"), 1);
        // Starting after row 1 it looks at "Yard", goes round to row 0 and finds "Annex".
        EXPECT_EQ(maps->FindString(1, "an"), 0); // wraps past the end
        EXPECT_EQ(maps->FindString(-1, "Zoo"), LB_ERR);
        EXPECT_EQ(maps->FindStringExact(-1, "LOBBY"), 1);
        // "Lob" begins a row but is not the whole of one, so the exact search fails where
        // FindString would succeed.
        EXPECT_EQ(maps->FindStringExact(-1, "Lob"), LB_ERR);
        // An index past the end gives an empty text, and a deletion there reports LB_ERR and
        // removes nothing.
        EXPECT_EQ(maps->GetText(7), "");
        EXPECT_EQ(maps->DeleteString(7), LB_ERR);
        d.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

TEST_F(DialogTest, RowsAddedAndDeletedManyAtOnceKeepOrderSelectionAndData) {
    ScriptedPrompts prompts;
    CUserDlg dlg;
    prompts.AnswerModal([&](CDialog& d) {
        auto* maps = d.GetDlgItem<CListBox>(IDC_MAPS);
        // The list now reads Annex, Bay, Gate, Lobby, Yard, and the indexes below refer to that
        // order.
        maps->AddStrings({"Gate", "Bay"}); // sorted in, as one by one
        ASSERT_EQ(maps->GetCount(), 5);
        EXPECT_EQ(maps->GetText(1), "Bay");
        EXPECT_EQ(maps->GetText(2), "Gate");
        maps->SetItemData(3, 77); // Lobby
        maps->SetCurSel(2);       // Gate
        // Annex and Yard go; a repeated and an unknown index change nothing more.
        EXPECT_EQ(maps->DeleteStrings({4, 0, 0, 99}), 3);
        // With row 0 gone the others move up by one: Gate, selected at 2, is now at 1 and still
        // selected, and Lobby has taken its 77 from row 3 to row 2.
        EXPECT_EQ(maps->GetText(0), "Bay");
        EXPECT_EQ(maps->GetText(1), "Gate");
        EXPECT_EQ(maps->GetText(2), "Lobby");
        EXPECT_EQ(maps->GetCurSel(), 1);
        EXPECT_EQ(maps->GetItemData(2), DWORD_PTR(77));
        // The return value is the number of rows left, not the number deleted, so an empty request
        // still gives 3.
        EXPECT_EQ(maps->DeleteStrings({}), 3);
        d.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

TEST_F(DialogTest, AControlIsFoundByItsIdAfterItsIdChanges) {
    ScriptedPrompts prompts;
    CUserDlg dlg;
    prompts.AnswerModal([&](CDialog& d) {
        CWnd* maps = d.GetDlgItem(IDC_MAPS);
        ASSERT_NE(maps, nullptr);
        // Looked up a second time before the id changes, so that an answer remembered by id would
        // be in place and show up as stale below.
        EXPECT_EQ(d.GetDlgItem(IDC_MAPS), maps);
        constexpr int kOtherId = 4321;
        maps->SetDlgCtrlID(kOtherId);
        EXPECT_EQ(d.GetDlgItem(IDC_MAPS), nullptr);
        EXPECT_EQ(d.GetDlgItem(kOtherId), maps);
        // Changing the id back checks the other direction: the temporary id has to stop working
        // and the first one has to find the same window again.
        maps->SetDlgCtrlID(IDC_MAPS);
        EXPECT_EQ(d.GetDlgItem(kOtherId), nullptr);
        EXPECT_EQ(d.GetDlgItem(IDC_MAPS), maps);
        d.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    // Return is expected to press the button marked BS_DEFPUSHBUTTON, whose exchange succeeds with
    // the default values, and Escape to act as Cancel.
    for (auto [key, expected] : {std::pair{Qt::Key_Return, IDOK}, {Qt::Key_Escape, IDCANCEL}}) {
        ScriptedPrompts prompts;
        CUserDlg dlg;
        prompts.AnswerModal([key = key](CDialog& d) {
            // The key goes to the name edit and not to a button, so the edit has to pass it on to
            // the dialog.
            QTest::keyClick(WindowWidget(d.GetDlgItem(IDC_NAME)), key);
        });
        EXPECT_EQ(dlg.DoModal(), expected);
    }
}

TEST_F(DialogTest, AScriptThatLeavesTheDialogOpenIsCountedAndCancelled) {
    ScriptedPrompts prompts;
    CUserDlg dlg;
    // A script that ends nothing must not hang the test run: DoModal comes back with IDCANCEL and
    // the run is counted as unanswered.
    prompts.AnswerModal([](CDialog&) {});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(prompts.Unanswered(), 1);
}

// A kind of control of one's own: its widget and its wrapper, one entry beside the wrapper.
class CGaugeCtrl : public CWnd {};

QWidget* MakeGauge(const DialogControl& c, QWidget* parentWidget, CWnd*, CWnd*) {
    const std::string shown = c.classId.empty() ? c.text : c.classId;
    return new QLabel(ToQt(shown), parentWidget);
}

// Joins a name, the function that makes the widget and the one that makes the wrapper.
// GetDlgItem<CGaugeCtrl> succeeds because of that last entry.
const ControlKind kGaugeKind{"Gauge", &MakeGauge, &MakeWrapper<CGaugeCtrl>};

TEST_F(DialogTest, AKindOfOnesOwnIsOneEntryAndActiveXControlsNeedAHost) {
    constexpr UINT IDC_GAUGE = 901;
    constexpr UINT IDC_PLAYER = 902;
    const DialogTemplate t{.id = 1400,
                           .caption = "Gauges",
                           .cx = 100,
                           .cy = 60,
                           .controls = {
                               MakeDialogControl(kGaugeKind, IDC_GAUGE, "7", {5, 5, 40, 10}, 0),
                               ActiveX(IDC_PLAYER, "{8E27C92B-1264-101C-8A2F-040224009C02}",
                                       {5, 20, 80, 30}, WS_TABSTOP),
                           }};
    {
        CDialog dialog(t);
        ASSERT_TRUE(dialog.Create(nullptr));
        EXPECT_EQ(dialog.GetDlgItemText(IDC_GAUGE), "7");
        EXPECT_NE(dialog.GetDlgItem<CGaugeCtrl>(IDC_GAUGE), nullptr);
        // Without a control host the dialog runs without the control.
        EXPECT_EQ(dialog.GetDlgItem(IDC_PLAYER), nullptr);
    }
    // The host is shared by dialogs created from now on, which is why the first dialog is closed
    // before it is set.
    SetActiveXHost(&kGaugeKind);
    {
        CDialog dialog(t);
        ASSERT_TRUE(dialog.Create(nullptr));
        // The same template now yields the second control too: it is built by MakeGauge and
        // therefore shows its class id.
        EXPECT_NE(dialog.GetDlgItem<CGaugeCtrl>(IDC_PLAYER), nullptr);
        EXPECT_EQ(dialog.GetDlgItemText(IDC_PLAYER), "{8E27C92B-1264-101C-8A2F-040224009C02}");
    }
    // Cleared again because the setting outlives this test and would change how later dialogs
    // treat ActiveX controls.
    SetActiveXHost(nullptr);
}

// A subclassed button hears the presses on it, and none while it is disabled.
class CPressCounter : public CWnd {
public:
    // Counts the press and does not pass it on to the base class.
    void OnLButtonDown(UINT, CPoint) override { ++presses; }
    int presses = 0;
};

TEST_F(DialogTest, ASubclassedControlGetsNoPressWhileDisabled) {
    CDialog dialog(kTemplate);
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.ShowWindow(SW_SHOW);
    CPressCounter counter;
    // From here on the button's messages go through the counter first, though the button itself
    // was made by the dialog.
    ASSERT_TRUE(counter.SubclassDlgItem(IDC_SECURITY, &dialog));
    QWidget* button = WindowWidget(&counter);
    ASSERT_NE(button, nullptr);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(counter.presses, 1);
    // Disabled through the wrapper, the widget still gets the same simulated press, and the count
    // has to stay at 1.
    counter.EnableWindow(FALSE);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(counter.presses, 1);
    // Enabling it again shows that the counter was still attached and that just the disabled state
    // held the press back.
    counter.EnableWindow(TRUE);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(counter.presses, 2);
    // The counter is declared after the dialog and so is destroyed before it; detaching first
    // keeps the button from referring to a wrapper that is gone.
    counter.UnsubclassWindow();
}

// A modeless dialog whose template says hidden is never on the screen before it is shown (a
// panel that flashed up at the start was taken for the login box); others show at once.
TEST_F(DialogTest, AHiddenTemplateIsMadeWithoutShowingIt) {
    // A copy, because kTemplate is constant and shared with the other tests.
    DialogTemplate hiddenTemplate = kTemplate;
    hiddenTemplate.hidden = true;
    CDialog hidden(hiddenTemplate);
    ASSERT_TRUE(hidden.Create(nullptr));
    EXPECT_FALSE(hidden.IsWindowVisible());
    hidden.ShowWindow(SW_SHOW);
    EXPECT_TRUE(hidden.IsWindowVisible());
    // The unchanged template is the counterpart: creation alone puts it on the screen.
    CDialog shown(kTemplate);
    ASSERT_TRUE(shown.Create(nullptr));
    EXPECT_TRUE(shown.IsWindowVisible());
}

// The template, one control per line, still makes the controls it made when written field by
// field.
TEST(DialogTemplateTest, TheUserTemplateKeepsItsControls) {
    test::EnsureQtApp();
    // The template as written, in dialog units, with the style bits in hexadecimal. The name
    // edit's 00010080 is WS_TABSTOP (10000) together with ES_AUTOHSCROLL (80), and the 00020000 in
    // the Serial and combo box rows is WS_GROUP.
    const std::vector<std::string> written = {
        R"(1510 Static "Level" {5, 5, 60, 10} style=00000000)",
        R"(332 Edit "" {70, 5, 80, 12} style=00010080)",
        R"(333 Edit "" {70, 20, 40, 12} style=00000000)",
        R"(346 Spin "" {110, 20, 10, 12} style=00000012)",
        R"(334 Edit "" {70, 35, 80, 30} style=00000004)",
        R"(340 CheckBox "Armed" {5, 70, 60, 10} style=00000003)",
        R"(1053 RadioButton "Serial" {5, 85, 60, 10} style=00020009)",
        R"(1055 RadioButton "Digital" {70, 85, 60, 10} style=00000009)",
        R"(278 ComboBox "" {5, 100, 60, 80} style=00020003 items=Low|Normal|High)",
        R"(2504 ListBox "" {70, 100, 80, 60} style=00000003)",
        R"(345 PushButton "Security" {200, 40, 50, 14} style=00000000)",
        R"(1 PushButton "OK" {200, 5, 50, 14} style=00000001)",
        R"(2 PushButton "Cancel" {200, 22, 50, 14} style=00000000)",
    };
    // The same controls once built, with wrapper, widget and pixels. Horizontal units are
    // multiplied by 1.5 and vertical ones by 1.625, and fractions are dropped: the label's {5, 5,
    // 60, 10} is 7.5, 8.125, 90, 16.25 and becomes {7, 8, 90, 16}.
    const std::vector<std::string> built = {
        R"(1510 CStatic QLabel "Level" {7, 8, 90, 16} style=00000000)",
        R"(332 CEdit QLineEdit "" {105, 8, 120, 19} style=00010080)",
        R"(333 CEdit QLineEdit "" {105, 32, 60, 19} style=00000000)",
        R"(346 CSpinButtonCtrl QWidget "" {165, 32, 15, 19} style=00000012)",
        R"(334 CEdit QPlainTextEdit "" {105, 56, 120, 48} style=00000004)",
        R"(340 CButton QCheckBox "Armed" {7, 113, 90, 16} style=00000003)",
        R"(1053 CButton QRadioButton "Serial" {7, 138, 90, 16} style=00020009)",
        R"(1055 CButton QRadioButton "Digital" {105, 138, 90, 16} style=00000009)",
        R"(278 CComboBox QComboBox "" {7, 162, 90, 19} style=00020003)", // closed: one line; 80
                                                                         // units drop
        R"(2504 CListBox QListWidget "" {105, 162, 120, 97} style=00000003)",
        R"(345 CButton QPushButton "Security" {300, 65, 75, 22} style=00000000)",
        R"(1 CButton QPushButton "OK" {300, 8, 75, 22} style=00000001)",
        R"(2 CButton QPushButton "Cancel" {300, 35, 75, 22} style=00000000)",
    };
    // Both lists are compared in template order, so moving a control fails here even when the
    // control itself is unchanged.
    EXPECT_EQ(mor::test::TemplateRows(kTemplate), written);
    EXPECT_EQ(mor::test::BuiltRows(kTemplate), built);
}

// The system's text is code page 1252: whatever kind of text control a character beyond it is
// typed or pasted into takes the change back, names the character in a message and tells the
// dialog of no change, so the character never reaches the text read; every character of 1252,
// also those Latin-1 lacks, and the bytes 1252 leaves unassigned, are kept and read back as
// the system's bytes.
TEST_F(DialogTest, ACharacterBeyondTheCodePageIsTakenBackByEveryTextControl) {
    constexpr UINT IDC_LINE = 100;
    constexpr UINT IDC_LINES = 101;
    constexpr UINT IDC_CHOICE = 102;
    // Static because the local class below uses it in its constructor, and a local class cannot
    // use its function's automatic variables.
    static const DialogTemplate kTexts{
        .id = 900,
        .caption = "Texts",
        .cx = 200,
        .cy = 120,
        .controls = {
            Edit(IDC_LINE, {5, 5, 80, 12}, ES_AUTOHSCROLL),
            Edit(IDC_LINES, {5, 20, 80, 30}, ES_MULTILINE),
            Combo(IDC_CHOICE, {5, 55, 80, 60}, CBS_DROPDOWN).Items({"Ann", "Bob"}),
            PushButton(IDOK, "OK", {140, 5, 50, 14}, BS_DEFPUSHBUTTON),
        }};
    // Sends the change notifications of the three controls to one counter. The edits report
    // EN_CHANGE, while the combo box has a code of its own for typing.
    class CTextsDlg : public CDialog {
    public:
        CTextsDlg() : CDialog(kTexts) {
            MapNotify(IDC_LINE, EN_CHANGE, &CTextsDlg::OnChange);
            MapNotify(IDC_LINES, EN_CHANGE, &CTextsDlg::OnChange);
            MapNotify(IDC_CHOICE, CBN_EDITCHANGE, &CTextsDlg::OnChange);
        }
        void OnChange() { ++m_nChanges; }
        int m_nChanges = 0;
    };
    struct Case {
        const char* name;
        UINT id;
    };
    const Case cases[] = {
        {"a line edit", IDC_LINE},
        {"a multi-line edit", IDC_LINES},
        {"an editable combo box", IDC_CHOICE},
    };
    std::vector<mor::afx::test::CodePageText> texts = mor::afx::test::CodePageTexts();
    // The null in place of the bytes marks a text that has to be refused, and the last field is
    // how the message names the character. The ë and the € belong to 1252, so the omega alone is
    // the cause.
    texts.push_back({"a paste holding an omega among others is taken back whole", "Zoë €Ω",
                     mor::afx::test::Entry::Pasted, nullptr, "\"Ω\" (U+03A9)"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const mor::afx::test::CodePageText& text : texts) {
            SCOPED_TRACE(text.name);
            ScriptedPrompts prompts;
            CTextsDlg dlg;
            std::string read;
            // Starts at -1, a value neither outcome accepts, so a script that did not run cannot
            // pass for one that saw no change.
            int changes = -1;
            prompts.AnswerModal([&](CDialog& d) {
                d.SetDlgItemText(static_cast<int>(c.id), "Ann ");
                QWidget* widget = WindowWidget(d.GetDlgItem(static_cast<int>(c.id)));
                // Taken after the starting text is set, so a notification caused by that is not
                // counted as the person's.
                const int before = dlg.m_nChanges;
                mor::afx::test::Enter(widget, text);
                // Read while the dialog is still open, since the controls do not outlast it.
                read = d.GetDlgItemText(static_cast<int>(c.id));
                changes = dlg.m_nChanges - before;
                d.EndDialog(IDOK);
            });
            dlg.DoModal();
            // A text with bytes has to be appended to "Ann ", reported as a change and accepted
            // without a message. One without has to leave "Ann " as it was, report nothing and
            // give exactly one message.
            if (text.bytes) {
                EXPECT_EQ(read, std::string("Ann ") + text.bytes);
                EXPECT_GT(changes, 0);
                EXPECT_TRUE(prompts.Texts().empty());
            } else {
                EXPECT_EQ(read, "Ann ");
                EXPECT_EQ(changes, 0);
                EXPECT_EQ(prompts.Texts(),
                          std::vector<std::string>{mor::afx::test::CodePageRefusal(text.named)});
            }
        }
    }
}

} // namespace
