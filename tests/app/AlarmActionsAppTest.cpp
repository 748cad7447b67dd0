// An alarm's programmed actions on the running console (the commands queued for the interface
// unit, in their order), the map an alarm brings up, the interface modules' reports in the top
// bar's list, and the Pending button's alarm diagnostics.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "console/devices/AlarmState.h"
#include "console/devices/MacroCommandTable.h"
#include "console/devices/SendQueue.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"

#include <string>
#include <vector>

namespace mor::app::test {
namespace {

namespace AlarmState = mor::devices::AlarmState;

// The sample's alarm 1 on the ground floor; camera 1 is the lobby's, camera 3 the corridor dome.
constexpr int kLobbyDoor = 1;

class AlarmActions : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Macros go as one entry each.
        WriteProfile("Settings", "macrodelay", 0);
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        lobby = dynamic_cast<CAlarmSite*>(app->SiteDocument()->m_AlarmSites.Get(kLobbyDoor));
        ASSERT_NE(lobby, nullptr);
        ASSERT_EQ(app->CommandTemplatesAddress(), 0) << "the console shows monitor 1";
    }

    std::vector<std::string> Queued() { return app->LinkSendQueue().Entries(); }

    CLocatorView* view = nullptr;
    CAlarmSite* lobby = nullptr;
};

