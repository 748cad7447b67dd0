// A master and one slave as a site sets up its first pair: the slave keeps its default id ('1',
// no "Own Name") and the master knows only that slave's address ("Network" key "1"). The
// slave's reports reach the master under its name, its keep-alives keep it "OK" across the
// not-responding bound of the view timer, and the master's reports reach the slave.

#include "console/netlink/CMasterLink.h"
#include "console/netlink/CSlaveLink.h"

#include "netlink/FakeNetLinkHost.h"
#include "support/NetTestPeers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using nettest::kBoundMs;

// Waits (within the bound) until `done` holds.
template <typename Done>
bool WaitUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class DefaultSlavePair : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& ticks : silence) {
            ticks.store(-1);
        }
        for (FakeNetLinkHost* host : {&masterHost, &slaveHost}) {
            host->SetProfile("Machine Decorated Name", "/", "MASTER");
            host->SetProfile("Machine Decorated Name", "1", "SLAVE-ONE");
            host->AddAlarmSite(7, "Front");
        }
        masterHost.SetProfile("Network", "ListenPort", "0");
        masterHost.SetProfile("Network", "1", "127.0.0.1");
        master = std::make_unique<CMasterLink>(masterHost, silence);
        ASSERT_TRUE(master->MasterNetInit().ok());
        ASSERT_TRUE(master->StartMasterNetThreads().ok());

        slaveHost.SetProfile("Network", "MasterHost", "127.0.0.1");
        slaveHost.SetProfile("Network", "MasterPort", std::to_string(master->ListenPort()));
        slave = std::make_unique<CSlaveLink>(slaveHost, linkUp);
        slave->SlaveNetConnect();
        ASSERT_TRUE(slave->StartSlaveNetThread().ok());
    }

    void TearDown() override {
        slave->SlaveNetClose();
        master->MasterNetClose();
    }

    // One tick of the master's view timer, then its idle pass's look at the counters.
    void Tick() {
        for (std::atomic<int>& ticks : silence) {
            int value = ticks.load();
            while (value != -1 && !ticks.compare_exchange_weak(value, value + 1)) {
            }
        }
        master->SuperviseSilence();
    }

    FakeNetLinkHost masterHost;
    FakeNetLinkHost slaveHost;
    CMasterLink::SilenceTable silence;
    std::unique_ptr<CMasterLink> master;
    std::atomic<int> linkUp{0};
    std::unique_ptr<CSlaveLink> slave;
};

TEST_F(DefaultSlavePair, TheSlaveWithTheDefaultIdStaysLinkedAndHeard) {
    ASSERT_TRUE(masterHost.WaitForEvent("SLAVE-ONE\tOn-Line"));
    ASSERT_TRUE(slaveHost.WaitForEvent("On-Line\tSLAVE-ONE"));
    EXPECT_EQ(slave->SerialTestReply(), "002>00~");

    slave->SendToMaster('L', 0, -1);
    EXPECT_TRUE(masterHost.WaitForEvent("Login\tSLAVE-ONE"));
    masterHost.alarms.Store(7, 0x101);
    slave->SendToMaster('A', 7, -1);
    EXPECT_TRUE(masterHost.WaitForEvent("ALARM 7 Ackn.\tFrontSLAVE-ONE"));
    // The master's read thread logs the acknowledge before it sets the point's word.
    EXPECT_TRUE(WaitUntil([&] { return masterHost.alarms.Get(7).value_or(0) == 0x105u; }))
        << masterHost.alarms.Get(7).value_or(0);

    // Four times the not-responding bound of 40 ticks, with the slave's keep-alive every 15
    // ticks as its view timer sends it: the master never marks it.
    constexpr int kKeepAliveTicks = 15;
    for (int tick = 1; tick <= 4 * CMasterLink::kNotRespondingTicks; ++tick) {
        Tick();
        if (tick % kKeepAliveTicks == 0) {
            slave->SendKeepAliveToMaster();
            ASSERT_TRUE(WaitUntil([&] { return silence[1].load() == 0; })) << "tick " << tick;
        }
    }
    EXPECT_EQ(masterHost.Count(masterHost.Events(), "SLAVE-ONE\tnot responding"), 0);
    EXPECT_EQ(masterHost.Count(masterHost.Events(), "SLAVE-ONE\tOff-Line"), 0);
    EXPECT_EQ(master->ConnectedSlaveNames(), std::vector<std::string>{"SLAVE-ONE"});

    // Silent past the bound, then heard again: "OK".
    for (int tick = 0; tick < CMasterLink::kNotRespondingTicks; ++tick) {
        Tick();
    }
    EXPECT_EQ(masterHost.Count(masterHost.Events(), "SLAVE-ONE\tnot responding"), 1);
    slave->SendKeepAliveToMaster();
    EXPECT_TRUE(masterHost.WaitForEvent("SLAVE-ONE\tOK"));

    // The master's reports reach the slave on its own session.
    master->QueueAlarmForSlaves(7, 'V');
    EXPECT_TRUE(slaveHost.WaitForCall("point V 7"));
    EXPECT_EQ(linkUp.load(), 1);
}

TEST_F(DefaultSlavePair, TheSlaveHungUpForSilenceIsTheOneThatCallsAgain) {
    ASSERT_TRUE(masterHost.WaitForEvent("SLAVE-ONE\tOn-Line"));
    silence[1].store(CMasterLink::kHangUpTicks);
    master->SuperviseSilence();
    EXPECT_TRUE(masterHost.WaitForEvent("SLAVE-ONE\tOff-Line"));
    // The slave's session, not another slot's, was ended: it calls again and is back.
    EXPECT_TRUE(masterHost.WaitForEvent("SLAVE-ONE\tOn-Line", 2));
    slave->SendToMaster('l', 0, -1);
    EXPECT_TRUE(masterHost.WaitForEvent("Logout\tSLAVE-ONE"));
}

} // namespace
