// The universal multiplexer in the running console on the sample site: placed through its
// wizard and read back from the saved file, edited and cancelled, and its own "UnivMux" pop-up
// on the monitor screen, whose choice goes to the interface unit's queue.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/SendQueue.h"
#include "console/dialogs/univmux/CUnivMuxSheet.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CPlan.h"
#include "console/site/CUnivMux.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/ListCtrl.h"
#include "platform/afx/Menu.h"
#include "platform/afx/qt/AfxQt.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace mor::app::test {
namespace {

// Function numbers that the menu list turns into rows by subtracting kFirstFunction, so 368 lies
// 18 rows below 350. The pop-up's plain command is the function plus 32516: 350 gives 32866 and
// 361 gives 32877.
constexpr UINT kLive = 350;
constexpr UINT kMonitor = 361;
constexpr UINT kQuadQuad = 368;
constexpr UINT kFourPlusThree = 383;

// Flattens the menu to "text/code/function" strings in stored order, so one comparison checks
// wording, both numbers and sequence. An object that is not a CSite becomes "?" and fails the
// comparison instead of being dereferenced as null.
std::vector<std::string> Entries(const CUnivMux& mux) {
    std::vector<std::string> entries;
    for (const CObject* object : mux.m_MenuItems) {
        const auto* entry = dynamic_cast<const CSite*>(object);
        entries.push_back(entry ? entry->m_String1 + "/" + std::to_string(entry->m_Word1) + "/" +
                                      std::to_string(entry->m_Word2)
                                : "?");
    }
    return entries;
}

// Builds an entry in the shape Entries reads back: the code goes to m_Word1 and the function to
// m_Word2. It serves menus filled without the wizard, so the caller must supply the code itself.
CSite* MenuEntry(const std::string& text, uint16_t code, UINT function) {
    return new CSite(CPoint(0, 0), text, code, static_cast<uint16_t>(function), "", "", "", 0, 0,
                     0);
}

class UnivMuxInConsole : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A fatal failure inside a helper only returns from that helper; the wrapper also stops
        // SetUp here, before app is used.
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(app->SiteDocument()->m_pCurrentMap, nullptr);
    }

    // The wizard as a person fills it: a number, then texts typed into rows of the menu list.
    struct Typed {
        UINT function;
        std::string text;
    };
    // Queues the answer and returns at once, so it must be called before whatever opens the sheet.
    void AnswerSheet(int number, std::vector<Typed> typed, int button = PSBTN_FINISH) {
        // Number, texts and button are captured by value because the lambda runs later, when this
        // function's parameters are gone.
        prompts->AnswerModal([number, typed, button](CDialog& dialog) {
            auto& sheet = dynamic_cast<CUnivMuxSheet&>(dialog);
            CUnivMuxDataPage& data = sheet.m_DataPage;
            // The combo box counts from zero: multiplexer 5 is selection 4.
            data.GetDlgItem<CComboBox>(CUnivMuxDataPage::IDC_NUMBER)->SetCurSel(number - 1);
            // SetCurSel does not notify the parent, so the selection change is sent by hand for
            // the page to react as it would to a person.
            data.SendMessage(WM_COMMAND, MAKEWPARAM(CUnivMuxDataPage::IDC_NUMBER, CBN_SELCHANGE),
                             0);
            // The number page is left through Next before the menu page's list is looked up and
            // typed into.
            sheet.PressButton(PSBTN_NEXT);
            auto* list = sheet.m_MenuPage.GetDlgItem<CListCtrl>(CUnivMuxMenuPage::IDC_MENU_LIST);
            for (const Typed& t : typed) {
                // Ends a label edit with the given text on the function's row, as if it had been
                // typed there.
                list->EndLabelEdit(static_cast<int>(t.function - CUnivMuxSheet::kFirstFunction),
                                   t.text);
            }
            sheet.PressButton(button);
        });
    }

    // The multiplexer that a placement at (x, y) filed on the current map.
    CUnivMux* PlaceMux(int x, int y, int number, std::vector<Typed> typed) {
        // The sheet opens inside PlaceIconOnMap, so its answer has to be waiting already.
        AnswerSheet(number, std::move(typed));
        CLocatorDoc& doc = *app->SiteDocument();
        // EXPECT, not ASSERT, because a fatal assertion cannot be used in a function that returns
        // a value. Callers therefore check the returned pointer, which is null when the new site
        // is no CUnivMux.
        EXPECT_EQ(doc.PlaceIconOnMap(nullptr, x, y, 105, 1), 1);
        return dynamic_cast<CUnivMux*>(doc.m_pNewSite);
    }

    // Reads the data file into a fresh document, so nothing held in memory by the running console
    // can pass for saved data. No test here saves explicitly; the placement or edit must have
    // written the file.
    std::unique_ptr<CLocatorDoc> Reload() const {
        auto copy = std::make_unique<CLocatorDoc>();
        EXPECT_TRUE(copy->OnNewDocument());
        EXPECT_TRUE(copy->ReadIconicFile(app->SiteDocument()->m_strDataFile));
        return copy;
    }
    // Finds a multiplexer by map name and exact location, since pointers from the running document
    // mean nothing in a reloaded one. Null means no such map or no multiplexer there. The result
    // points into doc, which must outlive it.
    static const CUnivMux* MuxOn(const CLocatorDoc& doc, const std::string& mapName, CPoint at) {
        const auto* map = dynamic_cast<const CPlan*>(doc.m_Plans.Get(mapName));
        if (map == nullptr) {
            return nullptr;
        }
        for (const CObject* object : map->m_SiteList) {
            const auto* mux = dynamic_cast<const CUnivMux*>(object);
            if (mux != nullptr && mux->m_Location == at) {
                return mux;
            }
        }
        return nullptr;
    }

    QWidget* ViewWidget() const { return mor::afx::WindowWidget(view); }
    void Click(QPoint at) {
        QTest::mousePress(ViewWidget(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(ViewWidget(), Qt::LeftButton, {}, at);
    }

    CLocatorView* view = nullptr;
};

TEST_F(UnivMuxInConsole, APlacedMultiplexerIsFiledWithItsMenuAndTheSavedFileKeepsIt) {
    CLocatorDoc& doc = *app->SiteDocument();
    const std::string mapName = doc.m_pCurrentMap->m_String2;
    // The leading blanks must be gone from the stored text. Only texts are typed, so the codes 21
    // and 11 expected below come from the wizard.
    CUnivMux* mux = PlaceMux(300, 220, 5, {{kQuadQuad, "   Sixteen"}, {kLive, "Live"}});
    ASSERT_NE(mux, nullptr);
    EXPECT_EQ(mux->m_String1, "Universal Mux\tMonitor");
    EXPECT_EQ(mux->m_Word1, 105);
    EXPECT_EQ(mux->m_Word2, 5);
    EXPECT_EQ(mux->m_Location, CPoint(300, 220));
    EXPECT_NE(doc.m_pCurrentList->Find(mux), doc.m_pCurrentList->end());

    const std::unique_ptr<CLocatorDoc> reloaded = Reload();
    const CUnivMux* stored = MuxOn(*reloaded, mapName, CPoint(300, 220));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_Word2, 5);
    // Entries keep the order they were typed in, not function order: 368 stays ahead of 350.
    EXPECT_EQ(Entries(*stored), (std::vector<std::string>{"Sixteen/21/368", "Live/11/350"}));
}

