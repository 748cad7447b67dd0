// The map view's commands to the switcher, its monitors, the multiplexers, the VCRs and the
// domes on the running console: what each queues for the interface unit, the camera picker, and
// the factory reset of a plain dome.

#include "app/AppTestSupport.h"
#include "app/SwitcherCommandCases.h"
#include "support/AppTestAccess.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/SendQueue.h"
#include "console/dialogs/cameras/CSelectCameraDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPTZCmraSite.h"
#include "platform/afx/ListBox.h"

#include <string>
#include <vector>

namespace mor::app::test {
namespace {

using Strings = std::vector<std::string>;

// The number is the dome's key in m_Cameras and also the address at the front of its commands, as
// in "006M00~".
constexpr int kPlainDome = 6;

// Runs the console with no serial port, so commands stay in the link's send queue where Take can
// read them. A test selects a site, sends the view a menu command and compares what was queued.
class DeviceCommands : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A failed ASSERT inside a helper returns from that helper only; the macro makes SetUp
        // stop as well, so view is not fetched from a console that did not start.
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        Take(); // start-up's own commands
    }
    // m_pSelectedSite may point at the fixture's own site, which the document does not hold, so
    // the view lets go of it before the base class takes the console down. view is null when SetUp
    // stopped early.
    void TearDown() override {
        if (view) {
            view->m_pSelectedSite = nullptr;
            view->m_pRightClickedCamera = nullptr;
        }
        AppTest::TearDown();
    }

    // Copies the queue before clearing it, so each call returns just what was queued since the one
    // before. Calling it and dropping the result empties the queue ahead of a step.
    Strings Take() {
        Strings queued = app->LinkSendQueue().Entries();
        app->LinkSendQueue().Clear();
        return queued;
    }
    // SendMessage returns after the handler has run, so the queue can be read at once.
    void Command(UINT id) { view->SendMessage(WM_COMMAND, id, 0); }

    // A monitor, multiplexer or VCR site of our own, selected as the operator's click does.
    CMonitorSite& Selected(uint16_t icon, uint16_t number, uint16_t base = 0) {
        // One site object is filled again for each case. A caller that gives no base gets 0, so a
        // base left by an earlier multiplexer case does not carry over.
        site.m_Byte = 1;
        site.m_Word1 = icon;
        site.m_Word2 = number;
        site.m_Word3 = base;
        view->m_pSelectedSite = &site;
        return site;
    }

    CLocatorView* view = nullptr;
    CMonitorSite site;
};

TEST_F(DeviceCommands, EachCommandQueuesItsSwitcherCommand) {
    for (const SwitcherCommandCase& c : SwitcherCommandCases()) {
        SCOPED_TRACE(c.name);
        Take();
        Selected(c.icon, c.number, c.base);
        Command(c.id);
        EXPECT_EQ(Take(), c.sent);
    }
    // Nothing selected: nothing sent.
    view->m_pSelectedSite = nullptr;
    for (UINT id : {32866u, 32838u, 32830u, 32889u, 32828u}) {
        Command(id);
    }
    EXPECT_EQ(Take(), Strings{});
}

