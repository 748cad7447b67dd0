// The operator's mouse on the offscreen map view of the running console: map links, cameras,
// preset icons and talk icons (their commands queued for the interface unit), the alarm
// pop-up of a pending alarm with its acknowledge and shunt, the "H1" menu of an alarm that is
// not pending, and the access acknowledge of an auxiliary site.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/AlarmState.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SendQueue.h"
#include "console/dialogs/alarms/CAlarmPopupDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/AlarmCounters.h"
#include "console/mapview/CLocatorView.h"
#include "console/services/AppFlags.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPlan.h"
#include "devices/InterfaceUnitProcess.h"
#include "platform/afx/Button.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Menu.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/win/CriticalSection.h"
#include "platform/win/SerialPort.h"

#include <QTest>

#include <chrono>

#include <string>
#include <vector>

namespace mor::app::test {
namespace {

namespace AlarmState = mor::devices::AlarmState;

constexpr int kLobbyDoor = 1;
constexpr const char* kLobbyName = "Lobby door opened. Check camera 1.";
// Points inside icons of the sample's ground floor (and the overview's link to it).
constexpr QPoint kGroundFloorLink{300, 154};
constexpr QPoint kLobbyAlarm{185, 150};
constexpr QPoint kLobbyCamera{45, 45};
constexpr QPoint kDockPreset{255, 265};
constexpr QPoint kTalkIcon{305, 375};
constexpr QPoint kLoadingBay{105, 365};
// The loading bay's contact 11 is access point 10.
constexpr int kLoadingBayPoint = 10;

class MapClicks : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        lobby = dynamic_cast<CAlarmSite*>(app->SiteDocument()->m_AlarmSites.Get(kLobbyDoor));
        ASSERT_NE(lobby, nullptr);
        NoOfAckedAlarms().store(0);
        NoOfShuntedAlarms().store(0);
    }

    QWidget* ViewWidget() const { return mor::afx::WindowWidget(view); }
    void Press(QPoint at) { QTest::mousePress(ViewWidget(), Qt::LeftButton, {}, at); }
    void Release(QPoint at) { QTest::mouseRelease(ViewWidget(), Qt::LeftButton, {}, at); }
    void Click(QPoint at) {
        Press(at);
        Release(at);
    }
    void ToGroundFloor() {
        Click(kGroundFloorLink);
        ASSERT_NE(app->SiteDocument()->m_pCurrentMap, nullptr);
        ASSERT_EQ(app->SiteDocument()->m_pCurrentMap->m_String2, "Ground Floor");
    }
    std::vector<std::string> Queued() const { return app->LinkSendQueue().Entries(); }
    uint32_t ReportState(int point) const {
        return app->AlarmStates().Get(point).value() & AlarmState::ReportState;
    }
    bool Listed(int point) const {
        mor::win::CSingleLock lock(AlarmLock());
        return app->SiteDocument()->IsActiveAlarm(static_cast<uint16_t>(point)) == 1;
    }
    void SetReportState(int point, uint32_t bits) {
        app->AlarmStates().Update(
            point, [bits](uint32_t word) { return (word & ~AlarmState::ReportState) | bits; });
    }

    CLocatorView* view = nullptr;
    CAlarmSite* lobby = nullptr;
};

TEST_F(MapClicks, AMapLinkBringsItsMapUpAndKeepsThePreviousOne) {
    const std::string start = app->SiteDocument()->m_pCurrentMap->m_String2;
    ASSERT_NO_FATAL_FAILURE(ToGroundFloor());
    EXPECT_EQ(app->LastMap(), start);
    EXPECT_EQ(view->m_pSelectedSite, nullptr) << "the selection went with the old map";
}

