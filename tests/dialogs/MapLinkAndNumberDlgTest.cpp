// The map link dialog (the maps offered, the edited link's map chosen, OK only with a map) and
// the site number dialog with Renumber (the free numbers, and a camera filed and saved under
// the number chosen, read back from disk).

#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"
#include "win/ScopedTempDir.h"

#include "console/dialogs/maps/CMapLinkDlg.h"
#include "console/dialogs/maps/CSiteNumberDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CMapIcon.h"
#include "console/site/CMonitorPlan.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using mor::afx::ScriptedPrompts;
using Texts = std::vector<std::string>;

namespace {

// Checks two dialogs against a document of three maps and three cameras that the fixture builds
// and saves to a temporary folder. Each test registers a script with the prompts and then runs the
// dialog modally; the script acts as the operator while the dialog is open, and the test compares
// the result once it has closed. The renumber test changes the fixture's own camera and then opens
// a second document on the same files, so its last checks depend on what was written to disk.
Texts Items(CDialog& dialog, UINT id) {
    auto* combo = dialog.GetDlgItem<CComboBox>(static_cast<int>(id));
    Texts items;
    for (int i = 0; i < combo->GetCount(); ++i) {
        std::string text;
        combo->GetLBText(i, text);
        items.push_back(text);
    }
    return items;
}

// Members are destroyed in reverse order of declaration, so the folder declared first outlives the
// document whose files lie in it.
class MapChoiceDlgs : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(doc.OnNewDocument());
        doc.m_strUserFile = (folder / "kor.1st").string();
        doc.m_strDataFile = (folder / "kor.2nd").string();
        doc.m_str3rdFile = (folder / "kor.3rd").string();
        // The monitor map is stored under its own key and named in lower case. The plan
        // "MonitorMap" added below differs from it by case alone and must still be offered as an
        // ordinary map.
        doc.m_Plans.SetAt(
            CLocatorDoc::kMonitorMapKey,
            new CMonitorPlan(CPoint(0, 0), "monitors.bmp", 0, 0, "monitormap", "", "", 0, 0, 0));
        for (const char* name : {"Yard", "MonitorMap", "Cellar"}) {
            doc.m_Plans.SetAt(name, new CPlan(CPoint(0, 0), "map.bmp", 0, 0, name, "", "", 0, 0,
                                              CPlan::kTypeTag));
        }
        // The gap at 2 is deliberate input for the renumber test: a free number may lie between
        // used ones as well as after the last.
        for (uint16_t number : {0, 1, 3}) {
            auto* camera = new CFixedCmraSite;
            camera->m_Byte = CFixedCmraSite::kTypeTag;
            camera->m_Word2 = number;
            camera->m_String2 = "Yard";
            doc.m_Cameras.SetAt(number, camera);
        }
        doc.RebuildPlanArrays();
        // All three files exist on disk before a test starts, so a later reread finds a complete
        // set even where a dialog saves just part of it.
        doc.m_nSaveMode = CLocatorDoc::SaveAll;
        ASSERT_TRUE(doc.OnSaveDocument(doc.m_strDataFile));
        services.document = &doc;
        // Six cameras means numbers 0 to 5. With 0, 1 and 3 taken, the dialog has 2, 4 and 5 to
        // offer.
        services.cameras = 6;
    }

    ScopedTempDir folder;
    CLocatorDoc doc;
    FakeConsoleServices services;
    ScriptedPrompts prompts;
};

