// HelixDome programming as the interface unit receives it: a title written through the title
// dialog and a tour entry of the preset panel reach the unit in order, the dome's 250 ms between
// commands, while the GUI thread keeps handling what is posted to the main frame.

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

// A command of a sequence and whether the dome's wait comes before it.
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

    // What the unit recorded after the first marker for the dome (other traffic of the console,
    // such as its schedule's macros, may come between) and the posted marker, with the unit's
    // times; with `all`, the rest too.
    std::vector<TimedCommand> Sent(bool all = false) const {
        const std::vector<TimedCommand> record = TimedRecordedCommands(RecordPath());
        auto at = std::find_if(record.begin(), record.end(),
                               [&](const TimedCommand& c) { return c.command == m_first; });
        std::vector<TimedCommand> sent;
        for (at = at == record.end() ? at : at + 1; at != record.end(); ++at) {
            if (all || at->command.starts_with(kDomePrefix) || at->command == m_posted) {
                sent.push_back(*at);
            }
        }
        return sent;
    }

    // Queues the first marker: the sequence started next comes after it.
    void Begin() {
        m_first = Marker();
        Queue(m_first);
    }
    // Runs the event loop while the sequence of `count` commands goes out: once the unit has
    // its first command a task posted to the main frame queues the posted marker, which can
    // reach the unit before the sequence's end only when the GUI thread was free meanwhile.
    void WhileRunning(size_t count) {
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return !Sent().empty(); }));
        m_posted = Marker();
        app->PostGuiTask([this, marker = m_posted] { Queue(marker); });
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Sent().size() >= count + 1; }))
            << ::testing::PrintToString(Commands(Sent()));
    }
    // Checks what reached the unit between the first marker and one queued now.
    void Check(const std::vector<Expected>& expected) {
        const std::string last = Marker();
        Queue(last);
        ASSERT_TRUE(
            mor::afx::test::PumpUntil([&] { return Contains(Commands(Sent(true)), last); }));
        std::vector<TimedCommand> got = Sent();
        const auto posted = std::find_if(
            got.begin(), got.end(), [&](const TimedCommand& c) { return c.command == m_posted; });
        ASSERT_NE(posted, got.end()) << "the posted task never ran";
        EXPECT_TRUE(posted + 1 != got.end()) << "the posted task waited for the whole sequence";
        got.erase(posted);

        std::vector<std::string> commands;
        for (const Expected& e : expected) {
            commands.push_back(e.command);
        }
        ASSERT_EQ(Commands(got), commands);
        // The pacer keeps 250 ms between queuing two commands; the serial thread takes each
        // from the queue on its next pass and the unit stamps it when read, so a gap at the
        // unit may come out a little shorter: 200 ms allows for that jitter and still fails
        // when two commands come out together.
        for (size_t i = 1; i < got.size(); ++i) {
            SCOPED_TRACE(
                mor::Format("%s after %s", got[i].command.c_str(), got[i - 1].command.c_str()));
            ASSERT_GE(got[i].ms, 0);
            if (expected[i].paced) {
                EXPECT_GE(got[i].ms - got[i - 1].ms, 200);
            }
        }
    }

    static std::vector<std::string> Commands(const std::vector<TimedCommand>& timed) {
        std::vector<std::string> commands;
        for (const TimedCommand& c : timed) {
            commands.push_back(c.command);
        }
        return commands;
    }

    InterfaceUnitProcess m_unit;
    unsigned m_nextMarker = 0;
    std::string m_first;
    std::string m_posted;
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
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        WhileRunning(expected.size());
    });
    CCameraTitleDlg dialog(*app, app->m_pMainWnd);
    dialog.m_nAddress = kDome;
    dialog.m_nTitleKind = CCameraTitleDlg::kAreaTitle;
    Begin();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    Check(expected);
}

TEST_F(DomePacing, ATourEntryGoesOutInOrderWithTheDomesWaits) {
    CLocatorDoc* doc = app->m_pDoc;
    auto* dome = dynamic_cast<CPTZCmraSite*>(doc->m_Cameras.Get(kDome));
    ASSERT_NE(dome, nullptr);
    dome->m_Word1 = CPTZCmraSite::kHelixDomeIcon;
    dome->m_WordArray.SetAtGrow(5, 1100); // preset 5 set and titled, no tour data yet
    ASSERT_EQ(doc->CallUpDome(kDome, 0, 0, "Dome 6"), 1);
    CPresetPanel& panel = *app->m_pPresetPanel;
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
    Begin();
    select(CPresetPanel::IDC_DWELL, 3); // tour step 4
    WhileRunning(expected.size());
    Check(expected);
}

} // namespace
} // namespace mor::app::test
