// The serial link inside the console: the port that cannot be opened at start-up, an access
// point's frame from the unit's end of a pty to the active list, and the link's messages
// handed to the main frame in batches.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CAuxSite.h"
#include "platform/win/CriticalSection.h"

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