TEST_F(MapClicks, CamerasPresetsAndTalkIconsQueueTheirCommands) {
    ASSERT_NO_FATAL_FAILURE(ToGroundFloor());
    struct Case {
        const char* name;
        QPoint at;
        std::vector<std::string> afterPress;
        std::vector<std::string> afterRelease;
    };
    const Case cases[] = {
        {"camera to the console's monitor", kLobbyCamera, {}, {"001#00~"}},
        // Camera 3 is a HelixDome: preset 2 goes as it is.
        {"preset icon: the dome's call, then its preset", kDockPreset, {}, {"003#00~", "003E02~"}},
        // The talk icon speaks through the camera last selected (the dome now).
        {"talk icon: V held, v released", kTalkIcon, {"003V00~"}, {"003V00~", "003v00~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->LinkSendQueue().Clear();
        Press(c.at);
        EXPECT_EQ(Queued(), c.afterPress);
        Release(c.at);
        EXPECT_EQ(Queued(), c.afterRelease);
    }
    EXPECT_FALSE(view->TalkKeyHeld());
    ASSERT_NE(app->SiteDocument()->m_pLiveCamera, nullptr);
    EXPECT_EQ(app->SiteDocument()->m_pLiveCamera->m_Word2, 3);
}

TEST_F(MapClicks, APendingAlarmGoesThroughThePopUp) {
    ASSERT_NO_FATAL_FAILURE(ToGroundFloor());
    struct Case {
        const char* name;
        uint32_t state;
        UINT choice;  // the radio button pressed; 0: Cancel
        int response; // the response line picked; 0: none
        bool shuntOffered;
        uint32_t after;
        bool listed;
        std::vector<std::string> lines;
        int acked;
        int shunted;
    };
    const std::string ack = std::string("ALARM 1 Acknowl.\t") + kLobbyName;
    const std::string shunt = std::string("ALARM 1 Shunted\t") + kLobbyName;
    const uint32_t active = AlarmState::Active;
    const Case cases[] = {
        {"acknowledged while in alarm",
         active,
         CAlarmPopupDlg::IDC_ACKNOWLEDGE,
         0,
         true,
         active | AlarmState::Acknowledged,
         false,
         {ack},
         1,
         0},
        {"acknowledged once restored: the alarm ends",
         active | AlarmState::Restored,
         CAlarmPopupDlg::IDC_ACKNOWLEDGE,
         0,
         true,
         0,
         false,
         {ack},
         0,
         0},
        {"shunted with a response",
         active,
         CAlarmPopupDlg::IDC_SHUNT,
         2,
         true,
         active | AlarmState::Shunted,
         false,
         {shunt + "\t\t\t\tNote: Guard sent to check"},
         0,
         1},
        {"in trouble: no shunt offered",
         active | AlarmState::Trouble,
         CAlarmPopupDlg::IDC_ACKNOWLEDGE,
         0,
         false,
         active | AlarmState::Trouble | AlarmState::Acknowledged,
         false,
         {ack},
         1,
         0},
        {"cancelled: nothing changes", active, 0, 0, true, active, true, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetReportState(kLobbyDoor, c.state);
        app->AddActiveAlarm(kLobbyDoor);
        // The alarm brought its map up and holds it.
        app->AlarmStates().SetMapAlarm(kLobbyDoor, 3);
        NoOfAckedAlarms().store(0);
        NoOfShuntedAlarms().store(0);
        std::string caption;
        std::string instructions;
        bool shuntEnabled = false;
        prompts->AnswerModal([&](CDialog& dialog) {
            caption = dialog.GetWindowText();
            instructions = dialog.GetDlgItemText(CAlarmPopupDlg::IDC_INSTRUCTIONS);
            shuntEnabled = dialog.GetDlgItem(CAlarmPopupDlg::IDC_SHUNT)->IsWindowEnabled();
            if (c.choice == 0) {
                dialog.GetDlgItem<CButton>(IDCANCEL)->Click();
                return;
            }
            if (c.response > 0) {
                dialog.GetDlgItem<CListBox>(CAlarmPopupDlg::IDC_RESPONSE)->SetCurSel(c.response);
                dialog.SendMessage(WM_COMMAND,
                                   MAKEWPARAM(CAlarmPopupDlg::IDC_RESPONSE, LBN_SELCHANGE), 0);
            }
            dialog.GetDlgItem<CButton>(c.choice)->Click();
            dialog.GetDlgItem<CButton>(IDOK)->Click();
        });
        const size_t before = ActivityLines(*app->SiteDocument()).size();
        Click(kLobbyAlarm);
        EXPECT_EQ(caption, std::string("*ALARM*  Alarm 1"));
        EXPECT_EQ(instructions, kLobbyName);
        EXPECT_EQ(shuntEnabled, c.shuntOffered);
        EXPECT_EQ(ReportState(kLobbyDoor), c.after);
        EXPECT_EQ(Listed(kLobbyDoor), c.listed);
        const std::vector<std::string> all = ActivityLines(*app->SiteDocument());
        EXPECT_EQ(
            std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            c.lines);
        EXPECT_EQ(NoOfAckedAlarms().load(), c.acked);
        EXPECT_EQ(NoOfShuntedAlarms().load(), c.shunted);
        EXPECT_EQ(view->m_pSelectedSite, nullptr);
        // Answered, it lets the map go: the next alarm that shows its map brings it up.
        EXPECT_EQ(app->AlarmStates().MapAlarm(),
                  c.choice == 0 ? kLobbyDoor : mor::devices::AlarmStateTable::NoMapAlarm);
        app->RemoveActiveAlarm(kLobbyDoor);
    }
}

TEST_F(MapClicks, AnAlarmThatIsNotPendingOpensTheH1Menu) {
    ASSERT_NO_FATAL_FAILURE(ToGroundFloor());
    SetReportState(kLobbyDoor, AlarmState::Active | AlarmState::Acknowledged);
    const size_t menus = prompts->Menus().size();
    prompts->AnswerMenu(0);
    Click(kLobbyAlarm);
    ASSERT_EQ(prompts->Menus().size(), menus + 1);
    const CMenu* menu = prompts->Menus().back().menu;
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> ids;
    for (const CMenu::Item& item : menu->Items()) {
        ids.push_back(item.id);
    }
    EXPECT_EQ(ids, (std::vector<UINT>{32843, 32844, 32845, 32846, 32847, 32848, 32888}));
    EXPECT_TRUE(prompts->Dialogs().empty() || prompts->Dialogs().back() != CAlarmPopupDlg::IDD);
    EXPECT_EQ(view->m_pSelectedSite, lobby) << "the H1 commands act on it";

    // A command chosen there reaches the view through the main frame.
    prompts->AnswerMenu(CLocatorView::ID_ALARM_SHUNT);
    Click(kLobbyAlarm);
    EXPECT_EQ(ReportState(kLobbyDoor), AlarmState::Active | AlarmState::Shunted);
    EXPECT_EQ(ActivityLines(*app->SiteDocument()).back(),
              std::string("ALARM 1 Shunted\t") + kLobbyName);
}

TEST_F(MapClicks, ARightClickedCameraWithARecorderOffersTheMonitorScreenAndPlayback) {
    ASSERT_NO_FATAL_FAILURE(ToGroundFloor());
    const size_t menus = prompts->Menus().size();
    prompts->AnswerMenu(0);
    QTest::mousePress(ViewWidget(), Qt::RightButton, {}, kLobbyCamera);
    ASSERT_EQ(prompts->Menus().size(), menus + 1);
    std::vector<std::string> texts;
    for (const CMenu::Item& item : prompts->Menus().back().menu->Items()) {
        texts.push_back(item.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"MonitorScreen", "Vorn Playback"}));
    EXPECT_EQ(view->m_pRightClickedCamera, app->SiteDocument()->m_Cameras.Get(1));
}

TEST_F(MapClicks, TheMonitorScreensLeaveIconGoesBackToTheMapAndItsLiveVideo) {
    CLocatorDoc& doc = *app->SiteDocument();
    ASSERT_NE(doc.m_pCurrentMap, nullptr);
    doc.m_MonitorScreen.AddTail(new CSite({300, 300}, "", 95, 0, "monitormap", "", "", 0, 0, 17));
    app->SetMonitorPlanMode(1);
    doc.m_pCurrentList = &doc.m_MonitorScreen;
    doc.m_pLiveCamera = dynamic_cast<CBaseCameraSite*>(doc.m_Cameras.Get(7));
    ASSERT_NE(doc.m_pLiveCamera, nullptr);
    SetAppFlags(AppFlag::VideoShownOnMonitorScreen);
    Click({305, 305});
    EXPECT_EQ(app->InMonitorPlanMode(), 0);
    EXPECT_EQ(doc.m_pCurrentList, &doc.m_pCurrentMap->m_SiteList);
    EXPECT_FALSE(TestAppFlags(AppFlag::VideoShownOnMonitorScreen));
    EXPECT_EQ(app->VideoMode(), 2) << "the camera's live video is back";
}

TEST_F(MapClicks, AnAccessPointIsAcknowledgedByAClickOnItsSite) {
    ASSERT_NO_FATAL_FAILURE(ToGroundFloor());
    SetReportState(kLoadingBayPoint, AlarmState::Active | AlarmState::ReportedOn);
    app->AddActiveAlarm(kLoadingBayPoint);
    Click(kLoadingBay);
    EXPECT_EQ(ReportState(kLoadingBayPoint), AlarmState::ReportedOn);
    EXPECT_FALSE(Listed(kLoadingBayPoint));
    EXPECT_EQ(ActivityLines(*app->SiteDocument()).back(), "Access 10 Acknowl.\tLoading bay door");
    // In trouble it stays, acknowledged and counted.
    SetReportState(kLoadingBayPoint, AlarmState::Active | AlarmState::Trouble);
    Click(kLoadingBay);
    EXPECT_EQ(ReportState(kLoadingBayPoint),
              AlarmState::Active | AlarmState::Trouble | AlarmState::Acknowledged);
    EXPECT_EQ(NoOfAckedAlarms().load(), 1);
}

// The whole road of an alarm, with the simulated interface unit (the program) at the other
// end of a pty: what the console sends it is read from its record.
class AlarmRoad : public MapClicks {
protected:
    void SetUp() override {
        using namespace std::chrono_literals;
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(
            StartAsOperatorOnUnit(m_unit, {"--record", RecordPath()},
                                  [this](const std::string& port) { BeforeStart(port); }));
        view = app->MapView();
        ASSERT_NE(view, nullptr);
    }

    void TearDown() override {
        using namespace std::chrono_literals;
        AppTest::TearDown();
        m_unit.CloseInput();
        m_unit.Wait(5000ms);
    }

    // What happens at the unit once it runs and before the console starts; `port` is the
    // console's end of the line.
    virtual void BeforeStart(const std::string& port) {}

    std::string RecordPath() const { return (folder() / "record.txt").string(); }

    // The unit sends a frame.
    void UnitSends(const std::string& frame) { ASSERT_TRUE(m_unit.Send("frame " + frame)); }

    // The commands the unit has recorded, without their times.
    std::vector<std::string> Recorded() const { return RecordedCommands(RecordPath()); }

    // Pumps the console until the unit has recorded `command` (bounded).
    ::testing::AssertionResult UnitReceives(const std::string& command) {
        if (mor::afx::test::PumpUntil([&] { return Contains(Recorded(), command); })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the unit got " << ::testing::PrintToString(Recorded());
    }

    InterfaceUnitProcess m_unit;
};

TEST_F(AlarmRoad, AnAlarmFromTheUnitIsActedOnBlinksAndEndsWhenAcknowledged) {
    using namespace std::chrono_literals;
    UnitSends("@V001");
    // The link answers the frame, lists the alarm and brings its map up.
    EXPECT_TRUE(UnitReceives("001+01~"));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Listed(kLobbyDoor); }));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
        return app->SiteDocument()->m_pCurrentMap &&
               app->SiteDocument()->m_pCurrentMap->m_String2 == "Ground Floor";
    }));
    // The idle pass records it and calls the lobby camera to the console's monitor.
    app->OnIdle(0);
    EXPECT_TRUE(UnitReceives("001#00~"));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return view->IsBlinking(kLobbyDoor); }));
    // The door closes again; the alarm waits for the operator.
    UnitSends("@W001");
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return (ReportState(kLobbyDoor) & AlarmState::Restored) != 0; }));
    app->OnIdle(0);
    EXPECT_TRUE(Listed(kLobbyDoor));

    prompts->AnswerModal([](CDialog& dialog) { dialog.GetDlgItem<CButton>(IDOK)->Click(); });
    Click(kLobbyAlarm);
    EXPECT_FALSE(Listed(kLobbyDoor));
    EXPECT_EQ(ReportState(kLobbyDoor) & (AlarmState::Active | AlarmState::Restored), 0u)
        << "acknowledged once restored, the alarm is over";
    EXPECT_TRUE(InOrder(ActivityLines(*app->SiteDocument()),
                        {std::string("ALARM 1 On\t") + kLobbyName,
                         std::string("ALARM 1 Off\t") + kLobbyName,
                         std::string("ALARM 1 Acknowl.\t") + kLobbyName}));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return !view->IsBlinking(kLobbyDoor); }));
}

