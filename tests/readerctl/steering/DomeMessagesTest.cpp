// The dome console's messages as the unit receives them, byte for byte: the check byte, the
// camera message, a container's command, and the queue that keeps what the operator did in
// order while the unit is slow: a stop replaces a waiting start of its motor, equal messages
// merge, short and track messages wait apart, a full queue gives up its oldest start, and
// nothing of a lost connection goes out on the next one.

#include "readerctl/steering/SteeringRig.h"

#include "platform/win/Warning.h"

#include <string>

using namespace mor::readerctl;
using namespace mor::readerctl::test;

namespace {

class DomeMessagesTest : public SteeringRig {
protected:
    std::vector<DomeSent> Sent() {
        SendWaiting();
        return requests->sent;
    }
};

TEST_F(DomeMessagesTest, MessagesAsBytes) {
    struct Case {
        const char* name;
        std::function<void(frmPanTiltZoom&)> offer;
        std::vector<DomeSent> sent;
    };
    const std::vector<uint8_t> remote = {0x31, 0x0A, 0xFF};
    const Case cases[] = {
        {"a start with its check byte",
         [](frmPanTiltZoom& c) { c.OnScreen_Send_PTZ_Hook(0x30, 0x05); },
         {{142, {0x30, 0x05, 0x35}}}},
        {"camera 3 full screen",
         [](frmPanTiltZoom& c) { c.SetFullScreenCamera(3); },
         {{142, {0x00, 0x03, 0x03}}}},
        {"the container's check byte is replaced",
         [&](frmPanTiltZoom& c) { c.RemoteSendPtz(remote); },
         {{142, {0x31, 0x0A, 0x3B}}}},
        {"a start then its stop: the stop alone",
         [](frmPanTiltZoom& c) {
             c.OnScreen_Send_PTZ_Hook(0x32, 0x00);
             c.OnScreen_Send_PTZ_Hook(0x42, 0x00);
         },
         {{142, {0x42, 0x00, 0x42}}}},
        {"a stop then a start: both, in order",
         [](frmPanTiltZoom& c) {
             c.OnScreen_Send_PTZ_Hook(0x42, 0x00);
             c.OnScreen_Send_PTZ_Hook(0x32, 0x00);
         },
         {{142, {0x42, 0x00, 0x42}}, {142, {0x32, 0x00, 0x32}}}},
        {"two stops: one",
         [](frmPanTiltZoom& c) {
             c.OnScreen_Send_PTZ_Hook(0x42, 0x00);
             c.OnScreen_Send_PTZ_Hook(0x42, 0x00);
         },
         {{142, {0x42, 0x00, 0x42}}}},
        {"a stop keeps the start of another motor",
         [](frmPanTiltZoom& c) {
             c.OnScreen_Send_PTZ_Hook(0x31, 0x04);
             c.OnScreen_Send_PTZ_Hook(0x44, 0x00);
         },
         {{142, {0x31, 0x04, 0x35}}, {142, {0x44, 0x00, 0x44}}}},
        {"a newer start of a motor replaces the older",
         [](frmPanTiltZoom& c) {
             c.OnScreen_Send_PTZ_Hook(0x31, 0x04);
             c.SetFullScreenCamera(1);
             c.OnScreen_Send_PTZ_Hook(0x31, 0x09);
         },
         {{142, {0x00, 0x01, 0x01}}, {142, {0x31, 0x09, 0x38}}}},
        {"a start while a camera message waits: both",
         [](frmPanTiltZoom& c) {
             c.SetFullScreenCamera(0);
             c.OnScreen_Send_PTZ_Hook(0x30, 0x02);
         },
         {{142, {0x00, 0x00, 0x00}}, {142, {0x30, 0x02, 0x32}}}},
        {"a track message while a short one waits leaves both whole",
         [](frmPanTiltZoom& c) {
             c.OnScreen_Send_PTZ_Hook(0x31, 0x04);
             c.OnScreen_Send_PTZ_MT_Hook(7, 12, 24, 31);
         },
         {{142, {0x31, 0x04, 0x35}}, {190, {0x07, 0x0C, 0x18, 0x1F}}}},
        {"two track messages in order; an equal one merges",
         [](frmPanTiltZoom& c) {
             c.OnScreen_Send_PTZ_MT_Hook(2, 0, 0, 0);
             c.OnScreen_Send_PTZ_MT_Hook(6, 30, 40, 0);
             c.OnScreen_Send_PTZ_MT_Hook(2, 0, 0, 0);
         },
         {{190, {0x02, 0x00, 0x00, 0x00}}, {190, {0x06, 0x1E, 0x28, 0x00}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.offer(Console());
        EXPECT_EQ(Sent(), c.sent);
        TearDown();
    }
}

// One message a tick: the flag is raised again while more wait.
TEST_F(DomeMessagesTest, TheEngineTakesOneMessageATick) {
    Console().OnScreen_Send_PTZ_Hook(0x42, 0x00);
    Console().OnScreen_Send_PTZ_Hook(0x51, 0x03);
    engine.EngineTick();
    EXPECT_EQ(requests->sent, std::vector<DomeSent>{Short(0x42, 0x00)});
    EXPECT_TRUE(requests->IsSet(RequestFlag::Ptz142));
    engine.EngineTick();
    EXPECT_EQ(requests->sent, (std::vector<DomeSent>{Short(0x42, 0x00), Short(0x51, 0x03)}));
    EXPECT_FALSE(requests->IsSet(RequestFlag::Ptz142));
}

TEST_F(DomeMessagesTest, AContainerCommandOfFewerThanThreeValuesIsRefused) {
    const std::vector<uint8_t> two = {0x31, 0x0A};
    EXPECT_FALSE(Console().Remote_Send_PTZ_Hook(two));
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler collect(
        [&](std::string_view text) { warnings.emplace_back(text); });
    Console().RemoteSendPtz(two);
    EXPECT_TRUE(Console().WaitingShort().empty());
    EXPECT_FALSE(requests->IsSet(RequestFlag::Ptz142));
    EXPECT_EQ(warnings.size(), 1u);
}

// The unit is slow: no stop, preset or camera message is lost, and the oldest start gives way.
TEST_F(DomeMessagesTest, AFullQueueDropsItsOldestStartAndSaysSo) {
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler collect(
        [&](std::string_view text) { warnings.emplace_back(text); });
    frmPanTiltZoom& console = Console();
    console.OnScreen_Send_PTZ_Hook(0x30, 0x01);
    console.OnScreen_Send_PTZ_Hook(0x34, 0x02);
    for (uint8_t preset = 0; preset < 6; ++preset) {
        console.OnScreen_Send_PTZ_Hook(0x51, preset);
    }
    ASSERT_EQ(console.WaitingShort().size(), frmPanTiltZoom::kQueueLength);
    console.OnScreen_Send_PTZ_Hook(0x50, 9);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("30 01 31"), std::string::npos) << warnings[0];
    console.OnScreen_Send_PTZ_Hook(0x00, 2);
    const std::vector<DomeSent> sent = Sent();
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent.front(), Short(0x51, 0x00));
    EXPECT_EQ(sent[5], Short(0x51, 0x05));
    EXPECT_EQ(sent[6], Short(0x50, 0x09));
    EXPECT_EQ(sent[7], Short(0x00, 0x02));
}

TEST_F(DomeMessagesTest, NothingOfALostConnectionGoesOutOnTheNext) {
    Console().OnScreen_Send_PTZ_Hook(0x31, 0x04);
    Console().OnScreen_Send_PTZ_MT_Hook(6, 1, 2, 0);
    Console().ConnectionChanged();
    EXPECT_FALSE(requests->IsSet(RequestFlag::Ptz142));
    EXPECT_FALSE(requests->IsSet(RequestFlag::PtzTrack190));
    engine.EngineTick();
    EXPECT_TRUE(requests->sent.empty());
    // A console message after the new connection starts the pump, as building any dome
    // request does.
    Console().SetFullScreenCamera(4);
    EXPECT_FALSE(control.tmrPTZ.Enabled());
    EXPECT_EQ(Sent(), std::vector<DomeSent>{Short(0x00, 0x04)});
    EXPECT_TRUE(control.tmrPTZ.Enabled());
}

} // namespace
