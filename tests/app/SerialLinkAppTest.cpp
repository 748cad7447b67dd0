// The serial link inside the console: the port that cannot be opened at start-up, an access
// point's frame from the unit's end of a pty to the active list, and the link's messages
// handed to the main frame in batches.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SendQueue.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/site/CAuxSite.h"
#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"
#include "platform/win/CriticalSection.h"
#include "platform/win/FileIo.h"
#include "platform/win/SerialPty.h"
#include "win/SerialTestSupport.h"

#include <fstream>
#include <optional>
#include <thread>

namespace mor::app::test {
namespace {

using namespace std::chrono_literals;
using mor::devices::GuiNotice;
namespace AlarmState = mor::devices::AlarmState;
namespace Msg = mor::devices::SerialLinkMessage;

class SerialLinkInConsole : public AppTest {
protected:
    // Whether the link ran, and the device it opened, in one start of a standalone console.
    struct PortStart {
        bool running = false;
        std::string opened;
    };
    PortStart StartAndStop() {
        std::filesystem::remove(LogPath());
        prompts.emplace();
        PortStart started;
        EXPECT_TRUE(Start(Build::Standalone3D));
        if (app) {
            started.running = app->SerialLink()->IsRunning();
            started.opened = app->SerialLink()->DevicePath().native();
            Stop();
        }
        return started;
    }
};

TEST_F(SerialLinkInConsole, APortThatCannotOpenIsToldWithTheSystemTextAndLogged) {
    WriteSite();
    const std::string missing = (folder() / "no-such-port").string();
    for (Build build : {Build::Standalone3D, Build::Master}) {
        SCOPED_TRACE(BuildName(build));
        std::filesystem::remove(LogPath());
        prompts.emplace();
        ASSERT_TRUE(Start(build));
        EXPECT_FALSE(app->SerialLink()->IsRunning());
        Stop();
        const std::string text = "system failure: open " + missing + ": No such file or directory";
        const std::vector<std::string> texts = prompts->Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 1)
            << ::testing::PrintToString(texts);
        EXPECT_TRUE(Contains(LogLines(), "COM port initialization\tError " + text));
    }
}

// COM1's device under a folder whose name 1252 holds (the store keeps the system's text): the
// link opens it with the bytes it has on disk, and a device that is not there is told naming it
// as it lies on disk, in the box and in the log, both the system's text.
TEST_F(SerialLinkInConsole, APortUnderAnAccentedFolderOpensAndAMissingOneIsToldAsOnDisk) {
    WriteSite();
    for (const std::string name : {"jos\xC3\xA9-serial", "caisse \xE2\x82\xAC"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path serial = folder() / name;
        std::filesystem::create_directory(serial);
        auto pty = mor::win::SerialPty::Create();
        ASSERT_TRUE(pty.ok()) << pty.error().message;
        std::filesystem::create_symlink(pty.value().slavePath(), serial / "com1");
        for (const char* device : {"com1", "missing"}) {
            SCOPED_TRACE(device);
            const std::string native = (serial / device).native();
            const std::string text = mor::Utf8ToCp1252(native).value();
            for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) {
                WriteProfile("SerialPorts", port, text);
            }
            const auto [running, opened] = StartAndStop();
            EXPECT_EQ(opened, native);
            if (std::string_view(device) == "com1") {
                EXPECT_TRUE(running);
                EXPECT_TRUE(Contains(LogLines(), "COM port initialization\tOK"));
                continue;
            }
            EXPECT_FALSE(running);
            const std::string error = "system failure: open %s: No such file or directory";
            std::vector<mor::afx::ScriptedPrompts::Shown> boxes = prompts->Messages();
            std::erase_if(boxes, [](const auto& box) {
                return box.text.find("system failure") == std::string::npos;
            });
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(mor::Cp1252ToUtf8(boxes[0].text), mor::Format(error.c_str(), native.c_str()));
            EXPECT_TRUE(Contains(LogLines(), "COM port initialization\tError " +
                                                 mor::Format(error.c_str(), text.c_str())))
                << ::testing::PrintToString(LogLines());
        }
    }
}

// COM1's device under a folder whose name 1252 cannot hold, typed into the store by hand: the
// link looks for it by the bytes the store holds, there or not, never by their 1252 reading
// turned back into UTF-8, and the console's saves leave the store's lines as they were.
TEST_F(SerialLinkInConsole, APortBeyond1252IsLookedForByTheStoresOwnBytes) {
    WriteSite();
    const std::string folderName = "\xD0\x94\xD0\xBE\xD0\xBC"; // "Дом"
    const std::filesystem::path serial = folder() / folderName;
    for (const bool there : {true, false}) {
        SCOPED_TRACE(there ? "its folder there" : "its folder not there");
        std::optional<mor::win::SerialPty> pty;
        if (there) {
            auto made = mor::win::SerialPty::Create();
            ASSERT_TRUE(made.ok()) << made.error().message;
            pty.emplace(std::move(made.value()));
            std::filesystem::create_directory(serial);
            std::filesystem::create_symlink(pty->slavePath(), serial / "com1");
        }
        const std::string native = (serial / "com1").native();
        std::string key = ConsoleSettings::ProfileKey();
        key.insert(key.find('\\'), "\\"); // as the file escapes it
        std::string lines;
        for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) {
            lines += key + "\tSerialPorts\t" + port + "\tstr\t" + native + "\n";
        }
        const std::filesystem::path store = folder() / "registry.txt";
        { std::ofstream(store, std::ios::app | std::ios::binary) << lines; }
        mor::win::RegistryStore::SetInstancePath(store);
        const auto [running, opened] = StartAndStop();
        EXPECT_EQ(opened, native);
        EXPECT_EQ(running, there);
        EXPECT_NE(mor::win::ReadFileIfExists(store).value().value_or("").find(lines),
                  std::string::npos);
        std::filesystem::remove_all(serial);
    }
}

