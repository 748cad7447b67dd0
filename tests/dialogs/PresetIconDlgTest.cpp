// The preset icon dialog: the cameras and presets it offers, the choices it refuses, what it
// lets OK store (never a camera without its preset), "go to preset", and the VCR form.

#include "SiteDialogsTestSupport.h"

#include "console/dialogs/sites/CPresetIconDlg.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CPresetIcon.h"

#include <functional>

namespace {

using Dlg = CPresetIconDlg;
using Texts = std::vector<std::string>;

// Exercises the preset icon dialog on one map that already shows an icon, with two domes and a
// fixed camera to choose from. Run builds the dialog for a new icon, an edit or a VCR, plays the
// script inside DoModal and copies the dialog's fields out before it is destroyed. The scripts
// check which choices stick and which buttons are enabled; the icon is then read to see whether OK
// stored the pair. Messages gather in the fixture's prompts through a whole test, so a later check
// of Texts() also lists the earlier ones.
class PresetIconDlgTest : public SiteDialogTest {
protected:
    void SetUp() override {
        SiteDialogTest::SetUp();
        // The list has one row for each number from 0 to 127, so a camera's row is its number,
        // whether or not a site exists for it.
        services.cameras = 128;
        plan = AddGroundFloor();
        // Presets 0 and 4 programmed; 1, 2 and 3 hold whole thousands or nothing.
        gate = AddDome(7, 15, "Gate", {5, 1000, 2000, 0, 1004});
        // A HelixDome: preset 61 programmed.
        std::vector<uint16_t> helixWords(62, 0);
        helixWords[61] = 3;
        // 1003 leaves 3 after the thousand, so preset 3 is programmed as well as 61.
        helixWords[3] = 1003;
        // The empty title is deliberate: such a dome is listed with a star in place of its name.
        AddDome(42, 38, "", helixWords);
        // A camera that exists but is no dome; choosing it gives a different message from choosing
        // a number without a site.
        auto* fixed = new CFixedCmraSite(CPoint(1, 1), "Fixed Camera", 5, 105);
        fixed->m_Byte = CFixedCmraSite::kTypeTag;
        doc.m_Cameras.SetAt(105, fixed);
        // The icon of the map that shows the gate at its preset 0.
        icon = new CPresetIcon(CPoint(40, 10), "\tPreset", 73, 7, "Ground Floor", "", "", 0, 0, 4);
        plan->m_SiteList.AddTail(icon);
    }

    CPTZCmraSite* AddDome(uint16_t number, uint16_t code, const std::string& title,
                          const std::vector<uint16_t>& presets) {
        auto* dome = new CPTZCmraSite(CPoint(2, 2), "PTZ Camera", code, number);
        dome->m_Byte = CPTZCmraSite::kTypeTag;
        dome->m_String3 = title;
        for (size_t i = 0; i < presets.size(); ++i) {
            // The array starts empty, and SetAtGrow extends it as the words are written. It ends
            // at the last word given, so the gate's table stops after preset 4.
            dome->m_WordArray.SetAtGrow(static_cast<int>(i), presets[i]);
        }
        doc.m_Cameras.SetAt(number, dome);
        return dome;
    }

    // A copy of the dialog's results, needed because the dialog is a local of Run. The -1 defaults
    // mean that nothing was chosen.
    struct Outcome {
        int result = 0;
        int camera = -1;
        int preset = -1;
        int gotoPreset = 0;
    };
    // A new icon (`edited` null) or the edit of `edited`; `vcr` for the VCR form.
    Outcome Run(CSite* edited, const std::function<void(CDialog&)>& script, bool vcr = false) {
        Dlg dialog(services);
        dialog.m_bNewIcon = edited ? 0 : 1;
        dialog.m_bVcrMode = vcr ? 1 : 0;
        // OK writes into this icon directly, so tests of an edit look at the icon as well as at
        // the outcome.
        dialog.m_pIcon = edited;
        // An edit starts on the icon's own camera, held in m_Word2; -1 opens the dialog with no
        // camera selected.
        dialog.m_nCamera = edited ? edited->m_Word2 : -1;
        prompts.AnswerModal([&](CDialog& shown) { script(shown); });
        Outcome outcome;
        outcome.result = dialog.DoModal();
        outcome.camera = dialog.m_nCamera;
        outcome.preset = dialog.m_nPreset;
        outcome.gotoPreset = dialog.m_bGotoPreset;
        return outcome;
    }

