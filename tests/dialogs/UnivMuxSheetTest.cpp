// The universal multiplexer wizard on a new document, the operator played by ScriptedPrompts:
// the number and the menu texts it writes into the multiplexer, when Finish may be pressed,
// what Cancel leaves, and where the sheet puts its buttons.

#include "afx/AfxTestSupport.h"

#include "console/dialogs/univmux/CUnivMuxSheet.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CUnivMux.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/ListCtrl.h"
#include "platform/afx/PropertyPage.h"
#include "platform/afx/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// These are function numbers, kept in m_Word2 of a menu entry. They differ from the code in
// brackets in a function's caption, which goes into m_Word1: Quad-Quad is function 368 with code
// 21.
constexpr UINT kQuadQuad = 368;
constexpr UINT kMonitor = 361;
constexpr UINT kLive = 350;

// RunUnivMuxSheet does not return until the wizard is closed, so each test first hands AnswerModal
// a function that works the open sheet, and only then runs it. Checks on the pages belong inside
// that function, checks on the returned multiplexer after the run.
class UnivMuxSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Qt application has to exist before any window is created. The modified flag is
        // cleared last, so a later IsModified() tells of the wizard's work and not of the new
        // document's setup.
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(doc.OnNewDocument());
        doc.SetModifiedFlag(FALSE);
    }

    // The cast is to a reference, so a dialog of another type throws std::bad_cast here instead of
    // giving a null to follow.
    static CUnivMuxSheet& Sheet(CDialog& dialog) { return dynamic_cast<CUnivMuxSheet&>(dialog); }
    // The control is dereferenced without a check, so the menu page must have its window; the
    // tests press Next before they come here.
    static CListCtrl& MenuList(CUnivMuxSheet& sheet) {
        return *sheet.m_MenuPage.GetDlgItem<CListCtrl>(CUnivMuxMenuPage::IDC_MENU_LIST);
    }
    // Rows follow the function numbers without gaps, so a row is the distance from the first
    // function.
    static int RowOf(CUnivMuxSheet& sheet, UINT function) {
        return static_cast<int>(function - CUnivMuxSheet::kFirstFunction);
    }
    // A person's choice of a number in the first page's list.
    static void ChooseNumber(CUnivMuxSheet& sheet, int number) {
        CUnivMuxDataPage& page = sheet.m_DataPage;
        // The list starts at number 1, so number 12 is row 11. Setting the selection from code
        // sends no CBN_SELCHANGE, so the next line sends it as a person's click would; without it
        // the page would not hear of the choice.
        page.GetDlgItem<CComboBox>(CUnivMuxDataPage::IDC_NUMBER)->SetCurSel(number - 1);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(CUnivMuxDataPage::IDC_NUMBER, CBN_SELCHANGE), 0);
    }
    // A label typed into a row of the menu list and the edit ended.
    static void Type(CUnivMuxSheet& sheet, UINT function, const std::string& text) {
        MenuList(sheet).EndLabelEdit(RowOf(sheet, function), text);
    }
    static bool FinishEnabled(CUnivMuxSheet& sheet) {
        CWnd* finish = sheet.GetDlgItem(ID_WIZFINISH);
        // Both conditions are needed: the button is hidden on the first page, and on the menu page
        // it is shown but disabled until something has changed.
        return finish->IsWindowVisible() && finish->IsWindowEnabled();
    }
    // A multiplexer as the map holds it: number 3, menu entries for Live and Quad-Quad.
    static std::unique_ptr<CUnivMux> StoredMux() {
        // The 3 lands in m_Word2, the multiplexer's number, and the 64 in m_Word3. A value other
        // than 0 there lets a test see whether the wizard has cleared it.
        auto mux = std::make_unique<CUnivMux>(CPoint(200, 120), "Universal Mux\tMonitor", 105, 3,
                                              "", "", "", 64, 0, CMonitorSite::kTypeTag);
        mux->m_MenuItems.Add(new CSite(CPoint(0, 0), "Live", 11, kLive, "", "", "", 0, 0, 0));
        mux->m_MenuItems.Add(
            new CSite(CPoint(0, 0), "Sixteen", 21, kQuadQuad, "", "", "", 0, 0, 0));
        return mux;
    }
    // Gives each entry as text and function number, such as "Live/350", in stored order, so one
    // comparison covers count, order and content. An entry that is not a CSite shows up as "?".
    static std::vector<std::string> Texts(const CUnivMux& mux) {
        std::vector<std::string> texts;
        for (const CObject* object : mux.m_MenuItems) {
            const auto* entry = dynamic_cast<const CSite*>(object);
            texts.push_back(entry ? entry->m_String1 + "/" + std::to_string(entry->m_Word2) : "?");
        }
        return texts;
    }

    CLocatorDoc doc;
    mor::afx::ScriptedPrompts prompts;
};

