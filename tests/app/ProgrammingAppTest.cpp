// Programming mode's edits inside the running console on the sample site: deleting a shunted
// contact through the map view's "Dbl" command, the camera call table following a
// renumbered camera, a map link placed and a camera renumbered through their dialogs.

#include "app/AppTestSupport.h"
#include "console/devices/AlarmState.h"
#include "console/devices/CPresetPanel.h"
#include "console/dialogs/maps/CMapLinkDlg.h"
#include "console/dialogs/maps/CSiteNumberDlg.h"
#include "console/dialogs/sites/CDomeSetupDlg.h"
#include "console/dialogs/sites/CPresetIconDlg.h"
#include "console/dialogs/sites/CReceiverSetupDlg.h"
#include "console/dialogs/univmux/CUnivMuxSheet.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/AlarmCounters.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Dialog.h"

namespace mor::app::test {
namespace {

namespace AlarmState = mor::devices::AlarmState;

// Each test starts the console on the sample site and edits it in one of two ways: a menu command
// sent to the map view, which acts on the selected site, or a direct call on the document. A modal
// dialog or message box runs inside that call, so its answer must be queued on `prompts` first.
// The shunted count is reached through a free function rather than through `app`, so it is zeroed
// both before and after each test.
class ProgrammingEdits : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A fatal assertion inside a helper leaves only the helper. The wrapper makes SetUp stop
        // as well, instead of going on to use a console that did not start.
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnSampleSite());
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        // Zeroed after the start, so nothing counted while the site loaded enters a test's
        // expectation.
        NoOfShuntedAlarms().store(0);
    }
    void TearDown() override {
        NoOfShuntedAlarms().store(0);
        AppTest::TearDown();
    }

    // Returns the first match in the collection's own iteration order, which need not be the
    // lowest number. The cast passes over cameras of other classes; with no fixed camera the
    // result is null, which callers must check.
    CFixedCmraSite* FirstFixedCamera() const {
        for (const auto& entry : app->SiteDocument()->m_Cameras) {
            if (auto* camera = dynamic_cast<CFixedCmraSite*>(entry.second)) {
                return camera;
            }
        }
        return nullptr;
    }

    // Gives the lowest number no camera is filed under, counting from 0: with 0, 1 and 2 taken it
    // returns 3.
    uint16_t FirstFreeCameraNumber() const {
        uint16_t free = 0;
        while (app->SiteDocument()->m_Cameras.Get(free) != nullptr) {
            ++free;
        }
        return free;
    }

    CLocatorView* view = nullptr;
};

TEST_F(ProgrammingEdits, DeletingAShuntedContactAsksAndLowersTheShuntedCountOnce) {
    // The "Dbl" menu's edits are programming mode's.
    app->SetProgrammingMode(1);
    auto* door = dynamic_cast<CAlarmSite*>(app->SiteDocument()->m_AlarmSites.Get(1));
    ASSERT_NE(door, nullptr);
    // The update ignores the old state and overwrites the whole word. The count is then set to 1
    // to match, so only a deletion that lowers it exactly once ends at 0.
    app->AlarmStates().Update(1, [](uint32_t) { return AlarmState::Shunted; });
    NoOfShuntedAlarms().store(1);

    // No: nothing changes.
    prompts->AnswerMessageBox(IDNO);
    SelectOnItsMap(door);
    view->SendMessage(WM_COMMAND, CLocatorView::ID_SITE_DELETE, 0);
    EXPECT_EQ(app->SiteDocument()->m_AlarmSites.Get(1), door);

    prompts->AnswerMessageBox(IDYES);
    // Selected afresh, so the second try does not depend on whether a refused deletion keeps the
    // selection.
    SelectOnItsMap(door);
    view->SendMessage(WM_COMMAND, CLocatorView::ID_SITE_DELETE, 0);
    // Must be fatal: `back()` on an empty list is undefined.
    ASSERT_FALSE(prompts->Messages().empty());
    EXPECT_EQ(prompts->Messages().back().text,
              "If Deleted, Alarm Will Be Removed From \r\nAlarm Group List. Delete Alarm 1 ?");
    // From here the contact is looked up by its number; `door` is not touched again once the site
    // is deleted.
    EXPECT_EQ(app->SiteDocument()->m_AlarmSites.Get(1), nullptr);
    // The state kept under number 1 has to go with the site, or the number would still read as
    // shunted.
    EXPECT_EQ(app->AlarmStates().Get(1), 0u);
    EXPECT_EQ(NoOfShuntedAlarms().load(), 0);
}

