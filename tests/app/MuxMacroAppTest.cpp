// Monitors, multiplexers and camera macros on the running console with the sample site: a
// monitor or multiplexer placed through its number dialog and read back from the saved file,
// "Add Macro" on a camera (its words saved, its call through the new route), and the "Mult"
// keys of a multiplexer's model on the monitor screen reaching the send queue.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/SendQueue.h"
#include "console/dialogs/sites/CMuxSetupDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Menu.h"
#include "platform/afx/qt/AfxQt.h"

#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mor::app::test {
namespace {

using Strings = std::vector<std::string>;
using Dlg = CMuxSetupDlg;

// Places monitors and multiplexers, gives a camera a macro and works a multiplexer's menu,
// comparing three kinds of result: the live document, the file read back into a fresh document,
// and the strings left in the send queue. MuxMacro starts the console and supplies the helpers,
// and MultiplexerMenu adds a multiplexer on the monitor screen. Dialog and menu answers must be
// queued before the action that opens them. Take empties the queue as it reads, so a test calls it
// just before the step whose output it wants to see.
constexpr uint16_t kLobbyCamera = 1;

class MuxMacro : public AppTest {
protected:
    // The closing Take throws away what starting the console has queued, so a test sees only the
    // strings it causes itself.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(app->SiteDocument()->m_pCurrentMap, nullptr);
        Take();
    }
    // The selection is a plain pointer to a site, so it is cleared before the base class shuts the
    // console down. `view` is still null when SetUp failed early, hence the check.
    void TearDown() override {
        if (view) {
            view->m_pSelectedSite = nullptr;
        }
        AppTest::TearDown();
    }

    // Each call returns only what was queued since the call before it.
    Strings Take() {
        Strings queued = app->LinkSendQueue().Entries();
        app->LinkSendQueue().Clear();
        return queued;
    }

    // The iconic file as the next start reads it.
    std::unique_ptr<CLocatorDoc> Reload() const {
        // A separate document is filled from the saved file, so a value changed in memory but
        // never saved fails the comparison. Sites found in the copy are usable only as long as the
        // returned pointer is held.
        auto copy = std::make_unique<CLocatorDoc>();
        EXPECT_TRUE(copy->OnNewDocument());
        EXPECT_TRUE(copy->ReadIconicFile(app->SiteDocument()->m_strDataFile));
        return copy;
    }

    // The operator's answer in the number or macro dialog: positions in its two lists, then OK
    // and Yes to "Current Setup Will Be Saved"; a null `first` cancels.
    void AnswerDialog(std::optional<int> first, int second = -1) {
        // The Yes is queued only for an answer that ends in OK, because cancelling leads to no
        // question about saving.
        if (first) {
            prompts->AnswerMessageBox(IDYES);
        }
        prompts->AnswerModal([first, second](CDialog& dialog) {
            ASSERT_EQ(dialog.GetTemplateId(), Dlg::IDD);
            if (!first) {
                dialog.SendMessage(WM_COMMAND, IDCANCEL);
                return;
            }
            for (const auto& [id, position] :
                 {std::pair{Dlg::IDC_NUMBER, *first}, std::pair{Dlg::IDC_TYPE, second}}) {
                // A negative position leaves that list as the dialog opened it, which is how a
                // case tests the dialog's own default.
                if (position < 0) {
                    continue;
                }
                // SetCurSel does not notify the dialog by itself, unlike a choice made by hand, so
                // CBN_SELCHANGE is sent after it.
                dialog.GetDlgItem<CComboBox>(static_cast<int>(id))->SetCurSel(position);
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
            }
            dialog.SendMessage(WM_COMMAND, IDOK);
        });
    }

    CLocatorView* view = nullptr;
};

// Looks for a site at exactly this location on the named map. Null means that the map is missing
// or that no site stands there; the caller tells the cancelled placement by it. The result belongs
// to `doc`.
const CSite* SiteAt(const CLocatorDoc& doc, const std::string& map, CPoint at) {
    const auto* plan = dynamic_cast<const CPlan*>(doc.m_Plans.Get(map));
    if (plan == nullptr) {
        return nullptr;
    }
    for (const CObject* object : plan->m_SiteList) {
        const auto* site = dynamic_cast<const CSite*>(object);
        if (site != nullptr && site->m_Location == at) {
            return site;
        }
    }
    return nullptr;
}