TEST_F(SerialLinkInConsole, AFrameOfAnAccessContactMakesItsPointActive) {
    WriteSite();
    UsePortPty();
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->SerialLink()->IsRunning());

    // The sample's "Loading bay door" (auxiliary site 0) has contact 11: point 10.
    const auto& access = app->SiteDocument()->m_AlarmToAuxSite;
    ASSERT_EQ(access.count(10), 1u);
    EXPECT_EQ(access.at(10)->m_String3, "Loading bay door");
    const uint32_t configured = app->AlarmStates().Get(10).value();
    EXPECT_EQ(configured & (AlarmState::IsAccessPoint | AlarmState::IsAlarmPoint),
              AlarmState::IsAccessPoint);
    EXPECT_NE(configured & AlarmState::Monitored, 0u);

    ASSERT_TRUE(UnitPort().Write(std::string_view("@V010"), 1s).ok());
    // Acknowledged, active, in the active list, and the main frame told.
    const std::string answers = ReadUntil(UnitPort(), "010+01~");
    EXPECT_NE(answers.find("010+01~"), std::string::npos) << answers;
    auto listed = [&] {
        mor::win::CSingleLock lock(AlarmLock());
        return app->SiteDocument()->IsActiveAlarm(10) == 1;
    };
    ASSERT_TRUE(mor::afx::test::PumpUntil(listed));
    EXPECT_EQ(app->AlarmStates().Get(10).value(), configured | 0x11);
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return Contains(LogLines(), "Alarm activated, point 10"); }));
}

