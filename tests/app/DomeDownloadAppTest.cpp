// A HelixDome's download from its setup dialog inside the running console, with the
// simulated interface unit (the program) at the other end of a pty: the commands reach the
// unit in the dome's menu order, and the console goes on serving alarms while the download
// is paced.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/app/PlacementDialogs.h"
#include "console/devices/CSerialLink.h"
#include "console/dialogs/sites/CAlarmSiteSetupDlg.h"
#include "console/dialogs/sites/CDomeSetupDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "devices/InterfaceUnitProcess.h"
#include "platform/afx/ComboBox.h"
#include "platform/win/CriticalSection.h"

namespace mor::app::test {
namespace {

using namespace std::chrono_literals;

constexpr int kDome = 42;
constexpr const char* kLobbyOn = "ALARM 1 On\tLobby door opened. Check camera 1.";

class DomeDownload : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnUnit(m_unit, {"--record", RecordPath()}));
        auto* dome = new CPTZCmraSite(CPoint(5, 5), "PTZ Camera", 38, kDome);
        dome->m_Byte = CPTZCmraSite::kTypeTag;
        app->SiteDocument()->m_Cameras.SetAt(kDome, dome);
    }

    void TearDown() override {
        AppTest::TearDown();
        m_unit.CloseInput();
        m_unit.Wait(5000ms);
    }

    std::string RecordPath() const { return (folder() / "record.txt").string(); }

    // The commands the unit has recorded, without their times.
    std::vector<std::string> Recorded() const { return RecordedCommands(RecordPath()); }

    // The dome programming commands the unit has recorded, in order.
    std::vector<std::string> DomeCommands() const {
        std::vector<std::string> commands;
        for (const std::string& command : Recorded()) {
            if (command.rfind("042)", 0) == 0) {
                commands.push_back(command.substr(4, 2));
            }
        }
        return commands;
    }

    CPlan* Map(const char* name) const {
        return dynamic_cast<CPlan*>(app->SiteDocument()->m_Plans.Get(name));
    }

    InterfaceUnitProcess m_unit;
};

TEST_F(DomeDownload, ReachesTheUnitInMenuOrderWhileAlarmsAreServed) {
    bool lobbyOnBeforeTheEnd = false;
    prompts->AnswerModal([&](CDialog& d) {
        d.GetDlgItem<CComboBox>(CDomeSetupDlg::IDC_SPEED)->SetCurSel(0);
        d.GetDlgItem<CComboBox>(CDomeSetupDlg::IDC_ZOOM)->SetCurSel(5);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDomeSetupDlg::IDC_DOWNLOAD, BN_CLICKED), 0);
        // An alarm while the download runs: the link and the idle pass serve it at once.
        ASSERT_TRUE(m_unit.Send("frame @V001"));
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
            mor::win::CSingleLock lock(AlarmLock());
            return app->SiteDocument()->IsActiveAlarm(1) == 1;
        }));
        app->OnIdle(0);
        lobbyOnBeforeTheEnd = Contains(ActivityLines(*app->SiteDocument()), kLobbyOn) &&
                              !d.GetDlgItem(CDomeSetupDlg::IDC_DOWNLOAD)->IsWindowEnabled();
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
            return d.GetDlgItem(CDomeSetupDlg::IDC_DOWNLOAD)->IsWindowEnabled() &&
                   DomeCommands().size() == 18;
        }));
        d.EndDialog(IDCANCEL);
    });
    CDomeSetupDlg dialog(*app);
    dialog.m_nSiteNumber = kDome;
    dialog.m_strMapName = "Ground Floor";
    dialog.DoModal();
    EXPECT_TRUE(lobbyOnBeforeTheEnd);
    EXPECT_EQ(DomeCommands(),
              (std::vector<std::string>{"2C", "3F", "10", "34", "11", "35", "10", "3D", "10", "36",
                                        "11", "3E", "11", "38", "10", "37", "18", "2F"}));
}

