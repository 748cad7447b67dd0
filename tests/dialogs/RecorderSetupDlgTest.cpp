// The recorder setup dialog: the input list of a recorder and its taken inputs, a new recorder
// saved with the lowest free number, the marked recorder scrolled into sight, a recorder icon
// placed through the document, and a camera dialog storing the input chosen in it.

#include "SiteDialogsTestSupport.h"

#include "console/dialogs/recorders/CRecorderSetupDlg.h"
#include "console/dialogs/sites/CFixedCameraSetupDlg.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CVorn.h"

#include "platform/afx/qt/AfxQt.h"

#include <QTest>
#include <QWidget>

#include <functional>

namespace {

using Dlg = CRecorderSetupDlg;

// Tests build their recorders and cameras straight into the shared document and plan, then
// construct a dialog over them and drive it through Run. What a test adds has to be in place
// before the dialog is shown, because the script starts only once the dialog is modal. Results are
// read inside the script while the controls exist, or afterwards from the dialog's members, the
// document or a reloaded copy.
class RecorderSetupDlgTest : public SiteDialogTest {
protected:
    void SetUp() override {
        SiteDialogTest::SetUp();
        services.cameras = 128;
        plan = AddGroundFloor();
        doc.m_pCurrentMap = plan;
    }

    // Recorders with different numbers get different points, since the number also sets the
    // position: number 2 stands at (20, 10). The pointer is handed back for checks and linking,
    // and the tests never delete it.
    CVorn* AddRecorder(uint16_t number, const std::string& address, const std::string& name) {
        auto* recorder = new CVorn(CPoint(10 * number, 10), "Vorn", CSiteList::kRecorderIconCode,
                                   number, "Ground Floor", address, name, 0, 0, 2);
        plan->m_SiteList.AddTail(recorder);
        // The recorder has to be in the site list before the two rebuilds, which bring the plan's
        // recorders and then the document's arrays up to date with it.
        plan->m_SiteList.RebuildRecorders();
        doc.RebuildPlanArrays();
        return recorder;
    }

    // A camera on input `input` of `recorder`.
    CFixedCmraSite* Wire(uint16_t number, CVorn& recorder, int input) {
        auto* camera = new CFixedCmraSite(CPoint(1, 1), "Fixed Camera", 5, number);
        camera->m_Byte = CFixedCmraSite::kTypeTag;
        camera->m_String3 = "Camera " + std::to_string(number);
        // The link is kept on both sides: the camera holds the recorder's number, the input and a
        // pointer, and the recorder holds the camera in its slot for that input. Setting one side
        // alone would leave the two disagreeing.
        camera->m_nRecorder = recorder.m_Word2;
        camera->m_nRecorderInput = input;
        camera->m_pRecorder = &recorder;
        doc.m_Cameras.SetAt(number, camera);
        plan->m_SiteList.AddTail(camera);
        // The input number is itself the index, so input 3 on an empty list needs four slots. A
        // list that is already long enough is left as it is, which keeps earlier links.
        if (recorder.m_LinkedCameras.size() <= static_cast<std::size_t>(input)) {
            recorder.m_LinkedCameras.resize(input + 1);
        }
        recorder.m_LinkedCameras[input] = camera;
        return camera;
    }

    // The script is registered before DoModal, which does not return until the dialog ends. The
    // cast is unchecked, so the next modal dialog to appear must be a Dlg. Each script ends its
    // dialog itself, through EndDialog or an accepted OK, and that code is what Run returns.
    int Run(Dlg& dialog, const std::function<void(Dlg&)>& script) {
        prompts.AnswerModal([&](CDialog& shown) { script(static_cast<Dlg&>(shown)); });
        return dialog.DoModal();
    }

