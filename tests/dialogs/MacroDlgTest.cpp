// The macro dialog: steps added and limited, the stored text of what is shown, and what Yes,
// No and a mere look leave in the document.

#include "ScheduleDlgTestSupport.h"

#include "console/dialogs/switcher/CMacroDlg.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ScriptedPrompts.h"

#include <functional>
#include <vector>

namespace {

using Dlg = CMacroDlg;
using mor::afx::ScriptedPrompts;
using Texts = std::vector<std::string>;

// Selecting from code does not notify the dialog, so the CBN_SELENDOK that a person's choice sends
// is sent by hand. The index is a list position counted from 0.
void Choose(CDialog& dialog, UINT combo, int index) {
    dialog.GetDlgItem<CComboBox>(combo)->SetCurSel(index);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(combo, CBN_SELENDOK), 0);
}

// Takes list positions, not stored values: positions 7, 10 and 64 are stored as 007D63. All three
// lists are chosen before Add is clicked, since the click builds the step from them.
void AddStep(CDialog& dialog, int address, int function, int parameter) {
    Choose(dialog, Dlg::IDC_ADDRESS, address);
    Choose(dialog, Dlg::IDC_FUNCTION, function);
    Choose(dialog, Dlg::IDC_PARAMETER, parameter);
    dialog.GetDlgItem<CButton>(Dlg::IDC_ADD)->Click();
}

Texts Lines(CDialog& dialog) {
    Texts lines;
    const auto* list = dialog.GetDlgItem<CListBox>(Dlg::IDC_STEPS);
    for (int i = 0; i < list->GetCount(); ++i) {
        lines.push_back(list->GetText(i));
    }
    return lines;
}

// Macro numbers start at 1 and list positions at 0, so macro 5 is read from position 4. An entry
// shows the number, a blank and the name.
std::string MacroEntry(CDialog& dialog, int number) {
    return dialog.GetDlgItem<CComboBox>(Dlg::IDC_MACRO)->GetLBText(number - 1);
}

class MacroDlg : public ScheduleDlgTest {
protected:
    void SetUp() override {
        ScheduleDlgTest::SetUp();
        // Macro n lives at index n, so index 0 stays empty. The stored form is the name, a TAB,
        // then commands of three address characters, one function character, two parameter digits
        // and a closing ~.
        doc.m_Macros.SetAtGrow(1, "Door\t012U00~A23#63~");
        doc.m_Macros.SetAtGrow(2, "Odd\t005q07~");
    }
    int Run(const std::function<void(CMacroDlg&)>& script) {
        CMacroDlg dialog(services);
        // Queued before DoModal, because the script runs while the dialog is modal. The lambda
        // hands on the concrete dialog instead of the CDialog it is given, so that scripts can
        // call BuildMacroText.
        prompts.AnswerModal([&](CDialog&) { script(dialog); });
        return dialog.DoModal();
    }
    ScriptedPrompts prompts;
};