TEST_F(UnivMuxInConsole, APlacementCancelledFilesNothingAndLeavesTheModifiedMark) {
    CLocatorDoc& doc = *app->SiteDocument();
    const size_t before = doc.m_pCurrentList->GetCount();
    // Both starting states are needed: a cancel that always cleared the mark, or always set it,
    // would pass one of them.
    for (const bool otherChange : {true, false}) {
        SCOPED_TRACE(otherChange ? "another change unsaved" : "nothing unsaved");
        doc.SetModifiedFlag(otherChange ? TRUE : FALSE);
        AnswerSheet(7, {{kLive, "Live"}}, PSBTN_CANCEL);
        EXPECT_EQ(doc.PlaceIconOnMap(nullptr, 300, 220, 105, 1), 0);
        EXPECT_EQ(doc.m_pCurrentList->GetCount(), before);
        EXPECT_EQ(doc.IsModified() != FALSE, otherChange);
    }
    // Without this check, a placement refused before its sheet opened would also return 0 and file
    // nothing.
    EXPECT_EQ(prompts->Unanswered(), 0) << "the sheet opened each time";
}

TEST_F(UnivMuxInConsole, AnEditIsKeptWholeOnFinishAndLeavesEverythingAsItWasOnCancel) {
    CLocatorDoc& doc = *app->SiteDocument();
    const std::string mapName = doc.m_pCurrentMap->m_String2;
    CUnivMux* mux = PlaceMux(300, 220, 5, {{kQuadQuad, "Sixteen"}, {kLive, "Live"}});
    ASSERT_NE(mux, nullptr);

    // Another change waits unsaved; a cancelled edit neither saves nor hides it.
    for (const bool otherChange : {true, false}) {
        SCOPED_TRACE(otherChange ? "another change unsaved" : "nothing unsaved");
        doc.SetModifiedFlag(otherChange ? TRUE : FALSE);
        AnswerSheet(9, {{kQuadQuad, "Changed"}, {kMonitor, "Monitor B"}}, PSBTN_CANCEL);
        // Passing the existing multiplexer with a last argument of 0 edits it; a placement passes
        // null and 1.
        EXPECT_EQ(doc.PlaceIconOnMap(mux, mux->m_Location.x, mux->m_Location.y, 105, 0), 0);
        EXPECT_EQ(doc.IsModified() != FALSE, otherChange);
        EXPECT_EQ(mux->m_Word2, 5);
        EXPECT_EQ(Entries(*mux), (std::vector<std::string>{"Sixteen/21/368", "Live/11/350"}));
    }

    AnswerSheet(9, {{kQuadQuad, "Quad view"}, {kMonitor, "Monitor B"}});
    ASSERT_EQ(doc.PlaceIconOnMap(mux, mux->m_Location.x, mux->m_Location.y, 105, 0), 1);
    EXPECT_EQ(mux->m_Word2, 9);
    EXPECT_EQ(mux->m_String1, "Universal Mux\tMonitor");
    // A retyped entry keeps its place, the untouched "Live" stays, and a new one goes to the end.
    // "Monitor B" gets code 0.
    const std::vector<std::string> edited{"Quad view/21/368", "Live/11/350", "Monitor B/0/361"};
    EXPECT_EQ(Entries(*mux), edited);
    const std::unique_ptr<CLocatorDoc> reloaded = Reload();
    const CUnivMux* stored = MuxOn(*reloaded, mapName, CPoint(300, 220));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_Word2, 9);
    EXPECT_EQ(Entries(*stored), edited);
}

