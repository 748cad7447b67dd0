// The auxiliary buttons of a site: what each choice stores, what is shown back, the marks of
// the buttons that have records, and the .2nd file saved with every change.

#include "SiteDialogsTestSupport.h"

#include "console/dialogs/sites/CAuxButtonFunctionDlg.h"
#include "console/site/CAuxSite.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/OwnedObjects.h"

#include <filesystem>

#include <functional>

namespace {

using Dlg = CAuxButtonFunctionDlg;

// Drives the auxiliary button dialog through scripted modal runs against a document that holds aux
// site 5, two macros and two function names. Run queues a script and opens the dialog, the script
// picks list rows and clicks, and the test then looks at the site's m_Buttons or at the document
// that Reload gives back. Buttons are keyed from 0 while the dialog names them from 1, so key 2 is
// "Button 3". An answer to a message box has to be queued before the step that raises the
// question.
class AuxButtonDlgTest : public SiteDialogTest {
protected:
    void SetUp() override {
        SiteDialogTest::SetUp();
        site = new CAuxSite(CPoint(10, 10), "Auxiliary", 61, 5);
        site->m_Byte = CAuxSite::kTypeTag;
        doc.m_AuxSites.SetAt(5, site);
        doc.m_Macros.Add("");
        // The part after the tab stays out of the lists: this macro reads "M1 Lock all", and
        // function 1 below reads "F1 Pan right" while its R is what a button stores.
        doc.m_Macros.Add("Lock all\tdetails");
        doc.m_FunctionNames.Add("Blank");
        doc.m_FunctionNames.Add("Pan right\tR");
    }

    // The script is queued before DoModal because it runs inside that call, which returns once the
    // script, or a button it clicks, has ended the dialog. The defaults open aux site 5; a dome is
    // opened by passing its owner kind and number.
    int Run(const std::function<void(CDialog&)>& script, int owner = Dlg::OwnerAuxSite,
            int number = 5) {
        Dlg dialog(services);
        dialog.m_strCaption = "Site 5 Auxiliary Button Setup";
        dialog.m_nSiteNumber = number;
        dialog.m_nOwnerKind = owner;
        prompts.AnswerModal([&](CDialog& shown) { script(shown); });
        return dialog.DoModal();
    }

    // Gives null when the entry is null or of another class, so tests check the pointer before
    // they read a field.
    const CAuxiliaryBttn* Button(const CAuxSite& owner, uint16_t index) const {
        return dynamic_cast<const CAuxiliaryBttn*>(owner.m_Buttons.Get(index));
    }