TEST_F(UnivMuxSheetTest, ANewMultiplexerTakesItsNumberAndTheTextsTypedWithoutLeadingBlanks) {
    prompts.AnswerModal([](CDialog& dialog) {
        CUnivMuxSheet& sheet = Sheet(dialog);
        // A failed ASSERT leaves only this function, not the test around it, which goes on once
        // the sheet has closed.
        ASSERT_TRUE(sheet.CreatedMux());
        EXPECT_EQ(dialog.GetWindowText(), "Setup Universal Mux");
        auto* numbers = sheet.m_DataPage.GetDlgItem<CComboBox>(CUnivMuxDataPage::IDC_NUMBER);
        ASSERT_EQ(numbers->GetCount(), 64);
        EXPECT_EQ(numbers->GetLBText(63), "64");
        EXPECT_EQ(numbers->GetCurSel(), 0) << "a new multiplexer starts at the first number";
        ChooseNumber(sheet, 12);
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_EQ(sheet.GetActiveIndex(), 1);

        CListCtrl& list = MenuList(sheet);
        ASSERT_EQ(list.GetItemCount(), 34);
        EXPECT_EQ(list.GetItemText(RowOf(sheet, kQuadQuad), 1), "Quad-Quad (21H)");
        EXPECT_EQ(list.GetItemData(RowOf(sheet, kQuadQuad)), kQuadQuad);
        EXPECT_EQ(list.GetItemText(RowOf(sheet, kQuadQuad), 0), "");
        Type(sheet, kQuadQuad, "   Sixteen cameras");
        // The leading blanks are already gone in the list itself, not just in the entry written at
        // Finish.
        EXPECT_EQ(list.GetItemText(RowOf(sheet, kQuadQuad), 0), "Sixteen cameras");
        Type(sheet, kMonitor, "Monitor B");
        sheet.PressButton(PSBTN_FINISH);
    });
    const std::unique_ptr<CUnivMux> mux = RunUnivMuxSheet(doc, nullptr);
    ASSERT_NE(mux, nullptr);
    EXPECT_EQ(mux->m_String1, "Universal Mux");
    EXPECT_EQ(mux->m_Word2, 12);
    EXPECT_EQ(mux->m_Word3, 0);
    EXPECT_EQ(mux->m_Byte, CMonitorSite::kTypeTag);
    // The entries stand in the order they were typed: Quad-Quad comes first although its function
    // number, and so its row, is higher than Monitor's.
    ASSERT_EQ(mux->m_MenuItems.GetSize(), 2);
    const auto* quad = dynamic_cast<const CSite*>(mux->m_MenuItems.GetAt(0));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->m_String1, "Sixteen cameras");
    EXPECT_EQ(quad->m_Word1, 21);
    EXPECT_EQ(quad->m_Word2, kQuadQuad);
    // Joined, the three strings are empty only if each of them is.
    EXPECT_EQ(quad->m_String2 + quad->m_String3 + quad->m_String4, "");
    EXPECT_EQ(quad->m_Word3 + quad->m_Word4 + quad->m_Location.x + quad->m_Location.y, 0);
    EXPECT_EQ(quad->m_Byte, 0);
    const auto* monitor = dynamic_cast<const CSite*>(mux->m_MenuItems.GetAt(1));
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->m_Word1, 0) << "\"Monitor(Monitor)\" has no code";
    EXPECT_EQ(monitor->m_Word2, kMonitor);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(UnivMuxSheetTest, FinishWaitsForANumberAndAChange) {
    prompts.AnswerModal([this](CDialog& dialog) {
        CUnivMuxSheet& sheet = Sheet(dialog);
        EXPECT_FALSE(sheet.GetDlgItem(ID_WIZFINISH)->IsWindowVisible());
        sheet.PressButton(PSBTN_NEXT);
        // Next counts the number shown as chosen, even though nobody touched the list. From here
        // on only a change of text is lacking for Finish.
        EXPECT_TRUE(sheet.m_DataPage.m_bTouched);
        EXPECT_FALSE(FinishEnabled(sheet)) << "nothing typed yet";
        // Pressing the disabled button must do nothing; the sheet has to stay open for the rest of
        // the steps.
        sheet.PressButton(PSBTN_FINISH);
        EXPECT_FALSE(sheet.IsModalEnded());
        // A cancelled edit changes nothing.
        NMLVDISPINFO cancelled;
        cancelled.hdr.code = LVN_ENDLABELEDIT;
        cancelled.hdr.idFrom = CUnivMuxMenuPage::IDC_MENU_LIST;
        cancelled.iItem = 0;
        EXPECT_EQ(sheet.m_MenuPage.SendMessage(WM_NOTIFY, CUnivMuxMenuPage::IDC_MENU_LIST,
                                               reinterpret_cast<LPARAM>(&cancelled.hdr)),
                  0);
        EXPECT_FALSE(FinishEnabled(sheet));
        EXPECT_FALSE(doc.IsModified());
        Type(sheet, kLive, "Live");
        EXPECT_TRUE(FinishEnabled(sheet));
        // The document is marked as modified as soon as a text is accepted, before Finish. That is
        // why Cancel has a mark to take back.
        EXPECT_TRUE(doc.IsModified());
        sheet.PressButton(PSBTN_FINISH);
    });
    const std::unique_ptr<CUnivMux> mux = RunUnivMuxSheet(doc, nullptr);
    ASSERT_NE(mux, nullptr);
    EXPECT_EQ(mux->m_Word2, 1) << "the first number, as shown";
}