TEST_F(UnivMuxInConsole, PropertiesOnTheMapEditsTheMultiplexerInItsSheet) {
    CUnivMux* mux = PlaceMux(300, 220, 5, {{kLive, "Live"}});
    ASSERT_NE(mux, nullptr);
    // Queued before the command, because SendMessage returns only after the sheet has been
    // answered. Only one row is typed, so "Live" must survive from the placement.
    AnswerSheet(7, {{kQuadQuad, "Quad"}});
    app->SetProgrammingMode(1);
    SelectOnItsMap(mux);
    view->SendMessage(WM_COMMAND, CLocatorView::ID_SITE_PROPERTIES, 0);
    app->SetProgrammingMode(0);
    EXPECT_EQ(mux->m_Word2, 7);
    EXPECT_EQ(Entries(*mux), (std::vector<std::string>{"Live/11/350", "Quad/21/368"}));
}

TEST_F(UnivMuxInConsole, ThePopUpShowsExactlyTheMultiplexersEntriesAndSendsTheChoice) {
    CLocatorDoc& doc = *app->SiteDocument();
    // Multiplexer 3 on letter "B" (base 64), and a second one with a single layout.
    auto* first = new CUnivMux(CPoint(400, 300), "Universal Mux\tMonitor", 105, 3, "", "", "", 64,
                               0, CMonitorSite::kTypeTag);
    first->m_MenuItems.Add(MenuEntry("Sixteen", 21, kQuadQuad));
    first->m_MenuItems.Add(MenuEntry("Live", 11, kLive));
    first->m_MenuItems.Add(MenuEntry("Monitor B", 0, kMonitor));
    auto* second = new CUnivMux(CPoint(480, 300), "Universal Mux\tMonitor", 105, 4, "", "", "", 0,
                                0, CMonitorSite::kTypeTag);
    second->m_MenuItems.Add(MenuEntry("Four and three", 30, kFourPlusThree));
    // Both go straight into the monitor screen's list, bypassing the wizard; that list is then
    // made the current one.
    doc.m_MonitorScreen.AddTail(first);
    doc.m_MonitorScreen.AddTail(second);
    app->SetMonitorPlanMode(1);
    doc.m_pCurrentList = &doc.m_MonitorScreen;

    // Reads the latest pop-up as "id text" lines. It needs at least one recorded menu, so the
    // first use comes after the check that Menus() is not empty.
    const auto shown = [this] {
        std::vector<std::string> items;
        for (const CMenu::Item& item : prompts->Menus().back().menu->Items()) {
            items.push_back(std::to_string(item.id) + " " + item.text);
        }
        return items;
    };
    // Quad-Quad (function 368) is command 32884, shown as 33067: F 33 on base 64.
    prompts->AnswerMenu(33067);
    // Five pixels inside the first multiplexer at (400, 300); the second one's click is offset the
    // same way from (480, 300).
    Click({405, 305});
    ASSERT_FALSE(prompts->Menus().empty());
    const CPoint origin = app->MainFrame()->m_ptOrigin;
    EXPECT_EQ(prompts->Menus().back().at, CPoint(400 + origin.x, 300 + 32 + origin.y))
        << "beneath the multiplexer";
    // Items appear in ascending command order, not in the order added, with "Site Select" first
    // though it is no entry of the multiplexer.
    EXPECT_EQ(shown(), (std::vector<std::string>{"32865 Site Select", "32866 Live",
                                                 "32877 Monitor B", "33067 Sixteen"}));
    const std::vector<std::string> queued = app->LinkSendQueue().Entries();
    // The leading 097 is the letter's base 64 plus F 33.
    EXPECT_NE(std::find(queued.begin(), queued.end(), "097%02~"), queued.end());

    // Answer 0 chooses nothing; from here on only the menu's contents matter.
    prompts->AnswerMenu(0);
    Click({485, 305});
    // Function 383 would be command 32899 and is shown as 33082, the same 183 higher as "Sixteen",
    // which goes from 32884 to 33067.
    EXPECT_EQ(shown(), (std::vector<std::string>{"32865 Site Select", "33082 Four and three"}))
        << "the first multiplexer's entries are gone";

    // Returning to the first multiplexer shows that its entries come back complete and that "Four
    // and three" does not linger.
    prompts->AnswerMenu(0);
    Click({405, 305});
    EXPECT_EQ(shown(), (std::vector<std::string>{"32865 Site Select", "32866 Live",
                                                 "32877 Monitor B", "33067 Sixteen"}));
}

} // namespace
} // namespace mor::app::test
