/*
 * Runs a CSlaveLink against a scripted master over loopback TCP and checks its connection state,
 * the messages it sends and the commands it applies. A link reads its settings from the host's
 * profile, calls the master in SlaveNetConnect, and is then kept going by StartSlaveNetThread. The
 * state shows in three places that have to agree: the shared linkUp flag, the host's indicator and
 * the serial test reply. Masters come and go on a fixed port, so that the link can find them
 * again.
 */
#include "console/netlink/CSlaveLink.h"

#include "netlink/FakeNetLinkHost.h"
#include "support/NetTestPeers.h"
#include "support/TcpTestPeers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using mor::win::NetEventKind;
using mor::win::NetPayload;
using mor::win::NetSessions;

using nettest::Received;
using nettest::ScriptedMaster;

// Short redial pauses, from 20 up to 200 ms, let the tests that lose their master reconnect
// quickly. The call timeout stays long, so a slow machine doesn't make a call fail.
SlaveLinkTimings FastTimings() {
    SlaveLinkTimings timings;
    timings.callTimeoutMs = 5000;
    timings.redialFirstMs = 20;
    timings.redialMaxMs = 200;
    return timings;
}

// Sets up a slave with id 1, named Gatehouse, whose master is on the same machine. The port is
// left to Connect, since it is known only once a master listens.
class SlaveLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.SetProfile("Machine Name", "Own Name", "1");
        host.SetProfile("Machine Decorated Name", "1", "Gatehouse");
        host.SetProfile("Machine Decorated Name", "2", "East");
        host.SetProfile("Network", "MasterHost", "127.0.0.1");
    }

    // The port must be in the profile before the link calls. EXPECT is used because ASSERT can't
    // be used in a function that returns a value. The caller owns the link, which goes before the
    // fixture's host and flag that it refers to.
    std::unique_ptr<CSlaveLink> Connect(int port) {
        host.SetProfile("Network", "MasterPort", std::to_string(port));
        auto link = std::make_unique<CSlaveLink>(host, linkUp, FastTimings());
        link->SlaveNetConnect();
        EXPECT_TRUE(link->StartSlaveNetThread().ok());
        return link;
    }

    FakeNetLinkHost host;
    // Shared with the link, which sets it to 1 while the master is connected and to 0 when it is
    // lost.
    std::atomic<int> linkUp{0};
};

// Takes the link through two masters and two kinds of ending, an abort and a proper hang-up, each
// with its own event text.
TEST_F(SlaveLinkTest, TheLinkFollowsTheMasterAndTheTestReplySaysSo) {
    auto master = ScriptedMaster();
    // Kept so that the second master can listen where the link goes on calling.
    const int port = master->ListenPort();
    auto link = Connect(port);
    // No wait is needed: with a master listening, the link is up by the time Connect returns.
    EXPECT_EQ(linkUp.load(), 1);
    EXPECT_EQ(host.Events(), std::vector<std::string>{"On-Line\tGatehouse"});
    EXPECT_EQ(host.Indicator(), std::vector<std::string>{"up"});
    EXPECT_EQ(link->SerialTestReply(), "002>00~");

    master->Close(mor::win::NetClose::Abort);
    ASSERT_TRUE(host.WaitForEvent("Off-Line\tSession Ended Abnormally"));
    EXPECT_EQ(linkUp.load(), 0);
    // The first digit of the reply tells the state: 0 with a master, 1 without.
    EXPECT_EQ(link->SerialTestReply(), "102>00~");
    EXPECT_EQ(host.Boxes(), std::vector<std::string>{"Master Disconnected"});

    master = ScriptedMaster(port);
    // The second occurrence, as the event of the first connection is still on record.
    ASSERT_TRUE(host.WaitForEvent("On-Line\tGatehouse", 2));
    EXPECT_EQ(link->SerialTestReply(), "002>00~");
    master->Close(mor::win::NetClose::HangUp);
    ASSERT_TRUE(host.WaitForEvent("Off-Line\tLink terminated by Server"));
    EXPECT_EQ(host.Indicator(), (std::vector<std::string>{"up", "down", "up", "down"}));
    link->SlaveNetClose();
    EXPECT_EQ(link->SerialTestReply(), "102>00~");
}