TEST_F(UnivMuxSheetTest, AnEditFinishedGivesACopyWithTheNewTextsAndLeavesTheOriginal) {
    const std::unique_ptr<CUnivMux> stored = StoredMux();
    prompts.AnswerModal([](CDialog& dialog) {
        CUnivMuxSheet& sheet = Sheet(dialog);
        EXPECT_FALSE(sheet.CreatedMux());
        // Number 3 is shown as row 2.
        EXPECT_EQ(sheet.m_DataPage.GetDlgItem<CComboBox>(CUnivMuxDataPage::IDC_NUMBER)->GetCurSel(),
                  2);
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(MenuList(sheet).GetItemText(RowOf(sheet, kLive), 0), "Live");
        EXPECT_EQ(MenuList(sheet).GetItemText(RowOf(sheet, kQuadQuad), 0), "Sixteen");
        EXPECT_FALSE(FinishEnabled(sheet)) << "nothing changed";
        Type(sheet, kQuadQuad, "Quad view");
        // A single blank is trimmed to nothing, and an empty text removes the entry instead of
        // storing it blank.
        Type(sheet, kLive, " ");
        sheet.PressButton(PSBTN_FINISH);
    });
    const std::unique_ptr<CUnivMux> copy = RunUnivMuxSheet(doc, stored.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Texts(*copy), (std::vector<std::string>{"Quad view/368"}))
        << "a text cleared takes its function off the menu";
    EXPECT_EQ(copy->m_Word2, 3);
    EXPECT_EQ(copy->m_Word3, 0) << "the number was taken from the first page";
    EXPECT_EQ(copy->m_Location, CPoint(200, 120));
    // The wizard hands back a separate object, so the stored one must still have both entries and
    // its old m_Word3.
    EXPECT_EQ(Texts(*stored), (std::vector<std::string>{"Live/350", "Sixteen/368"}));
    EXPECT_EQ(stored->m_Word3, 64);
}

TEST_F(UnivMuxSheetTest, CancelLeavesTheMultiplexerAndTheModifiedMarkAsTheyWere) {
    // Both starting values are needed: typing sets the mark while the sheet is open, so Cancel
    // must put back the value from before. Simply clearing it would pass the first round and lose
    // the unsaved change in the second.
    for (const bool modifiedBefore : {false, true}) {
        SCOPED_TRACE(modifiedBefore ? "another change unsaved" : "nothing unsaved");
        doc.SetModifiedFlag(modifiedBefore ? TRUE : FALSE);
        const std::unique_ptr<CUnivMux> stored = StoredMux();
        prompts.AnswerModal([](CDialog& dialog) {
            CUnivMuxSheet& sheet = Sheet(dialog);
            ChooseNumber(sheet, 40);
            sheet.PressButton(PSBTN_NEXT);
            Type(sheet, kQuadQuad, "Changed");
            Type(sheet, kMonitor, "Added");
            sheet.PressButton(PSBTN_CANCEL);
        });
        EXPECT_EQ(RunUnivMuxSheet(doc, stored.get()), nullptr);
        // IsModified() gives a BOOL, so it is compared with FALSE to get a bool that can be
        // matched with modifiedBefore.
        EXPECT_EQ(doc.IsModified() != FALSE, modifiedBefore);
        EXPECT_EQ(stored->m_Word2, 3);
        EXPECT_EQ(Texts(*stored), (std::vector<std::string>{"Live/350", "Sixteen/368"}));
    }
}

