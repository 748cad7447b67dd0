// The top bar's buttons on the sample site with scripted windows: the map list's choices, a
// video map's commands at the unit, programming mode entered once, the Pending button's port
// diagnostics and the still capture's record.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/dialogs/maps/CMapListDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Format.h"

#include <QTest>

#include <algorithm>
#include <chrono>

namespace mor::app::test {
namespace {

using namespace std::chrono_literals;
using Kind = ConsoleDialogs::MapChoice::Kind;

// The tests run the console as the operator on the sample site, press top bar buttons by sending
// the bar their command messages, and compare the document, logs and prompts before and after.
// Dialogs are replaced by hooks in the frame's m_dialogs, so a press runs through the real handler
// but gets its answer from the test. For the map list, PickMap stores the answer in nextChoice and
// the hook installed by SetUp hands it over during the press. A test that needs another dialog
// must install its hook, or queue its prompt answer, before pressing.
class TopBarTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnSampleSite());
        frame = app->MainFrame();
        doc = app->SiteDocument();
        ASSERT_NE(doc->m_pCurrentMap, nullptr);
        // Entries that are not a CPlan are passed over. With several candidates the last one in
        // the map's iteration order wins, so tests may rely only on it differing from the current
        // map.
        for (const auto& [name, plan] : doc->m_Plans) {
            if (dynamic_cast<CPlan*>(plan) && name != Current()) {
                other = name;
            }
        }
        ASSERT_FALSE(other.empty());
        // The hook captures the fixture and reads nextChoice when the button is pressed, so one
        // installation serves each later PickMap.
        frame->m_dialogs.mapList = [this](const std::string& previous,
                                          ConsoleDialogs::MapChoice& choice) {
            offeredPrevious.push_back(previous);
            choice = nextChoice;
            return IDOK;
        };
    }

    // SendMessage returns only after the bar has handled the click, so callers can check the
    // result at once.
    void Press(UINT button) {
        app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }
    void PickMap(Kind kind, const std::string& picked = {}) {
        nextChoice = {kind, picked, {}};
        Press(CTopBar::IDC_MAPS);
    }
    // Reads the document afresh on each call, and gives an empty string when no map is current.
    std::string Current() const {
        return doc->m_pCurrentMap ? doc->m_pCurrentMap->GetString2() : "";
    }
    // Counts lines equal to the whole text; a line that merely contains it does not count.
    int Count(const std::vector<std::string>& lines, const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    CMainFrame* frame = nullptr;
    CLocatorDoc* doc = nullptr;
    std::string other;
    ConsoleDialogs::MapChoice nextChoice;
    std::vector<std::string> offeredPrevious;
};

// With maps first and other: picking other makes first the last map, Previous returns to first and
// makes other the last map, and a second Previous goes to other again. That third opening is the
// one whose offered name is checked.
TEST_F(TopBarTest, PreviousSwapsTheCurrentAndThePreviousMap) {
    const std::string first = Current();
    PickMap(Kind::Picked, other);
    EXPECT_EQ(Current(), other);
    EXPECT_EQ(app->LastMap(), first);
    PickMap(Kind::Previous);
    EXPECT_EQ(Current(), first);
    PickMap(Kind::Previous);
    EXPECT_EQ(Current(), other);
    // The list offered the map to go back to.
    EXPECT_EQ(offeredPrevious.back(), other);
    // A name the document does not hold changes nothing.
    PickMap(Kind::Picked, "no such map");
    EXPECT_EQ(Current(), other);
}

TEST_F(TopBarTest, TheCurrentMapPickedAgainEndsOnlyFullScreenVideo) {
    const std::string first = Current();
    // A marker name no map change would produce: it survives the first pick of the current map,
    // and is replaced by the map's own name once that pick has ended video mode 1.
    app->NoteLastMap("kept");
    PickMap(Kind::Picked, first);
    EXPECT_EQ(app->LastMap(), "kept");
    app->SetVideoMode(1);
    PickMap(Kind::Picked, first);
    EXPECT_EQ(app->VideoMode(), 0);
    EXPECT_EQ(Current(), first);
    EXPECT_EQ(app->LastMap(), first);
}

