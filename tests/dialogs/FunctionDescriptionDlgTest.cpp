// The descriptions of the switcher functions: the entries, what is stored on Yes and No, and
// the document's own modified mark.

#include "ScheduleDlgTestSupport.h"

#include "console/dialogs/switcher/CFunctionDescriptionDlg.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ScriptedPrompts.h"

#include <functional>
#include <vector>

namespace {

using Dlg = CFunctionDescriptionDlg;
using mor::afx::ScriptedPrompts;

// Exercises the function description dialog through its list, its text box and its buttons. Choose
// sends the selection message itself, because setting a list's selection from code does not notify
// the dialog. Run opens the dialog with a script, and the tests then compare the prompts with the
// names held in the document or read back after a save. The number of answers queued has to match
// the questions a script provokes.
void Choose(CDialog& dialog, int function) {
    dialog.GetDlgItem<CComboBox>(Dlg::IDC_FUNCTION)->SetCurSel(function);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_FUNCTION, CBN_SELENDOK), 0);
}

void Type(CDialog& dialog, const std::string& text) {
    dialog.GetDlgItem<CEdit>(Dlg::IDC_DESCRIPTION)->SetWindowText(text);
}

// An entry's index is its function number, so index 8 reads "F8 Camera up".
std::string EntryText(CDialog& dialog, int function) {
    return dialog.GetDlgItem<CComboBox>(Dlg::IDC_FUNCTION)->GetLBText(function);
}

class FunctionDescriptionDlg : public ScheduleDlgTest {
protected:
    void SetUp() override {
        ScheduleDlgTest::SetUp();
        // Growing to index 8 makes the array nine long, the size later tests expect to find
        // unchanged. The tab matters too: the list shows the name only up to it, the text box
        // shows all of it.
        doc.m_FunctionNames.SetAtGrow(8, "Camera up\tspare");
    }
    int Run(const std::function<void(CDialog&)>& script) {
        CFunctionDescriptionDlg dialog(services);
        prompts.AnswerModal(script);
        return dialog.DoModal();
    }
    ScriptedPrompts prompts;
};

TEST_F(FunctionDescriptionDlg, TypingShowsAtOnceAndSwitchingAsksOnce) {
    prompts.AnswerMessageBox(IDYES);
    Run([&](CDialog& dialog) {
        ASSERT_EQ(dialog.GetDlgItem<CComboBox>(Dlg::IDC_FUNCTION)->GetCount(), Dlg::kFunctions);
        EXPECT_EQ(EntryText(dialog, 8), "F8 Camera up");
        // This function lies beyond the nine stored names, so only its label and the space after
        // it appear.
        EXPECT_EQ(EntryText(dialog, 159), "F159 ");
        Choose(dialog, 8); // nothing typed: nothing asked
        EXPECT_EQ(dialog.GetDlgItem<CEdit>(Dlg::IDC_DESCRIPTION)->GetWindowText(),
                  "Camera up\tspare");
        Choose(dialog, 159);
        Type(dialog, "Wiper");
        EXPECT_EQ(EntryText(dialog, 159), "F159 Wiper");
        // Leaving function 159 after typing asks the one question. Nothing is typed for function
        // 3, so OK then closes without a second one.
        Choose(dialog, 3);
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Save Function Name ?"});
    const auto saved = Reload();
    // Storing index 159 grows the array from 9 to 160.
    ASSERT_EQ(saved->m_FunctionNames.GetSize(), 160);
    EXPECT_EQ(saved->m_FunctionNames.GetAt(159), "Wiper");
}

TEST_F(FunctionDescriptionDlg, NoRestoresTheEntryAndKeepsTheDocumentsMark) {
    doc.SetModifiedFlag(); // a change made elsewhere, still to be offered at closing
    // One No answers the switch from 8 to 9, the other answers OK with "Pan" still unsaved.
    prompts.AnswerMessageBox(IDNO);
    prompts.AnswerMessageBox(IDNO);
    Run([&](CDialog& dialog) {
        Choose(dialog, 8);
        Type(dialog, "Tilt");
        Choose(dialog, 9);
        EXPECT_EQ(EntryText(dialog, 8), "F8 Camera up");
        Type(dialog, "Pan");
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(prompts.Texts().size(), 2u);
    EXPECT_EQ(doc.m_FunctionNames.GetAt(8), "Camera up\tspare");
    // Saving "Pan" under function 9 would have made the size 10.
    EXPECT_EQ(doc.m_FunctionNames.GetSize(), 9);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(FunctionDescriptionDlg, CancelLeavesTheDocumentAsItWas) {
    Run([&](CDialog& dialog) {
        Type(dialog, "Zoom");
        dialog.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    // Cancel drops the typed text without asking, and the document is not marked as changed.
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_EQ(doc.m_FunctionNames.GetSize(), 9);
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