TEST_F(ProgrammingEdits, TheCallTableFollowsARenumberedCamera) {
    CLocatorDoc& doc = *app->SiteDocument();
    CFixedCmraSite* camera = FirstFixedCamera();
    ASSERT_NE(camera, nullptr);
    const uint16_t old = camera->m_Word2;
    const uint16_t free = FirstFreeCameraNumber();
    // `free` is used below as an index into the call table, so it has to lie inside it.
    ASSERT_LT(free, app->CameraCalls().size());
    {
        // Macro 2 and receiver 5.
        CLocatorDoc::CollectionChange change(doc);
        // The stored words are offset from the numbers they mean: judging by the route expected
        // below, 3 gives macro 2 and 7 gives receiver 5. The table is read only after the change
        // object's scope has closed.
        camera->m_Words[0] = 3;
        camera->m_Words[1] = 7;
    }
    // The receiver sits in the low 16 bits and the macro in the high 16: 5 + 2 * 65536 = 131077.
    const uint32_t route = 5u | (2u << 16);
    EXPECT_EQ(app->CameraCalls()[old], route);

    // Renumbering keeps the same object, so `camera` stays valid for the deletion further down.
    ASSERT_TRUE(doc.RenumberCamera(camera, free));
    EXPECT_EQ(app->CameraCalls()[free], route);
    // The number left behind calls through nothing of the camera's.
    EXPECT_EQ(app->CameraCalls()[old], 0u);

    ASSERT_TRUE(doc.DeleteSite(camera).deleted);
    EXPECT_EQ(app->CameraCalls()[free], 0u);
}

