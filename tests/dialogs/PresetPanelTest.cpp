// The dome preset panel at the send queue: the rows of each mode and the words they store, go-to,
// Set and Clear of a plain dome's limit rows, a HelixDome tour entry one 250 ms tick at a time,
// and Exit writing the rows into the panel's own dome and saving the site.

#include "SiteDialogsTestSupport.h"

#include "console/devices/CPresetPanel.h"
#include "console/site/CPTZCmraSite.h"
#include "platform/afx/ListBox.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Panel = CPresetPanel;

// Works the preset panel by messages, as a modeless window: CallUp gives it a dome, a mode and the
// stored words, Select and Click act on its rows and buttons, and Take returns the commands it
// sent. Commands are paced by a timer, so nothing can be expected in the send queue until Take has
// run the ticks. Until Exit, changes live in the panel's rows; Exit turns them back into words,
// writes them to the dome named in CallUp and saves the document. The conversions between words
// and row texts are tested first, without a window.
class PresetPanelTest : public SiteDialogTest {
protected:
    void SetUp() override {
        SiteDialogTest::SetUp();
        // Dome 7 is the plain one and dome 42 the HelixDome. Having both lets a test show that a
        // change to one leaves the other alone.
        plain = AddDome(7, 15);
        helix = AddDome(42, 38);
        panel = std::make_unique<Panel>(nullptr, &services);
        panel->ShowWindow(SW_SHOW);
    }

    CPTZCmraSite* AddDome(uint16_t number, uint16_t code) {
        auto* dome = new CPTZCmraSite(CPoint(2, 2), "PTZ Camera", code, number);
        dome->m_Byte = CPTZCmraSite::kTypeTag;
        doc.m_Cameras.SetAt(number, dome);
        return dome;
    }

    // Runs the paced commands out, one timer tick at a time.
    Strings Take() {
        // Sending WM_TIMER directly spares the real 250 ms waits. A hundred ticks is ample: the
        // longest run of commands expected here is fifteen.
        for (int i = 0; i < 100; ++i) {
            panel->SendMessage(WM_TIMER, Panel::kPaceTimer, 0);
        }
        Strings queued = services.sendQueue.Entries();
        // Emptied after reading, so the next call returns only commands sent since this one.
        services.sendQueue.Clear();
        return queued;
    }
    void Select(UINT id, int row) {
        // SetCurSel does not notify the parent window, so the selection message a user's click
        // would cause is sent by hand.
        panel->GetDlgItem<CListBox>(id)->SetCurSel(row);
        panel->SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), 0);
    }
    std::string Row(int row) {
        return panel->GetDlgItem<CListBox>(Panel::IDC_PRESETS)->GetText(row);
    }

    CPTZCmraSite* plain = nullptr;
    CPTZCmraSite* helix = nullptr;
    // Declared in the derived fixture, the panel is destroyed before the services and document of
    // the base class that it works on.
    std::unique_ptr<Panel> panel;
};

