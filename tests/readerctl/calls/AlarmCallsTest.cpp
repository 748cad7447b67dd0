// The alarm monitor with its alarm calls: one listener however often monitoring is switched
// on, the alarm log made visible before a call's download, and every download ended when the
// monitor stops.
#include "DaoTestSupport.h"
#include "readerctl/FakeControlContext.h"
#include "readerctl/calls/AlarmCallTestSupport.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "readerctl/calls/AlarmCalls.h"
#include "readerctl/calls/AlarmMonitor.h"
#include "readerctl/core/OwnedState.h"

#include <gtest/gtest.h>

namespace mor::readerctl::test {
namespace {

using alarmcalltest::Answer;
using alarmcalltest::OwnAddress;
using alarmcalltest::ScriptedRecorder;

struct LogWindows : AlarmLogWindows {
    bool loaded = false;
    std::vector<std::string> calls;
    bool LogLoaded() const override { return loaded; }
    void ShowLog() override {
        loaded = true;
        calls.push_back("show");
    }
    void BringLogToFront() override { calls.push_back("front"); }
    void UnloadLog() override { loaded = false; }
    void ShowSettingsModal() override {}
};

// Accepts the call-back, then never answers the status request.
Answer StallAfterAccepting(uint8_t messageClass, uint8_t messageType, const alarmcalltest::Bytes&) {
    if (messageClass == 5 && messageType == 0) {
        return {{{0xFF, 0xFF, 0x69, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01}}};
    }
    return {};
}

class AlarmCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        vb::VbWinsock::SetListenAddress(OwnAddress(1));
        control.settings.Bandwidth.AlarmListenPort = alarmcalltest::FreePort(OwnAddress(1));
        monitor.SetLogWindows(&log);
        auto made = MakeAlarmCalls(monitor, control, [this] { return &log; }, {});
        calls = made.get();
        monitor.SetCallWindows(std::move(made));
        scheduler.beforeTimeMoves = [this](uint64_t) { group.CatchUp(); };
    }
    void TearDown() override {
        monitor.SetCallWindows(nullptr);
        group.recorders.clear();
        vb::VbWinsock::SetListenAddress("0.0.0.0");
        ResetLibraryStateForTests();
    }
    int32_t Command(int32_t command, std::string text = {}) {
        return monitor.AlarmMonitorCommand(command, text);
    }

    alarmcalltest::VirtualTimeRig rig;
    win::FakeClock& clock = rig.clock;
    vb::VirtualScheduler& scheduler = rig.scheduler;
    afx::ScriptedPrompts prompts;
    ScopedTempDir folder;
    FakeControlContext control;
    AlarmMonitor monitor{control};
    LogWindows log;
    AlarmCalls* calls = nullptr;
    alarmcalltest::RecorderGroup group;
};

// The port the listener asks for, taken at the system-call table; the socket itself takes a
// free port, as the alarm port may be held by another test's control.
int g_portAsked = -1;
int BindRecordingThePort(int fd, uint32_t address, uint16_t port) {
    g_portAsked = port;
    return mor::win::RealSysCalls().bind(fd, address, 0);
}

// Before the settings are read the port is 0: the listener takes the alarm port 1027, as it
// does for any value below 1024; a value from 1024 on stands.
TEST_F(AlarmCallsTest, APortBelow1024IsReplacedBy1027) {
    mor::win::SysCallTable table = mor::win::RealSysCalls();
    table.bind = BindRecordingThePort;
    mor::win::ScopedSysCallTable scoped(table);
    for (const auto& [setting, asked] :
         {std::pair{0, 1027}, std::pair{80, 1027}, std::pair{1023, 1027}, std::pair{1024, 1024},
          std::pair{40000, 40000}}) {
        SCOPED_TRACE(setting);
        control.settings.Bandwidth.AlarmListenPort = setting;
        g_portAsked = -1;
        calls->LoadListener();
        ASSERT_NE(calls->Listener(), nullptr);
        EXPECT_TRUE(calls->Listener()->Listening());
        EXPECT_EQ(g_portAsked, asked);
        calls->UnloadListener();
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(AlarmCallsTest, OneListenerAndEveryDownloadEndsWhenTheMonitorStops) {
    Command(0, (folder.path() / "alarms.mdb").string());
    ASSERT_EQ(Command(1), 0);
    frmAlarmListen* listener = calls->Listener();
    ASSERT_NE(listener, nullptr);
    ASSERT_TRUE(listener->Listening());
    ASSERT_EQ(Command(1), 0);
    EXPECT_EQ(calls->Listener(), listener) << "switched on twice, one listener";

    for (int from = 2; from <= 4; ++from) {
        group.recorders.push_back(std::make_unique<ScriptedRecorder>(
            OwnAddress(from), OwnAddress(1), listener->LocalPort(), StallAfterAccepting));
        ASSERT_TRUE(
            afx::test::PumpUntil([&] { return calls->RunningDownloads() == size_t(from - 1); }));
    }
    // The log was made for the first call, and brought to the front for the others.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"show", "front", "front"}));
    for (int ms = 0; ms < 200; ++ms) {
        scheduler.Advance(std::chrono::milliseconds(1));
    }
    for (const auto& download : calls->Downloads()) {
        EXPECT_EQ(download->State(), 4) << "waiting for the status";
    }

    monitor.CloseTheAlarmMachine();
    EXPECT_FALSE(calls->ListenerLoaded());
    EXPECT_EQ(calls->RunningDownloads(), 0u);
    for (const auto& recorder : group.recorders) {
        EXPECT_TRUE(afx::test::PumpUntil([&] { return recorder->CallbackClosed(); }));
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

} // namespace
} // namespace mor::readerctl::test