TEST_F(ProgrammingEdits, PlacingAnIconOpensTheDialogOfItsCode) {
    CLocatorDoc& doc = *app->SiteDocument();
    ASSERT_NE(doc.m_pCurrentMap, nullptr);
    struct Case {
        // The icon code passed to PlaceIconOnMap; a placed site keeps it in m_Word1, as the tests
        // further down check.
        uint16_t code;
        UINT dialog; // the template opened; 0 for the universal multiplexer's sheet
        bool sheet = false;
    };
    const Case cases[] = {{30, 1147}, {38, 1411}, {51, 2518}, {61, 1285},    {85, 1283},
                          {13, 2514}, {73, 2523}, {96, 2522}, {105, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Reset in each round, so a dialog that never opens leaves 0 and fails against a template
        // number. For the sheet 0 is also the expected value, so there only the flag tells that it
        // opened.
        UINT opened = 0;
        bool sheet = false;
        prompts->AnswerModal([&opened, &sheet](CDialog& dialog) {
            sheet = dynamic_cast<CUnivMuxSheet*>(&dialog) != nullptr;
            opened = sheet ? 0 : dialog.GetTemplateId();
            dialog.EndDialog(IDCANCEL);
        });
        // A cancelled dialog must place nothing: the call returns 0 and the map's list keeps its
        // length.
        const size_t before = doc.m_pCurrentList->GetCount();
        EXPECT_EQ(doc.PlaceIconOnMap(nullptr, 300, 200, c.code, 1), 0);
        EXPECT_EQ(opened, c.dialog);
        EXPECT_EQ(sheet, c.sheet);
        EXPECT_EQ(doc.m_pCurrentList->GetCount(), before);
    }
}

TEST_F(ProgrammingEdits, PropertiesEditsTheSelectedCameraInItsDialog) {
    // The "Dbl" menu's edits are programming mode's.
    app->SetProgrammingMode(1);
    CLocatorDoc& doc = *app->SiteDocument();
    CSite* camera = FirstFixedCamera();
    ASSERT_NE(camera, nullptr);
    UINT opened = 0;
    prompts->AnswerModal([&opened](CDialog& dialog) {
        opened = dialog.GetTemplateId();
        dialog.EndDialog(IDCANCEL);
    });
    SelectOnItsMap(camera);
    view->SendMessage(WM_COMMAND, CLocatorView::ID_SITE_PROPERTIES, 0);
    // The same template that placing icon code 30 opens.
    EXPECT_EQ(opened, 1147u);
    EXPECT_EQ(doc.m_Cameras.Get(camera->m_Word2), camera);
}

TEST_F(ProgrammingEdits, AMapLinkPlacedLeadsToTheMapChosen) {
    CLocatorDoc& doc = *app->SiteDocument();
    ASSERT_NE(doc.m_pCurrentMap, nullptr);
    std::string target;
    prompts->AnswerModal([&target](CDialog& dialog) {
        auto* maps = dialog.GetDlgItem<CComboBox>(CMapLinkDlg::IDC_MAPS);
        ASSERT_NE(maps, nullptr) << "dialog " << dialog.GetTemplateId();
        ASSERT_GT(maps->GetCount(), 0);
        maps->SetCurSel(0);
        target = maps->GetLBText(0);
        // SetCurSel sends the parent no notification, so the one a user's choice would cause is
        // sent by hand.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CMapLinkDlg::IDC_MAPS, CBN_SELCHANGE), 0);
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    // The call returns 1 when the icon is placed, against 0 after a cancel. The new site is then
    // in m_pNewSite, with the chosen map's name in m_String3.
    ASSERT_EQ(doc.PlaceIconOnMap(nullptr, 300, 200, 85, 1), 1);
    ASSERT_NE(doc.m_pNewSite, nullptr);
    EXPECT_EQ(doc.m_pNewSite->m_String3, target);
}

TEST_F(ProgrammingEdits, RenumberFilesTheSelectedCameraUnderTheNumberChosen) {
    // The "Dbl" menu's edits are programming mode's.
    app->SetProgrammingMode(1);
    CLocatorDoc& doc = *app->SiteDocument();
    CFixedCmraSite* camera = FirstFixedCamera();
    ASSERT_NE(camera, nullptr);
    const uint16_t old = camera->m_Word2;
    const uint16_t free = FirstFreeCameraNumber();
    prompts->AnswerModal([free](CDialog& dialog) {
        auto* numbers = dialog.GetDlgItem<CComboBox>(CSiteNumberDlg::IDC_NUMBERS);
        ASSERT_NE(numbers, nullptr) << "dialog " << dialog.GetTemplateId();
        // An exact search from the top of the list, so that "1" cannot match "12". The line is
        // found by its text because a number need not equal its position here.
        numbers->SetCurSel(numbers->FindStringExact(-1, std::to_string(free)));
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    SelectOnItsMap(camera);
    view->SendMessage(WM_COMMAND, CLocatorView::ID_SITE_RENUMBER, 0);
    EXPECT_EQ(camera->m_Word2, free);
    // The same object must be filed under the new number, not a copy, and the old number must be
    // left empty.
    EXPECT_EQ(doc.m_Cameras.Get(free), camera);
    EXPECT_EQ(doc.m_Cameras.Get(old), nullptr);
}

// The sample's plain dome: presets 0, 1 and 3 programmed, 2 not.
constexpr int kPlainDome = 6;

TEST_F(ProgrammingEdits, APresetIconStoresItsDomeAndPresetOrFirstCallsTheDomeThere) {
    CLocatorDoc& doc = *app->SiteDocument();
    ASSERT_NE(doc.m_pCurrentMap, nullptr);
    struct Case {
        const char* name;
        int preset;
        UINT button;
        bool panelShown;
    };
    const Case cases[] = {
        {"a programmed preset is stored with OK", 3, IDOK, false},
        {"one not programmed is called up first", 2, CPresetIconDlg::IDC_GOTO_PRESET, true},
    };
    int x = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hidden in each round, so a panel visible afterwards was shown by this round's dialog.
        app->PresetPanel()->ShowWindow(SW_HIDE);
        prompts->AnswerMessageBox(IDYES); // "Current Option Will Be Saved" (OK only)
        prompts->AnswerModal([&](CDialog& dialog) {
            auto choose = [&dialog](UINT id, int line) {
                dialog.GetDlgItem<CComboBox>(id)->SetCurSel(line);
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), 0);
            };
            choose(CPresetIconDlg::IDC_CAMERAS, kPlainDome);
            choose(CPresetIconDlg::IDC_PRESETS, c.preset);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
        });
        // Each icon gets a spot of its own, 340 and then 380, because the location is what
        // identifies it in the file read back.
        x += 40;
        ASSERT_EQ(doc.PlaceIconOnMap(nullptr, x, 200, 73, 1), 1);
        EXPECT_EQ(app->PresetPanel()->IsWindowVisible() != FALSE, c.panelShown);

        // The icon is in the file, as the next start reads it.
        CLocatorDoc reread;
        // A second document reads the file from disk, so the checks below cannot pass on what is
        // merely in the first one's memory.
        ASSERT_TRUE(reread.OnNewDocument());
        ASSERT_TRUE(reread.ReadIconicFile(doc.m_strDataFile));
        const auto* map =
            dynamic_cast<const CPlan*>(reread.m_Plans.Get(doc.m_pCurrentMap->m_String2));
        ASSERT_NE(map, nullptr);
        const CSite* placed = nullptr;
        for (const CObject* object : map->m_SiteList) {
            const auto* site = dynamic_cast<const CSite*>(object);
            if (site && site->m_Location == CPoint(x, 200)) {
                placed = site;
            }
        }
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->m_Word1, 73);
        EXPECT_EQ(placed->m_Word2, kPlainDome);
        EXPECT_EQ(placed->m_Word3, c.preset);
    }
}

TEST_F(ProgrammingEdits, AReceiverIsPlacedOnTheMapAndCalledUpForItsPresets) {
    CLocatorDoc& doc = *app->SiteDocument();
    ASSERT_NE(doc.m_pCurrentMap, nullptr);
    const uint16_t free = FirstFreeCameraNumber();
    const auto choose = [](CDialog& dialog, int number) {
        auto* numbers = dialog.GetDlgItem<CComboBox>(CReceiverSetupDlg::IDC_SITE);
        ASSERT_NE(numbers, nullptr) << "dialog " << dialog.GetTemplateId();
        // The line number serves as the camera number here; the properties dialog further down
        // confirms it by expecting `free` as the current line.
        numbers->SetCurSel(number);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CReceiverSetupDlg::IDC_SITE, CBN_SELENDOK), 0);
    };
    prompts->AnswerMessageBox(IDYES); // "Current Receiver Settings Will Be Saved"
    prompts->AnswerModal([&](CDialog& dialog) {
        choose(dialog, free);
        dialog.SetDlgItemText(CReceiverSetupDlg::IDC_DESCRIPTION, "Yard PTZ");
        // A click delivered as a message does not move the focus. Moving it first makes the
        // description field lose it, as with a real click.
        dialog.GetDlgItem(IDOK)->SetFocus();
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    ASSERT_EQ(doc.PlaceIconOnMap(nullptr, 320, 240, 13, 1), 1);
    EXPECT_EQ(doc.m_wNewNumber, free);

    CLocatorDoc reread;
    ASSERT_TRUE(reread.OnNewDocument());
    ASSERT_TRUE(reread.ReadIconicFile(doc.m_strDataFile));
    const auto* receiver = dynamic_cast<const CPTZCmraSite*>(reread.m_Cameras.Get(free));
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->m_Word1, 13);
    EXPECT_EQ(receiver->m_String2, doc.m_pCurrentMap->m_String2);
    EXPECT_EQ(receiver->m_String3, "Yard PTZ");
    EXPECT_EQ(receiver->m_Location, CPoint(320, 240));

    // Its properties, left for the presets: saved, and the dome's panel shows.
    auto* placed = dynamic_cast<CSite*>(doc.m_Cameras.Get(free));
    ASSERT_NE(placed, nullptr);
    app->PresetPanel()->ShowWindow(SW_HIDE);
    prompts->AnswerMessageBox(IDOK); // "Current Site Settings Will Be Saved"
    prompts->AnswerModal([&](CDialog& dialog) {
        EXPECT_EQ(dialog.GetDlgItem<CComboBox>(CReceiverSetupDlg::IDC_SITE)->GetCurSel(), free);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CReceiverSetupDlg::IDC_PRESETS, BN_CLICKED), 0);
    });
    // Passing an existing site with a last argument of 0 opens that site's properties, where null
    // and 1 place a new icon.
    ASSERT_EQ(doc.PlaceIconOnMap(placed, 0, 0, 13, 0), 1);
    EXPECT_TRUE(app->PresetPanel()->IsWindowVisible());
}

