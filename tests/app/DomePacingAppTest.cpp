// HelixDome programming as the interface unit receives it: a title written through the title
// dialog and a tour entry of the preset panel reach the unit in order, one step per tick of the
// pacer's timer, and between ticks the GUI thread is free. The ticks are given by hand, each once
// what the tick before queued has reached the unit, so a loaded machine changes nothing that is
// checked: no gap between commands is measured.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/app/CMor3App.h"
#include "console/devices/CPresetPanel.h"
#include "console/devices/SendQueue.h"
#include "console/dialogs/cameras/CCameraTitleDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CPTZCmraSite.h"
#include "devices/InterfaceUnitProcess.h"
#include "platform/afx/ListBox.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace mor::app::test {
namespace {

using namespace std::chrono_literals;

constexpr int kDome = 6; // the sample's dome, made a HelixDome here
constexpr const char* kDomePrefix = "006";

// A command of a sequence and whether a tick of the pacer's timer comes before it.
struct Expected {
    std::string command;
    bool paced = true;
};

class DomePacing : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnUnit(m_unit, {"--record", RecordPath()}));
    }
    void TearDown() override {
        AppTest::TearDown();
        m_unit.CloseInput();
        m_unit.Wait(5000ms);
    }

    std::string RecordPath() const { return (folder() / "record.txt").string(); }
    std::string Marker() { return mor::Format("999z%02u~", unsigned(m_nextMarker++ % 100)); }
    void Queue(const std::string& command) { app->LinkSendQueue().QueueSerialCommand(command); }

    // The dome's commands the unit recorded since the last call: a marker queued now has
    // reached the unit behind them (other traffic of the console, such as its schedule's
    // macros, may come between and is left out).
    std::vector<std::string> Arrived() {
        const std::string marker = Marker();
        Queue(marker);
        std::vector<std::string> record;
        EXPECT_TRUE(mor::afx::test::PumpUntil([&] {
            record = RecordedCommands(RecordPath());
            return Contains(record, marker);
        })) << "the unit never got "
            << marker;
        auto at = std::find(record.begin(), record.end(), m_lastMarker);
        at = at == record.end() ? record.begin() : at + 1;
        std::vector<std::string> dome;
        for (; at != record.end() && *at != marker; ++at) {
            if (at->starts_with(kDomePrefix)) {
                dome.push_back(*at);
            }
        }
        m_lastMarker = marker;
        return dome;
    }

    // Starts a sequence with `start` and ticks `owner`'s pacer timer by hand: after the start
    // and after each tick exactly the commands up to the next paced one have gone out and a
    // tick is pending, until the last, after which none is.
    void StepThrough(CWnd& owner, UINT_PTR timer, const std::function<void()>& start,
                     const std::vector<Expected>& expected) {
        std::vector<std::vector<std::string>> ticks;
        for (const Expected& e : expected) {
            if (ticks.empty() || e.paced) {
                ticks.emplace_back();
            }
            ticks.back().push_back(e.command);
        }
        Arrived();
        start();
        for (size_t tick = 0; tick < ticks.size(); ++tick) {
            SCOPED_TRACE(mor::Format("tick %zu", tick));
            // The real timer would tick on its own while the event loop runs below.
            const bool pending = owner.KillTimer(timer) != FALSE;
            ASSERT_EQ(Arrived(), ticks[tick]);
            ASSERT_EQ(pending, tick + 1 < ticks.size());
            if (pending) {
                owner.SendMessage(WM_TIMER, timer, 0);
            }
        }
    }

    InterfaceUnitProcess m_unit;
    unsigned m_nextMarker = 0;
    std::string m_lastMarker;
};

TEST_F(DomePacing, ATitleGoesOutOneCharacterPerTickWhileTheConsoleKeepsAnswering) {
    // "AB" in the dome's title menu: a blank, the two letters, fourteen blanks, the menu's end.
    std::vector<Expected> expected{{"006(20~", false}, {"006(41~"}, {"006(42~"}};
    for (int i = 0; i < 14; ++i) {
        expected.push_back({"006(20~"});
    }
    expected.push_back({"006)2F~"});

    prompts->AnswerModal([&](CDialog& d) {
        d.SetDlgItemText(CCameraTitleDlg::IDC_TITLE, "AB");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CCameraTitleDlg::IDC_TITLE, EN_UPDATE), 0);
        ASSERT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        StepThrough(
            d, CCameraTitleDlg::kPaceTimer,
            [&] { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }, expected);
    });
    CCameraTitleDlg dialog(*app, app->m_pMainWnd);
    dialog.m_nAddress = kDome;
    dialog.m_nTitleKind = CCameraTitleDlg::kAreaTitle;
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(DomePacing, ATourEntryGoesOutInOrderWithTheDomesWaits) {
    CLocatorDoc* doc = app->SiteDocument();
    auto* dome = dynamic_cast<CPTZCmraSite*>(doc->m_Cameras.Get(kDome));
    ASSERT_NE(dome, nullptr);
    dome->m_Word1 = CPTZCmraSite::kHelixDomeIcon;
    dome->m_WordArray.SetAtGrow(5, 1100); // preset 5 set and titled, no tour data yet
    ASSERT_EQ(doc->CallUpDome(kDome, 0, 0, "Dome 6"), 1);
    CPresetPanel& panel = *app->PresetPanel();
    ASSERT_EQ(panel.m_nPanelMode, CPresetPanel::kHelixPresets);
    const auto select = [&](UINT id, int row) {
        panel.GetDlgItem<CListBox>(id)->SetCurSel(row);
        panel.SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), 0);
    };
    select(CPresetPanel::IDC_PRESETS, 5);
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(CPresetPanel::IDC_TOUR, BN_CLICKED), 0);
    select(CPresetPanel::IDC_DWELL, 9); // 10 s
    select(CPresetPanel::IDC_DWELL, 3); // seek speed 3

    // Tour step 4 of tour 1: the tour number and the first step go together, each further
    // step is a 22; after the menu's end the panel goes back to the preset.
    const std::vector<Expected> expected{
        {"006)2B~", false}, {"006)3C~"}, {"006)11~"}, {"006)22~", false}, {"006)22~"},
        {"006)22~"},        {"006)10~"}, {"006)15~"}, {"006)23~"},        {"006)13~"},
        {"006)23~"},        {"006)11~"}, {"006)10~"}, {"006)2F~"},        {"006E05~", false},
    };
    StepThrough(
        panel, CPresetPanel::kPaceTimer, [&] { select(CPresetPanel::IDC_DWELL, 3); }, // step 4
        expected);
}

} // namespace
} // namespace mor::app::test
