// Placing and editing a fixed camera: the number list and its refusals, the title made from
// the description, the limits of both texts, the recorder input, and the saved camera.

#include "SiteDialogsTestSupport.h"

#include "console/dialogs/sites/CFixedCameraSetupDlg.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CVorn.h"

#include <functional>

namespace {

using Dlg = CFixedCameraSetupDlg;

// Drives the setup dialog against a site with fixed camera 7, domes 42 and 105, and a stored title
// for the free number 9. Run opens the dialog for placing or editing and lets a script act on it
// while it is modal. The tests then check the prompts shown, the cameras in the live document and,
// for saved changes, a document loaded again. PressOk holds the steps that a successful save
// needs, so scripts that save end with it and the others end the dialog themselves.
class FixedCameraDlgTest : public SiteDialogTest {
protected:
    void SetUp() override {
        SiteDialogTest::SetUp();
        services.cameras = 128;
        plan = AddGroundFloor();
        lobby = new CFixedCmraSite(CPoint(1, 1), "Fixed Camera", 5, 7);
        lobby->m_Byte = CFixedCmraSite::kTypeTag;
        lobby->m_String2 = "First Floor";
        lobby->m_String3 = "Lobby";
        lobby->m_String4 = "LOBBY";
        // Cameras are filed under their own number, so the index repeats the 7 given to the
        // constructor.
        doc.m_Cameras.SetAt(7, lobby);
        // The second value decides the kind shown in the list: 38 comes out as Helix and 15 as
        // P/T/Z.
        AddDome(42, 38);
        AddDome(105, 15);
        // Number 9 has a title but no camera, so it is free to be placed and brings this title
        // along.
        doc.m_CameraTitles.SetAt("9", "STORE");
    }

    // The number comes first here, while the camera's constructor takes the code before the
    // number.
    void AddDome(uint16_t number, uint16_t code) {
        auto* dome = new CPTZCmraSite(CPoint(2, 2), "P/T/Z Camera", code, number);
        dome->m_Byte = CPTZCmraSite::kTypeTag;
        doc.m_Cameras.SetAt(number, dome);
    }

    // A negative camera number means a new camera is being placed; any other number edits that
    // camera. The point, kind and map name are filled in both cases, but editing camera 7 leaves
    // its own map name alone.
    int Run(int camera, const std::function<void(CDialog&)>& script,
            RecorderInputChooser chooser = {}) {
        Dlg dialog(services);
        dialog.m_bNew = camera < 0 ? 1 : 0;
        dialog.m_pPlacePoint = CPoint(30, 40);
        dialog.m_nKind = 5;
        dialog.m_strMapName = "Ground Floor";
        dialog.m_nCamera = camera;
        dialog.m_chooseRecorderInput = std::move(chooser);
        // The script has to be queued before DoModal, which does not return until the dialog has
        // ended. For the same reason it is enough to capture the script by reference.
        prompts.AnswerModal([&](CDialog& shown) { script(shown); });
        return dialog.DoModal();
    }

    // Focus must be on OK first, because with the focus in one of the text boxes a click on OK
    // only moves on to the next control. The Yes is queued before the click, as the question comes
    // up during it.
    void PressOk(CDialog& d) {
        d.GetDlgItem(IDOK)->SetFocus();
        prompts.AnswerMessageBox(IDYES);
        Click(d, IDOK);
    }

    // Gives null both for an empty number and for one held by a dome. Taking the document as an
    // argument lets it look in the live one and in a reloaded one.
    CFixedCmraSite* Camera(CLocatorDoc& from, uint16_t number) {
        return dynamic_cast<CFixedCmraSite*>(from.m_Cameras.Get(number));
    }

    CPlan* plan = nullptr;
    CFixedCmraSite* lobby = nullptr;
};

TEST_F(FixedCameraDlgTest, TheNumberListMarksCamerasByKind) {
    Run(-1, [&](CDialog& d) {
        const auto entries = Entries(d, Dlg::IDC_CAMERA);
        ASSERT_EQ(entries.size(), 128u);
        // Numbers are padded to three characters so that the marks line up: "7  *", "42 *" and
        // "105*". A free number has no mark.
        EXPECT_EQ(entries[6], "6");
        EXPECT_EQ(entries[7], "7  *");
        EXPECT_EQ(entries[42], "42 * Helix");
        EXPECT_EQ(entries[105], "105* P/T/Z");
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(FixedCameraDlgTest, TheTitleFollowsTheDescriptionWithinItsLimits) {
    Run(7, [&](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_TITLE), "LOBBY");
        EXPECT_EQ(d.IsDlgButtonChecked(Dlg::IDC_AUTO_TITLE), 1u);
        d.SetDlgItemText(Dlg::IDC_DESCRIPTION, "Door #2 (west)");
        // The description has 14 characters and the title takes 13, so the closing bracket drops
        // off. The "#" and the opening bracket each become a "Z".
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_TITLE), "Door Z2 Zwest");
        // Too wide for the description box: refused with a beep, the last text stays.
        d.SetDlgItemText(Dlg::IDC_DESCRIPTION, std::string(80, 'W'));
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_DESCRIPTION), "Door #2 (west)");
        EXPECT_EQ(prompts.Beeps().size(), 1u);
        d.SetDlgItemText(Dlg::IDC_TITLE, "ABCDEFGHIJKLM");
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_TITLE), "ABCDEFGHIJKLM");
        // Thirteen letters were accepted above. The fourteenth brings up the message, and the box
        // is emptied rather than cut to length.
        d.SetDlgItemText(Dlg::IDC_TITLE, "ABCDEFGHIJKLMN");
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_TITLE), "");
        d.SetDlgItemText(Dlg::IDC_TITLE, "REAR DOOR");
        // Enter in the description goes on to the title, there to OK.
        d.GetDlgItem(Dlg::IDC_DESCRIPTION)->SetFocus();
        Click(d, IDOK);
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(Dlg::IDC_TITLE));
        Click(d, IDOK);
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDOK));
        EXPECT_FALSE(d.IsModalEnded());
        PressOk(d);
    });
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Only 13 Characters Allowed",
                                        "Current Receiver Settings Will Be Saved"}));
    // Editing changes the existing camera object, so the pointer from SetUp shows the new texts.
    EXPECT_EQ(lobby->m_String3, "Door #2 (west)");
    EXPECT_EQ(lobby->m_String4, "REAR DOOR");
    // Edited from another map: the camera stays on its own.
    EXPECT_EQ(lobby->m_String2, "First Floor");
    EXPECT_EQ(Camera(*Reload(), 7)->m_String4, "REAR DOOR");
}