TEST(PresetPanelWords, RowsShowTheStoredWordsAndExitStoresThemBack) {
    struct Case {
        uint8_t mode;
        int row;
        uint16_t word;
        const char* text;
    };
    // A plain word is the dwell time in seconds, 12 giving "12 sec.", with 100 meaning set without
    // a dwell. A HelixDome word is speed * 100 + dwell: 310 is speed 3 and 10 s. A further 1000
    // marks a title, which a preset row does not show, so 310 and 1310 read alike.
    const Case cases[] = {
        {Panel::kPlainPresets, 3, 0, "3"},
        {Panel::kPlainPresets, 3, 100, "3\t*"},
        {Panel::kPlainPresets, 3, 12, "3\t*\t 12 sec."},
        {Panel::kPlainPresets, 10, 100, "10 Left Limit\t*"},
        {Panel::kPlainPresets, 11, 100, "11 Rt. Limit\t*"},
        {Panel::kHelixPresets, 5, 310, "5\t*\t 10 s. 3"},
        {Panel::kHelixPresets, 5, 1310, "5\t*\t 10 s. 3"},
        {Panel::kHelixPresets, 5, 100, "5\t*"},
        {Panel::kHelixPresets, 62, 100, "62 Left Limit\t*"},
        {Panel::kAreas, 4, 1000, "4\t* TITLED"},
        {Panel::kAreas, 4, 0, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Panel::RowText(c.mode, c.row, c.word), c.text);
        // Area rows and unset rows are left out of the way back from text to word.
        if (c.mode != Panel::kAreas && c.word != 0) {
            // Whole-number division keeps the thousands: 1310 / 1000 * 1000 is 1000, and 310 gives
            // 0. The title has to be passed in like this because the row's text does not tell it.
            const uint16_t titled = c.word / 1000 * 1000;
            EXPECT_EQ(Panel::PresetWord(c.mode, c.row, c.text, titled), c.word);
        }
    }
    // A HelixDome row with a dwell of 10 s and seek speed 3: 310, 1310 with a title.
    EXPECT_EQ(Panel::PresetWord(Panel::kHelixPresets, 5, "5\t*\t 10 s. 3", 0), 310);
    EXPECT_EQ(Panel::PresetWord(Panel::kHelixPresets, 5, "5\t*\t 10 s. 3", 1000), 1310);
    EXPECT_EQ(Panel::PresetWord(Panel::kHelixPresets, 5, "5\t*", 0), 100);
    // Only the first sixteen rows carry titles.
    EXPECT_EQ(Panel::PresetWord(Panel::kHelixPresets, 20, "20\t*\t 5 s. 1", 1000), 105);
    CWordArray none;
    // The number of rows follows from the mode alone; an empty table still gives the full list,
    // with each missing word taken as unset.
    EXPECT_EQ(Panel::Rows(Panel::kPlainPresets, none).size(), 12u);
    EXPECT_EQ(Panel::Rows(Panel::kHelixPresets, none).size(), 64u);
    EXPECT_EQ(Panel::Rows(Panel::kAreas, none).size(), 16u);
}

