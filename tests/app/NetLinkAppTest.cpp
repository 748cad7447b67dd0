// The network links inside the console, with the unit on a pty and the other consoles
// scripted on loopback: a slave tells its unit whether its master is connected and applies
// the reports the master relays; a master relays its unit's reports to its slaves and passes
// a slave's command to its unit.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/CSerialLink.h"
#include "console/netlink/MasterLink.h"
#include "console/netlink/SlaveLink.h"
#include "support/NetTestPeers.h"

namespace mor::app::test {
namespace {

using namespace std::chrono_literals;
using nettest::Msg;
namespace AlarmState = mor::devices::AlarmState;

class NetLinkInConsole : public AppTest {
protected:
    // What the unit reads until `text` has come (or the bound has passed).
    std::string UnitReadsUntil(const std::string& text) {
        std::string answers;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (answers.find(text) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::byte buffer[64];
            auto got = UnitPort().ReadSome(buffer, 100ms);
            if (!got.ok()) {
                ADD_FAILURE() << got.error().message;
                break;
            }
            answers.append(reinterpret_cast<const char*>(buffer), got.value());
        }
        return answers;
    }
};

TEST_F(NetLinkInConsole, ASlaveTellsItsUnitOfTheMasterAndAppliesWhatTheMasterRelays) {
    WriteSite();
    UsePortPty();
    LogInAs("oper", "watch");
    auto master = nettest::ScriptedMaster();
    WriteProfile("Network", "MasterHost", "127.0.0.1");
    WriteProfile("Network", "MasterPort", master->ListenPort());
    WriteProfile("Machine Name", "Own Name", "1");
    WriteProfile("Machine Decorated Name", "1", "Gatehouse");
    ASSERT_TRUE(Start(Build::Slave3D));
    EXPECT_EQ(MasterLinkUp.load(), 1);

    ASSERT_TRUE(UnitPort().Write(std::string_view("@T000"), 1s).ok());
    EXPECT_NE(UnitReadsUntil("002>00~").find("002>00~"), std::string::npos);

    // The sample's point 10 (an access contact) goes active on the master's word.
    const uint32_t configured = app->AlarmStates().Get(10).value();
    ASSERT_EQ(master->Send(1, nettest::Payload(Msg('/', 'V', 10))), mor::win::NRC_GOODRET);
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return app->AlarmStates().Get(10).value() == (configured | 0x11); }));

    master->Close(mor::win::NetClose::Abort);
    ASSERT_TRUE(mor::afx::test::PumpUntil([] { return MasterLinkUp.load() == 0; }));
    ASSERT_TRUE(UnitPort().Write(std::string_view("@T000"), 1s).ok());
    EXPECT_NE(UnitReadsUntil("102>00~").find("102>00~"), std::string::npos);
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(SerialTestReply(), "000>00~");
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
    EXPECT_EQ(MasterLinkUp.load(), 0);

    // The master comes up: the slave calls it by itself and the indicator says so.
    auto master = nettest::ScriptedMaster(port);
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return !shown.empty() && shown.back(); }));
    EXPECT_EQ(MasterLinkUp.load(), 1);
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
    ASSERT_TRUE(mor::afx::test::PumpUntil([] { return SlaveSilenceTicks[0].load() >= 0; }));

    ASSERT_TRUE(UnitPort().Write(std::string_view("@V010"), 1s).ok());
    EXPECT_EQ(north.Received(1), std::vector<std::string>{Msg('/', 'V', 10)});

    north.Send(Msg('~', 'u', 0));
    EXPECT_NE(UnitReadsUntil("000u31~").find("000u31~"), std::string::npos);
    EXPECT_EQ(Stop(), 0);
    EXPECT_FALSE(MasterNetRunning());
}

} // namespace
} // namespace mor::app::test