// The unit's device goes and comes back at the same path (a USB adapter pulled out and plugged
// in again): the link ends once, with one line in the log and none per command; the idle pass
// warns of the dead port; "Reinitialize Serial Comm." fails while the device is away and opens
// it again once it is back, and the next alarm reaches the activity log.
TEST_F(SerialLinkInConsole, APortThatGoesAndComesBackIsOpenedAgainByReinitialize) {
    WriteSite();
    const std::filesystem::path device = folder() / "ttyUSB0";
    auto first = mor::win::SerialPty::Create();
    ASSERT_TRUE(first.ok()) << first.error().message;
    std::filesystem::create_symlink(first.value().slavePath(), device);
    for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) {
        WriteProfile("SerialPorts", port, device.string());
    }
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->SerialLink()->IsRunning());
    auto linesStarting = [&](const std::string& start) {
        const auto lines = LogLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    auto reinitialize = [&] {
        app->MainFrame()->SendMessage(WM_COMMAND, CMor3App::kReinitializeSerialCommand, 0);
    };

    // The link is up: the unit's test frame is answered.
    ASSERT_TRUE(first.value().master().Write(std::string_view("@T000"), 1s).ok());
    ASSERT_NE(ReadUntil(first.value().master(), "000>00~").find("000>00~"), std::string::npos);
    first.value().Close();
    std::filesystem::remove(device);
    for (int i = 0; i < 20; ++i) {
        mor::devices::QueueSerialCommand(mor::Format("%03d#03~", i));
    }
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return !app->SerialLink()->IsRunning(); }));
    // The link that was up is breached.
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return Contains(ActivityLines(*app->SiteDocument()), "Serial Link Breach"); }));
    EXPECT_TRUE(
        mor::afx::test::PumpUntil([&] { return app->MainFrame()->m_wndBreachNotice.IsShown(); }));
    for (int tick = 0; tick < CMor3App::kPortWarningTicks; ++tick) {
        app->SerialLink()->CountViewTimerTick();
    }
    app->OnIdle(2);
    // Not beside the breach notice: the warning comes once the notice is answered.
    EXPECT_FALSE(Contains(prompts->Texts(), "COM port initialization error"));
    app->MainFrame()->m_wndBreachNotice.OnOK();
    EXPECT_TRUE(mor::afx::test::PumpUntil(
        [&] { return Contains(prompts->Texts(), "COM port initialization error"); }));

    // Away: the command says so.
    reinitialize();
    EXPECT_FALSE(app->SerialLink()->IsRunning());
    const std::string away =
        "system failure: open " + device.string() + ": No such file or directory";
    EXPECT_TRUE(Contains(prompts->Texts(), away)) << ::testing::PrintToString(prompts->Texts());

    // Back at its path: opened again, and its alarms come in.
    auto second = mor::win::SerialPty::Create();
    ASSERT_TRUE(second.ok()) << second.error().message;
    std::filesystem::create_symlink(second.value().slavePath(), device);
    reinitialize();
    ASSERT_TRUE(app->SerialLink()->IsRunning());
    // The unit is asked for every input anew: what it reported meanwhile was lost.
    EXPECT_NE(ReadUntil(second.value().master(), "000+63~").find("000+63~"), std::string::npos);
    ASSERT_TRUE(second.value().master().Write(std::string_view("@V002"), 1s).ok());
    const std::string alarm = "ALARM 2 On\tMotion in the server room.";
    EXPECT_TRUE(mor::afx::test::PumpUntil([&] {
        app->OnIdle(0);
        return Contains(ActivityLines(*app->SiteDocument()), alarm);
    }));
    EXPECT_TRUE(InOrder(ActivityLines(*app->SiteDocument()),
                        {"Serial Link Breach", "COM port initialization\tError " + away,
                         "COM port initialization\tOK", alarm}));
    EXPECT_TRUE(mor::afx::test::PumpUntil(
        [&] { return Contains(ActivityLines(*app->SiteDocument()), "Serial Link OK"); }));
    EXPECT_EQ(linesStarting("Serial port lost:"), 1);
    EXPECT_EQ(linesStarting("Error 1 in WriteFileS"), 0);
    Stop();
}

TEST_F(SerialLinkInConsole, NoticesHandedOverInBatchesReachTheFrameAllAndInOrder) {
    WriteSite();
    ASSERT_TRUE(Start(Build::Standalone3D));
    const std::vector<GuiNotice> first = {
        {Msg::AlarmActivated, 1, 0}, {Msg::ModuleReport, 3, 1}, {Msg::AlarmActivated, 2, 0}};
    const std::vector<GuiNotice> second = {{Msg::ModuleReport, 3, 0}, {Msg::AlarmActivated, 4, 0}};
    // Two batches before the GUI thread looks, then one more after it has emptied the queue.
    std::thread link([&] {
        app->PostBatchToGui(first);
        app->PostBatchToGui(second);
    });
    link.join();
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return Contains(LogLines(), "Alarm activated, point 4"); }));
    std::thread again([&] { app->PostBatchToGui(first); });
    again.join();
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
        const auto lines = LogLines();
        return std::count(lines.begin(), lines.end(), "Alarm activated, point 2") == 2;
    }));
    EXPECT_TRUE(
        InOrder(LogLines(), {"Alarm activated, point 1", "Module down report, position 3",
                             "Alarm activated, point 2", "Module restored report, position 3",
                             "Alarm activated, point 4", "Alarm activated, point 1",
                             "Module down report, position 3", "Alarm activated, point 2"}));
}

} // namespace
} // namespace mor::app::test