TEST_F(AlarmActions, EachProgrammedActionQueuesItsCommandsInOrder) {
    // The first switcher function that has a command; an alarm names it by its number + 1.
    int function = 0;
    while (function < mor::devices::MacroFunctionCount &&
           mor::devices::MacroCommandLetter(function) == ' ') {
        ++function;
    }
    ASSERT_LT(function, mor::devices::MacroFunctionCount);
    const char functionLetter = mor::devices::MacroCommandLetter(function);
    const auto functionCode = static_cast<uint16_t>(function + 1);
    struct Case {
        const char* name;
        uint16_t camera; // m_Word4: camera number + 1
        uint16_t callUp, monitor, preset, function;
        uint32_t callTableEntry; // of the camera: receiver + 1, macro in the high half
        std::vector<std::string> commands;
        bool becomesCurrent;
    };
    const Case cases[] = {
        {"camera to the console's monitor", 2, 1, 1, 0, 0, 0, {"001#00~"}, true},
        {"camera to another monitor", 2, 1, 3, 0, 0, 0, {"001#02~"}, false},
        {"through its receiver, then its macro",
         2,
         1,
         1,
         0,
         0,
         (1u << 16) | 5,
         {"004#00~", "001R01~001M02~"},
         true},
        {"macro only, without a camera", 0, 1, 1, 0, 514, 0, {"A01U00~"}, false},
        {"a macro beyond the list does nothing", 0, 0, 0, 0, 515, 0, {}, false},
        {"dome to preset", 4, 1, 2, 2, 0, 0, {"003#01~", "003E01~"}, false},
        {"preset 0 sends no preset", 4, 1, 2, 0, 0, 0, {"003#01~"}, false},
        {"switcher function before the call",
         2,
         1,
         2,
         0,
         functionCode,
         0,
         {std::string("001") + functionLetter + "00~", "001#01~"},
         false},
        {"a camera that does not exist calls nothing", 101, 1, 1, 3, 0, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->LinkSendQueue().Clear();
        app->SiteDocument()->m_pLiveCamera = nullptr;
        app->BuildCameraRecorderTable();
        AppTestAccess::CameraCalls(*app)[1] = c.callTableEntry;
        lobby->m_Word4 = c.camera;
        lobby->SetWord(c.callUp, 4);
        lobby->SetWord(c.monitor, 5);
        lobby->SetWord(c.preset, 8);
        lobby->SetWord(c.function, 9);
        view->DoActionOnAlarm(lobby);
        EXPECT_EQ(Queued(), c.commands);
        EXPECT_EQ(app->SiteDocument()->m_pLiveCamera != nullptr, c.becomesCurrent);
    }
    EXPECT_TRUE(Contains(LogLines(), "No camera in DoActionOnAlarm"));
}

TEST_F(AlarmActions, AnAlarmReportedOnRunsItsActionsOnceInTheIdlePass) {
    app->LinkSendQueue().Clear();
    app->AlarmStates().SetBits(kLobbyDoor, AlarmState::ReportedOn | AlarmState::ReportedOff |
                                               AlarmState::Active | AlarmState::Restored);
    app->OnIdle(0);
    EXPECT_EQ(Queued(), std::vector<std::string>{"001#00~"});
    app->OnIdle(0);
    EXPECT_EQ(Queued(), std::vector<std::string>{"001#00~"}) << "the reports are consumed";
    // A contact that asks for an alarm call sends it to its camera after the actions.
    app->LinkSendQueue().Clear();
    lobby->SetWord(1, 3);
    app->AlarmStates().SetBits(kLobbyDoor, AlarmState::ReportedOn);
    app->OnIdle(0);
    EXPECT_EQ(Queued(), (std::vector<std::string>{"001#00~", "001.00~"}));
    lobby->SetWord(0, 3);
    // An end and a report again since the last pass: the report's actions, as any report's.
    app->LinkSendQueue().Clear();
    app->AlarmStates().SetBits(kLobbyDoor, AlarmState::ReportedOn | AlarmState::ReportedOff |
                                               AlarmState::ReportedOffOn);
    app->OnIdle(0);
    EXPECT_EQ(Queued(), std::vector<std::string>{"001#00~"});
    // Deferred actions wait for the operator.
    app->LinkSendQueue().Clear();
    app->AlarmStates().SetBits(kLobbyDoor, AlarmState::ReportedOn | AlarmState::DeferredActions);
    app->OnIdle(0);
    EXPECT_TRUE(Queued().empty());
}

// The live video an alarm calls to the console's monitor leaves the alarm's icon in sight: the
// window stays where it opens when it misses the icon, else it goes to the first corner of the
// map area (top right, top left, bottom right, bottom left) where it does.
TEST_F(AlarmActions, AnAlarmsLiveVideoLeavesItsIconInSight) {
    CWnd& video = app->MainFrame()->m_wndVideo;
    CRect area;
    view->GetClientRect(&area);
    view->ClientToScreen(&area);
    // Camera 1 (the lobby's) to the console's monitor, nothing else.
    lobby->m_Word4 = 2;
    lobby->SetWord(1, 4);
    lobby->SetWord(1, 5);
    lobby->SetWord(0, 8);
    lobby->SetWord(0, 9);
    // The video opens where the current map keeps it: here its top left.
    ASSERT_NE(app->SiteDocument()->m_pCurrentMap, nullptr);
    app->SiteDocument()->m_pCurrentMap->m_Location = CPoint(0, 0);
    const CSize icon(24, 24);
    // The window after the alarm's actions with the icon's top-left at `at` on the screen.
    auto videoFor = [&](CPoint at) {
        app->ShowMapWindow();
        app->SiteDocument()->m_pLiveCamera = nullptr;
        lobby->m_Location = CPoint(at.x - area.left, at.y - area.top);
        view->DoActionOnAlarm(lobby);
        EXPECT_TRUE(video.IsWindowVisible());
        CRect window;
        video.GetWindowRect(&window);
        return window;
    };
    auto covers = [&](const CRect& window, CPoint at) {
        CRect overlap;
        return overlap.IntersectRect(window, CRect(at, icon)) != FALSE;
    };
    const CRect opened = videoFor(CPoint(area.right + 100, area.bottom + 100));
    const CSize size = opened.Size();
    const CPoint corners[] = {
        {area.right - size.cx, area.top},
        {area.left, area.top},
        {area.right - size.cx, area.bottom - size.cy},
        {area.left, area.bottom - size.cy},
    };
    auto firstClear = [&](CPoint at) {
        for (const CPoint& corner : corners) {
            if (!covers(CRect(corner, size), at)) {
                return corner;
            }
        }
        return opened.TopLeft();
    };
    struct Case {
        const char* name;
        CPoint icon;
        CPoint expected;
    };
    const CPoint underTheWindow = opened.CenterPoint();
    // Under the window where it opens, and between the two top corners.
    const CPoint underTheTopCorners(area.left + area.Width() / 2 - 12, opened.top + 4);
    const Case cases[] = {
        {"clear of the window: it stays where it opens", CPoint(area.right + 100, area.top),
         opened.TopLeft()},
        {"under the window: the first corner clear of it", underTheWindow,
         firstClear(underTheWindow)},
        {"under the top corners: a bottom corner", underTheTopCorners,
         firstClear(underTheTopCorners)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CRect window = videoFor(c.icon);
        EXPECT_EQ(window.TopLeft(), c.expected);
        EXPECT_EQ(window.Size(), size);
        if (area.PtInRect(c.icon)) {
            EXPECT_FALSE(covers(window, c.icon)) << "the alarm's icon stays in sight";
        }
    }
    for (const CPoint& covered : {underTheWindow, underTheTopCorners}) {
        EXPECT_TRUE(covers(opened, covered)) << "the case covers the icon where it opens";
    }
}

TEST_F(AlarmActions, AnAlarmBringsItsMapUpUnlessItIsShownAlready) {
    ASSERT_NE(app->SiteDocument()->m_pCurrentMap, nullptr);
    const std::string start = app->SiteDocument()->m_pCurrentMap->m_String2;
    ASSERT_NE(start, lobby->m_String2);
    namespace Msg = mor::devices::SerialLinkMessage;
    app->MainFrame()->SendMessage(Msg::GoToMap, kLobbyDoor, 0);
    ASSERT_NE(app->SiteDocument()->m_pCurrentMap, nullptr);
    EXPECT_EQ(app->SiteDocument()->m_pCurrentMap->m_String2, lobby->m_String2);
    EXPECT_EQ(app->SiteDocument()->m_pCurrentMap->m_Word2, 1);
    EXPECT_EQ(app->LastMap(), start);
    EXPECT_NE(app->AlarmStates().Get(kLobbyDoor).value() & AlarmState::OnCurrentMap, 0u);
    // Again: the map is up already, the previous map stays what it was.
    app->MainFrame()->SendMessage(Msg::GoToMap, kLobbyDoor, 0);
    EXPECT_EQ(app->LastMap(), start);
}

TEST_F(AlarmActions, ModuleReportsKeepOneListLinePerReportUntilTheModuleIsBack) {
    CComboBox* list = app->TopBar() ? app->TopBar()->m_wndModules : nullptr;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CLocatorView::ModuleText(3), "Master Mod 3");
    EXPECT_EQ(CLocatorView::ModuleText(17), "Slave1 Mod 1");
    namespace Msg = mor::devices::SerialLinkMessage;
    app->MainFrame()->SendMessage(Msg::ModuleReport, 3, 1);
    app->MainFrame()->SendMessage(Msg::ModuleReport, 17, 1);
    app->MainFrame()->SendMessage(Msg::ModuleReport, 3, 1);
    EXPECT_TRUE(list->IsWindowVisible());
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetLBText(2), "Master Mod 3");
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(app->TopBar()->m_bModuleDown.load(), 1);

    app->MainFrame()->SendMessage(Msg::ModuleReport, 3, 0);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetLBText(0), "Slave1 Mod 1");
    EXPECT_EQ(app->TopBar()->m_bModuleDown.load(), 1);
    app->MainFrame()->SendMessage(Msg::ModuleReport, 17, 0);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_FALSE(list->IsWindowVisible());
    EXPECT_EQ(app->TopBar()->m_bModuleDown.load(), 0);
    EXPECT_TRUE(InOrder(ActivityLines(*app->SiteDocument()),
                        {"Master Mod 3 Down", "Slave1 Mod 1 Down", "Master Mod 3 Down",
                         "Master Mod 3 OK", "Slave1 Mod 1 OK"}));
}