TEST_F(MuxMacro, MonitorsAndMultiplexersArePlacedWithTheNumberChosen) {
    CLocatorDoc& doc = *app->SiteDocument();
    // The console's own display may be placed once the sample's is gone.
    for (CObject* object : doc.m_MonitorScreen) {
        // The search ends right after the deletion and so never steps on from an entry that is
        // gone.
        auto* site = dynamic_cast<CSite*>(object);
        if (site != nullptr && site->m_Word1 == 102) {
            ASSERT_TRUE(doc.DeleteSite(site).deleted);
            break;
        }
    }
    struct Case {
        const char* name;
        uint16_t code;
        std::optional<int> number; // list position; none cancels
        int type;
        bool dialog;
        uint16_t word2;
        uint16_t word4;
    };
    // The number stored is the list position plus one: position 4 gives 5 and position 10 gives
    // 11. A chosen type is stored as its position, here 2, while a multiplexer whose type list is
    // left alone gets 13. The display numbered 6 also decides the last check of the test, where
    // the command address is one less, 5.
    const Case cases[] = {
        {"a wall monitor numbered 5", 96, 4, -1, true, 5, 0},
        {"a Burle multiplexer numbered 9", 104, 8, 2, true, 9, 2},
        {"a multiplexer left generic", 104, 10, -1, true, 11, 13},
        {"the console's display numbered 6", 102, 5, -1, true, 6, 0},
        {"a cancelled monitor", 97, std::nullopt, -1, true, 0, 0},
        {"code 12 is a monitor without a dialog", 12, std::nullopt, -1, false, 0, 0},
    };
    int x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own spot, from x = 140 to x = 340, so SiteAt cannot return a site
        // placed by an earlier one.
        x += 40;
        const size_t dialogs = prompts->Dialogs().size();
        if (c.dialog) {
            AnswerDialog(c.number, c.type);
        }
        // A missing number means a cancelled dialog only where there is a dialog. Code 12 opens
        // none and is placed all the same.
        const bool placed = c.number.has_value() || !c.dialog;
        EXPECT_EQ(doc.PlaceIconOnMap(nullptr, x, 300, c.code, 1), placed ? 1 : 0);
        EXPECT_EQ(prompts->Dialogs().size(), dialogs + (c.dialog ? 1 : 0));
        const std::unique_ptr<CLocatorDoc> saved = Reload();
        const CSite* site = SiteAt(*saved, doc.m_pCurrentMap->m_String2, CPoint(x, 300));
        // A cancelled placement must leave nothing in the saved file either, and there are no
        // words to compare.
        if (!placed) {
            EXPECT_EQ(site, nullptr);
            continue;
        }
        ASSERT_NE(site, nullptr);
        EXPECT_EQ(site->m_Byte, CMonitorSite::kTypeTag);
        EXPECT_EQ(site->m_Word1, c.code);
        EXPECT_EQ(site->m_Word2, c.word2);
        EXPECT_EQ(site->m_Word4, c.word4);
    }
    // The console's monitor commands go to its display's number.
    EXPECT_EQ(app->CommandTemplatesAddress(), 5);
}

TEST_F(MuxMacro, AddMacroSetsTheCamerasRouteAndSavesIt) {
    CLocatorDoc& doc = *app->SiteDocument();
    auto* camera = dynamic_cast<CFixedCmraSite*>(doc.m_Cameras.Get(kLobbyCamera));
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->m_Words[0], 1);
    ASSERT_EQ(camera->m_Words[1], 2);
    // `macro` and `second` are list positions, and the other three fields follow from them. word0
    // is macro + 1, word1 is second + 2, and the call entry holds the macro in its upper 16 bits
    // and the second position in its lower 16. Positions 2 and 6 thus give 3, 8 and (2 << 16) | 6,
    // which is 131078.
    struct Case {
        const char* name;
        std::optional<int> macro; // list position; none cancels
        int second;
        uint16_t word0;
        uint16_t word1;
        uint32_t entry;
    };
    // The rows build on each other: the cancelled one expects the values of the row before it. In
    // the third row position 4 is chosen in the second list but dropped, because without a macro
    // the words return to 1 and 2 and the entry to 0.
    const Case cases[] = {
        {"macro 2 and switcher camera 5", 2, 6, 3, 8, (2u << 16) | 6u},
        {"cancel changes nothing", std::nullopt, -1, 3, 8, (2u << 16) | 6u},
        {"a switcher camera goes only with a macro", 0, 4, 1, 2, 0},
        {"macro 1 alone", 1, 0, 2, 2, 1u << 16},
        {"None", 0, -1, 1, 2, 0},
    };
    // Adding a macro edits the map: programming mode's.
    app->SetProgrammingMode(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old count is also the index of the first message this case adds, and that one must
        // be the caution, ahead of the question about saving.
        const size_t messages = prompts->Messages().size();
        AnswerDialog(c.macro, c.second);
        SelectOnItsMap(camera);
        view->SendMessage(WM_COMMAND, CLocatorView::ID_ADD_MACRO, 0);
        ASSERT_GT(prompts->Messages().size(), messages);
        EXPECT_EQ(prompts->Messages()[messages].text,
                  "Caution ! Improper Macro May Disrupt \nSystem Functioning. Contact Factory");
        EXPECT_EQ(camera->m_Words[0], c.word0);
        EXPECT_EQ(camera->m_Words[1], c.word1);
        // The running console's call table must change along with the camera's words, without a
        // restart.
        EXPECT_EQ(app->CameraCalls().at(kLobbyCamera), c.entry);
        const std::unique_ptr<CLocatorDoc> saved = Reload();
        const auto* stored =
            dynamic_cast<const CFixedCmraSite*>(saved->m_Cameras.Get(kLobbyCamera));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->m_Words[0], c.word0);
        EXPECT_EQ(stored->m_Words[1], c.word1);
    }
}

