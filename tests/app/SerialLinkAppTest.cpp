// The serial link inside the console: the port that cannot be opened at start-up, an access
// point's frame from the unit's end of a pty to the active list, and the link's messages
// handed to the main frame in batches.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CAuxSite.h"
#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"
#include "platform/win/CriticalSection.h"
#include "platform/win/SerialPty.h"

#include <thread>

namespace mor::app::test {
namespace {

using namespace std::chrono_literals;
using mor::devices::GuiNotice;
namespace AlarmState = mor::devices::AlarmState;
namespace Msg = mor::devices::SerialLinkMessage;

class SerialLinkInConsole : public AppTest {};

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
            std::filesystem::remove(LogPath());
            prompts.emplace();
            ASSERT_TRUE(Start(Build::Standalone3D));
            const bool running = app->SerialLink()->IsRunning();
            const std::string opened = app->SerialLink()->DevicePath().native();
            Stop();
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
    std::string answers;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (answers.find("010+01~") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::byte buffer[64];
        auto got = UnitPort().ReadSome(buffer, 100ms);
        ASSERT_TRUE(got.ok()) << got.error().message;
        answers.append(reinterpret_cast<const char*>(buffer), got.value());
    }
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
