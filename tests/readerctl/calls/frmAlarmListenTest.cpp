// The alarm call listener on loopback: recorders calling from addresses of their own, the
// allowed-callers list, and a port that another program holds.
#include "readerctl/calls/AlarmCallTestSupport.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "readerctl/calls/frmAlarmListen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace mor::readerctl::test {
namespace {

using alarmcalltest::CallFrom;
using alarmcalltest::ClosedByPeer;
using alarmcalltest::OwnAddress;

constexpr uint16_t kAlarmPort = 1027; // where recorders call, unless the settings say otherwise

class frmAlarmListenTest : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        vb::VbWinsock::SetListenAddress(OwnAddress(1));
    }
    void TearDown() override {
        for (int fd : callers) {
            ::close(fd);
        }
        vb::VbWinsock::SetListenAddress("0.0.0.0");
    }

    // The download windows' part: each call taken on a socket of its own.
    void TakeCalls(frmAlarmListen& listener) {
        listener.onCallReceived = [this](int32_t& requestID) {
            auto socket = std::make_unique<vb::VbWinsock>();
            EXPECT_EQ(socket->Accept(requestID).number, vb::vbErrNone);
            accepted.push_back(std::move(socket));
        };
    }

    int Call(int from, int port) {
        const int fd = CallFrom(OwnAddress(from), OwnAddress(1), port);
        EXPECT_GE(fd, 0);
        callers.push_back(fd);
        return fd;
    }

    afx::ScriptedPrompts prompts;
    std::vector<int> callers;
    std::vector<std::unique_ptr<vb::VbWinsock>> accepted;
};

TEST_F(frmAlarmListenTest, EveryCallIsToldOnceAndTheListenerGoesOnListening) {
    frmAlarmListen listener(0, {});
    TakeCalls(listener);
    ASSERT_TRUE(listener.Listening());
    EXPECT_EQ(listener.Caption(), "Form1");
    // Two recorders at once, then a third after them.
    Call(2, listener.LocalPort());
    Call(3, listener.LocalPort());
    ASSERT_TRUE(afx::test::PumpUntil([&] { return accepted.size() == 2; }));
    Call(4, listener.LocalPort());
    ASSERT_TRUE(afx::test::PumpUntil([&] { return accepted.size() == 3; }));
    std::vector<std::string> from;
    for (const auto& socket : accepted) {
        from.push_back(socket->RemoteHostIP());
    }
    std::sort(from.begin(), from.end());
    std::vector<std::string> expected{OwnAddress(2), OwnAddress(3), OwnAddress(4)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(from, expected);
    EXPECT_TRUE(listener.Listening());
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(frmAlarmListenTest, ACallerOutsideTheAllowedListIsClosedAndLogged) {
    std::vector<std::string> warnings;
    win::ScopedWarningHandler collect([&](std::string_view text) { warnings.emplace_back(text); });
    frmAlarmListen listener(0, {OwnAddress(2)});
    TakeCalls(listener);

    const int stranger = Call(3, listener.LocalPort());
    EXPECT_TRUE(ClosedByPeer(stranger));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(OwnAddress(3)), std::string::npos) << warnings[0];
    EXPECT_TRUE(accepted.empty());

    Call(2, listener.LocalPort());
    ASSERT_TRUE(afx::test::PumpUntil([&] { return accepted.size() == 1; }));
    EXPECT_EQ(accepted[0]->RemoteHostIP(), OwnAddress(2));
}

// The port the test holds, and the port whose bind the system-call table turns to it: the
// listener asks for the alarm port, and the system says it is taken, without the test binding
// a fixed port that another program on the machine may hold.
uint16_t g_heldPort = 0;
int BindTakingTheAlarmPort(int fd, uint32_t address, uint16_t port) {
    return win::RealSysCalls().bind(fd, address, port == kAlarmPort ? g_heldPort : port);
}

TEST_F(frmAlarmListenTest, ATakenPortIsToldOnceAndNoCallComes) {
    struct Case {
        const char* name;
        bool alarmPort; // asked for the alarm port (else the held port itself, as set)
    };
    for (const Case c : {Case{"the default port", true}, Case{"a port of the settings", false}}) {
        SCOPED_TRACE(c.name);
        vb::VbWinsock holder;
        ASSERT_EQ(holder.Listen().number, vb::vbErrNone);
        g_heldPort = uint16_t(holder.LocalPort);
        win::SysCallTable table = win::RealSysCalls();
        table.bind = BindTakingTheAlarmPort;
        win::ScopedSysCallTable scoped(table);
        const int32_t port = c.alarmPort ? kAlarmPort : holder.LocalPort;
        const size_t before = prompts.Messages().size();
        int calls = 0;
        {
            frmAlarmListen listener(port, {});
            listener.onCallReceived = [&](int32_t&) { ++calls; };
            EXPECT_FALSE(listener.Listening());
            afx::test::Pump();
        }
        ASSERT_EQ(prompts.Messages().size(), before + 1);
        EXPECT_EQ(prompts.Messages().back().text,
                  "Unable to open a listen socket to monitor incoming alarm calls on the "
                  "following port number: " +
                      std::to_string(port) + "!");
        EXPECT_EQ(prompts.Messages().back().caption, "Message");
        EXPECT_EQ(calls, 0);
    }
}

} // namespace
} // namespace mor::readerctl::test