    CAuxSite* site = nullptr;
};

TEST_F(AuxButtonDlgTest, ListsEveryCaptionFunctionAndMacro) {
    Run([&](CDialog& d) {
        const auto labels = Entries(d, Dlg::IDC_LABEL);
        ASSERT_EQ(labels.size(), 37u);
        EXPECT_EQ(labels.front(), "Default");
        EXPECT_EQ(labels.back(), "Aux. 8");
        const auto functions = Entries(d, Dlg::IDC_FUNCTION);
        // Row 0 is None, rows 1 to 160 are F0 to F159 and the macros follow from row 161, so row
        // 162 is M1. A function without a recorded name keeps its row, as F2 does.
        ASSERT_EQ(functions.size(), 1u + 160u + 2u);
        EXPECT_EQ(functions[0], "None");
        EXPECT_EQ(functions[1], "F0 Blank");
        EXPECT_EQ(functions[2], "F1 Pan right");
        EXPECT_EQ(functions[3], "F2 ");
        EXPECT_EQ(functions[161], "M0 ");
        EXPECT_EQ(functions[162], "M1 Lock all");
        // A button without a record shows the defaults.
        EXPECT_EQ(Shown(d, Dlg::IDC_FUNCTION), "None");
        EXPECT_EQ(Shown(d, Dlg::IDC_LABEL), "Default");
        EXPECT_EQ(d.IsDlgButtonChecked(Dlg::IDC_LOG), static_cast<UINT>(BST_CHECKED));
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(AuxButtonDlgTest, EachChoiceStoresItsCodesAndShowsBack) {
    struct Case {
        const char* name;
        int label;
        int function;
        // Row in the second function list, which ends up in m_Word4: row 2 gives R, rows 0 and 1
        // give a space.
        int second;
        bool log;
        // The code stored with the caption. With the Default label it is the button's own key, 2
        // here, and the stored caption becomes "Aux. 3".
        uint16_t word1;
        std::string caption;
        uint16_t word3;
        uint16_t word4;
        std::string shownFunction;
        std::string shownLabel;
    };
    // Macro m is stored as 512 + m, so M1 gives 513. A function is stored as its letter, or as a
    // space when it has none, so a choice can come back as another row: None and row 5 both come
    // back as F0, the first function without a letter.
    const Case cases[] = {
        {"macro 1", 13, 162, 2, true, 42, "I-Open", 513, 'R', "M1 Lock all", "I-Open"},
        {"macro 0", 15, 161, 0, false, 23, "Intns. Off", 512, ' ', "M0 ", "Intns. Off"},
        {"None is the blank", 1, 0, 1, true, 11, "Badge", ' ', ' ', "F0 Blank", "Badge"},
        {"function 1", 1, 2, 0, true, 11, "Badge", 'R', ' ', "F1 Pan right", "Badge"},
        {"a function without a letter", 1, 5, 0, true, 11, "Badge", ' ', ' ', "F0 Blank", "Badge"},
        {"Default on button 2", 0, 0, 0, true, 2, "Aux. 3", ' ', ' ', "F0 Blank", "Default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the record left by the case before, so the dialog opens on a button that shows
        // the defaults.
        DeleteOwnedValues(site->m_Buttons);
        Run([&](CDialog& d) {
            Choose(d, Dlg::IDC_BUTTON, 2);
            Choose(d, Dlg::IDC_LABEL, c.label);
            Choose(d, Dlg::IDC_FUNCTION, c.function);
            Choose(d, Dlg::IDC_SECOND_FUNCTION, c.second);
            SetCheck(d, Dlg::IDC_LOG, c.log);
            prompts.AnswerMessageBox(IDYES);
            Click(d, IDOK);
        });
        // The values are read from the reloaded document and not from site, so one that was set
        // but not saved fails here.
        const auto reloaded = Reload();
        const auto* owner = dynamic_cast<const CAuxSite*>(reloaded->m_AuxSites.Get(5));
        ASSERT_NE(owner, nullptr);
        const CAuxiliaryBttn* button = Button(*owner, 2);
        // This holds for the Default case too: picking the default rows still counts as an edit
        // and leaves a record.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->m_Word1, c.word1);
        EXPECT_EQ(button->m_String2, c.caption);
        EXPECT_EQ(button->m_Word3, c.word3);
        EXPECT_EQ(button->m_Word4, c.word4);
        EXPECT_EQ(button->GetWord(0), c.log ? 1 : 0);
        Run([&](CDialog& d) {
            Choose(d, Dlg::IDC_BUTTON, 2);
            EXPECT_EQ(Shown(d, Dlg::IDC_FUNCTION), c.shownFunction);
            EXPECT_EQ(Shown(d, Dlg::IDC_LABEL), c.shownLabel);
            EXPECT_EQ(Shown(d, Dlg::IDC_BUTTON), "Button 3 *");
            EXPECT_EQ(d.IsDlgButtonChecked(Dlg::IDC_LOG), c.log ? 1u : 0u);
            d.EndDialog(IDCANCEL);
        });
    }
}

TEST_F(AuxButtonDlgTest, AuxSixToEightKeepTheButtonsCode) {
    auto* button = new CAuxiliaryBttn();
    button->m_Word1 = 29;
    button->m_String2 = "Open";
    site->m_Buttons.SetAt(0, button);
    Run([&](CDialog& d) {
        // Row 35 is "Aux. 7". The checks below read through the pointer put in before the run, so
        // they also rely on the dialog changing that record in place.
        Choose(d, Dlg::IDC_LABEL, 35);
        prompts.AnswerMessageBox(IDYES);
        Click(d, IDOK);
    });
    EXPECT_EQ(button->m_Word1, 29);
    EXPECT_EQ(button->m_String2, "Aux. 7");
}

TEST_F(AuxButtonDlgTest, SwitchingAsksOnceAndNoDiscardsButKeepsTheDocumentsMark) {
    doc.SetModifiedFlag(TRUE); // a change made elsewhere, not saved yet
    Run([&](CDialog& d) {
        Choose(d, Dlg::IDC_FUNCTION, 162);
        // One answer serves the whole run: No drops the edit, so neither the second switch nor OK
        // has anything left to ask about.
        prompts.AnswerMessageBox(IDNO);
        Choose(d, Dlg::IDC_BUTTON, 1);
        Choose(d, Dlg::IDC_BUTTON, 0);
        EXPECT_EQ(Shown(d, Dlg::IDC_FUNCTION), "None");
        Click(d, IDOK); // nothing edited: no question
    });
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Previous Auxiliary Button Will Be Saved"}));
    EXPECT_TRUE(site->m_Buttons.IsEmpty());
    // Dropping the edit must not clear a mark that was set before the dialog opened, or the other
    // change would no longer count as unsaved.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(std::filesystem::exists(folder / "kor.2nd"));
}

TEST_F(AuxButtonDlgTest, SwitchingWithYesSavesThePreviousButton) {
    Run([&](CDialog& d) {
        Choose(d, Dlg::IDC_FUNCTION, 162);
        prompts.AnswerMessageBox(IDYES);
        Choose(d, Dlg::IDC_BUTTON, 4);
        EXPECT_EQ(Entries(d, Dlg::IDC_BUTTON)[0], "Button 1 *");
        EXPECT_EQ(Shown(d, Dlg::IDC_BUTTON), "Button 5");
        // The switch has already stored and saved button 1, so leaving with Cancel does not take
        // it back.
        d.EndDialog(IDCANCEL);
    });
    ASSERT_NE(Button(*site, 0), nullptr);
    EXPECT_EQ(Button(*site, 0)->m_Word3, 513);
    const auto reloaded = Reload();
    const auto* owner = dynamic_cast<const CAuxSite*>(reloaded->m_AuxSites.Get(5));
    ASSERT_NE(owner, nullptr);
    EXPECT_NE(Button(*owner, 0), nullptr);
}

TEST_F(AuxButtonDlgTest, DeleteUnmarksShowsTheDefaultsAndSaves) {
    auto* button = new CAuxiliaryBttn();
    button->m_Word3 = 513;
    button->m_String2 = "Lock";
    // Logging starts off, so the checked box after the delete proves a return to the default and
    // not a leftover value.
    button->SetWord(0, 0);
    site->m_Buttons.SetAt(3, button);
    Run([&](CDialog& d) {
        EXPECT_EQ(Entries(d, Dlg::IDC_BUTTON)[3], "Button 4 *");
        Choose(d, Dlg::IDC_BUTTON, 3);
        EXPECT_EQ(Shown(d, Dlg::IDC_FUNCTION), "M1 Lock all");
        // Delete raises no question and takes effect at once, which is why the Cancel below leaves
        // the record gone. The button pointer is not used after this click.
        Click(d, Dlg::IDC_DELETE);
        EXPECT_EQ(Shown(d, Dlg::IDC_BUTTON), "Button 4");
        EXPECT_EQ(Shown(d, Dlg::IDC_FUNCTION), "None");
        EXPECT_EQ(Shown(d, Dlg::IDC_LABEL), "Default");
        EXPECT_EQ(d.IsDlgButtonChecked(Dlg::IDC_LOG), static_cast<UINT>(BST_CHECKED));
        d.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(site->m_Buttons.IsEmpty());
    const auto reloaded = Reload();
    const auto* owner = dynamic_cast<const CAuxSite*>(reloaded->m_AuxSites.Get(5));
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(owner->m_Buttons.IsEmpty());
}

// With OwnerDome the dialog edits the buttons of camera 7, so the number is looked up among the
// cameras and not among the aux sites.
TEST_F(AuxButtonDlgTest, ADomesButtonsAndAnUnknownOwner) {
    auto* dome = new CPTZCmraSite(CPoint(0, 0), "P/T/Z Camera", 38, 7);
    dome->m_Byte = CPTZCmraSite::kTypeTag;
    doc.m_Cameras.SetAt(7, dome);
    Run(
        [&](CDialog& d) {
            Choose(d, Dlg::IDC_FUNCTION, 2);
            prompts.AnswerMessageBox(IDYES);
            Click(d, IDOK);
        },
        Dlg::OwnerDome, 7);
    ASSERT_NE(dome->m_Buttons.Get(0), nullptr);
    // Counted after the dome's question, so an equal count at the end means that Delete and OK
    // asked nothing for the unknown site 9.
    const size_t asked = prompts.Texts().size();
    // No such site: empty lists, nothing changes.
    Run(
        [&](CDialog& d) {
            EXPECT_TRUE(Entries(d, Dlg::IDC_LABEL).empty());
            Click(d, Dlg::IDC_DELETE);
            Click(d, IDOK);
        },
        Dlg::OwnerAuxSite, 9);
    EXPECT_EQ(prompts.Texts().size(), asked);
    EXPECT_EQ(doc.m_AuxSites.GetCount(), 1);
}

} // namespace