// The preset sits in the high byte of the plan's word: (5 << 8) | 1 is 1281, and the caption shows
// 1281 >> 8 = 5.
TEST_F(TopBarTest, AVideoMapCallsItsCameraToTheMonitorThenToItsPreset) {
    // Camera 12, preset 5.
    doc->m_Plans.SetAt("Gate video", new CPlan(CPoint(0, 0), "", 12, 0, "Gate video", "", "", 0,
                                               (5 << 8) | 1, CPlan::kTypeTag));
    std::vector<std::pair<std::string, bool>> shown;
    frame->m_dialogs.showFullVideo = [&](const std::string& caption, bool still) {
        shown.emplace_back(caption, still);
    };
    PickMap(Kind::Picked, "Gate video");
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{
                         {"Video Map, Camera 12, Preset 5", false}}));
    // The unit receives the call and then the preset, one after the other.
    std::string received;
    // A read may return only part of a command, so the pieces are collected until the whole preset
    // command is in. A read that fails or times out adds nothing and the loop tries again.
    ASSERT_TRUE(afx::test::PumpUntil([&] {
        std::array<std::byte, 256> buffer{};
        const auto count = UnitPort().ReadSome(buffer, 20ms);
        if (count.ok()) {
            received.append(reinterpret_cast<const char*>(buffer.data()), count.value());
        }
        return received.find("012E05~") != std::string::npos;
    }));
    const size_t preset = received.find("012E05~");
    // Commands here are seven characters long. Without this check a smaller position would wrap
    // round in the unsigned subtraction below.
    ASSERT_GE(preset, 7u);
    const std::string call = received.substr(preset - 7, 7);
    // Only the kind of the command is checked, by its fourth character; the camera and monitor
    // numbers around it are left open.
    EXPECT_EQ(call[3], '#') << call;
}

TEST_F(TopBarTest, ProgramInitialisesTheAlarmsOnlyTheFirstTime) {
    // The operator of the sample does not program: the right is lent for this.
    app->CurrentUser()->m_Rights.SetAt("Program Button", "Program Button");
    Press(CTopBar::IDC_PROGRAM);
    Press(CTopBar::IDC_PROGRAM);
    EXPECT_EQ(app->InProgrammingMode(), 1);
    EXPECT_TRUE(frame->m_wndSiteBar.IsVisible());
    EXPECT_EQ(Count(ActivityLines(*doc), "Programming mode"), 1);
    // Both presses open the menu.
    EXPECT_EQ(prompts->Menus().size(), 2u);
}

TEST_F(TopBarTest, PendingLogsThePortOnlyWithAlarmDiagnostics) {
    struct Case {
        int alarmdiag;
        int testing;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.alarmdiag);
        // Written while the console is already running, so the press has to pick up the setting
        // without a restart.
        WriteProfile("settings", "alarmdiag", c.alarmdiag);
        const std::vector<std::string> before = LogLines();
        Press(CTopBar::IDC_PENDING);
        const std::vector<std::string> after = LogLines();
        // Keeps just the lines this press added, so the second case does not count those of the
        // first.
        const std::vector<std::string> added(after.begin() + static_cast<long>(before.size()),
                                             after.end());
        EXPECT_EQ(Count(added, "Testing Serial port"), c.testing);
        // The port is open: it can be asked.
        EXPECT_EQ(Count(added, "Error in ClearCommError"), 0);
    }
}

TEST_F(TopBarTest, PendingListsTheActiveAlarmsAndGoesToTheMapChosen) {
    const std::string first = Current();
    std::vector<std::vector<int>> listed;
    // The hook answers IDOK with another map both times, yet the first press must stay on the
    // current map: with an empty list the answer is not followed.
    frame->m_dialogs.activeAlarms = [&](ConsoleDialogs::ActiveAlarms& list) {
        listed.push_back(list.alarms);
        list.map = other;
        return IDOK;
    };
    app->TopBar()->m_bFlash = 1;
    // No alarm: the list is empty, and the flash ends.
    Press(CTopBar::IDC_PENDING);
    EXPECT_EQ(app->TopBar()->m_bFlash, 0);
    EXPECT_EQ(Current(), first);
    ASSERT_TRUE(app->AddActiveAlarm(1));
    Press(CTopBar::IDC_PENDING);
    EXPECT_EQ(listed, (std::vector<std::vector<int>>{{}, {1}}));
    EXPECT_EQ(Current(), other);
    EXPECT_EQ(app->LastMap(), first);
    // The modal state must be back at zero after the dialog closes.
    EXPECT_EQ(ConsoleModal().load(), 0);
    app->RemoveActiveAlarm(1);
}

TEST_F(TopBarTest, OnlyASavedStillIsRecorded) {
    CObject* found = nullptr;
    ASSERT_TRUE(doc->m_Cameras.Lookup(1, found));
    auto* camera = dynamic_cast<CBaseCameraSite*>(found);
    ASSERT_NE(camera, nullptr);
    doc->m_pLiveCamera = camera;
    // The Capture button works while live video shows.
    app->SetVideoMode(2);
    bool saves = false;
    // Captures saves by reference, so flipping the variable changes the answer of the next press
    // without a new hook.
    frame->m_dialogs.saveStill = [&](const std::tm&) { return saves; };
    const std::string recorded =
        mor::Format("Video Capture\tCamera %u", unsigned(camera->GetWord2()));
    Press(CTopBar::IDC_CAPTURE);
    EXPECT_EQ(Count(ActivityLines(*doc), recorded), 0);
    ASSERT_FALSE(prompts->Messages().empty());
    EXPECT_EQ(prompts->Messages().back().text, "Cannot Create Capture File");
    saves = true;
    Press(CTopBar::IDC_CAPTURE);
    EXPECT_EQ(Count(ActivityLines(*doc), recorded), 1);
    // The camera belongs to the document's collection and was only borrowed as the live one, so
    // the pointer is cleared before the fixture is torn down.
    doc->m_pLiveCamera = nullptr;
}

