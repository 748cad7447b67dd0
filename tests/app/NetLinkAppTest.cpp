// The network links inside the console, with the unit on a pty and the other consoles
// scripted on loopback: a slave tells its unit whether its master is connected and applies
// the reports the master relays; a master relays its unit's reports to its slaves and passes
// a slave's command to its unit. The master and slave pair of docs/CONSOLE.md links with nobody at
// the keyboard: the master here, the slave a program of its own.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SwitcherDownloadRecords.h"
#include "console/devices/SwitcherDownloader.h"
#include "console/dialogs/login/CLoginDlg.h"
#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/netlink/MasterLink.h"
#include "console/netlink/SlaveLink.h"
#include "console/services/AppFlags.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CUserSetup.h"
#include "platform/win/RegistryStore.h"
#include "support/BackgroundProgram.h"
#include "support/NetTestPeers.h"

#include <fstream>

namespace mor::app::test {
namespace {

using namespace std::chrono_literals;
using nettest::Msg;
namespace AlarmState = mor::devices::AlarmState;

class NetLinkInConsole : public AppTest {
protected:
    // The sample site's slave station "1" started with its port on the pty, "oper" logged
    // in and the returned master listening on loopback.
    std::unique_ptr<mor::win::NetSessions> StartSlaveWithMaster() {
        WriteSite();
        UsePortPty();
        LogInAs("oper", "watch");
        auto master = nettest::ScriptedMaster();
        WriteProfile("Network", "MasterHost", "127.0.0.1");
        WriteProfile("Network", "MasterPort", master->ListenPort());
        WriteProfile("Machine Name", "Own Name", "1");
        WriteProfile("Machine Decorated Name", "1", "Gatehouse");
        WriteProfile("settings", "download", 1);
        EXPECT_TRUE(Start(Build::Slave3D));
        return master;
    }
};

TEST_F(NetLinkInConsole, ASlaveTellsItsUnitOfTheMasterAndAppliesWhatTheMasterRelays) {
    auto master = StartSlaveWithMaster();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(MasterLinkUp().load(), 1);

    ASSERT_TRUE(UnitPort().Write(std::string_view("@T000"), 1s).ok());
    EXPECT_NE(UnitReadsUntil("002>00~").find("002>00~"), std::string::npos);

    // The sample's point 10 (an access contact) goes active on the master's word.
    const uint32_t configured = app->AlarmStates().Get(10).value();
    ASSERT_EQ(master->Send(1, nettest::Payload(Msg('/', 'V', 10))), mor::win::NRC_GOODRET);
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return app->AlarmStates().Get(10).value() == (configured | 0x11); }));

    master->Close(mor::win::NetClose::Abort);
    ASSERT_TRUE(mor::afx::test::PumpUntil([] { return MasterLinkUp().load() == 0; }));
    ASSERT_TRUE(UnitPort().Write(std::string_view("@T000"), 1s).ok());
    EXPECT_NE(UnitReadsUntil("102>00~").find("102>00~"), std::string::npos);
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(SerialTestReply(), "000>00~");
}

// The master hears who works at the slave: each login, logout, closing of the station and the
// start of programming, in the order they happened.
TEST_F(NetLinkInConsole, ASlaveReportsLoginLogoutCloseStationAndProgrammingToItsMaster) {
    auto master = StartSlaveWithMaster();
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(MasterLinkUp().load(), 1);
    const auto answer = [this](const std::string& user, const std::string& password) {
        prompts->AnswerModal([user, password](CDialog& dialog) {
            const UINT entry = dialog.GetTemplateId() == CLoginDlg::kTemplateId
                                   ? UINT(CLoginDlg::IDC_ENTRY)
                                   : UINT(CNamePasswordDlg::IDC_ENTRY);
            dialog.SetDlgItemText(entry, user);
            dialog.OnOK();
            dialog.SetDlgItemText(entry, password);
            dialog.OnOK();
        });
    };

    app->LogOut();
    answer("oper", "watch");
    app->OnLoginButton();
    ASSERT_TRUE(app->UserLoggedIn());
    // The administrator takes the closed station: programming is his.
    answer("admin", "korvane");
    app->OnCloseStation();
    ASSERT_TRUE(app->UserLoggedIn());
    app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_PROGRAM, BN_CLICKED), 0);

    // The reports, the keep-alives left out; each names this station as its sender.
    std::string codes;
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(nettest::kBoundMs);
    while (codes.size() < 5 && std::chrono::steady_clock::now() < end) {
        const auto event = master->Receive(100);
        if (event.kind != mor::win::NetEventKind::Message || event.payload[2] == ' ') {
            continue;
        }
        EXPECT_EQ(event.payload[1], '1');
        codes += static_cast<char>(event.payload[2]);
    }
    EXPECT_EQ(codes, "lLCLP");
    EXPECT_EQ(Stop(), 0);
}