// The lobby door opened while the console was down: the unit reported it to nobody and holds it.
class AlarmHeldAtStart : public AlarmRoad {
protected:
    void BeforeStart(const std::string& port) override {
        using namespace std::chrono_literals;
        // Read as the console that was closed would have: then the report is surely gone
        // before the new console opens the line.
        auto line = mor::win::SerialPort::Open(port);
        ASSERT_TRUE(line.ok()) << line.error().message;
        ASSERT_TRUE(m_unit.Send("frame @V001"));
        std::string seen;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (seen.find("@V001") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::byte buffer[64];
            auto got = line.value().ReadSome(buffer, 100ms);
            ASSERT_TRUE(got.ok()) << got.error().message;
            seen.append(reinterpret_cast<const char*>(buffer), got.value());
        }
        ASSERT_NE(seen.find("@V001"), std::string::npos) << seen;
    }
};

TEST_F(AlarmHeldAtStart, IsAskedForListedAndBlinksAfterTheStartUpLogin) {
    // Nobody presses anything: the start-up login's state request reaches the unit once the
    // line is open, and the unit reports what it holds.
    EXPECT_TRUE(UnitReceives("000+63~"));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Listed(kLobbyDoor); }));
    EXPECT_TRUE(UnitReceives("001+01~"));
    app->OnIdle(0);
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return view->IsBlinking(kLobbyDoor); }));
    EXPECT_TRUE(
        Contains(ActivityLines(*app->SiteDocument()), std::string("ALARM 1 On\t") + kLobbyName));
}

} // namespace
} // namespace mor::app::test