TEST_F(DeviceCommands, SiteSelectCallsTheCameraThroughItsReceiverAndMacro) {
    // Camera 2 comes through receiver 20 (address 19) with macro 1 of the sample.
    AppTestAccess::CameraCalls(*app).at(2) = (1u << 16) | 20u;
    // The value set above packs two numbers: macro 1 in the upper 16 bits and receiver 20 in the
    // lower. The monitor's number goes out one lower too, so monitor 2 called through receiver 20
    // gives "019#01~".
    view->m_pRightClickedCamera = dynamic_cast<CSite*>(app->SiteDocument()->m_Cameras.Get(2));
    ASSERT_NE(view->m_pRightClickedCamera, nullptr);
    Selected(kMonitorIcon, 2);
    Command(CLocatorView::ID_SITE_SELECT);
    const Strings sent = Take();
    ASSERT_FALSE(sent.empty());
    // The camera call has to be first; the macro's commands, 001R01 and 001M02, come after it with
    // others allowed between them.
    EXPECT_EQ(sent.front(), "019#01~");
    EXPECT_TRUE(InOrder(sent, {"019#01~", "001R01~", "001M02~"})) << ::testing::PrintToString(sent);

    // Without a receiver the camera's own number is the address.
    view->m_pRightClickedCamera = dynamic_cast<CSite*>(app->SiteDocument()->m_Cameras.Get(4));
    Selected(kMonitorIcon, 3);
    Command(CLocatorView::ID_SITE_SELECT);
    EXPECT_EQ(Take(), Strings{"004#02~"});

    // No camera right-clicked: the picker asks; its row of camera 7 sends 7.
    view->m_pRightClickedCamera = nullptr;
    Selected(kMonitorIcon, 1);
    // The answer is handed in before the command, because the dialog runs inside the SendMessage
    // and would otherwise wait with nobody to answer it.
    prompts->AnswerModal([](CDialog& dialog) {
        ASSERT_EQ(dialog.GetTemplateId(), CSelectCameraDlg::IDD);
        auto* list = dialog.GetDlgItem<CListBox>(CSelectCameraDlg::IDC_LIST);
        ASSERT_NE(list, nullptr);
        const int row = list->FindStringExact(-1, "7\tCAR PARK");
        ASSERT_GE(row, 0);
        list->SetCurSel(row);
        // Setting a list box's selection from code sends no LBN_SELCHANGE, so the notice a click
        // would cause is sent by hand. This answer presses no OK button.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CSelectCameraDlg::IDC_LIST, LBN_SELCHANGE), 0);
    });
    Command(CLocatorView::ID_SITE_SELECT);
    EXPECT_EQ(Take(), Strings{"007#00~"});

    // Cancel sends nothing.
    prompts->AnswerModal([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
    Command(CLocatorView::ID_SITE_SELECT);
    EXPECT_EQ(Take(), Strings{});
}

TEST_F(DeviceCommands, TheMonitorPickerChoosesTheMultiplexerLetter) {
    // Starts at base 0, so the 128 expected below must come from the pick.
    Selected(kMultiplexerIcon, 3, 0);
    prompts->AnswerModal([](CDialog& dialog) {
        auto* list = dialog.GetDlgItem<CListBox>(CSelectCameraDlg::IDC_LIST);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 8);
        EXPECT_EQ(list->GetText(0), "A");
        EXPECT_EQ(list->GetText(7), "H");
        std::string caption;
        dialog.GetWindowText(caption);
        EXPECT_EQ(caption, "Select Monitor");
        list->SetCurSel(2);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CSelectCameraDlg::IDC_LIST, LBN_SELCHANGE), 0);
    });
    Command(CLocatorView::ID_MULTIPLEXER_MONITOR);
    // Row 2 is the third letter, and 128 is 2 times 64.
    EXPECT_EQ(site.m_Word3, 128) << "letter C";
    // Nothing is selected again in between, so this command works with the base that the picker
    // left on the site.
    Command(32866);
    EXPECT_EQ(Take(), Strings{"145%02~"});
}

TEST_F(DeviceCommands, ClearSetupResetsAPlainDomeOnlyWhenConfirmed) {
    auto* dome = dynamic_cast<CPTZCmraSite*>(app->SiteDocument()->m_Cameras.Get(kPlainDome));
    ASSERT_NE(dome, nullptr);
    ASSERT_NE(dome->m_Word1, 38) << "the sample's camera 6 is a plain dome";
    // Makes the dome the live camera directly, without a click on its map; the command address on
    // the next line has to name the same dome.
    app->SiteDocument()->m_pLiveCamera = dome;
    view->m_DomeCommand = mor::devices::SetCommandAddress(kPlainDome, view->m_DomeCommand).value();
    // These values differ from what the reset leaves, so each check below can see a change: 7
    // becomes 1, word 5 goes from 9 to 0 and the array from 3 entries to none.
    dome->m_Word4 = 7;
    dome->SetWord(5, 9);
    dome->m_WordArray.SetSize(3);
    // Makes sure there is a button to lose, without replacing one that the sample may already have
    // under key 0.
    if (!dome->m_Buttons.Get(0)) {
        dome->m_Buttons.SetAt(0, new CAuxiliaryBttn());
    }
    Take();
    // A factory reset is programming mode's.
    Command(CLocatorView::ID_CLEAR_SETUP);
    // No message box answer has been prepared at this point: outside programming mode the command
    // must end before it asks.
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(dome->m_Word4, 7);
    EnterProgrammingMode();

    // Cancel must leave both the queue and the dome's data as they were.
    prompts->AnswerMessageBox(IDCANCEL);
    Command(CLocatorView::ID_CLEAR_SETUP);
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(dome->m_Word4, 7);
    EXPECT_FALSE(dome->m_Buttons.IsEmpty());

    prompts->AnswerMessageBox(IDOK);
    Command(CLocatorView::ID_CLEAR_SETUP);
    // The reset sends one command, carrying the dome's own number 006, and the site's data is
    // cleared along with it.
    EXPECT_EQ(Take(), Strings{"006M00~"});
    EXPECT_EQ(dome->m_Word4, 1);
    EXPECT_EQ(dome->GetWord(9), 2);
    EXPECT_EQ(dome->GetWord(5), 0);
    EXPECT_EQ(dome->m_WordArray.GetSize(), 0);
    EXPECT_TRUE(dome->m_Buttons.IsEmpty());
    EXPECT_TRUE(Contains(prompts->Texts(),
                         "Caution: All Programmed Information For This\n PTZ Site Will Be "
                         "Returned To Factory \nDefaults. All Presets Will Be Deleted."));
}

} // namespace
} // namespace mor::app::test