TEST_F(NetLinkInConsole, WhatTheLinkHasToSayIsShownOnTheGuiThreadAndTheIndicatorFollows) {
    WriteSite();
    UsePortPty();
    int port = 0;
    {
        auto probe = nettest::ScriptedMaster();
        port = probe->ListenPort(); // nobody listens there once the probe is gone
    }
    WriteProfile("Network", "MasterHost", "127.0.0.1");
    WriteProfile("Network", "MasterPort", port);
    WriteProfile("Machine Name", "Own Name", "1");
    WriteProfile("Machine Decorated Name", "1", "Gatehouse");
    std::vector<bool> shown;
    SetMasterLinkIndicator([&](bool up) { shown.push_back(up); });
    prompts.emplace();
    ASSERT_TRUE(Start(Build::Slave3D));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
        const auto texts = prompts->Texts();
        return std::find(texts.begin(), texts.end(), "Didn't find Server") != texts.end();
    }));
    EXPECT_EQ(MasterLinkUp().load(), 0);

    // The master comes up: the slave calls it by itself and the indicator says so.
    auto master = nettest::ScriptedMaster(port);
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return !shown.empty() && shown.back(); }));
    EXPECT_EQ(MasterLinkUp().load(), 1);
    EXPECT_EQ(Stop(), 0);
    SetMasterLinkIndicator({});
}

TEST_F(NetLinkInConsole, AMasterRelaysItsUnitsReportsAndASlavesCommandReachesTheUnit) {
    WriteSite();
    UsePortPty();
    WriteProfile("Network", "ListenPort", 0);
    WriteProfile("Network", "0", "127.0.0.1");
    WriteProfile("Machine Decorated Name", "/", "Head Office");
    WriteProfile("Machine Decorated Name", "0", "North");
    ASSERT_TRUE(Start(Build::Master));
    ASSERT_TRUE(MasterNetRunning());
    nettest::ScriptedSlave north('0', MasterListenPort());
    ASSERT_TRUE(mor::afx::test::PumpUntil([] { return SlaveSilenceTicks()[0].load() >= 0; }));

    ASSERT_TRUE(UnitPort().Write(std::string_view("@V010"), 1s).ok());
    EXPECT_EQ(north.Received(1), std::vector<std::string>{Msg('/', 'V', 10)});

    north.Send(Msg('~', 'u', 0));
    EXPECT_NE(UnitReadsUntil("000u31~").find("000u31~"), std::string::npos);
    EXPECT_EQ(Stop(), 0);
    EXPECT_FALSE(MasterNetRunning());
}