// The status pages call the dome to the console's monitor, and leaving the dialog calls the
// camera last shown back to it: monitor 3 and camera 12 in the commands, never 000.
TEST_F(DomeDownload, StatusAndLeavingCallToTheConsolesMonitorAndTheLastCamera) {
    constexpr int kLastCamera = 12;
    app->SetCommandTemplatesAddress(3);
    CObject* found = nullptr;
    CBaseCameraSite* camera = nullptr;
    if (app->SiteDocument()->m_Cameras.Lookup(kLastCamera, found)) {
        camera = dynamic_cast<CBaseCameraSite*>(found);
    } else {
        auto* fixed = new CPTZCmraSite(CPoint(40, 40), "PTZ Camera", 37, kLastCamera);
        fixed->m_Byte = CPTZCmraSite::kTypeTag;
        app->SiteDocument()->m_Cameras.SetAt(kLastCamera, fixed);
        camera = fixed;
    }
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->m_Word2, kLastCamera);
    app->SiteDocument()->m_pLiveCamera = camera;
    CWnd& video = app->MainFrame()->m_wndVideo;
    CRect shown;
    prompts->AnswerModal([&](CDialog& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDomeSetupDlg::IDC_SHOW_STATUS, BN_CLICKED), 0);
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
            return d.GetDlgItem(CDomeSetupDlg::IDC_NEXT_PAGE)->IsWindowEnabled() &&
                   d.GetDlgItem(IDOK)->IsWindowEnabled();
        }));
        EXPECT_TRUE(video.IsWindowVisible());
        EXPECT_EQ(video.GetWindowText(), "Status");
        video.GetWindowRect(&shown);
        app->MainFrame()->ScreenToClient(&shown);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return d.IsModalEnded(); }));
    });
    CDomeSetupDlg dialog(*app);
    ConnectDomeStatusVideo(*app, dialog);
    dialog.m_nSiteNumber = kDome;
    dialog.m_strMapName = "Ground Floor";
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shown.TopLeft(), CPoint(0, 40));
    EXPECT_FALSE(video.IsWindowVisible());
    EXPECT_EQ(app->VideoMode(), 0);

    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Contains(Recorded(), "012#03~"); }))
        << ::testing::PrintToString(Recorded());
    std::vector<std::string> calls;
    for (const std::string& command : Recorded()) {
        if (command.size() == 7 && command[3] == '#') {
            calls.push_back(command);
        }
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"042#03~", "012#03~"}));
}

// The contact placed in its dialog acts, after the alarms are initialised anew, as the dialog
// set it: the unit's frame is answered, the alarm listed and its map brought up.
TEST_F(DomeDownload, AContactPlacedInItsDialogActsAsSet) {
    ASSERT_GT(app->AlarmCount(), 30);
    ASSERT_NE(Map("First Floor"), nullptr);
    app->SetCurrentMap(Map("First Floor"));
    prompts->AnswerModal([&](CDialog& d) {
        auto* numbers = d.GetDlgItem<CComboBox>(CAlarmSiteSetupDlg::IDC_ALARM);
        numbers->SetCurSel(30);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CAlarmSiteSetupDlg::IDC_ALARM, CBN_SELENDOK), 0);
        d.CheckDlgButton(CAlarmSiteSetupDlg::IDC_SHOW_MAP, BST_CHECKED);
        d.SetDlgItemText(CAlarmSiteSetupDlg::IDC_INSTRUCTIONS, "Stair door");
        prompts->AnswerMessageBox(IDYES);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    CAlarmSiteSetupDlg dialog(*app);
    dialog.m_bNewSite = 1;
    dialog.m_pLocation = CPoint(120, 140);
    dialog.m_wIconCode = 1;
    dialog.m_strMapName = "First Floor";
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_NE(app->SiteDocument()->m_AlarmSites.Get(30), nullptr);

    app->SetCurrentMap(Map("Ground Floor"));
    app->InitializeAllAlarms();
    ASSERT_TRUE(m_unit.Send("frame @V030"));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Contains(Recorded(), "030+01~"); }))
        << ::testing::PrintToString(Recorded());
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
        mor::win::CSingleLock lock(AlarmLock());
        return app->SiteDocument()->IsActiveAlarm(30) == 1;
    }));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
        return app->SiteDocument()->m_pCurrentMap &&
               app->SiteDocument()->m_pCurrentMap->m_String2 == "First Floor";
    }));
}

} // namespace
} // namespace mor::app::test
