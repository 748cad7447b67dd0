// The alarm response texts: the marks of stored slots, what is stored when, and the
// document's own modified mark.

#include "ScheduleDlgTestSupport.h"

#include "console/dialogs/switcher/CAlarmResponsesDlg.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ScriptedPrompts.h"

#include <functional>
#include <vector>

namespace {

using Dlg = CAlarmResponsesDlg;
using mor::afx::ScriptedPrompts;

// The tests act as an operator at the response texts: choose a slot, type, then choose another
// slot or close, and compare the document with what Reload reads back. A typed text belongs to the
// slot chosen at that moment, so ChooseSlot has to come before Type. Moving to another slot after
// typing asks whether to save, while OK stores without asking. ChooseSlot sends the notification
// itself, since setting a combo box selection from code does not.
void ChooseSlot(CDialog& dialog, int slot) {
    dialog.GetDlgItem<CComboBox>(Dlg::IDC_RESPONSE_LIST)->SetCurSel(slot);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_RESPONSE_LIST, CBN_SELENDOK), 0);
}

// Replaces the whole text, so an empty string clears the box.
void Type(CDialog& dialog, const std::string& text) {
    dialog.GetDlgItem<CEdit>(Dlg::IDC_RESPONSE_TEXT)->SetWindowText(text);
}

std::string Text(CDialog& dialog) {
    return dialog.GetDlgItem<CEdit>(Dlg::IDC_RESPONSE_TEXT)->GetWindowText();
}

class AlarmResponsesDlg : public ScheduleDlgTest {
protected:
    // The script has to press a button that closes the dialog, or DoModal does not return.
    int Run(const std::function<void(CDialog&)>& script) {
        CAlarmResponsesDlg dialog(services);
        prompts.AnswerModal(script);
        return dialog.DoModal();
    }
    ScriptedPrompts prompts;
};

TEST_F(AlarmResponsesDlg, StoredSlotsAreMarked) {
    for (const char* text : {"Police called", "False alarm", "Guard sent"}) {
        doc.m_Responses.Add(text);
    }
    Run([](CDialog& dialog) {
        const auto* list = dialog.GetDlgItem<CComboBox>(Dlg::IDC_RESPONSE_LIST);
        ASSERT_EQ(list->GetCount(), Dlg::kSlots);
        // Slots count from 0 and labels from 1: three stored texts fill slots 0 to 2, so "Response
        // 3 *" is the last with a star and slot 3 reads "Response 4".
        EXPECT_EQ(list->GetLBText(0), "Response 1 *");
        EXPECT_EQ(list->GetLBText(2), "Response 3 *");
        EXPECT_EQ(list->GetLBText(3), "Response 4");
        ChooseSlot(dialog, 1);
        EXPECT_EQ(Text(dialog), "False alarm");
        dialog.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST_F(AlarmResponsesDlg, ATextTypedInASlotIsSavedWhenAnotherIsChosen) {
    doc.SetModifiedFlag(); // a change made elsewhere, still to be offered at closing
    // One answer is queued because just one of the slot changes below follows typing.
    prompts.AnswerMessageBox(IDYES);
    Run([&](CDialog& dialog) {
        ChooseSlot(dialog, 2);
        Type(dialog, "Door forced");
        ChooseSlot(dialog, 5);
        // Written at once, before the dialog closes.
        EXPECT_EQ(Reload()->m_Responses.GetSize(), 3);
        EXPECT_EQ(Text(dialog), "");
        // Choosing without typing asks nothing.
        ChooseSlot(dialog, 6);
        dialog.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Save response?"});
    const auto saved = Reload();
    // Cancel does not take back a text already saved on the slot change.
    ASSERT_EQ(saved->m_Responses.GetSize(), 3);
    EXPECT_EQ(saved->m_Responses.GetAt(2), "Door forced");
    // Saving the responses must not clear a mark that another change has set.
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(AlarmResponsesDlg, NoStoresNothingAndLeavesTheDocumentsMark) {
    doc.SetModifiedFlag();
    prompts.AnswerMessageBox(IDNO);
    Run([&](CDialog& dialog) {
        ChooseSlot(dialog, 0);
        Type(dialog, "Not kept");
        ChooseSlot(dialog, 1);
        // After the No, the typed text is gone and slot 1 has none of its own, so OK has nothing
        // to store.
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Save response?"});
    EXPECT_EQ(doc.m_Responses.GetSize(), 0);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(AlarmResponsesDlg, OkStoresTheTypedTextOfAChosenSlotOnly) {
    struct Case {
        const char* name;
        int slot; // -1: none chosen
        const char* text;
        int stored; // size of m_Responses after OK
    };
    // The size after OK is the slot index plus one: slot 4 gives 5. An empty text in an unused
    // slot does not make the array grow.
    const Case cases[] = {
        {"typed in slot 4", 4, "Fire brigade", 5},
        // Once went to index -1.
        {"typed before any slot", -1, "Lost text", 0},
        {"emptied text", 4, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one document, so each starts from no responses.
        doc.m_Responses.RemoveAll();
        // The prompts add up over the cases, so an unchanged count shows that this OK asked
        // nothing.
        const size_t asked = prompts.Texts().size();
        Run([&](CDialog& dialog) {
            if (c.slot >= 0) {
                ChooseSlot(dialog, c.slot);
            }
            Type(dialog, c.text);
            dialog.GetDlgItem<CButton>(IDOK)->Click();
        });
        EXPECT_EQ(prompts.Texts().size(), asked);
        ASSERT_EQ(doc.m_Responses.GetSize(), c.stored);
        if (c.stored > 0) {
            EXPECT_EQ(Reload()->m_Responses.GetAt(c.slot), c.text);
        }
        EXPECT_FALSE(doc.IsModified());
    }
}

} // namespace
