// Property sheets as tabs and as wizards, driven through a scripted modal run.

#include "AfxTestSupport.h"
#include "support/TemplateRows.h"

#include "platform/afx/Button.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/PropertyPage.h"
#include "platform/afx/PropertySheet.h"
#include "platform/afx/ScriptedPrompts.h"

#include <gtest/gtest.h>

using namespace mor::afx;

namespace {

// Runs property sheets without a user, once as a wizard and once with tabs, and checks how page
// data and page changes depend on each other. DoModal hands the sheet to a scripted callback,
// which types into the pages and presses buttons; the checks after DoModal then see the values the
// pages took over. Each page chooses the wizard buttons when it becomes active. A last test
// compares a page's template with the controls built from it.
constexpr UINT IDC_NUMBER = 1200;

const DialogTemplate kNumberPage{.id = 1301,
                                 .caption = "Number",
                                 .cx = 150,
                                 .cy = 60,
                                 .controls = {Edit(IDC_NUMBER, {10, 10, 50, 12})}};
const DialogTemplate kMenuPage{.id = 1302, .caption = "Menu", .cx = 150, .cy = 80};

class CNumberPage : public CPropertyPage {
public:
    CNumberPage() : CPropertyPage(kNumberPage) {}
    // The range check follows the transfer of the same field, because it tests the value just
    // read. Typing 70 fails the 1 to 64 check, which shows the message and keeps the page active.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_NUMBER, m_nNumber);
        DDV_MinMaxInt(pDX, m_nNumber, 1, 64);
    }
    BOOL OnSetActive() override {
        GetSheet()->SetWizardButtons(PSWIZB_NEXT);
        return TRUE;
    }
    int m_nNumber = 1;
};

class CMenuPage : public CPropertyPage {
public:
    CMenuPage() : CPropertyPage(kMenuPage) {}
    // Runs on every visit, so going Next, Back and Next again leaves m_nShown at 2.
    BOOL OnSetActive() override {
        GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        ++m_nShown;
        return TRUE;
    }
    BOOL OnWizardFinish() override {
        m_bFinished = true;
        return TRUE;
    }
    int m_nShown = 0;
    bool m_bFinished = false;
};

TEST(PropertySheetTest, AWizardWalksItsPagesAndValidatesBeforeMovingOn) {
    test::EnsureQtApp();
    ScriptedPrompts prompts;
    CNumberPage number;
    CMenuPage menu;
    CPropertySheet sheet("Universal Mux");
    sheet.AddPage(&number);
    sheet.AddPage(&menu);
    sheet.SetWizardMode();
    // The callback is only stored here and runs inside DoModal below, so the objects it captures
    // must live until then.
    prompts.AnswerModal([&](CDialog& d) {
        auto& s = dynamic_cast<CPropertySheet&>(d);
        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_FALSE(s.GetDlgItem(ID_WIZBACK)->IsWindowEnabled());
        number.SetDlgItemText(IDC_NUMBER, "70");
        s.GetDlgItem<CButton>(ID_WIZNEXT)->Click();
        EXPECT_EQ(s.GetActiveIndex(), 0); // 70 is out of range: the page keeps the sheet
        number.SetDlgItemText(IDC_NUMBER, "12");
        s.PressButton(PSBTN_NEXT);
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_TRUE(s.GetDlgItem(ID_WIZFINISH)->IsWindowVisible());
        s.PressButton(PSBTN_BACK);
        EXPECT_EQ(s.GetActiveIndex(), 0);
        s.PressButton(PSBTN_NEXT);
        s.PressButton(PSBTN_FINISH);
    });
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH_RESULT);
    EXPECT_EQ(number.m_nNumber, 12);
    EXPECT_EQ(menu.m_nShown, 2);
    EXPECT_TRUE(menu.m_bFinished);
    // The single text comes from the try with 70; the later moves with 12 add none.
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"Please enter an integer between 1 and 64."});
}

TEST(PropertySheetTest, ATabbedSheetAppliesItsPagesOnOk) {
    test::EnsureQtApp();
    ScriptedPrompts prompts;
    CNumberPage number;
    CMenuPage menu;
    // The last argument is the index of the page shown first, here the menu page.
    CPropertySheet sheet("Setup", nullptr, 1);
    sheet.AddPage(&number);
    sheet.AddPage(&menu);
    prompts.AnswerModal([&](CDialog& d) {
        auto& s = dynamic_cast<CPropertySheet&>(d);
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_TRUE(s.SetActivePage(0));
        number.SetDlgItemText(IDC_NUMBER, "5");
        s.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(number.m_nNumber, 5);
}

// The template, one control per line, still makes the controls it made when written field by
// field.
TEST(PageTemplateTest, TheNumberPageKeepsItsControls) {
    test::EnsureQtApp();
    const std::vector<std::string> written = {
        R"(1200 Edit "" {10, 10, 50, 12} style=00000000)",
    };
    // The template is in dialog units and the built control in pixels: across, 10 becomes 15 and
    // 50 becomes 75; down, 10 becomes 16 and 12 becomes 19.
    const std::vector<std::string> built = {
        R"(1200 CEdit QLineEdit "" {15, 16, 75, 19} style=00000000)",
    };
    EXPECT_EQ(mor::test::TemplateRows(kNumberPage), written);
    EXPECT_EQ(mor::test::BuiltRows(kNumberPage), built);
}

} // namespace
