// The receiver dialog: the number list marked by kind, its refusals, the receiver it files
// (saved and reloaded), OK that waits for a number, the map name an edited receiver keeps,
// and the ways out to the presets and the auxiliary buttons.

#include "SiteDialogsTestSupport.h"

#include "console/dialogs/sites/CAuxButtonFunctionDlg.h"
#include "console/dialogs/sites/CReceiverSetupDlg.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"

#include <array>
#include <filesystem>
#include <functional>

namespace {

using Dlg = CReceiverSetupDlg;
using Texts = std::vector<std::string>;
using Words = std::array<uint16_t, 10>;

// Shared ground for the tests below. SetUp fills a document with one receiver, one dome of another
// kind, one fixed camera and one bare title. Run opens the dialog modally with a script that plays
// the person, and the checks then read doc in memory or the copy that Reload gives back.
class ReceiverDlgTest : public SiteDialogTest {
protected:
    void SetUp() override {
        SiteDialogTest::SetUp();
        // Two hundred cameras give a number list of 200 lines, 0 to 199, so a line's index is also
        // its site number; the tests choose and read lines on that ground.
        services.cameras = 200;
        plan = new CPlan(CPoint(0, 0), "ground.bmp", 0, 0);
        plan->m_String2 = "Ground Floor";
        doc.m_Plans.SetAt("Ground Floor", plan);
        doc.m_pCurrentList = &plan->m_SiteList;
        gate = AddDome(7, 15);
        // Run hands the dialog the map name "Ground Floor", so this other name shows after a save
        // whether the receiver kept its own.
        gate->m_String2 = "First Floor";
        gate->m_String3 = "Gate";
        gate->m_String4 = "GATE";
        gate->m_Word4 = 1;
        gate->m_Words = {1, 2, 1, 1, 0, 1, 6, 1, 1, 3};
        // Class and type tag are those of receiver 7; number and icon code differ. Code 38 in
        // place of 15 goes with the Helix mark and the HelixDome refusal in the tests.
        AddDome(130, 38);
        auto* fixed = new CFixedCmraSite(CPoint(1, 1), "Fixed Camera", 5, 12);
        fixed->m_Byte = CFixedCmraSite::kTypeTag;
        doc.m_Cameras.SetAt(12, fixed);
        // A title without a camera: number 9 stays free for placing, while the dialog still has a
        // stored title to show when 9 is chosen.
        doc.m_CameraTitles.SetAt("9", "STORE");
    }

    // The constructor takes the icon code before the number, the reverse of this helper's order.
    // In the saved object the code is m_Word1 and the number m_Word2.
    CPTZCmraSite* AddDome(uint16_t number, uint16_t code) {
        auto* dome = new CPTZCmraSite(CPoint(2, 2), "PTZ Camera", code, number);
        dome->m_Byte = CPTZCmraSite::kTypeTag;
        doc.m_Cameras.SetAt(number, dome);
        return dome;
    }

    // Placing a receiver of icon code 15 (`number` -1) or editing receiver `number`.
    int Run(int number, const std::function<void(Dlg&)>& script) {
        Dlg dialog(services);
        dialog.m_nMode = number < 0 ? 1 : 0;
        dialog.m_pLocation = CPoint(60, 70);
        dialog.m_nReceiverKind = number < 0 ? 15 : 0;
        dialog.m_strMapName = "Ground Floor";
        dialog.m_nSiteNumber = number;
        prompts.AnswerModal([&](CDialog& shown) { script(static_cast<Dlg&>(shown)); });
        const int result = dialog.DoModal();
        // Copied out because the dialog is a local of Run and is gone when the caller looks at the
        // request.
        request = dialog.m_strPresetRequest;
        return result;
    }

