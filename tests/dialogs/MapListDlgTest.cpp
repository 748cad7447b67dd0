// The map list the Maps button opens: the maps offered (the monitor map by exact name left out,
// and after a restricted login only the user's), the overview and previous buttons by what is
// known, and the choice each click returns.

#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"
#include "support/UserRecords.h"

#include "console/dialogs/maps/CMapListDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CMonitorPlan.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Button.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using mor::afx::ScriptedPrompts;
using Dlg = CMapListDlg;
using Texts = std::vector<std::string>;

namespace {

// Checks which maps the list dialog offers, which of its buttons are enabled, what each click
// hands back and where the window stands. The fixture fills a document with maps and one user who
// holds two of them. Its run helper registers a script before opening the dialog, since the script
// has to act while the modal call is in progress. Scripts copy what they see into local variables,
// and the tests compare these after the dialog has closed.
Texts Rows(CDialog& dialog) {
    auto* list = dialog.GetDlgItem<CListBox>(Dlg::IDC_MAPS);
    Texts rows;
    for (int i = 0; i < list->GetCount(); ++i) {
        rows.push_back(list->GetText(i));
    }
    return rows;
}

class MapListDlg : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        doc.m_Plans.SetAt(
            CLocatorDoc::kMonitorMapKey,
            new CMonitorPlan(CPoint(0, 0), "monitors.bmp", 0, 0, "monitormap", "", "", 0, 0, 0));
        AddMap("Yard", 0);
        // The one map with a non-zero mark, and the one the dialog must report as the overview
        // map.
        AddMap("Site Plan", 1);
        AddMap("MonitorMap", 0);
        AddMap("Cellar", 0);
        oper = mor::test::AddUser(doc, "oper", "Duty Operator", "watch");
        // The user holds "Yard" and "Cellar" but not the overview map "Site Plan", so a restricted
        // login has to lose both that row and the overview button.
        oper->m_Maps.SetAt("Yard", "Yard");
        oper->m_Maps.SetAt("Cellar", "Cellar");
        services.document = &doc;
        // Being the current user does not restrict the list by itself: the full list is still
        // expected until the document opens its user data files in the operator test.
        services.currentUser = oper;
    }

    void AddMap(const std::string& name, uint16_t overviewMark) {
        doc.m_Plans.SetAt(name, new CPlan(CPoint(0, 0), "map.bmp", overviewMark, 0, name, "", "", 0,
                                          0, CPlan::kTypeTag));
    }

    // Runs the list as the Maps button does; `script` plays the operator.
    int Run(const std::string& previous, const std::function<void(CDialog&)>& script) {
        prompts.AnswerModal(script);
        list.m_strPreviousMap = previous;
        return static_cast<int>(list.DoModal());
    }

    CLocatorDoc doc;
    FakeConsoleServices services;
    ScriptedPrompts prompts;
    CUserSetup* oper = nullptr;
    // Declared after the services it is constructed from, since members are initialised in order
    // of declaration. A test that calls the run helper repeatedly reuses this same dialog object.
    Dlg list{services};
};

// Every case gets a new dialog, so a choice left by one click cannot pass for the result of the
// next. Cancel also leaves the choice at Picked, so a caller has to look at the modal result
// first.
TEST_F(MapListDlg, EachClickReturnsItsChoice) {
    struct Case {
        const char* name;
        std::function<void(CDialog&)> click;
        int result;
        int choice;
        const char* selected;
    };
    const Case cases[] = {
        {"a name",
         [](CDialog& dialog) {
             auto* maps = dialog.GetDlgItem<CListBox>(Dlg::IDC_MAPS);
             maps->SetCurSel(maps->FindStringExact(-1, "Yard"));
             // The selection notification alone ends the dialog with IDOK; no button is pressed
             // after it.
             dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_MAPS, LBN_SELCHANGE), 0);
         },
         IDOK, Dlg::Picked, "Yard"},
        {"previous",
         [](CDialog& dialog) { dialog.GetDlgItem<CButton>(Dlg::IDC_PREVIOUS)->Click(); }, IDOK,
         Dlg::Previous, ""},
        {"overview",
         [](CDialog& dialog) { dialog.GetDlgItem<CButton>(Dlg::IDC_OVERVIEW)->Click(); }, IDOK,
         Dlg::Overview, ""},
        {"cancel", [](CDialog& dialog) { dialog.GetDlgItem<CButton>(IDCANCEL)->Click(); }, IDCANCEL,
         Dlg::Picked, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dlg dialog(services);
        // With an empty previous map the Previous button is disabled, so its case needs a name
        // here.
        dialog.m_strPreviousMap = "Cellar";
        prompts.AnswerModal(c.click);
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.m_nChoice, c.choice);
        EXPECT_EQ(dialog.m_strSelectedMap, c.selected);
        // Holds for Cancel too: the overview map is found whether or not the operator asks for it.
        EXPECT_EQ(dialog.m_strOverviewMap, "Site Plan");
    }
}

