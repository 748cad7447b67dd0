// The alarm pop-up: what it shows of the alarm, the prepared responses and the note, the choice
// between Acknowledge and Shunt it hands back, and the display mode it leaves.

#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"

#include "console/dialogs/alarms/CAlarmPopupDlg.h"
#include "console/dialogs/memo/CMemoDlg.h"
#include "console/document/CLocatorDoc.h"
#include "platform/afx/Button.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using mor::afx::ScriptedPrompts;

namespace {

// These tests run the pop-up through its own controls. Run queues a script that first copies the
// opening state into Shown and then lets the test act, and DoModal plays it. The box's m_bShunt
// carries two meanings: going in it is the permission to shunt, and after OK it is the choice
// made, while Cancel leaves it as it was. Responses are appended to Shown, so a test that checks
// them over several runs has to reset it first.
struct Shown {
    std::string caption;
    std::string instructions;
    std::vector<std::string> responses;
    bool acknowledgeChecked = false;
    bool shuntChecked = false;
    bool shuntEnabled = false;
    // No test sets mode -1, so a snapshot that was never taken cannot pass for mode 0.
    int videoMode = -1;
};

class AlarmPopup : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget, so this comes ahead of any
        // dialog.
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(doc.OnNewDocument());
        doc.m_Responses.Add("Guard sent");
        doc.m_Responses.Add("");
        doc.m_Responses.Add("False alarm");
        services.document = &doc;
    }

    // Runs the pop-up for alarm 5 of the front door; `script` acts on it once shown.
    int Run(CAlarmPopupDlg& box, const std::function<void(CDialog&, CListBox&)>& script) {
        box.m_strTitle = "Front Door 5";
        box.m_strInstructions = "Call the guard\r\nthen the police";
        // This only queues the answer; it runs inside DoModal below, while the captured references
        // are still valid.
        prompts.AnswerModal([&](CDialog& dialog) {
            auto* list = dialog.GetDlgItem<CListBox>(CAlarmPopupDlg::IDC_RESPONSE);
            ASSERT_NE(list, nullptr);
            shown.caption = dialog.GetWindowText();
            shown.instructions = dialog.GetDlgItemText(CAlarmPopupDlg::IDC_INSTRUCTIONS);
            for (int i = 0; i < list->GetCount(); ++i) {
                shown.responses.push_back(list->GetText(i));
            }
            shown.acknowledgeChecked =
                dialog.IsDlgButtonChecked(CAlarmPopupDlg::IDC_ACKNOWLEDGE) == BST_CHECKED;
            shown.shuntChecked =
                dialog.IsDlgButtonChecked(CAlarmPopupDlg::IDC_SHUNT) == BST_CHECKED;
            shown.shuntEnabled = dialog.GetDlgItem(CAlarmPopupDlg::IDC_SHUNT)->IsWindowEnabled();
            // Read while the box is up, since a full-screen mode 1 has to be 0 by then and not
            // just after closing.
            shown.videoMode = services.videoMode;
            // The script comes after the snapshot, so its clicks cannot change what was recorded.
            // It must also end the dialog, or DoModal does not return.
            script(dialog, *list);
        });
        return box.DoModal();
    }

    // Picks a line as a person would: the list tells the dialog.
    static void Pick(CDialog& dialog, CListBox& list, int line) {
        // SetCurSel moves the selection without telling the parent, so the notification is sent
        // separately.
        list.SetCurSel(line);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CAlarmPopupDlg::IDC_RESPONSE, LBN_SELCHANGE), 0);
    }

    static void Press(CDialog& dialog, UINT id) { dialog.GetDlgItem<CButton>(id)->Click(); }

    // Declared before services, which keeps a pointer to it, so the document is destroyed after
    // them.
    CLocatorDoc doc;
    FakeConsoleServices services;
    ScriptedPrompts prompts;
    Shown shown;
};