    static bool Enabled(CDialog& d, UINT id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    // The row selected, or -1 when there is none.
    static int Selected(CDialog& d, UINT id) { return d.GetDlgItem<CComboBox>(id)->GetCurSel(); }

    // These point at objects placed in the document during SetUp; the fixture itself does not
    // delete them.
    CPlan* plan = nullptr;
    CPTZCmraSite* gate = nullptr;
    CPresetIcon* icon = nullptr;
};

TEST_F(PresetIconDlgTest, CamerasShowTheirTitlesAndDomesTheirPresetsMarked) {
    struct Case {
        int camera;
        size_t presets;
        Texts firstFive;
        std::string last;
    };
    // The number of rows depends on the kind of dome and not on the table's length: the gate has
    // five words but ten rows, 0 to 9, while the HelixDome has 62 rows, 0 to 61.
    const Case cases[] = {
        {7, 10, {"0 *", "1", "2", "3", "4 *"}, "9"},
        {42, 62, {"0", "1", "2", "3 *", "4"}, "61 *"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        Run(nullptr, [&](CDialog& d) {
            const Texts cameras = Entries(d, Dlg::IDC_CAMERAS);
            ASSERT_EQ(cameras.size(), 128u);
            EXPECT_EQ(cameras[3], "3");
            // The number is padded to four columns before the title: "7" takes three spaces, "42"
            // two and "105" one.
            EXPECT_EQ(cameras[7], "7   Gate");
            EXPECT_EQ(cameras[42], "42  *");
            EXPECT_EQ(cameras[105], "105 Fixed Camera");
            EXPECT_EQ(Selected(d, Dlg::IDC_CAMERAS), -1);
            EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_PRESETS)->IsWindowVisible());
            EXPECT_FALSE(Enabled(d, IDOK));

            Choose(d, Dlg::IDC_CAMERAS, c.camera);
            EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_PRESETS)->IsWindowVisible());
            const Texts presets = Entries(d, Dlg::IDC_PRESETS);
            ASSERT_EQ(presets.size(), c.presets);
            EXPECT_EQ(Texts(presets.begin(), presets.begin() + 5), c.firstFive);
            EXPECT_EQ(presets.back(), c.last);
            // Choosing a camera fills the preset list but selects nothing in it, so a preset is
            // always a separate choice.
            EXPECT_EQ(Selected(d, Dlg::IDC_PRESETS), -1);
            d.EndDialog(IDCANCEL);
        });
    }
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST_F(PresetIconDlgTest, ACameraThatIsNoDomeIsRefusedAndThePreviousStays) {
    Run(nullptr, [&](CDialog& d) {
        Choose(d, Dlg::IDC_CAMERAS, 3);
        // There was no earlier camera to go back to, so the refusal leaves the list without a
        // selection.
        EXPECT_EQ(Selected(d, Dlg::IDC_CAMERAS), -1);
        Choose(d, Dlg::IDC_CAMERAS, 7);
        Choose(d, Dlg::IDC_CAMERAS, 105);
        EXPECT_EQ(Selected(d, Dlg::IDC_CAMERAS), 7);
        // Ten rows show that the preset list still belongs to the gate after the fixed camera was
        // refused.
        EXPECT_EQ(Entries(d, Dlg::IDC_PRESETS).size(), 10u);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(prompts.Texts(), (Texts{"No Such Site Exists. Try Again",
                                      "No Such PTZ/Helix Site Exists. Try Again"}));
}

TEST_F(PresetIconDlgTest, OnlyAProgrammedPresetCanBeStoredTheOthersCalledUp) {
    struct Case {
        int preset;
        bool ok;
        bool gotoPreset;
    };
    // Table words 5, 1000, 2000, 0, 1004; preset 5 and up lie past the table.
    const Case cases[] = {{4, true, false}, {1, false, true}, {2, false, true},
                          {3, false, true}, {5, false, true}, {9, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        Run(nullptr, [&](CDialog& d) {
            Choose(d, Dlg::IDC_CAMERAS, 7);
            Choose(d, Dlg::IDC_PRESETS, c.preset);
            EXPECT_EQ(Enabled(d, IDOK), c.ok);
            EXPECT_EQ(Enabled(d, Dlg::IDC_GOTO_PRESET), c.gotoPreset);
            d.EndDialog(IDCANCEL);
        });
    }
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST_F(PresetIconDlgTest, APairTheMapShowsIsRefusedButTheIconsOwnIsAccepted) {
    // A new icon on the gate's preset 0: another icon shows it.
    Run(nullptr, [&](CDialog& d) {
        Choose(d, Dlg::IDC_CAMERAS, 7);
        Choose(d, Dlg::IDC_PRESETS, 0);
        // The refused preset is cleared while the camera stays, so OK is disabled until another
        // preset is chosen.
        EXPECT_EQ(Selected(d, Dlg::IDC_PRESETS), -1);
        EXPECT_FALSE(Enabled(d, IDOK));
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(prompts.Texts(), (Texts{"Such Preset Icon Is Already Placed"}));

    // Editing that icon: it starts on its pair, may leave it and come back.
    prompts.AnswerMessageBox(IDYES);
    const Outcome edit = Run(icon, [&](CDialog& d) {
        EXPECT_EQ(Selected(d, Dlg::IDC_CAMERAS), 7);
        EXPECT_EQ(Selected(d, Dlg::IDC_PRESETS), 0);
        EXPECT_TRUE(Enabled(d, IDOK));
        EXPECT_FALSE(Enabled(d, Dlg::IDC_GOTO_PRESET));
        Choose(d, Dlg::IDC_PRESETS, 4);
        // Preset 0 is on the map, but through this very icon; the search for a duplicate has to
        // leave out the icon being edited, or it could not return to its own pair.
        Choose(d, Dlg::IDC_PRESETS, 0);
        EXPECT_EQ(Selected(d, Dlg::IDC_PRESETS), 0);
        Click(d, IDOK);
    });
    // The refusal is the one from the new icon above. The edit added only the question, so coming
    // back to preset 0 raised no message.
    EXPECT_EQ(prompts.Texts(),
              (Texts{"Such Preset Icon Is Already Placed", "Current Option Will Be Saved"}));
    EXPECT_EQ(edit.result, IDOK);
    EXPECT_EQ(icon->m_Word2, 7);
    EXPECT_EQ(icon->m_Word3, 0);
}

TEST_F(PresetIconDlgTest, AfterACameraChangeOkWaitsForAPreset) {
    const Outcome outcome = Run(icon, [&](CDialog& d) {
        Choose(d, Dlg::IDC_CAMERAS, 42);
        // The old preset 0 is not carried over to the new camera, which would have paired dome 42
        // with a choice made for dome 7.
        EXPECT_EQ(Selected(d, Dlg::IDC_PRESETS), -1);
        EXPECT_FALSE(Enabled(d, IDOK));
        // Enter on the disabled OK stores nothing and asks nothing.
        Click(d, IDOK);
        EXPECT_FALSE(d.IsModalEnded());
        EXPECT_TRUE(prompts.Texts().empty());
        // The icon keeps its old camera until OK is confirmed; choosing in the lists does not
        // touch it.
        EXPECT_EQ(icon->m_Word2, 7);

        Choose(d, Dlg::IDC_PRESETS, 61);
        EXPECT_TRUE(Enabled(d, IDOK));
        // No keeps the dialog open; Yes stores the pair.
        prompts.AnswerMessageBox(IDNO);
        Click(d, IDOK);
        EXPECT_FALSE(d.IsModalEnded());
        prompts.AnswerMessageBox(IDYES);
        Click(d, IDOK);
    });
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.camera, 42);
    EXPECT_EQ(outcome.preset, 61);
    // m_Word2 takes the camera and m_Word3 the preset, written together after Yes.
    EXPECT_EQ(icon->m_Word2, 42);
    EXPECT_EQ(icon->m_Word3, 61);
}

TEST_F(PresetIconDlgTest, AnIconFiledWithoutAPresetMustBeGivenOne) {
    // 65535 is -1 in 16 bits, beyond the rows of either kind of dome, so no row is selected for
    // it.
    icon->m_Word3 = 65535; // as files written by the earlier console may hold
    Run(icon, [&](CDialog& d) {
        EXPECT_EQ(Selected(d, Dlg::IDC_CAMERAS), 7);
        EXPECT_EQ(Selected(d, Dlg::IDC_PRESETS), -1);
        EXPECT_FALSE(Enabled(d, IDOK));
        Click(d, IDOK);
        EXPECT_FALSE(d.IsModalEnded());
        d.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(prompts.Texts().empty());
    // Cancel leaves the value as it was filed; opening the dialog does not repair it.
    EXPECT_EQ(icon->m_Word3, 65535);
}

TEST_F(PresetIconDlgTest, GoToPresetClosesWithoutAskingAndStoresNothing) {
    const Outcome outcome = Run(icon, [&](CDialog& d) {
        // Preset 2 holds 2000, which is not programmed, so it can be called up but not stored.
        Choose(d, Dlg::IDC_PRESETS, 2);
        Click(d, Dlg::IDC_GOTO_PRESET);
    });
    EXPECT_TRUE(prompts.Texts().empty());
    // The dialog ends with IDOK here too. A caller has to look at the go-to flag, since IDOK alone
    // does not mean that the icon was changed.
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.gotoPreset, 1);
    EXPECT_EQ(outcome.camera, 7);
    EXPECT_EQ(outcome.preset, 2);
    EXPECT_EQ(icon->m_Word3, 0);
}

TEST_F(PresetIconDlgTest, TheVcrFormOffersSixteenVcrsAndWaitsForOne) {
    const Outcome outcome = Run(
        nullptr,
        [&](CDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "VCR Setup");
            EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_CAMERA_LABEL), "Select VCR #");
            EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_PRESETS)->IsWindowVisible());
            EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_PRESET_LABEL)->IsWindowVisible());
            const Texts vcrs = Entries(d, Dlg::IDC_CAMERAS);
            ASSERT_EQ(vcrs.size(), 16u);
            EXPECT_EQ(vcrs.front(), "1");
            EXPECT_EQ(vcrs.back(), "16");
            EXPECT_EQ(Selected(d, Dlg::IDC_CAMERAS), -1);
            EXPECT_FALSE(Enabled(d, IDOK));
            EXPECT_FALSE(Enabled(d, Dlg::IDC_GOTO_PRESET));
            Click(d, IDOK);
            EXPECT_FALSE(d.IsModalEnded());
            // Row 11 reads "12", as the VCR list starts at 1. The dialog hands back the row, so
            // the camera field is 11.
            Choose(d, Dlg::IDC_CAMERAS, 11);
            EXPECT_TRUE(Enabled(d, IDOK));
            Click(d, IDOK);
        },
        true);
    // Unlike the storing of a preset icon, OK in the VCR form closes without a question.
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.camera, 11);
}

} // namespace