TEST_F(MapListDlg, OffersEveryMapButTheMonitorMapSortedWithTheButtonsItCanServe) {
    Texts rows;
    // Both flags start opposite to the expected values, so a script that never ran would fail the
    // checks.
    bool overview = false;
    bool previous = true;
    Run("", [&](CDialog& dialog) {
        rows = Rows(dialog);
        overview = dialog.GetDlgItem(Dlg::IDC_OVERVIEW)->IsWindowEnabled();
        previous = dialog.GetDlgItem(Dlg::IDC_PREVIOUS)->IsWindowEnabled();
        // A click on a name already closes the list, so the OK button stays hidden.
        EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowVisible());
        dialog.SendMessage(WM_COMMAND, IDCANCEL);
    });
    // Only the exact name marks the monitor map.
    EXPECT_EQ(rows, (Texts{"Cellar", "MonitorMap", "Site Plan", "Yard"}));
    EXPECT_TRUE(overview);
    EXPECT_FALSE(previous);
}

TEST_F(MapListDlg, AnOperatorIsOfferedOnlyHisMapsAndNoOverviewHeMayNotSee) {
    // The name and the user record are put in place before the user data files are opened; from
    // then on the list is limited to the user's maps.
    doc.m_strUserName = "oper";
    doc.m_pCurrentUser = oper;
    ASSERT_TRUE(doc.OpenUserDataFiles(true));
    Texts rows;
    bool overview = true;
    Run("Yard", [&](CDialog& dialog) {
        rows = Rows(dialog);
        overview = dialog.GetDlgItem(Dlg::IDC_OVERVIEW)->IsWindowEnabled();
        EXPECT_TRUE(dialog.GetDlgItem(Dlg::IDC_PREVIOUS)->IsWindowEnabled());
        dialog.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(rows, (Texts{"Cellar", "Yard"}));
    EXPECT_FALSE(overview);
    EXPECT_TRUE(list.m_strOverviewMap.empty());
}

} // namespace

namespace {

// Below a bar it must not cover (the site-type tool bar in programming mode) the list stands
// under the bar's bottom line; a line above its place leaves it where its template puts it.
TEST_F(MapListDlg, TheListStandsBelowTheLineItIsGiven) {
    // The first run has no line set and measures the template's own place, so the cases below do
    // not depend on a fixed screen position.
    int templateTop = 0;
    Run("", [&](CDialog& shown) {
        CRect place;
        shown.GetWindowRect(&place);
        templateTop = place.top;
        shown.EndDialog(IDCANCEL);
    });
    struct Case {
        const char* name;
        int below;
        int top;
    };
    // The expected top is the lower on screen of the two lines. If the template stands at 100, a
    // bar ending at 140 moves the list to 140, while a line at 90 leaves it at 100.
    const Case cases[] = {
        {"a bar's bottom below the template's place", templateTop + 40, templateTop + 40},
        {"a line above the template's place", templateTop - 10, templateTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before each run, because the dialog object is shared and would otherwise keep the
        // line of the case before.
        list.m_nTopBelow = c.below;
        int top = -1;
        Run("", [&](CDialog& shown) {
            CRect place;
            shown.GetWindowRect(&place);
            top = place.top;
            shown.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(top, c.top);
    }
}

} // namespace