TEST_F(MapChoiceDlgs, AMapLinkOffersTheMapsAndNeedsOneChosen) {
    // "Attic" is not among the document's maps, so this link has a target the dialog cannot
    // select.
    CMapIcon gone(CPoint(5, 5), "Map Link", 85, 0, "Yard", "Attic", "", 0, 0, 3);
    CMapIcon linked(CPoint(5, 5), "Map Link", 85, 0, "Yard", "Cellar", "", 0, 0, 3);
    struct Case {
        const char* name;
        const CSite* site;
        const char* shown; // the map chosen when the dialog opens
        int result;
        const char* chosen;
    };
    const Case cases[] = {
        {"a new link", nullptr, "", IDCANCEL, ""},
        {"a link to a map since deleted", &gone, "", IDCANCEL, ""},
        {"a link edited", &linked, "Cellar", IDOK, "Cellar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMapLinkDlg dialog(services);
        // Must be set before DoModal, as the map shown on opening comes from this site; null
        // stands for a new link.
        dialog.m_pLinkSite = c.site;
        prompts.AnswerModal([&](CDialog& shown) {
            // Only the exact name marks the monitor map.
            EXPECT_EQ(Items(shown, CMapLinkDlg::IDC_MAPS), (Texts{"Cellar", "MonitorMap", "Yard"}));
            std::string text;
            shown.GetDlgItemText(CMapLinkDlg::IDC_MAPS, text);
            EXPECT_EQ(text, c.shown);
            // The expected text decides the path: with no map shown, OK must be disabled and the
            // dialog must need Cancel to close.
            const bool chosen = *c.shown != '\0';
            EXPECT_EQ(shown.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE, chosen);
            // OK without a map leaves the dialog open.
            shown.SendMessage(WM_COMMAND, IDOK);
            // For "Cellar" the OK above has already ended the dialog with IDOK. In the other cases
            // it is still open, and without this Cancel the modal loop would have nothing to end
            // it.
            if (!chosen) {
                shown.SendMessage(WM_COMMAND, IDCANCEL);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.m_strMapName, c.chosen);
    }
}

TEST_F(MapChoiceDlgs, AChoiceEnablesOk) {
    CMapLinkDlg dialog(services);
    prompts.AnswerModal([](CDialog& shown) {
        auto* maps = shown.GetDlgItem<CComboBox>(CMapLinkDlg::IDC_MAPS);
        maps->SetCurSel(maps->FindStringExact(-1, "Yard"));
        // In Win32, selecting an item from code raises no CBN_SELCHANGE, so the notification an
        // operator's choice would cause is sent by hand. OK becomes enabled in response.
        shown.SendMessage(WM_COMMAND, MAKEWPARAM(CMapLinkDlg::IDC_MAPS, CBN_SELCHANGE), 0);
        EXPECT_TRUE(shown.GetDlgItem(IDOK)->IsWindowEnabled());
        shown.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strMapName, "Yard");
}

TEST_F(MapChoiceDlgs, RenumberFilesTheCameraUnderAFreeNumberAndSavesIt) {
    // The cases share this one camera and run in order. The renumbering case comes last because it
    // frees 1 and takes 4, after which the expected list "2", "4", "5" would no longer hold.
    auto* camera = dynamic_cast<CBaseCameraSite*>(doc.m_Cameras.Get(1));
    struct Case {
        const char* name;
        const char* pick; // null: Cancel after highlighting the first
        bool renumbered;
        uint16_t number;
    };
    const Case cases[] = {
        {"cancel", nullptr, false, 1},
        {"ok with nothing chosen", "", false, 1},
        {"a free number", "4", true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.AnswerModal([&](CDialog& shown) {
            EXPECT_EQ(Items(shown, CSiteNumberDlg::IDC_NUMBERS), (Texts{"2", "4", "5"}));
            auto* numbers = shown.GetDlgItem<CComboBox>(CSiteNumberDlg::IDC_NUMBERS);
            // Highlights "2" and then cancels: a highlighted number must not reach the camera,
            // which keeps 1.
            if (c.pick == nullptr) {
                numbers->SetCurSel(0);
                shown.SendMessage(WM_COMMAND, IDCANCEL);
                return;
            }
            // A pick that matches no item gives -1, which clears the selection, so OK is sent with
            // nothing chosen and the number stays 1.
            numbers->SetCurSel(numbers->FindStringExact(-1, c.pick));
            shown.SendMessage(WM_COMMAND, IDOK);
        });
        EXPECT_EQ(RunRenumberDialog(services, camera, nullptr), c.renumbered);
        EXPECT_EQ(camera->m_Word2, c.number);
    }
    // The test never saves after renumbering, so finding the camera under 4 here shows that the
    // dialog's own run wrote it.
    CLocatorDoc reread;
    reread.m_strUserFile = doc.m_strUserFile;
    reread.m_strDataFile = doc.m_strDataFile;
    reread.m_str3rdFile = doc.m_str3rdFile;
    ASSERT_TRUE(reread.OnOpenDocument(doc.m_strDataFile));
    // The camera has to be moved, not copied: the old key 1 must be empty in the reread document.
    EXPECT_EQ(reread.m_Cameras.Get(1), nullptr);
    ASSERT_NE(reread.m_Cameras.Get(4), nullptr);
    EXPECT_EQ(dynamic_cast<CSite*>(reread.m_Cameras.Get(4))->m_Word2, 4);
}

TEST_F(MapChoiceDlgs, WithEveryNumberTakenNothingIsOffered) {
    // Two cameras means numbers 0 and 1, both taken. The free number 2 lies beyond the limit and
    // must not be offered.
    services.cameras = 2;
    CBaseCameraSite* camera = dynamic_cast<CBaseCameraSite*>(doc.m_Cameras.Get(0));
    prompts.AnswerModal([](CDialog& shown) {
        EXPECT_TRUE(Items(shown, CSiteNumberDlg::IDC_NUMBERS).empty());
        shown.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_FALSE(RunRenumberDialog(services, camera, nullptr));
    EXPECT_EQ(camera->m_Word2, 0);
}

} // namespace