// The pair as the README sets it up, each console with its own and the other's display names
// ("Machine Decorated Name": the master's own under "/", the slave's under its ID "1"): the
// master goes on line without asking whether it is set up as a server, the slave program (its
// ID the default "1") calls it at its start and links without a word about its name, and the
// master names it. Only the ports differ from docs/CONSOLE.md's: the master takes a free one.
TEST_F(NetLinkInConsole, TheReadmesMasterAndSlaveLinkWithNobodyAtTheKeyboard) {
    const std::string slaveName = "SLAVE-ONE";
    WriteSite();
    UsePortPty();
    LogInAs("admin", "korvane");
    WriteProfile("Network", "ListenPort", 0);
    WriteProfile("Network", "1", "127.0.0.1");
    WriteProfile("Machine Decorated Name", "/", "MASTER-ONE");
    WriteProfile("Machine Decorated Name", "1", slaveName);
    ASSERT_TRUE(Start(Build::Master));
    ASSERT_TRUE(MasterNetRunning());
    EXPECT_TRUE(mor::afx::test::PumpUntil([&] {
        return Contains(ActivityLines(*app->SiteDocument()), "On-Line\tServer MASTER-ONE");
    }));

    // The slave: its own folder, site copy, settings store and port.
    const std::filesystem::path slave = folder() / "slave";
    std::filesystem::create_directories(slave);
    std::filesystem::copy(folder() / "drives", slave / "drives",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(folder() / "splash.bmp", slave / "splash.bmp");
    std::ofstream(slave / "screen.json")
        << R"({"screens": [{"name": "console", "x": 0, "y": 0, "width": 800, "height": 600,
               "logicalDpi": 96}]})";
    auto pty = mor::win::SerialPty::Create();
    ASSERT_TRUE(pty.ok()) << pty.error().message;
    const std::filesystem::path registry = slave / "registry.txt";
    {
        mor::win::RegistryStore store(registry);
        const std::string key = "Morvest - Korvane - Slave\\Mor3";
        auto write = [&](const char* section, const char* entry, const std::string& value) {
            ASSERT_TRUE(store.WriteString(key, section, entry, value).ok());
        };
        write("Network", "MasterHost", "127.0.0.1");
        write("Network", "MasterPort", std::to_string(MasterListenPort()));
        write("Machine Decorated Name", "1", slaveName);
        write("datafile", "fullogfile", "Yes");
        write("Settings", "CaptureSource", "/nonexistent/video0");
        for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) {
            write("SerialPorts", port, pty.value().slavePath());
        }
    }
    const std::filesystem::path printed = slave / "printed.txt";
    programrunner::BackgroundProgram program(
        {"/bin/sh", "-c",
         "cd '" + slave.string() +
             "' && exec '" MOR_CONSOLE_PROGRAM_DIR "/Mor3s_DX' "
             "--exit-after-start"},
        printed,
        {"MOR_REGISTRY_FILE=" + registry.string(), "MOR_DRIVE_ROOT=" + (slave / "drives").string(),
         "QT_QPA_PLATFORM=offscreen:configfile=" + (slave / "screen.json").string(),
         // Started outside a login session: it finds a runtime folder of its own, quietly. It
         // makes it in the temporary folder, here the test's own, which goes with the test.
         "XDG_RUNTIME_DIR=", "TMPDIR=" + slave.string()});
    ASSERT_TRUE(program.Started());
    const std::string online = slaveName + "\tOn-Line";
    EXPECT_TRUE(mor::afx::test::PumpUntil(
        [&] { return Contains(ActivityLines(*app->SiteDocument()), online); },
        std::chrono::seconds(120)))
        << "the master's activity log has no \"" << online << "\"";
    ASSERT_TRUE(
        mor::afx::test::PumpUntil([&] { return !program.Running(); }, std::chrono::seconds(120)));
    EXPECT_EQ(program.Wait(), 0);
    std::ifstream in(printed);
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(said.find("prompt:"), std::string::npos) << said;
    EXPECT_EQ(said.find("XDG_RUNTIME_DIR"), std::string::npos) << said;
    EXPECT_EQ(prompts->Texts(), std::vector<std::string>{});
    EXPECT_EQ(Stop(), 0);
}

// A download holds the serial thread for long; the slave's master hears a keep-alive after
// every receiver command meanwhile, more than the view timer alone would send.
TEST_F(NetLinkInConsole, ASlaveKeepsItsMasterInformedDuringADownload) {
    constexpr UINT kReceiversOnly = 33018;
    auto master = StartSlaveWithMaster();
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(MasterLinkUp().load(), 1);
    app->UseDownloadWaits(mor::devices::DownloadWaits::WithoutPauses(3000));
    app->CurrentUser()->m_Rights.SetAt("System DownLoad", "");
    for (uint16_t camera : {60, 61, 62}) {
        CObject* existing = nullptr;
        ASSERT_FALSE(app->SiteDocument()->m_Cameras.Lookup(camera, existing));
        auto* dome = new CPTZCmraSite(CPoint(5, 5), "PTZ Camera", 37, camera);
        dome->m_Byte = CPTZCmraSite::kTypeTag;
        app->SiteDocument()->m_Cameras.SetAt(camera, dome);
    }
    mor::devices::DownloadChoice choice;
    choice.receivers = true;
    choice.cameraCount = app->CameraCount();
    size_t commands = 0;
    for (const auto& receiver :
         mor::devices::BuildDownloadPlan(choice, app->SiteDocument()->m_Cameras,
                                         app->SiteDocument()->m_Switchers)
             .receiverCommands) {
        commands += receiver.commands.size();
    }
    ASSERT_GE(commands, 27u);
    // A test frame tells the link the unit is there.
    ASSERT_TRUE(UnitPort().Write(std::string_view("@T000"), 1s).ok());
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return app->SerialLink()->LinkState() == 1; }));

    prompts->AnswerMessageBox(IDYES);
    app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(kReceiversOnly, BN_CLICKED), 0);
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] {
            std::byte buffer[256];
            (void)UnitPort().ReadSome(buffer, 0ms);
            return !TestAppFlags(AppFlag::Downloads) && !app->MainFrame()->DownloadShown();
        },
        30s));
    // What the master has heard, up to the bound.
    const std::string keepAlive = "~1 4567";
    size_t keepAlives = 0;
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(nettest::kBoundMs);
    while (keepAlives < commands && std::chrono::steady_clock::now() < end) {
        const auto event = master->Receive(100);
        if (event.kind == mor::win::NetEventKind::Message &&
            std::string(event.payload.begin(), event.payload.end()) == keepAlive) {
            ++keepAlives;
        }
    }
    EXPECT_GE(keepAlives, commands);
    EXPECT_EQ(Stop(), 0);
}

} // namespace
} // namespace mor::app::test