TEST_F(AlarmActions, DiagnosticsCountTheAlarmsByTheirState) {
    app->AlarmStates().Store(kLobbyDoor, AlarmState::IsAlarmPoint | AlarmState::Active |
                                             AlarmState::OnCurrentMap);
    app->AlarmStates().Store(2, AlarmState::IsAlarmPoint | AlarmState::Active |
                                    AlarmState::Acknowledged);
    app->AlarmStates().Store(100, AlarmState::Active | AlarmState::OnCurrentMap);
    app->AddActiveAlarm(kLobbyDoor);
    struct Case {
        const char* name;
        int longForm;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"short",
         0,
         {"Number of Reported Active Alarms 2", "Number of Reported Blinking Alarms 2",
          "Number of Alarms in Pending Queue 1", "Number of Listed Active Alarms 1"}},
        {"long",
         1,
         {"Alarm Diag, Active Alarms = 1", "Alarm 1 Should Blink", "Alarm 100 Should Blink",
          "Alarm 100 Is Not a valid Alarm Site", "Number of Red and Blue Alarms 3",
          "Number of Reported Blinking Alarms 2", "Number of Alarms in Pending Queue 1",
          "End of Alarm Diag"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->m_bAlarmDiag = c.longForm;
        const size_t before = ActivityLines(*app->SiteDocument()).size();
        view->DumpAlarmDiagnostics();
        const std::vector<std::string> all = ActivityLines(*app->SiteDocument());
        EXPECT_EQ(
            std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            c.lines);
    }
}

} // namespace
} // namespace mor::app::test