// The slave starts before its master, and with no name set. It falls back to id 1 and "SLAVE-1",
// reports that it stands alone, and keeps calling.
TEST_F(SlaveLinkTest, AMasterNotFoundAtStartIsCalledUntilItAnswers) {
    // The inner block borrows a free port from a short-lived master and gives it up at the closing
    // brace, so nobody answers there when the link first calls.
    int port = 0;
    {
        auto probe = ScriptedMaster();
        port = probe->ListenPort();
    }
    host.SetProfile("Machine Name", "Own Name", "");
    host.SetProfile("Machine Decorated Name", "1", "");
    auto link = Connect(port);
    EXPECT_EQ(link->OwnId(), '1');
    EXPECT_EQ(link->OwnDecoratedName(), "SLAVE-1");
    EXPECT_EQ(host.Events(), std::vector<std::string>{"Client Stand-Alone\tServer not found"});
    EXPECT_EQ(host.Boxes(),
              (std::vector<std::string>{
                  "Network name is not assigned to this Machine.\nUsing default SLAVE-1",
                  "Didn't find Server"}));
    EXPECT_EQ(link->SerialTestReply(), "102>00~");
    link->SendToMaster('L', 0, -1); // waits for the master

    auto master = ScriptedMaster(port);
    ASSERT_TRUE(host.WaitForEvent("On-Line\tSLAVE-1"));
    EXPECT_EQ(link->SerialTestReply(), "002>00~");
    // The login sent while there was no master was held and is delivered once one answers. The
    // length 7 is needed for the two zero bytes in the text.
    EXPECT_EQ(Received(*master, 1), std::vector<std::string>{std::string("~1L\0\0xx", 7)});
    // With the link up, this just tells the operator so.
    link->ReconnectToServer();
    EXPECT_EQ(host.Boxes().back(), "Already Connected");
}

// An empty host name means no network at all, so the thread refuses to start. Sending and
// reconnecting must still be harmless calls, and the whole sequence leaves a single message box.
TEST_F(SlaveLinkTest, WithoutAMasterHostThereIsNoNetwork) {
    host.SetProfile("Network", "MasterHost", "");
    CSlaveLink link(host, linkUp, FastTimings());
    link.SlaveNetConnect();
    EXPECT_FALSE(link.NetNameAdded());
    EXPECT_FALSE(link.StartSlaveNetThread().ok());
    EXPECT_EQ(host.Events(), std::vector<std::string>{"Client Stand-Alone\tServer not found"});
    link.SendToMaster('L', 0, -1);
    link.ReconnectToServer();
    EXPECT_EQ(host.Boxes(),
              std::vector<std::string>{"Cannot Connect.\nNet Services not avaialble"});
}

// A last argument of -1 sends under the slave's own id, "~1"; 0 makes it a relay request, "~~".
// 300 is 0x012C and travels as 2C 01, low byte first.
TEST_F(SlaveLinkTest, TheMasterGetsReportsKeepAlivesAndRelayRequestsByteForByte) {
    auto master = ScriptedMaster();
    auto link = Connect(master->ListenPort());
    link->SendToMaster('L', 0, -1);
    link->SendKeepAliveToMaster();
    link->SendToMaster('A', 300, -1);
    link->SendToMaster('u', 0, 0);
    std::vector<std::string> got = Received(*master, 4);
    // The keep-alive is not queued: it may pass the reports.
    ASSERT_EQ(std::erase(got, "~1 4567"), 1u);
    EXPECT_EQ(
        got, (std::vector<std::string>{std::string("~1L\0\0xx", 7), std::string("~1A\x2C\x01xx", 7),
                                       std::string("~~u\0\0xx", 7)}));
}

// The proxy between slave and master breaks the connection while reports are being made. None may
// be lost, doubled or out of order.
TEST_F(SlaveLinkTest, ReportsMadeWhileCutOffArriveOnceAfterResumption) {
    auto master = ScriptedMaster();
    tcptest::CuttingProxy proxy(master->ListenPort());
    auto link = Connect(proxy.Port());
    ASSERT_EQ(linkUp.load(), 1);
    std::vector<std::string> sent;
    for (int i = 0; i < 300; ++i) {
        // Asks for a cut at 0, 60, 120, 180 and 240, so reports are made before, during and after
        // a break.
        if (i % 60 == 0) {
            proxy.CutNow();
        }
        link->SendToMaster('S', i, -1);
        // Builds the expected bytes by hand, low byte first: 299 is 0x012B and gives 2B 01.
        sent.push_back(std::string("~1S") + static_cast<char>(i & 0xFF) +
                       static_cast<char>(i >> 8) + "xx");
    }
    EXPECT_EQ(Received(*master, sent.size()), sent);
    // Without at least one real cut the comparison above would prove nothing about resumption.
    EXPECT_GE(proxy.Cuts(), 1);
}