TEST_F(AlarmPopup, ShowsTheAlarmAndItsResponsesWithShuntOnlyWhereAllowed) {
    struct Case {
        const char* name;
        int shuntAllowed;
        int videoMode;
        int videoModeShown;
    };
    // The video cases differ in what gives way: mode 1 turns to 0 when the box appears, while mode
    // 2 stays 2.
    const Case cases[] = {
        {"shunt allowed, over the map", 1, 0, 0},
        {"shunt not allowed", 0, 0, 0},
        {"full-screen video gives way to the map", 1, 1, 0},
        {"live video in a third of the screen stays", 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.videoMode = c.videoMode;
        // Without the reset the second case would see six responses, the first case's three and
        // its own.
        shown = Shown{};
        CAlarmPopupDlg box(services);
        box.m_bShunt = c.shuntAllowed;
        // A text from an earlier use must be gone after OK even though no line is picked.
        box.m_strResponse = "left over";
        const int result = Run(box, [](CDialog& dialog, CListBox&) { Press(dialog, IDOK); });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(shown.caption, "*ALARM*  Front Door 5");
        EXPECT_EQ(shown.instructions, "Call the guard\r\nthen the police");
        // The note first, then the responses that are not empty, in order.
        EXPECT_EQ(shown.responses, (std::vector<std::string>{"Note", "Guard sent", "False alarm"}));
        EXPECT_TRUE(shown.acknowledgeChecked);
        EXPECT_FALSE(shown.shuntChecked);
        // Permission only enables the button. Acknowledge is the checked one in every case, so an
        // untouched OK turns a permission of 1 into a choice of 0.
        EXPECT_EQ(shown.shuntEnabled, c.shuntAllowed == 1);
        EXPECT_EQ(shown.videoMode, c.videoModeShown);
        // OK untouched: Acknowledge, and no response from an earlier showing.
        EXPECT_EQ(box.m_bShunt, 0);
        EXPECT_EQ(box.m_strResponse, "");
    }
}

TEST_F(AlarmPopup, HandsBackTheChoiceAndTheResponse) {
    struct Case {
        const char* name;
        std::function<void(CDialog&, CListBox&)> script;
        int result;
        int shunt;
        std::string response;
    };
    const Case cases[] = {
        {"acknowledge with a prepared response",
         [](CDialog& dialog, CListBox& list) {
             Pick(dialog, list, 2);
             Press(dialog, IDOK);
         },
         IDOK, 0, "False alarm"},
        {"shunt without a response",
         [](CDialog& dialog, CListBox&) {
             Press(dialog, CAlarmPopupDlg::IDC_SHUNT);
             Press(dialog, IDOK);
         },
         IDOK, 1, ""},
        {"shunt, then back to acknowledge",
         [](CDialog& dialog, CListBox& list) {
             Press(dialog, CAlarmPopupDlg::IDC_SHUNT);
             Press(dialog, CAlarmPopupDlg::IDC_ACKNOWLEDGE);
             Pick(dialog, list, 1);
             Press(dialog, IDOK);
         },
         IDOK, 0, "Guard sent"},
        {"cancel leaves the caller's shunt permission",
         [](CDialog& dialog, CListBox&) {
             Press(dialog, CAlarmPopupDlg::IDC_SHUNT);
             Press(dialog, IDCANCEL);
         },
         IDCANCEL, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAlarmPopupDlg box(services);
        // Starting from 1 shows that the 0 of an acknowledged alarm was written by OK.
        box.m_bShunt = 1;
        EXPECT_EQ(Run(box, c.script), c.result);
        EXPECT_EQ(box.m_bShunt, c.shunt);
        EXPECT_EQ(box.m_strResponse, c.response);
    }
}

TEST_F(AlarmPopup, TheNoteIsWrittenInTheMemoBoxForTheAlarm) {
    struct Case {
        const char* name;
        int memoResult;
        std::string response;
    };
    // The line break typed in the memo comes back as two tabs, a carriage return and a backslash,
    // which keeps the note on one line.
    const Case cases[] = {
        {"OK: the note in its one-line form", IDOK, "Door forced\t\t\r\\glass broken"},
        {"Cancel: the response chosen before stays", IDCANCEL, "Guard sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAlarmPopupDlg box(services);
        std::string memoCaption;
        const int result = Run(box, [&](CDialog& dialog, CListBox& list) {
            // A prepared response is picked first, so the memo box has a text to start from and
            // Cancel has one to fall back on.
            Pick(dialog, list, 1);
            prompts.AnswerModal([&](CDialog& memo) {
                EXPECT_EQ(memo.GetTemplateId(), CMemoDlg::IDD);
                memoCaption = memo.GetWindowText();
                // The memo box starts from the response chosen so far.
                EXPECT_EQ(memo.GetDlgItemText(CMemoDlg::IDC_TEXT), "Guard sent");
                memo.SetDlgItemText(CMemoDlg::IDC_TEXT, "Door forced\r\nglass broken");
                // IDOK and IDCANCEL serve both as button ids and as results, so the case's value
                // can be pressed directly.
                Press(memo, static_cast<UINT>(c.memoResult));
            });
            Pick(dialog, list, 0);
            Press(dialog, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        // The memo caption is built from the pop-up's m_strTitle.
        EXPECT_EQ(memoCaption, "Memo For Front Door 5");
        EXPECT_EQ(box.m_strResponse, c.response);
    }
}

} // namespace