    CPlan* plan = nullptr;
};

TEST_F(RecorderSetupDlgTest, TheInputListHoldsEveryInputOfTheSettingAndWritesItBack) {
    ASSERT_TRUE(services.Settings().Write(Profile::VornInputs, 20));
    CVorn* recorder = AddRecorder(0, "10.0.0.7", "Main Vorn");
    Dlg dialog(services, &doc, nullptr, 0, 0, Dlg::ChooseCameraInput, "Ground Floor");
    // The camera and its recorder are set between construction and DoModal; the title checked
    // below takes its 7 from here.
    dialog.m_nCamera = 7;
    dialog.m_pCameraRecorder = recorder;
    std::vector<std::string> entries;
    Run(dialog, [&](Dlg& d) {
        entries = Entries(d, Dlg::IDC_INPUT);
        EXPECT_EQ(Shown(d, Dlg::IDC_INPUT), "None");
        EXPECT_EQ(d.GetWindowText(), "Camera/Vorn Setup, Setting Camera 7");
        d.EndDialog(IDCANCEL);
    });
    // "None" takes entry 0, so an entry's index equals its input number and a setting of 20 gives
    // 21 entries.
    std::vector<std::string> expected{"None"};
    for (int i = 1; i <= 20; ++i) {
        expected.push_back(std::to_string(i));
    }
    EXPECT_EQ(entries, expected);
    // The fallback is 0, so a 20 here can only come from a stored value.
    EXPECT_EQ(services.store.GetInt(FakeConsoleServices::kSettingsKey, "Settings", "VornInputs", 0),
              20);
}

TEST_F(RecorderSetupDlgTest, AnInputThatFeedsAnotherCameraCannotBeChosen) {
    CVorn* recorder = AddRecorder(0, "10.0.0.7", "Main Vorn");
    Wire(12, *recorder, 3);
    Dlg dialog(services, &doc, nullptr, 0, 0, Dlg::ChooseCameraInput, "Ground Floor");
    dialog.m_nCamera = 7;
    dialog.m_pCameraRecorder = recorder;
    CVorn* chosen = nullptr;
    const int result = Run(dialog, [&](Dlg& d) {
        // Index 3 is input 3 because "None" comes first. The label names camera 12, which Wire put
        // on that input.
        EXPECT_EQ(Entries(d, Dlg::IDC_INPUT)[3], "3 (Cmra 12)");
        // A free input is chosen first so that there is a choice to fall back to; the refused one
        // must restore 5 and not "None".
        Choose(d, Dlg::IDC_INPUT, 5);
        EXPECT_EQ(Shown(d, Dlg::IDC_INPUT), "5");
        // Taken by camera 12: the previous choice comes back.
        Choose(d, Dlg::IDC_INPUT, 3);
        EXPECT_EQ(Shown(d, Dlg::IDC_INPUT), "5");
        Click(d, IDOK);
        chosen = d.m_pChosenRecorder;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(chosen, recorder);
    EXPECT_EQ(dialog.m_nInput, 5);
}

TEST_F(RecorderSetupDlgTest, PlacingANewRecorderSavesItWithTheLowestFreeNumber) {
    AddRecorder(0, "10.0.0.1", "One");
    AddRecorder(1, "10.0.0.2", "Two");
    AddRecorder(2, "10.0.0.3", "Three");
    Dlg dialog(services, &doc, nullptr, 300, 200, Dlg::PlaceRecorder, "Ground Floor");
    const int result = Run(dialog, [&](Dlg& d) {
        // Three recorders fill rows 1 to 3, and placing adds row 4 for the new one. Column 1 is
        // the address, column 2 the name and column 3 the plan, which is already filled in.
        EXPECT_EQ(d.m_Grid.GetRowCount(), 4u);
        EXPECT_EQ(d.m_Grid.GetValue(4, 3), "Ground Floor");
        d.m_Grid.SetValue(4, 1, "10.0.0.4");
        d.m_Grid.SetValue(4, 2, "Yard Vorn");
        // The cells are filled by code and not by typing, so the script marks the grid as modified
        // itself.
        d.m_Grid.m_bModified = 1;
        // The answer is queued before the click, because OK raises the question and the click does
        // not get past it until it is answered.
        prompts.AnswerMessageBox(IDYES);
        Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Save Vorn site?"}));

    // Checking a reloaded document, not the one in memory, shows that the recorder was really
    // saved.
    std::unique_ptr<CLocatorDoc> reloaded = Reload();
    ASSERT_EQ(reloaded->m_Recorders.size(), 4u);
    const CVorn* made = reloaded->m_Recorders.back();
    // Numbers 0, 1 and 2 are taken, so the new recorder gets 3, although it sits in grid row 4.
    EXPECT_EQ(made->m_Word2, 3);
    EXPECT_EQ(made->m_Word1, CSiteList::kRecorderIconCode);
    EXPECT_EQ(made->m_String3, "10.0.0.4");
    EXPECT_EQ(made->m_String4, "Yard Vorn");
    EXPECT_EQ(made->m_String2, "Ground Floor");
    EXPECT_EQ(made->m_Location, CPoint(300, 200));
}

TEST_F(RecorderSetupDlgTest, TheLowestFreeNumberFillsAGap) {
    AddRecorder(0, "10.0.0.1", "One");
    AddRecorder(2, "10.0.0.3", "Three");
    // With 0 and 2 in use the answer is 1, not the 3 that counting on from the highest would give.
    // Once 1 is added, 0 to 2 are full and 3 is next.
    EXPECT_EQ(Dlg::NextFreeRecorderNumber(doc), 1);
    AddRecorder(1, "10.0.0.2", "Two");
    EXPECT_EQ(Dlg::NextFreeRecorderNumber(doc), 3);
}

// A click on the dialog's background, where no control is, moves the focus on to the next
// control: from OK to Cancel.
TEST_F(RecorderSetupDlgTest, AClickOnTheBackgroundMovesTheFocusOn) {
    CVorn* marked = AddRecorder(0, "10.0.0.1", "One");
    Dlg dialog(services, &doc, marked, 0, 0, Dlg::EditRecorders, "Ground Floor");
    CWnd* focusAfter = nullptr;
    CWnd* cancel = nullptr;
    Run(dialog, [&](Dlg& d) {
        d.GetDlgItem(IDOK)->SetFocus();
        ASSERT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDOK));
        cancel = d.GetDlgItem(IDCANCEL);
        // The click is sent to the Qt widget behind the dialog, at a point near its corner that
        // must stay free of controls.
        QTest::mouseClick(mor::afx::ClientWidget(&d), Qt::LeftButton, {}, QPoint(3, 3));
        focusAfter = CWnd::GetFocus();
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(focusAfter, cancel);
}

TEST_F(RecorderSetupDlgTest, ClosingWithoutChangesAsksNothingAndAnEmptyCellIsRefused) {
    CVorn* marked = AddRecorder(0, "10.0.0.1", "One");
    Dlg unchanged(services, &doc, marked, 0, 0, Dlg::EditRecorders, "Ground Floor");
    EXPECT_EQ(Run(unchanged, [&](Dlg& d) { Click(d, IDOK); }), IDOK);
    EXPECT_TRUE(prompts.Texts().empty());

    Dlg emptied(services, &doc, marked, 0, 0, Dlg::EditRecorders, "Ground Floor");
    Run(emptied, [&](Dlg& d) {
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_NOTE),
                  "Selected Vorn is marked by the red IP address field.");
        // Only the name in column 2 is emptied; the address stays, so the refusal is about the
        // name.
        d.m_Grid.SetValue(1, 2, "");
        Click(d, IDOK);
        // A refused OK leaves the dialog open, so the script has to cancel it.
        EXPECT_TRUE(d.IsWindowVisible());
        d.EndDialog(IDCANCEL);
    });
    // The prompts of both dialogs collect in one list, so this single entry also shows that no
    // save question followed the refusal.
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"No Vorn Name Inserted"}));
}