// The Help button has two roles: while a capture file shows it reads "Close Cap." and a press
// closes the file without opening a menu; the next press opens the help menu as usual.
TEST_F(TopBarTest, AStillFromTheEventsIsClosedByTheHelpButton) {
    frame->m_dialogs.events = [](const std::string& file, const std::filesystem::path&,
                                 std::string& capture) {
        EXPECT_TRUE(file.empty());
        capture = "c:\\korvan32\\capture\\oper\\04\\18093000.tga";
        return ConsoleDialogResult::ShowCapture;
    };
    Press(CTopBar::IDC_EVENTS);
    EXPECT_TRUE(frame->m_bShowCaptureFile);
    EXPECT_EQ(app->TopBar()->GetDlgItemText(CTopBar::IDC_HELP), "Close Cap.");
    Press(CTopBar::IDC_HELP);
    EXPECT_FALSE(frame->m_bShowCaptureFile);
    EXPECT_EQ(app->TopBar()->GetDlgItemText(CTopBar::IDC_HELP), "Help");
    EXPECT_TRUE(prompts->Menus().empty());
    Press(CTopBar::IDC_HELP);
    EXPECT_EQ(prompts->Menus().size(), 1u);
}

TEST_F(TopBarTest, TheMapsButtonOffersTheOperatorsMapsAndGoesToTheOneClicked) {
    // This replaces the hook from SetUp, so nextChoice plays no part in this test.
    app->PlugSetupDialogs(*frame); // the console's own map list
    std::vector<std::string> expected;
    for (const auto& [name, plan] : doc->m_Plans) {
        if (dynamic_cast<CPlan*>(plan) && name != CLocatorDoc::kMonitorMapKey) {
            expected.push_back(name);
        }
    }
    // The comparison below covers order as well as content, so the list box must show the names
    // sorted.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> offered;
    prompts->AnswerModal([&](CDialog& dialog) {
        auto* maps = dialog.GetDlgItem<CListBox>(CMapListDlg::IDC_MAPS);
        ASSERT_NE(maps, nullptr) << "dialog " << dialog.GetTemplateId();
        for (int i = 0; i < maps->GetCount(); ++i) {
            offered.push_back(maps->GetText(i));
        }
        maps->SetCurSel(maps->FindStringExact(-1, other));
        // Selecting from code does not notify the dialog, so the notification a click would cause
        // is sent by hand. It alone makes the choice; OK is never pressed.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CMapListDlg::IDC_MAPS, LBN_SELCHANGE), 0);
    });
    const std::string first = Current();
    Press(CTopBar::IDC_MAPS);
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(Current(), other);
    EXPECT_EQ(app->LastMap(), first);
}

// A click on the bar (a greyed button or its background), then Enter or Escape: the bar
// stays up and its Login button still logs in.
TEST_F(TopBarTest, EnterAndEscapeLeaveTheBarUpAndItsLoginButtonWorking) {
    app->LogOut();
    CTopBar* bar = app->TopBar();
    QWidget* background = mor::afx::WindowWidget(bar);
    CWnd* maps = bar->GetDlgItem(CTopBar::IDC_MAPS);
    ASSERT_NE(maps, nullptr);
    ASSERT_FALSE(maps->IsWindowEnabled()) << "greyed while nobody is logged in";
    QWidget* greyed = mor::afx::WindowWidget(maps);
    ASSERT_TRUE(background->isVisible());
    struct Case {
        const char* name;
        QWidget* target;
        Qt::Key key;
    };
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so each needs its
    // own case.
    const Case cases[] = {
        {"Escape on a greyed button", greyed, Qt::Key_Escape},
        {"Enter on a greyed button", greyed, Qt::Key_Return},
        {"Escape on the background", background, Qt::Key_Escape},
        {"Enter on the background", background, Qt::Key_Return},
        {"the keypad's Enter on the background", background, Qt::Key_Enter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(c.target, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClick(c.target, c.key);
        // Events still queued are handled first, so a close that was merely posted would show in
        // the checks.
        mor::afx::test::Pump();
        EXPECT_TRUE(background->isVisible());
        EXPECT_TRUE(bar->IsWindowVisible());
    }
    EXPECT_FALSE(app->UserLoggedIn());
    // The answer must be queued before the click, because the login prompt is answered while the
    // click is being handled.
    AnswerLogin("admin", "korvane");
    QTest::mouseClick(mor::afx::WindowWidget(bar->GetDlgItem(CTopBar::IDC_LOGIN)), Qt::LeftButton);
    EXPECT_TRUE(app->UserLoggedIn());
    EXPECT_EQ(bar->GetDlgItemText(CTopBar::IDC_LOGIN), "Logout");
    EXPECT_TRUE(maps->IsWindowEnabled());
}

} // namespace
} // namespace mor::app::test