TEST_F(FixedCameraDlgTest, PlacingTakesAFreeNumberAndItsStoredTitle) {
    Run(-1, [&](CDialog& d) {
        // Number 7 belongs to a fixed camera and 42 to a dome. Each is refused with its own
        // message, and the selection is cleared so that the refused number cannot be kept.
        for (int taken : {7, 42}) {
            Choose(d, Dlg::IDC_CAMERA, taken);
            EXPECT_EQ(d.GetDlgItem<CComboBox>(Dlg::IDC_CAMERA)->GetCurSel(), -1);
        }
        Choose(d, Dlg::IDC_CAMERA, 9);
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_TITLE), "STORE");
        // The new description replaces the stored title "STORE" as well. At 10 plain characters it
        // passes into the title unchanged.
        d.SetDlgItemText(Dlg::IDC_DESCRIPTION, "Store room");
        PressOk(d);
    });
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Site Number Already Assigned. Select Another",
                                        "Number Assigned to PTZ/Helix Camera. Try Again",
                                        "Current Receiver Settings Will Be Saved"}));
    // The reloaded document is kept in a variable because the camera pointer below leads into it.
    const auto reloaded = Reload();
    const CFixedCmraSite* placed = Camera(*reloaded, 9);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->m_Location, CPoint(30, 40));
    EXPECT_EQ(placed->m_String1, "Fixed Camera");
    EXPECT_EQ(placed->m_String2, "Ground Floor");
    EXPECT_EQ(placed->m_String3, "Store room");
    EXPECT_EQ(placed->m_String4, "Store room");
    EXPECT_EQ(placed->m_Word1, 5);
    EXPECT_EQ(placed->m_Word2, 9);
    EXPECT_EQ(placed->m_Words, (std::array<uint16_t, 2>{1, 2}));
    // The plan's list is searched by pointer, so this needs the camera of the live document, not
    // the reloaded copy.
    EXPECT_NE(plan->m_SiteList.Find(Camera(doc, 9)), plan->m_SiteList.end());
}

TEST_F(FixedCameraDlgTest, TheRecorderInputIsChosenThroughTheRecorderDialog) {
    // No recorder on any map: only the message.
    int asked = 0;
    // The answer is copied into each chooser, while the counter is shared, so it adds up over all
    // three runs.
    const auto chooser = [&](RecorderInputChoice answer) {
        return [&asked, answer](const RecorderInputRequest& request) {
            ++asked;
            EXPECT_EQ(request.camera, 7);
            return std::optional<RecorderInputChoice>(answer);
        };
    };
    // Recorder 2, on the current map.
    auto* owned = new CVorn(CPoint(5, 5), "Vorn", CSiteList::kRecorderIconCode, 2);
    // The reference goes on naming the recorder after its pointer is put into the plan's list.
    CVorn& recorder = *owned;
    Run(
        7,
        [&](CDialog& d) {
            Click(d, Dlg::IDC_RECORDER_INPUT);
            d.EndDialog(IDCANCEL);
        },
        chooser({3, &recorder, 2}));
    // Without a recorder on a map the chooser is not reached at all, even though one was supplied.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Do Vorn icon setup before assigning camera input."}));

    // The recorder goes into the list before the two rebuilds, so that both find it there.
    plan->m_SiteList.AddTail(owned);
    plan->m_SiteList.RebuildRecorders();
    doc.RebuildPlanArrays();
    Run(
        7,
        [&](CDialog& d) {
            Click(d, Dlg::IDC_RECORDER_INPUT);
            PressOk(d);
        },
        chooser({3, &recorder, 2}));
    EXPECT_EQ(lobby->m_pRecorder, &recorder);
    EXPECT_EQ(lobby->m_nRecorder, 2);
    EXPECT_EQ(lobby->m_nRecorderInput, 3);

    // Input 0 ("None") removes the link.
    Run(
        7,
        [&](CDialog& d) {
            Click(d, Dlg::IDC_RECORDER_INPUT);
            PressOk(d);
        },
        chooser({0, &recorder, 2}));
    // The second and third runs asked once each. Input 0 clears the whole link, although the
    // answer still names recorder 2.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(lobby->m_pRecorder, nullptr);
    EXPECT_EQ(lobby->m_nRecorder, -1);
    EXPECT_EQ(lobby->m_nRecorderInput, 0);
}

} // namespace