// The dialog is opened three times: to see that it starts on "None", to choose a macro and a
// switcher camera, and to see that choice shown again. Only then is the camera called, so the
// strings sent show the route that the dialog stored.
TEST_F(MuxMacro, ACameraWithAMacroIsCalledThroughItsSwitcherCamera) {
    CLocatorDoc& doc = *app->SiteDocument();
    CSite* camera = dynamic_cast<CSite*>(doc.m_Cameras.Get(kLobbyCamera));
    ASSERT_NE(camera, nullptr);
    app->SetProgrammingMode(1);
    // The dialog opens on what the camera holds.
    prompts->AnswerModal([](CDialog& dialog) {
        auto* macros = dialog.GetDlgItem<CComboBox>(Dlg::IDC_NUMBER);
        EXPECT_EQ(macros->GetLBText(macros->GetCurSel()), "None");
        dialog.SendMessage(WM_COMMAND, IDCANCEL);
    });
    SelectOnItsMap(camera);
    view->SendMessage(WM_COMMAND, CLocatorView::ID_ADD_MACRO, 0);

    // Position 6 in the second list is switcher camera 5, as the next opening of the dialog
    // confirms by its text "5".
    AnswerDialog(2, 6); // "Night mode" through switcher camera 5
    SelectOnItsMap(camera);
    view->SendMessage(WM_COMMAND, CLocatorView::ID_ADD_MACRO, 0);
    prompts->AnswerModal([](CDialog& dialog) {
        auto* macros = dialog.GetDlgItem<CComboBox>(Dlg::IDC_NUMBER);
        auto* cameras = dialog.GetDlgItem<CComboBox>(Dlg::IDC_TYPE);
        EXPECT_EQ(macros->GetLBText(macros->GetCurSel()), "2 *");
        EXPECT_EQ(cameras->GetLBText(cameras->GetCurSel()), "5");
        dialog.SendMessage(WM_COMMAND, IDCANCEL);
    });
    SelectOnItsMap(camera);
    view->SendMessage(WM_COMMAND, CLocatorView::ID_ADD_MACRO, 0);

    // Back in guard mode the camera is called.
    app->SetProgrammingMode(0);
    // Drops what the dialogs and the mode change may have queued. The selection and the click both
    // come after it, so `sent` covers the two together.
    Take();
    SelectOnItsMap(camera);
    view->OnSiteClicked(camera, 0, 0);
    const Strings sent = Take();
    // The macro, then the call through switcher camera 5, never under the camera's own number.
    EXPECT_TRUE(InOrder(sent, {"A01U00~", "005#00~"})) << ::testing::PrintToString(sent);
    EXPECT_FALSE(Contains(sent, "001#00~")) << ::testing::PrintToString(sent);
}