    // A person's click on one button of a "+"/"-" pair (their ids are not in order).
    static void Polarity(CDialog& d, UINT plus, UINT minus, bool minusChecked) {
        d.CheckDlgButton(static_cast<int>(plus), minusChecked ? BST_UNCHECKED : BST_CHECKED);
        d.CheckDlgButton(static_cast<int>(minus), minusChecked ? BST_CHECKED : BST_UNCHECKED);
    }

    // OK as a mouse click gives it: the focus moves to the button first, whereas a click with the
    // focus left on the number list plays the Enter key. The answer is queued ahead of the click
    // because the question comes up while the click is being handled.
    void PressOk(CDialog& d) {
        d.GetDlgItem(IDOK)->SetFocus();
        prompts.AnswerMessageBox(IDYES);
        Click(d, IDOK);
    }

    static const CPTZCmraSite* Receiver(const CLocatorDoc& from, uint16_t number) {
        return dynamic_cast<const CPTZCmraSite*>(from.m_Cameras.Get(number));
    }

    CPlan* plan = nullptr;
    CPTZCmraSite* gate = nullptr;
    std::string request;
};

TEST_F(ReceiverDlgTest, TheNumberListMarksCamerasByKindAndOkWaitsForANumber) {
    bool saved = true;
    Run(-1, [&](Dlg& d) {
        const Texts entries = Entries(d, Dlg::IDC_SITE);
        ASSERT_EQ(entries.size(), 200u);
        // The number is padded to three characters, then comes a star if it is taken, then a word
        // for a kind that cannot be chosen: 7 gives "7  *", 12 gives "12 * Fixed". A free number
        // stands bare.
        EXPECT_EQ(entries[7], "7  *");
        EXPECT_EQ(entries[8], "8");
        EXPECT_EQ(entries[12], "12 * Fixed");
        EXPECT_EQ(entries[130], "130* Helix");
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_PROMPT), "Select P/T/Z Site #");
        for (UINT id : {UINT(IDOK), UINT(Dlg::IDC_DESCRIPTION), UINT(Dlg::IDC_TYPE),
                        UINT(Dlg::IDC_PRESETS)}) {
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        }
        // Enter before a number: nothing asked, nothing filed.
        d.GetDlgItem(Dlg::IDC_SITE)->SetFocus();
        Click(d, IDOK);
        EXPECT_FALSE(d.IsModalEnded());
        saved = d.SaveReceiver(-1);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(prompts.Texts().empty());
    // -1 cut to sixteen bits is 0xFFFF, so a receiver filed without a number would turn up under
    // that key.
    EXPECT_EQ(doc.m_Cameras.Get(0xFFFF), nullptr);
    EXPECT_FALSE(std::filesystem::exists(doc.m_strDataFile));
}

TEST_F(ReceiverDlgTest, ChoicesThatAreNoFreeReceiverAreRefused) {
    struct Case {
        const char* name;
        int start; // -1: placing
        int choose;
        std::string message;
        int selected;
    };
    const Case cases[] = {
        {"a fixed camera's number", -1, 12, "Number Assigned To Fixed Camera. Try Again !", -1},
        {"a HelixDome's number", 7, 130, "Number Assigned To HelixDome. Try Again !", 7},
        {"a taken number when placing", -1, 7, "Site Number Already Assigned. Select Another", -1},
        {"a free number when editing", 7, 8, "No Such P/T/Z Site Exists. Try Again", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages pile up over the cases, so a case is judged by the growth of one and by the
        // last text.
        const size_t before = prompts.Texts().size();
        Run(c.start, [&](Dlg& d) {
            Choose(d, Dlg::IDC_SITE, c.choose);
            EXPECT_EQ(d.GetDlgItem<CComboBox>(Dlg::IDC_SITE)->GetCurSel(), c.selected);
            EXPECT_EQ(d.m_nSiteNumber, c.selected);
            d.EndDialog(IDCANCEL);
        });
        ASSERT_EQ(prompts.Texts().size(), before + 1);
        EXPECT_EQ(prompts.Texts().back(), c.message);
    }
    EXPECT_FALSE(std::filesystem::exists(doc.m_strDataFile));
}

TEST_F(ReceiverDlgTest, APlacedReceiverIsFiledWithItsSettings) {
    const int result = Run(-1, [&](Dlg& d) {
        Choose(d, Dlg::IDC_SITE, 9);
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_TITLE), "STORE");
        // A fresh receiver: cycle 100%, the other lists on their first line, "+" everywhere.
        EXPECT_EQ(Shown(d, Dlg::IDC_CYCLE), "100%");
        EXPECT_EQ(Shown(d, Dlg::IDC_TYPE), "AC");
        EXPECT_TRUE(d.IsDlgButtonChecked(Dlg::IDC_IRIS_PLUS));
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        d.SetDlgItemText(Dlg::IDC_DESCRIPTION, "Gate #1 (north)");
        // The title follows the description: # and ( each become Z, and the 15 characters are cut
        // to 13, which drops the final h and the closing bracket.
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_TITLE), "Gate Z1 Znort");
        Choose(d, Dlg::IDC_TYPE, 1);
        Choose(d, Dlg::IDC_INVERT, 1);
        Choose(d, Dlg::IDC_CYCLE, 3);
        Choose(d, Dlg::IDC_AUTO_START, 1);
        Choose(d, Dlg::IDC_LAMP_VOLTAGE, 1);
        Polarity(d, Dlg::IDC_ZOOM_PLUS, Dlg::IDC_ZOOM_MINUS, true);
        Polarity(d, Dlg::IDC_IRIS_PLUS, Dlg::IDC_IRIS_MINUS, true);
        PressOk(d);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(prompts.Texts(), (Texts{"Current Receiver Settings Will Be Saved"}));
    // The receiver is filed in two places, under its number in m_Cameras and in the site list of
    // the current plan; both hold the same pointer.
    EXPECT_NE(plan->m_SiteList.Find(doc.m_Cameras.Get(9)), plan->m_SiteList.end());
    const auto reloaded = Reload();
    const CPTZCmraSite* placed = Receiver(*reloaded, 9);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->m_Location, CPoint(60, 70));
    EXPECT_EQ(placed->m_String1, "PTZ Camera");
    EXPECT_EQ(placed->m_String2, "Ground Floor");
    EXPECT_EQ(placed->m_String3, "Gate #1 (north)");
    EXPECT_EQ(placed->m_String4, "Gate Z1 Znort");
    EXPECT_EQ(placed->m_Word1, 15);
    EXPECT_EQ(placed->m_Word2, 9);
    EXPECT_EQ(placed->m_Word4, 1);
    EXPECT_EQ(placed->m_Byte, CPTZCmraSite::kTypeTag);
    // Counted from zero, word 3 is zoom and word 5 iris, with 1 standing for minus; word 4, focus,
    // stays 0 for plus. Word 9 is the chosen cycle line, 3 here. Word 6 is 0 on a fresh receiver.
    EXPECT_EQ(placed->m_Words, (Words{1, 2, 1, 1, 0, 1, 0, 1, 1, 3}));
    EXPECT_EQ(placed->m_nRecorder, -1);
}