TEST_F(MacroDlg, LookingAtMacrosChangesNothing) {
    doc.SetModifiedFlag(); // a change made elsewhere
    Run([&](CMacroDlg& dialog) {
        EXPECT_EQ(MacroEntry(dialog, 1), "1 Door");
        // 012U00 shows as address 012, function 8 and parameter 01, since stored parameters count
        // from 0; A23 shows as 1023.
        EXPECT_EQ(Lines(dialog), (Texts{"012\t8\t01", "1023\t64\t64"}));
        Choose(dialog, Dlg::IDC_MACRO, 1);
        EXPECT_EQ(Lines(dialog), Texts{"005\t?q\t08"});
        EXPECT_EQ(dialog.BuildMacroText().value(), "Odd\t005q07~");
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    // Once every opening asked, and Yes rewrote an unknown command as a blank.
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_EQ(doc.m_Macros.GetAt(2), "Odd\t005q07~");
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(MacroDlg, AddedStepsAreStoredOnYes) {
    prompts.AnswerMessageBox(IDYES);
    Run([&](CMacroDlg& dialog) {
        Choose(dialog, Dlg::IDC_MACRO, 4); // macro 5, none stored
        dialog.GetDlgItem<CEdit>(Dlg::IDC_NAME)->SetWindowText("Gate");
        EXPECT_EQ(MacroEntry(dialog, 5), "5 Gate");
        AddStep(dialog, 7, 8, 0);   // parameter None
        AddStep(dialog, 7, 10, 64); // parameter 64
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(prompts.Texts(), Texts{"Save Macro ?"});
    const auto saved = Reload();
    // Macro 5 sits at index 5, so the array grows from 3 entries to 6.
    ASSERT_EQ(saved->m_Macros.GetSize(), 6);
    EXPECT_EQ(saved->m_Macros.GetAt(5), "Gate\t007U00~007D63~");
    EXPECT_EQ(services.snapshotsPublished, 1);
}

TEST_F(MacroDlg, AThirtyThirdStepIsRefused) {
    Run([&](CMacroDlg& dialog) {
        Choose(dialog, Dlg::IDC_MACRO, 4);
        for (int i = 0; i < 32; ++i) {
            AddStep(dialog, 1, 8, 1);
        }
        EXPECT_TRUE(prompts.Texts().empty());
        AddStep(dialog, 2, 8, 1);
        EXPECT_EQ(prompts.Texts(), Texts{"Macro Limited To Only 32 Functions"});
        EXPECT_EQ(Lines(dialog).size(), 32u);
        dialog.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
}

TEST_F(MacroDlg, NoRestoresTheNameAndKeepsTheDocumentsMark) {
    doc.SetModifiedFlag();
    prompts.AnswerMessageBox(IDNO);
    Run([&](CMacroDlg& dialog) {
        dialog.GetDlgItem<CEdit>(Dlg::IDC_NAME)->SetWindowText("Front door");
        EXPECT_EQ(MacroEntry(dialog, 1), "1 Front door");
        // Leaving a changed macro for another asks the question. No puts the stored name back into
        // the list, so the later OK finds nothing changed and does not ask again.
        Choose(dialog, Dlg::IDC_MACRO, 1);
        EXPECT_EQ(MacroEntry(dialog, 1), "1 Door");
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(prompts.Texts(), Texts{"Save Macro ?"});
    EXPECT_EQ(doc.m_Macros.GetAt(1), "Door\t012U00~A23#63~");
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(MacroDlg, TheLastMacroSavedEmptyShortensTheList) {
    prompts.AnswerMessageBox(IDYES);
    Run([&](CMacroDlg& dialog) {
        Choose(dialog, Dlg::IDC_MACRO, 1);
        dialog.GetDlgItem<CEdit>(Dlg::IDC_NAME)->SetWindowText("");
        auto* steps = dialog.GetDlgItem<CListBox>(Dlg::IDC_STEPS);
        // SetSel does not notify either, so the dialog is told of the selection before Delete is
        // clicked.
        steps->SetSel(0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_STEPS, LBN_SELCHANGE), 0);
        dialog.GetDlgItem<CButton>(Dlg::IDC_DELETE)->Click();
        EXPECT_TRUE(Lines(dialog).empty());
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    // With neither name nor steps left, macro 2 builds to an empty text, and as the last entry it
    // is dropped: 3 entries become 2.
    EXPECT_EQ(Reload()->m_Macros.GetSize(), 2);
}

TEST_F(MacroDlg, ANameWithATabIsRefused) {
    prompts.AnswerMessageBox(IDYES);
    // Yes answers the save question, OK the refusal that follows. The final Cancel adds no third
    // message.
    prompts.AnswerMessageBox(IDOK);
    Run([&](CMacroDlg& dialog) {
        dialog.GetDlgItem<CEdit>(Dlg::IDC_NAME)->SetWindowText("Door\t001u00~");
        dialog.GetDlgItem<CButton>(IDOK)->Click();
        EXPECT_FALSE(dialog.IsModalEnded());
        dialog.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    EXPECT_EQ(prompts.Texts().size(), 2u);
    EXPECT_EQ(doc.m_Macros.GetAt(1), "Door\t012U00~A23#63~");
}

} // namespace