// A popup with just this one item is tracked with the view as its owner, which lets the view set
// the item's state as the menu opens. The state is then read from the menu itself.
TEST_F(MuxMacro, AddMacroIsOfferedForCamerasOnly) {
    CLocatorDoc& doc = *app->SiteDocument();
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, CLocatorView::ID_ADD_MACRO, "Add Macro"));
    struct Case {
        const char* name;
        CSite* site;
        bool programming;
        bool enabled;
    };
    CSite* lobby = dynamic_cast<CSite*>(doc.m_Cameras.Get(kLobbyCamera));
    const Case cases[] = {
        {"a fixed camera", lobby, true, true},
        {"a dome", dynamic_cast<CSite*>(doc.m_Cameras.Get(3)), true, true},
        {"an alarm contact", dynamic_cast<CSite*>(doc.m_AlarmSites.Get(1)), true, false},
        {"nothing selected", nullptr, true, false},
        {"a camera outside programming mode (the menu bar's Dbl)", lobby, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->SetProgrammingMode(c.programming ? 1 : 0);
        // Drops the selection of the case before; otherwise "nothing selected" would still run
        // with the alarm contact selected.
        view->Deselect();
        if (c.site != nullptr) {
            SelectOnItsMap(c.site);
        }
        // Answering 0 picks no command, so the menu closes without opening the macro dialog.
        prompts->AnswerMenu(0);
        menu.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, view);
        const UINT state = menu.GetMenuState(CLocatorView::ID_ADD_MACRO, MF_BYCOMMAND);
        EXPECT_EQ((state & MF_GRAYED) == 0, c.enabled);
    }
}

// Adds multiplexer 3 to the monitor screen and brings that screen up, so that its icon can be
// clicked. The base SetUp has to run first, since it starts the console whose document takes the
// icon.
class MultiplexerMenu : public MuxMacro {
protected:
    void SetUp() override {
        MuxMacro::SetUp();
        CLocatorDoc& doc = *app->SiteDocument();
        mux = new CMonitorSite(CPoint(400, 300), "Mux\tMonitor", CMonitorSite::kMultiplexerIconCode,
                               3, "monitormap", "", "", 64, 2, CMonitorSite::kTypeTag);
        doc.m_MonitorScreen.AddTail(mux);
        app->SetMonitorPlanMode(1);
        // The current list has to be the one that holds `mux`, so that a click on the view is
        // matched against the monitor screen's icons and not those of the map.
        doc.m_pCurrentList = &doc.m_MonitorScreen;
    }
    // Press and release go to the view's Qt widget, so the click takes the same way through the
    // view as the operator's own.
    void Click(QPoint at) {
        QWidget* widget = mor::afx::WindowWidget(view);
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }

    CMonitorSite* mux = nullptr;
};

TEST_F(MultiplexerMenu, AClickShowsTheKeysOfItsModelAndAKeyReachesTheSendQueue) {
    const size_t menus = prompts->Menus().size();
    // Queued before the click because the menu opens while the click is being handled. The command
    // stands for the "2x2A" key.
    prompts->AnswerMenu(33064); // "2x2A"
    Click({405, 305});
    ASSERT_EQ(prompts->Menus().size(), menus + 1);
    const auto& shown = prompts->Menus().back();
    Strings texts;
    for (const CMenu::Item& item : shown.menu->Items()) {
        texts.push_back(item.text);
    }
    // The comparison covers the order of the keys as well as their texts, so adding, dropping or
    // moving a key fails here.
    EXPECT_EQ(texts, (Strings{"Site Select", "LIVE", "Zoom", "TAPE", "Sequence", "PIP", "2x2A",
                              "2x2B", "2x2C", "2x2D", "3x3A", "4x4", "Next", "", "Monitor"}));
    // The menu is expected at the icon's own x and 60 pixels below its y of 300, both offset by
    // the frame's origin. The click at (405, 305) does not shift it.
    const CPoint origin = app->MainFrame()->m_ptOrigin;
    EXPECT_EQ(shown.at, CPoint(origin.x + 400, origin.y + 360));
    // Multiplexer 3 on letter "B": address 64 + 30.
    EXPECT_EQ(Take(), Strings{"094%02~"});
}

TEST_F(MultiplexerMenu, NoMenuForAModelOutsideTheListOrInProgrammingMode) {
    struct Case {
        const char* name;
        uint16_t model;
        int programming;
    };
    // Model 14 is one past the 13 that a multiplexer left generic is stored with.
    const Case cases[] = {
        {"a model past the list", 14, 0},
        {"programming mode", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mux->m_Word4 = c.model;
        app->SetProgrammingMode(c.programming);
        const size_t menus = prompts->Menus().size();
        SelectOnItsMap(mux);
        // The click handler is called directly and no menu answer is queued, as neither case may
        // open a menu.
        view->OnSiteClicked(mux, 0, 0);
        EXPECT_EQ(prompts->Menus().size(), menus);
        app->SetProgrammingMode(0);
    }
    // Taken once after both cases, so neither of them may have queued a string.
    EXPECT_EQ(Take(), Strings{});
}

} // namespace
} // namespace mor::app::test