TEST_F(ReceiverDlgTest, AnEditedReceiverKeepsItsMapAndItsSixthWord) {
    Run(7, [&](Dlg& d) {
        EXPECT_EQ(d.GetDlgItem<CComboBox>(Dlg::IDC_SITE)->GetCurSel(), 7);
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_DESCRIPTION), "Gate");
        EXPECT_EQ(Shown(d, Dlg::IDC_CYCLE), "Rndm");
        EXPECT_EQ(Shown(d, Dlg::IDC_TYPE), "DC");
        EXPECT_EQ(Shown(d, Dlg::IDC_AUTO_START), "No");
        EXPECT_TRUE(d.IsDlgButtonChecked(Dlg::IDC_ZOOM_MINUS));
        EXPECT_TRUE(d.IsDlgButtonChecked(Dlg::IDC_FOCUS_PLUS));
        EXPECT_TRUE(d.IsDlgButtonChecked(Dlg::IDC_IRIS_MINUS));
        Choose(d, Dlg::IDC_CYCLE, 0);
        Polarity(d, Dlg::IDC_ZOOM_PLUS, Dlg::IDC_ZOOM_MINUS, false);
        PressOk(d);
    });
    const auto reloaded = Reload();
    const CPTZCmraSite* saved = Receiver(*reloaded, 7);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->m_String2, "First Floor");
    // Two of the ten words change: word 3 goes from 1 to 0 with the zoom buttons, and word 9 from
    // 3 to 0 with the cycle. Word 6 keeps its 6, which a save that started from a fresh receiver's
    // words would turn into 0.
    EXPECT_EQ(saved->m_Words, (Words{1, 2, 1, 0, 0, 1, 6, 1, 1, 0}));
}

