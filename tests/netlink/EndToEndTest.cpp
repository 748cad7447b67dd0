// A master and two slaves on loopback, each with its own console stand-in, the slaves calling
// through a proxy that cuts connections: what the master's unit reports reaches both slaves,
// an acknowledge on one slave is recorded by the master with its name and clears the other,
// nothing is lost or doubled across cuts, and a master that dies and comes back takes its
// slaves back with it.

#include "console/netlink/CMasterLink.h"
#include "console/netlink/CSlaveLink.h"

#include "netlink/FakeNetLinkHost.h"
#include "support/TcpTestPeers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

struct Console {
    FakeNetLinkHost host;
    std::atomic<int> linkUp{0};
    std::unique_ptr<CSlaveLink> link;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& ticks : silence) {
            ticks.store(-1);
        }
        for (FakeNetLinkHost* host : {&masterHost, &north.host, &gatehouse.host}) {
            host->SetProfile("Machine Decorated Name", "/", "Head Office");
            host->SetProfile("Machine Decorated Name", "0", "North");
            host->SetProfile("Machine Decorated Name", "1", "Gatehouse");
            host->AddAlarmSite(7, "Front");
        }
        masterHost.SetProfile("Network", "0", "127.0.0.1");
        masterHost.SetProfile("Network", "1", "127.0.0.1");
        masterHost.SetProfile("Network", "ListenPort", "0");
        StartMaster();
        proxy = std::make_unique<tcptest::CuttingProxy>(master->ListenPort());
        StartSlave(north, '0');
        StartSlave(gatehouse, '1');
    }

    void StartMaster() {
        master = std::make_unique<CMasterLink>(masterHost, silence);
        ASSERT_TRUE(master->MasterNetInit().ok());
        ASSERT_TRUE(master->StartMasterNetThreads().ok());
    }

    void StartSlave(Console& console, char id) {
        console.host.SetProfile("Machine Name", "Own Name", std::string(1, id));
        console.host.SetProfile("Network", "MasterHost", "127.0.0.1");
        console.host.SetProfile("Network", "MasterPort", std::to_string(proxy->Port()));
        SlaveLinkTimings timings;
        timings.redialFirstMs = 20;
        timings.redialMaxMs = 200;
        console.link = std::make_unique<CSlaveLink>(console.host, console.linkUp, timings);
        console.link->SlaveNetConnect();
        ASSERT_TRUE(console.link->StartSlaveNetThread().ok());
    }

    // Waits (within a bound) until `count` "point V n" reports have reached the console, and
    // gives them.
    static std::vector<std::string> PointReports(const Console& console, size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<std::string> reports;
        while (std::chrono::steady_clock::now() < end) {
            reports.clear();
            for (const std::string& call : console.host.Calls()) {
                if (call.rfind("point ", 0) == 0) {
                    reports.push_back(call);
                }
            }
            if (reports.size() >= count) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return reports;
    }

    FakeNetLinkHost masterHost;
    CMasterLink::SilenceTable silence;
    std::unique_ptr<CMasterLink> master;
    std::unique_ptr<tcptest::CuttingProxy> proxy;
    Console north;
    Console gatehouse;
};

TEST_F(EndToEnd, TheSiteActsAsOneAcrossCutsAndARestartOfTheMaster) {
    ASSERT_TRUE(masterHost.WaitForEvent("North\tOn-Line"));
    ASSERT_TRUE(masterHost.WaitForEvent("Gatehouse\tOn-Line"));

    // An alarm at the master's unit reaches both slaves.
    master->QueueAlarmForSlaves(7, 'V');
    EXPECT_EQ(PointReports(north, 1), std::vector<std::string>{"point V 7"});
    EXPECT_EQ(PointReports(gatehouse, 1), std::vector<std::string>{"point V 7"});

    // Acknowledged on Gatehouse: the master records it with Gatehouse's name, North clears it.
    for (FakeNetLinkHost* host : {&masterHost, &north.host, &gatehouse.host}) {
        host->alarms.Store(7, 0x101);
    }
    gatehouse.link->SendToMaster('A', 7, -1);
    EXPECT_TRUE(masterHost.WaitForEvent("ALARM 7 Ackn.\tFrontGatehouse"));
    EXPECT_TRUE(north.host.WaitForEvent("ALARM 7 Ackn.\tFrontGatehouse"));
    EXPECT_TRUE(north.host.WaitForCall("redraw 7"));
    EXPECT_EQ(north.host.alarms.Get(7).value(), 0x105u);
    EXPECT_EQ(gatehouse.host.Count(gatehouse.host.Events(), "ALARM 7 Ackn.\tFrontGatehouse"), 0);

    // Reports both ways while the proxy cuts the connections: each arrives once, in order.
    proxy->CutEvery(301);
    constexpr int kReports = 200;
    std::vector<std::string> expected{"point V 7"};
    for (int i = 0; i < kReports; ++i) {
        master->QueueAlarmForSlaves(i, 'W');
        north.link->SendToMaster('a', i, -1);
        gatehouse.link->SendToMaster('a', i, -1);
        expected.push_back("point W " + std::to_string(i));
    }
    EXPECT_EQ(PointReports(north, expected.size()), expected);
    EXPECT_EQ(PointReports(gatehouse, expected.size()), expected);
    for (int i = 0; i < kReports; ++i) {
        const std::string armed =
            "ALARM " + std::to_string(i) + " Armed.\t" + (i == 7 ? "Front" : "Invalid Site");
        ASSERT_TRUE(masterHost.WaitForEvent(armed + "North"));
        ASSERT_TRUE(masterHost.WaitForEvent(armed + "Gatehouse"));
        EXPECT_EQ(masterHost.Count(masterHost.Events(), armed + "North"), 1);
        EXPECT_EQ(masterHost.Count(masterHost.Events(), armed + "Gatehouse"), 1);
    }
    EXPECT_GT(proxy->Cuts(), 0);
    proxy->CutEvery(0);

    // The master dies; the slaves say so, keep their reports, and return with it.
    const auto count = [](const Console& console, const std::string& text) {
        return console.host.Count(console.host.Events(), text);
    };
    const std::string abnormal = "Off-Line\tSession Ended Abnormally";
    const int northDown = count(north, abnormal);
    const int gatehouseDown = count(gatehouse, abnormal);
    const int northUp = count(north, "On-Line\tNorth");
    const int gatehouseUp = count(gatehouse, "On-Line\tGatehouse");
    const int port = master->ListenPort();
    master->MasterNetClose(mor::win::NetClose::Abort);
    EXPECT_TRUE(north.host.WaitForEvent(abnormal, northDown + 1));
    EXPECT_TRUE(gatehouse.host.WaitForEvent(abnormal, gatehouseDown + 1));
    EXPECT_EQ(north.link->SerialTestReply(), "101>00~");
    north.link->SendToMaster('L', 0, -1);
    masterHost.SetProfile("Network", "ListenPort", std::to_string(port));
    masterHost.ClearRecords();
    StartMaster();
    EXPECT_TRUE(north.host.WaitForEvent("On-Line\tNorth", northUp + 1));
    EXPECT_TRUE(gatehouse.host.WaitForEvent("On-Line\tGatehouse", gatehouseUp + 1));
    EXPECT_TRUE(masterHost.WaitForEvent("Login\tNorth"));
    EXPECT_EQ(north.link->SerialTestReply(), "001>00~");

    // Everything closes within the test's bound.
    north.link->SlaveNetClose();
    gatehouse.link->SlaveNetClose();
    master->MasterNetClose();
}

} // namespace