TEST_F(ProgrammingEdits, LeavingTheHelixDomeDialogForItsPresetsCallsTheDomeUp) {
    CLocatorDoc& doc = *app->SiteDocument();
    ASSERT_NE(doc.m_pCurrentMap, nullptr);
    auto* dome = dynamic_cast<CSite*>(doc.m_Cameras.Get(3)); // the sample's HelixDome
    ASSERT_NE(dome, nullptr);
    app->PresetPanel()->ShowWindow(SW_HIDE);
    prompts->AnswerModal([](CDialog& dialog) {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDomeSetupDlg::IDC_PRESETS, BN_CLICKED), 0);
        // The dome's menu is closed step by step before the dialog ends.
        for (int tick = 0; tick < 10 && !dialog.IsModalEnded(); ++tick) {
            // The timer message is delivered directly, so no real time has to pass. The loop stops
            // after ten ticks, so a dialog that never ends fails the check below instead of
            // hanging the test.
            dialog.SendMessage(WM_TIMER, CDomeSetupDlg::kPaceTimer, 0);
        }
        EXPECT_TRUE(dialog.IsModalEnded());
    });
    ASSERT_EQ(doc.PlaceIconOnMap(dome, 0, 0, 38, 0), 1);
    EXPECT_TRUE(app->PresetPanel()->IsWindowVisible());
}

} // namespace
} // namespace mor::app::test