TEST(UnivMuxFunctionCode, IsTheDecimalStartOfTheTwoCharactersAfterTheBracket) {
    struct Case {
        const char* name;
        std::optional<uint16_t> code;
    };
    // Reading stops at the first character that is no decimal digit: "1A" gives 1, and "Mo" gives
    // 0. That 0 is a real result and differs from no value, which means there is no bracket or, as
    // in "Short (1", fewer than two characters after it.
    const Case cases[] = {
        {"Live (11H)", 11},  {"Full (1AH)", 1},          {"Monitor(Monitor)", 0},
        {"4 + 3 (30H)", 30}, {"Short (1", std::nullopt}, {"No bracket", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CUnivMuxMenuPage::FunctionCode(c.name), c.code);
    }
}

// A wizard of one page of a given width, to see where LayoutWizardButtons puts things. The
// template comes first, so it lives before the page that points at it.
struct PageTemplate {
    // Held in a base class because bases are constructed before members: as a member of WidePage
    // the template would not exist yet when CPropertyPage is given it. The order of the two bases
    // matters for the same reason.
    DialogTemplate pageTemplate;
};
class WidePage : private PageTemplate, public CPropertyPage {
public:
    // The template is measured in pixels, so the width can be compared directly with client
    // rectangles, with no conversion from dialog units.
    explicit WidePage(int width)
        : PageTemplate{{.id = 1900,
                        .caption = "Page",
                        .cx = width,
                        .cy = 120,
                        .units = TemplateUnits::Pixels}},
          CPropertyPage(pageTemplate) {}
};

TEST(LayoutWizardButtons, NarrowsTheSheetWithoutCuttingAPageAndCentresTheButtons) {
    mor::afx::test::EnsureQtApp();
    struct Case {
        const char* name;
        int pageWidth;
    };
    const Case cases[] = {
        {"a narrow page: the three buttons set the width", 100},
        {"a middle page: the page sets the width", 260},
        {"a wide page: the sheet stays as wide as it was", 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mor::afx::ScriptedPrompts prompts;
        WidePage page(c.pageWidth);
        CPropertySheet sheet("Fit");
        sheet.AddPage(&page);
        sheet.SetWizardMode();
        // The sheet has its windows and sizes only while it is open, so the layout is run and
        // measured inside the modal loop. Capturing by reference is sound because DoModal returns
        // before the locals go out of scope.
        prompts.AnswerModal([&](CDialog&) {
            CRect before;
            sheet.GetClientRect(&before);
            CLocatorDoc::LayoutWizardButtons(&sheet, 180);
            CRect client;
            sheet.GetClientRect(&client);
            // GetWindowRect answers in screen coordinates; they are turned into client ones so
            // that the buttons can be compared with the sheet's own width.
            const auto place = [&](UINT id) {
                CRect r;
                sheet.GetDlgItem(id)->GetWindowRect(&r);
                sheet.ScreenToClient(&r);
                return r;
            };
            const CRect back = place(ID_WIZBACK);
            const int w = back.Width();
            // The row is three button widths and one gap of 5 before Cancel. With buttons 75 wide
            // and a client width of 244, it takes 230 and starts at (244 - 230) / 2 = 7.
            const int x = (client.Width() - 3 * w - 5) / 2;
            // The sheet gives up 180 pixels unless the page or the button row, each with 14 to
            // spare, needs more. With buttons 75 wide the row asks for 225 + 5 + 14 = 244: a page
            // of 100 asks for only 114, so the buttons decide, while a page of 260 asks for 274
            // and wins.
            EXPECT_EQ(client.Width(),
                      std::max({before.Width() - 180, c.pageWidth + 14, 3 * w + 5 + 14}));
            EXPECT_LE(client.Width(), before.Width());
            EXPECT_EQ(back.left, x);
            EXPECT_EQ(place(ID_WIZNEXT), CRect(x + w, back.top, x + 2 * w, back.bottom));
            // Finish shares the place of Next, so the row needs room for three buttons and not
            // four.
            EXPECT_EQ(place(ID_WIZFINISH), place(ID_WIZNEXT));
            EXPECT_EQ(place(IDCANCEL), CRect(x + 2 * w + 5, back.top, x + 3 * w + 5, back.bottom));
            CRect shown;
            page.GetWindowRect(&shown);
            sheet.ScreenToClient(&shown);
            EXPECT_LE(shown.right, client.right) << "the page is whole";
            // Ends the modal loop; without it DoModal below would not return.
            sheet.EndDialog(IDCANCEL);
        });
        sheet.DoModal();
    }
}

} // namespace