TEST_F(ReceiverDlgTest, TurningFromAPlacedReceiverToATakenOneSavesThePlacedOne) {
    Run(-1, [&](Dlg& d) {
        Choose(d, Dlg::IDC_SITE, 9);
        d.SetDlgItemText(Dlg::IDC_DESCRIPTION, "Store");
        prompts.AnswerMessageBox(IDYES); // "Save New Receiver Setup ?"
        Choose(d, Dlg::IDC_SITE, 7);
        // With the new receiver saved and 7 chosen, the dialog has gone over to edit mode, and the
        // list line of 9 has gained its star without the dialog being reopened.
        EXPECT_EQ(d.m_nMode, 0);
        EXPECT_EQ(Entries(d, Dlg::IDC_SITE)[9], "9  *");
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_DESCRIPTION), "Gate");
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(prompts.Texts(), (Texts{"Save New Receiver Setup ?"}));
    // Cancel undoes nothing already saved.
    const auto reloaded = Reload();
    ASSERT_NE(Receiver(*reloaded, 9), nullptr);
    EXPECT_EQ(Receiver(*reloaded, 9)->m_String3, "Store");
    EXPECT_EQ(Receiver(*reloaded, 7)->m_String3, "Gate");
}

TEST_F(ReceiverDlgTest, PresetsAndAuxiliaryButtonsSaveTheReceiverFirst) {
    prompts.AnswerMessageBox(IDOK); // "Current Site Settings Will Be Saved"
    // The presets button ends the dialog by itself, which is why this script has no EndDialog.
    // What is left for the caller is IDOK and a request text that names the number and the new
    // description.
    const int result = Run(7, [&](Dlg& d) {
        d.SetDlgItemText(Dlg::IDC_DESCRIPTION, "Gate north");
        Click(d, Dlg::IDC_PRESETS);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(request, "Site # 7  Gate north");
    EXPECT_EQ(prompts.Texts(), (Texts{"Current Site Settings Will Be Saved"}));
    EXPECT_EQ(Receiver(*Reload(), 7)->m_String3, "Gate north");

    std::string caption;
    Run(7, [&](Dlg& d) {
        d.SetDlgItemText(Dlg::IDC_DESCRIPTION, "Gate south");
        prompts.AnswerMessageBox(IDOK);
        // Run's own script was taken when the receiver dialog opened, so this second one answers
        // the auxiliary dialog that opens on top of it. The caption is read inside, while that
        // dialog exists.
        prompts.AnswerModal([&](CDialog& buttons) {
            caption = static_cast<CAuxButtonFunctionDlg&>(buttons).m_strCaption;
            buttons.EndDialog(IDCANCEL);
        });
        Click(d, Dlg::IDC_AUXILIARY);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(caption, "Site 7 Auxiliary Button Setup");
    EXPECT_EQ(prompts.Dialogs().back(), CAuxButtonFunctionDlg::IDD);
    EXPECT_EQ(Receiver(*Reload(), 7)->m_String3, "Gate south");
}

} // namespace