TEST_F(PresetPanelTest, APlainDomesLimitRowsArePresets62And63ForGoToSetAndClear) {
    struct Case {
        const char* name;
        int row;
        bool stored;
        UINT button; // 0: selecting the row alone
        Strings sent;
    };
    // A command is the dome's number in three digits, a letter and the preset in two digits:
    // "007E62~" goes to preset 62 of dome 7. Set and Clear both send Q, so the queue does not tell
    // them apart. Row 10 becomes 62 and row 11 becomes 63, while row 4 stays 4.
    const Case cases[] = {
        {"selecting a set Left Limit goes to 62", 10, true, 0, {"007E62~"}},
        {"Set on the unset Left Limit stores 62", 10, false, Panel::IDC_SET, {"007Q62~"}},
        {"Clear on the Left Limit clears 62", 10, true, Panel::IDC_CLEAR, {"007Q62~"}},
        {"Clear on the Rt. Limit clears 63", 11, true, Panel::IDC_CLEAR, {"007Q63~"}},
        {"Set on row 4 stores 4", 4, false, Panel::IDC_SET, {"007Q04~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWordArray words;
        // Writing to row 10 of an empty array also makes the rows before it, with zero, which is
        // unset.
        words.SetAtGrow(c.row, c.stored ? 100 : 0);
        panel->CallUp(7, Panel::kPlainPresets, words);
        Select(Panel::IDC_PRESETS, c.row);
        if (c.button != 0) {
            // Drops what the selection itself sent, a go-to for a set row, so that the check below
            // sees the button's command alone.
            Take();
            ASSERT_TRUE(panel->GetDlgItem(c.button)->IsWindowEnabled());
            Click(*panel, c.button);
        }
        EXPECT_EQ(Take(), c.sent);
    }
}

TEST_F(PresetPanelTest, AHelixDomeTourEntryIsPacedAndExitStoresItInThePanelsDome) {
    // 1100 is the title's 1000 plus 100 for a stored position; the title must survive the tour
    // entry.
    helix->m_WordArray.SetAtGrow(5, 1100); // titled, set without tour data
    panel->CallUp(42, Panel::kHelixPresets, helix->m_WordArray);
    Select(Panel::IDC_PRESETS, 5);
    EXPECT_EQ(Take(), Strings{"042E05~"});
    Click(*panel, Panel::IDC_TOUR);
    EXPECT_TRUE(panel->GetDlgItem(Panel::IDC_DWELL)->IsWindowVisible());
    // One list box serves three questions in turn, each choice moving on to the next. The rows
    // count differently: row 9 is 10 s and row 3 is step 4, but row 3 is seek speed 3.
    Select(Panel::IDC_DWELL, 9); // 10 s
    Select(Panel::IDC_DWELL, 3); // seek speed 3
    Select(Panel::IDC_DWELL, 3); // tour step 4
    // The order matters, as the commands are keystrokes for the dome's own menu; the last one goes
    // back to the preset that was being edited.
    EXPECT_EQ(Take(), (Strings{"042)2B~", "042)3C~", "042)11~", "042)22~", "042)22~", "042)22~",
                               "042)10~", "042)15~", "042)23~", "042)13~", "042)23~", "042)11~",
                               "042)10~", "042)2F~", "042E05~"}));
    EXPECT_EQ(Row(5), "5\t*\t 10 s. 3");
    EXPECT_FALSE(panel->GetDlgItem(Panel::IDC_DWELL)->IsWindowVisible());

    // Another placement meanwhile: Exit still writes dome 42.
    doc.m_wNewNumber = 7;
    // Removed so that the file read by Reload can only be one that Exit wrote.
    std::filesystem::remove(doc.m_strDataFile);
    Click(*panel, Panel::IDC_EXIT);
    ASSERT_GE(helix->m_WordArray.GetSize(), 6);
    // 1000 for the title kept from before, 3 * 100 for the speed and 10 for the dwell time.
    EXPECT_EQ(helix->m_WordArray.GetAt(5), 1310);
    EXPECT_TRUE(plain->m_WordArray.IsEmpty());
    EXPECT_FALSE(panel->IsWindowVisible());
    EXPECT_EQ(Take(), Strings{"042)2F~"});
    auto saved = Reload();
    CObject* found = nullptr;
    ASSERT_TRUE(saved->m_Cameras.Lookup(42, found));
    EXPECT_EQ(dynamic_cast<CPTZCmraSite*>(found)->m_WordArray.GetAt(5), 1310);
}

// The keys go to the live window after a row with a stored position is gone to or set, in
// every mode, and after an area row; never while the panel still waits for a position or a
// dwell time.
TEST_F(PresetPanelTest, TheLiveWindowTakesTheKeysOnlyAfterARowIsActedOn) {
    struct Case {
        const char* name;
        uint16_t dome;
        uint8_t mode;
        int row;
        uint16_t word; // what the row holds
        UINT button;   // 0: selecting the row alone
        bool handedOver;
    };
    // The word decides whether selecting a row is enough: a set row is acted on at once, while a
    // row holding 0 hands over only after Set. Both outcomes are tried for preset rows and for
    // area rows.
    const Case cases[] = {
        {"a set preset gone to", 7, Panel::kPlainPresets, 3, 100, 0, true},
        {"a set limit row gone to", 7, Panel::kPlainPresets, 10, 100, 0, true},
        {"an unset row waits for Set", 7, Panel::kPlainPresets, 3, 0, 0, false},
        {"Set stores the row", 7, Panel::kPlainPresets, 3, 0, Panel::IDC_SET, true},
        {"a HelixDome preset gone to", 42, Panel::kHelixPresets, 5, 310, 0, true},
        {"an area row", 42, Panel::kAreas, 4, 1000, 0, true},
        {"an unset area row waits for Set", 42, Panel::kAreas, 4, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int handOvers = 0;
        panel->m_focusLiveVideo = [&] { ++handOvers; };
        CWordArray words;
        words.SetAtGrow(c.row, c.word);
        panel->CallUp(c.dome, c.mode, words);
        // Reset after CallUp, so that focus moved by opening the panel is not counted as caused by
        // the row.
        handOvers = 0;
        Select(Panel::IDC_PRESETS, c.row);
        if (c.button != 0) {
            // Shows that the hand-over comes from the button and not already from the selection.
            EXPECT_EQ(handOvers, 0);
            Click(*panel, c.button);
        }
        EXPECT_EQ(handOvers > 0, c.handedOver);
        // Empties the queue, so commands of this case do not run on into the next.
        Take();
    }
    // Waiting for a dwell time hands nothing over.
    int handOvers = 0;
    panel->m_focusLiveVideo = [&] { ++handOvers; };
    CWordArray words;
    words.SetAtGrow(3, 100);
    panel->CallUp(7, Panel::kPlainPresets, words);
    // Sets the waiting state directly. The row holds 100 and would hand the keys over otherwise,
    // as the first case above shows, so the flag alone makes the difference.
    panel->m_bDwellAssign = 1;
    handOvers = 0;
    Select(Panel::IDC_PRESETS, 3);
    EXPECT_EQ(handOvers, 0);
    // The panel outlives the local counter that the callback refers to, so the callback must be
    // dropped before the test returns.
    panel->m_focusLiveVideo = nullptr;
}

TEST_F(PresetPanelTest, ExitWritesNothingWhenTheDomeIsGone) {
    CWordArray words;
    words.SetAtGrow(2, 100);
    // No camera 99 is in the document, so Exit has no dome to write the rows into.
    panel->CallUp(99, Panel::kPlainPresets, words);
    std::filesystem::remove(doc.m_strDataFile);
    Click(*panel, Panel::IDC_EXIT);
    EXPECT_FALSE(panel->IsWindowVisible());
    // Without a dome the save is skipped too, though the panel still closes.
    EXPECT_FALSE(std::filesystem::exists(doc.m_strDataFile));
    EXPECT_TRUE(plain->m_WordArray.IsEmpty());
    EXPECT_TRUE(Take().empty());
}

TEST_F(PresetPanelTest, FocusGoesToThePanelsDome) {
    panel->CallUp(42, Panel::kHelixPresets, helix->m_WordArray);
    Click(*panel, Panel::IDC_FOCUS);
    EXPECT_EQ(Take(), Strings{"042*00~"});
}

TEST_F(PresetPanelTest, RightClicksStepTheTourNumberAndHidingShowsTheCurrentCamera) {
    CWnd* tour = panel->GetDlgItem(Panel::IDC_TOUR);
    std::string digits;
    // Five clicks from tour 1 give 2, 3, 4, 1, 2: the number wraps after 4.
    for (int i = 0; i < 5; ++i) {
        tour->SendMessage(WM_RBUTTONDOWN, 0, 0);
        std::string text;
        tour->GetWindowText(text);
        // Cuts the first five characters of the button's text and keeps the number behind them.
        digits += text.substr(5);
    }
    EXPECT_EQ(digits, "23412");
    // Cleared so that the last text found below was set by hiding the panel and not by an earlier
    // step.
    services.statusTexts.clear();
    panel->ShowWindow(SW_HIDE);
    ASSERT_FALSE(services.statusTexts.empty());
    EXPECT_EQ(services.statusTexts.back(), "Ready");
}

// For people to look at: a HelixDome's panel with a stored tour entry, selected.
TEST_F(PresetPanelTest, AHelixDomesPanelScreenshot) {
    helix->m_WordArray.SetAtGrow(5, 1310);
    panel->CallUp(42, Panel::kHelixPresets, helix->m_WordArray);
    Select(Panel::IDC_PRESETS, 5);
    // Lets pending window events, such as painting, run before the picture is taken.
    mor::afx::test::Pump();
    const std::filesystem::path file =
        std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "preset-panel.png";
    ASSERT_TRUE(panel->SaveScreenshot(file.string()));
    EXPECT_TRUE(std::filesystem::exists(file));
    // The row already holds a position, so Set is off, but its title can still be changed.
    EXPECT_TRUE(panel->GetDlgItem(Panel::IDC_SET_TITLE)->IsWindowEnabled());
    EXPECT_FALSE(panel->GetDlgItem(Panel::IDC_SET)->IsWindowEnabled());
}

} // namespace