TEST_F(RecorderSetupDlgTest, AMarkedRecorderInRowNineBringsRowFiveToTheTop) {
    CVorn* marked = nullptr;
    for (uint16_t n = 0; n < 14; ++n) {
        CVorn* recorder =
            AddRecorder(n, "10.0.0." + std::to_string(n), "Vorn " + std::to_string(n));
        // Rows count from 1 and numbers from 0, so number 8 is in row 9. The expected top row 5
        // leaves four rows above the marked one.
        if (n == 8) {
            marked = recorder;
        }
    }
    Dlg dialog(services, &doc, marked, 0, 0, Dlg::EditRecorders, "Ground Floor");
    Run(dialog, [&](Dlg& d) {
        EXPECT_EQ(d.m_Grid.GetTopRow(), 5u);
        EXPECT_EQ(d.m_Grid.GetStyle(9, 1).interior, std::optional<COLORREF>(RGB(255, 0, 0)));
        EXPECT_FALSE(d.m_Grid.GetStyle(8, 1).interior.has_value());
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(RecorderSetupDlgTest, ARecorderIconPlacedOnTheMapFilesARecorder) {
    AddRecorder(0, "10.0.0.1", "One");
    // The application's placing step for a recorder icon.
    doc.SetPlacementDialogs([&](CLocatorDoc::PlacementStep step,
                                const CLocatorDoc::PlacementRequest& request,
                                CLocatorDoc::PlacementAnswer&) {
        EXPECT_EQ(step, CLocatorDoc::PlacementStep::Recorder);
        // The dialog is built from the request alone: its point, its plan name and whether an icon
        // is being placed. The step reports success only when the dialog ends with IDOK.
        Dlg dialog(services, &doc, nullptr, request.point.x, request.point.y,
                   request.placing ? Dlg::PlaceRecorder : Dlg::EditRecorders, request.mapName);
        return Run(dialog, [&](Dlg& d) {
                   // One recorder already exists, so the new one is edited in row 2.
                   d.m_Grid.SetValue(2, 1, "10.0.0.9");
                   d.m_Grid.SetValue(2, 2, "Gate Vorn");
                   d.m_Grid.m_bModified = 1;
                   prompts.AnswerMessageBox(IDYES);
                   Click(d, IDOK);
               }) == IDOK;
    });
    EXPECT_EQ(doc.PlaceIconOnMap(nullptr, 120, 80, CSiteList::kRecorderIconCode, 1), 1);
    ASSERT_EQ(doc.m_Recorders.size(), 2u);
    EXPECT_EQ(doc.m_Recorders[1]->m_String4, "Gate Vorn");
    EXPECT_EQ(doc.m_Recorders[1]->m_Word2, 1);
    EXPECT_EQ(Reload()->m_Recorders.size(), 2u);
}

TEST_F(RecorderSetupDlgTest, ACameraDialogStoresTheInputChosenInTheRecorderDialog) {
    CVorn* recorder = AddRecorder(4, "10.0.0.7", "Main Vorn");
    auto* lobby = new CFixedCmraSite(CPoint(1, 1), "Fixed Camera", 5, 7);
    lobby->m_Byte = CFixedCmraSite::kTypeTag;
    lobby->m_String3 = "Lobby";
    lobby->m_String4 = "LOBBY";
    doc.m_Cameras.SetAt(7, lobby);
    plan->m_SiteList.AddTail(lobby);

    CFixedCameraSetupDlg camera(services);
    camera.m_bNew = 0;
    camera.m_nKind = 5;
    camera.m_strMapName = "Ground Floor";
    camera.m_nCamera = 7;
    camera.m_chooseRecorderInput = MakeRecorderInputChooser(services, nullptr);
    prompts.AnswerModal([&](CDialog& d) {
        // The answer for the recorder dialog is registered from inside the camera dialog's answer,
        // before the click that opens it, so the two modal dialogs nest in the right order.
        prompts.AnswerModal([&](CDialog& shown) {
            auto& setup = static_cast<Dlg&>(shown);
            // The grey column of the recorder's row shows its inputs.
            setup.m_Grid.SetCurrentCell(1, 0);
            // The inputs may not be listed as soon as the cell changes, so messages are pumped
            // until there is more than one entry; choosing input 6 earlier could find nothing to
            // choose.
            mor::afx::test::PumpUntil([&] { return Entries(setup, Dlg::IDC_INPUT).size() > 1; });
            Choose(setup, Dlg::IDC_INPUT, 6);
            Click(setup, IDOK);
        });
        Click(d, CFixedCameraSetupDlg::IDC_RECORDER_INPUT);
        d.GetDlgItem(IDOK)->SetFocus();
        prompts.AnswerMessageBox(IDYES);
        Click(d, IDOK);
    });
    EXPECT_EQ(camera.DoModal(), IDOK);
    EXPECT_EQ(lobby->m_pRecorder, recorder);
    // The recorder is in row 1 but has number 4, so this tells the stored number apart from the
    // grid row.
    EXPECT_EQ(lobby->m_nRecorder, 4);
    EXPECT_EQ(lobby->m_nRecorderInput, 6);
}

} // namespace