// Checks which commands reach the host, depending on the sender, the kind of point 5 and
// programming mode.
TEST_F(SlaveLinkTest, TheMastersCodesAreAppliedOnlyWhereTheyMayBe) {
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t word; // of point 5
        bool programming;
        std::vector<std::string> calls;
        std::vector<std::string> events;
        std::vector<std::string> commands;
    };
    // Sender '/' is the master itself; a digit marks a message relayed from that slave, whose name
    // then appears in the event.
    const auto msg = [](char sender, char code, int value) {
        return std::string{
            '~', sender, code, static_cast<char>(value & 0xFF), static_cast<char>(value >> 8),
            'x', 'x'};
    };
    // Two kinds of word for point 5: an alarm waiting for acknowledgement and a status contact.
    // The same code can be applied to one and ignored for the other.
    const uint32_t waiting = 0x101;
    const uint32_t contact = 0x80100;
    // S and W go to alarms, V to the status contact. U and V are dropped in programming mode,
    // while an acknowledge, Q and p still take effect. Number 600 is outside the table and
    // ignored.
    const Case cases[] = {
        {"S applied", msg('/', 'S', 5), waiting, false, {"point S 5"}, {}, {}},
        {"S for a status contact ignored", msg('/', 'S', 5), contact, false, {}, {}, {}},
        {"V for a status contact", msg('/', 'V', 5), contact, false, {"contact V 5"}, {}, {}},
        {"W for an alarm", msg('/', 'W', 5), waiting, false, {"point W 5"}, {}, {}},
        {"U in programming mode", msg('/', 'U', 5), waiting, true, {}, {}, {}},
        {"V in programming mode", msg('/', 'V', 5), contact, true, {}, {}, {}},
        {"P reports the module down only", msg('/', 'P', 3), 0, false, {"down 3"}, {}, {}},
        {"Q reports it OK only", msg('/', 'Q', 3), 0, true, {"ok 3"}, {}, {}},
        {"A from the master",
         msg('/', 'A', 5),
         waiting,
         false,
         {"remove 5", "redraw 5"},
         {"ALARM 5 Ackn.\tHallServer"},
         {}},
        {"A relayed from slave 2",
         msg('2', 'A', 5),
         waiting,
         true,
         {"remove 5", "redraw 5"},
         {"ALARM 5 Ackn.\tHallEast"},
         {}},
        {"A for a point not waiting", msg('/', 'A', 5), 0x105, false, {}, {}, {}},
        {"G", msg('/', 'G', 0), 0, false, {}, {"Guard mode\tServer"}, {}},
        {"p queues the state request",
         msg('/', 'p', 0),
         0,
         true,
         {},
         {"Programming mode\tServer"},
         {"000+63~"}},
        {"no '~'", std::string("x/S\x05\0xx", 7), waiting, false, {}, {}, {}},
        {"sender Z", msg('Z', 'S', 5), waiting, false, {}, {}, {}},
        {"number 600", msg('/', 'S', 600), waiting, false, {}, {}, {}},
        {"unknown code", msg('/', 'x', 5), waiting, false, {}, {}, {}},
    };
    host.SetProfile("Network", "MasterPort", "1"); // nobody answers there
    host.AddAlarmSite(5, "Hall");
    auto timings = FastTimings();
    // The call is bound to fail here, so a short timeout keeps the test quick.
    timings.callTimeoutMs = 100;
    CSlaveLink link(host, linkUp, timings);
    // The link's thread is not started, so commands are handled on the test's own thread and the
    // records can be compared right after the call.
    link.SlaveNetConnect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also drops what the failed connection recorded before the first case.
        host.ClearRecords();
        host.alarms.Store(5, c.word);
        host.programmingMode.store(c.programming);
        NetPayload bytes{};
        // Copies exactly seven bytes, so each case must supply that many; the case with a zero
        // byte in its literal gives the length for this reason.
        std::copy(c.bytes.begin(), c.bytes.begin() + 7, bytes.begin());
        link.HandleMasterCommand(bytes);
        EXPECT_EQ(host.Calls(), c.calls);
        EXPECT_EQ(host.Events(), c.events);
        EXPECT_EQ(host.Commands(), c.commands);
    }
}

} // namespace
