/*
 * Runs a CMasterLink against slaves that call it over loopback TCP and checks what it records on a
 * FakeNetLinkHost, sends on and stores. Most tests prepare the profile, bring the link up with
 * MasterNetInit and StartMasterNetThreads, let peers connect to ListenPort(), and wait for an
 * event before looking at the rest, since messages are handled on other threads. Some skip the
 * network or the threads and call ApplySlaveReport or SuperviseSilence directly. The silence table
 * is shared between link and test: the link writes it, and tests overwrite it to imitate elapsed
 * time.
 */
#include "console/netlink/CMasterLink.h"

#include "netlink/FakeNetLinkHost.h"
#include "support/NetTestPeers.h"
#include "support/TcpTestPeers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using mor::win::NetEventKind;
using mor::win::NetPayload;
using mor::win::NetSessions;

using nettest::kBoundMs;
using nettest::Msg;
using nettest::Payload;
using nettest::ScriptedSlave;

// Offers a master with three configured slaves, ids 0 to 2. The link is built but not brought up,
// so a test can still change the profile first.
class MasterLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& ticks : silence) {
            // -1 stands for a slave without a session; the count becomes 0 when the slave comes on
            // line and goes back to -1 when it drops.
            ticks.store(-1);
        }
        // The entry "/" names the master itself, the digits name the slaves by id.
        host.SetProfile("Machine Decorated Name", "/", "Head Office");
        host.SetProfile("Machine Decorated Name", "0", "North");
        host.SetProfile("Machine Decorated Name", "1", "Gatehouse");
        host.SetProfile("Machine Decorated Name", "2", "East");
        for (const char* id : {"0", "1", "2"}) {
            // An id without an address here is refused when it calls, so these entries decide who
            // may connect.
            host.SetProfile("Network", id, "127.0.0.1");
        }
        // Port 0 lets the system pick a free one, which keeps parallel runs apart; peers ask
        // ListenPort() for the real number.
        host.SetProfile("Network", "ListenPort", "0");
        // The carriage return is there on purpose: events show just the part before it, "Front".
        host.AddAlarmSite(7, "Front\rdoor by the lobby");
        host.AddAccessPoint(12, "Gate");
    }

    // Profile changes must come before this call. A failing ASSERT leaves this helper only, and
    // the test body would carry on.
    void Start() {
        ASSERT_TRUE(master.MasterNetInit().ok());
        ASSERT_TRUE(master.StartMasterNetThreads().ok());
    }

    // The order of these members matters: the link works on host and silence by reference, so they
    // are declared first and destroyed after it.
    FakeNetLinkHost host;
    CMasterLink::SilenceTable silence;
    CMasterLink master{host, silence};
};

// Follows one acknowledge through the master, then a relayed command, a lost slave and its return.
TEST_F(MasterLinkTest, AnAcknowledgeFromOneSlaveReachesEveryOtherSlaveOnce) {
    Start();
    // The server name is cut to ten characters, so "Head Office" loses its last letter.
    EXPECT_EQ(host.Events(), std::vector<std::string>{"On-Line\tServer Head Offic"});
    ScriptedSlave north('0', master.ListenPort());
    ScriptedSlave gatehouse('1', master.ListenPort());
    ScriptedSlave east('2', master.ListenPort());
    ASSERT_TRUE(host.WaitForEvent("North\tOn-Line"));
    ASSERT_TRUE(host.WaitForEvent("Gatehouse\tOn-Line"));
    ASSERT_TRUE(host.WaitForEvent("East\tOn-Line"));
    // The count is 1 with no slave on line, so three slaves make 4.
    EXPECT_EQ(master.SessionCount(), 4);
    EXPECT_EQ(silence[1].load(), 0);

    // 0x101 is an alarm waiting for acknowledgement; the acknowledge adds 0x004, which gives the
    // 0x105 checked below.
    host.alarms.Store(7, 0x101);
    north.Send(Msg('0', 'A', 7));
    // The event joins the site name and the slave's name without a space: "Front" and "North".
    ASSERT_TRUE(host.WaitForEvent("ALARM 7 Ackn.\tFrontNorth"));
    master.QueueAlarmForSlaves(9, 'V'); // a mark after the relay
    const std::string relayed = Msg('0', 'A', 7);
    const std::string mark = Msg('/', 'V', 9);
    // The sender gets the mark and nothing before it. Had its own acknowledge come back, that
    // would have been received first.
    EXPECT_EQ(north.Received(1), std::vector<std::string>{mark});
    EXPECT_EQ(gatehouse.Received(2), (std::vector<std::string>{relayed, mark}));
    EXPECT_EQ(east.Received(2), (std::vector<std::string>{relayed, mark}));
    EXPECT_EQ(host.alarms.Get(7).value_or(0), 0x105u);

    // A slave's command for the master's unit goes through the send queue.
    gatehouse.Send(Msg('~', 'u', 0));
    gatehouse.Send(Msg('~', '&', 0)); // the link's own query: refused
    // A valid login sent last works as a marker: once its event shows, the two messages before it
    // on this session have been dealt with, and the command list can be compared.
    gatehouse.Send(Msg('1', 'L', 0));
    ASSERT_TRUE(host.WaitForEvent("Login\tGatehouse"));
    EXPECT_EQ(host.Commands(), std::vector<std::string>{"000u31~"});

    master.ListConnectedSlaves();
    EXPECT_EQ(host.Calls().back(), "users North,Gatehouse,East,");

    east.sessions->Close(mor::win::NetClose::Abort);
    ASSERT_TRUE(host.WaitForEvent("East\tOff-Line"));
    // One fewer than before, since the aborted session is gone.
    EXPECT_EQ(master.SessionCount(), 3);
    EXPECT_EQ(silence[2].load(), -1);
    // What the unit reports meanwhile waits for the slave, restarted or not.
    master.QueueAlarmForSlaves(11, 'V');
    // The slaves still on line get the report without waiting for East.
    EXPECT_EQ(north.Received(1), std::vector<std::string>{Msg('/', 'V', 11)});
    // A new peer object has a new session, as a restarted slave would, and still receives what was
    // queued while id 2 was away.
    ScriptedSlave eastAgain('2', master.ListenPort());
    EXPECT_EQ(eastAgain.Received(1), std::vector<std::string>{Msg('/', 'V', 11)});
    // The first "On-Line" is still on record, so the return shows as the second.
    ASSERT_TRUE(host.WaitForEvent("East\tOn-Line", 2));
    master.MasterNetClose();
    EXPECT_EQ(host.LogLines().back(), " Master Name Removed");
}

// Both ways for an id to be unconfigured: 3 is within the default of four clients but has an empty
// address, 4 is beyond the range 0 to 3.
TEST_F(MasterLinkTest, CallersWithoutAConfiguredIdAreRefusedAndLogged) {
    host.SetProfile("Network", "3", "");
    Start();
    ScriptedSlave fourth('3', master.ListenPort());
    ScriptedSlave outOfRange('4', master.ListenPort());
    // Polls the log up to a deadline, because the host's waits cover events and calls but not log
    // lines. A part of the line is enough for a match.
    const auto refused = [&](const char* text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        while (std::chrono::steady_clock::now() < end) {
            for (const std::string& line : host.LogLines()) {
                if (line.find(text) != std::string::npos) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(refused("unconfigured id '3'"));
    EXPECT_TRUE(refused("unconfigured id '4'"));
    // No session was kept for either caller; 1 is the count without slaves.
    EXPECT_EQ(master.SessionCount(), 1);
    EXPECT_EQ(host.Events().size(), 1u); // "On-Line\tServer ..." only
}

TEST_F(MasterLinkTest, WhatTheMasterDoesNotTakeFromASlaveIsLoggedWithWhy) {
    // Slave 5 has an address, but NumberOfClients 4 gives the ids 0 to 3.
    host.SetProfile("Network", "5", "127.0.0.1");
    Start();
    // Waits for the first line containing the text, then returns how many lines equal that whole
    // line at that moment. So 1 means logged and not repeated so far, and 0 means it didn't come
    // in time.
    const auto logged = [&](const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        while (std::chrono::steady_clock::now() < end) {
            for (const std::string& line : host.LogLines()) {
                if (line.find(text) != std::string::npos) {
                    return host.Count(host.LogLines(), line);
                }
            }
        }
        return 0;
    };
    EXPECT_EQ(logged("slave 5 at 127.0.0.1 is not accepted: NumberOfClients is 4"), 1);

    // Slave 1 that speaks as slave 2: logged once per session, never applied.
    ScriptedSlave gatehouse('1', master.ListenPort());
    ASSERT_TRUE(host.WaitForEvent("Gatehouse\tOn-Line"));
    // Sent twice to show that the second one adds no further log line.
    gatehouse.Send(Msg('2', 'L', 0));
    gatehouse.Send(Msg('2', 'L', 0));
    // Seven bytes with a valid sender and code, but the first is not '~', so no login may be
    // recorded for it.
    gatehouse.Send("#1Lxxxx");
    // The logout closes the series: when its event is there, the three messages before it have
    // been handled and the counts below are final.
    gatehouse.Send(Msg('1', 'l', 0));
    ASSERT_TRUE(host.WaitForEvent("Logout\tGatehouse"));
    EXPECT_EQ(logged("message from slave 1 (Gatehouse) ignored: it names the sender id '2'"), 1);
    // Neither the slave that was named nor the one that spoke may appear as logged in.
    EXPECT_EQ(host.Count(host.Events(), "Login\tEast"), 0);
    EXPECT_EQ(host.Count(host.Events(), "Login\tGatehouse"), 0);
}

// Checks how name, client count, listen port and the operator's answer decide between going on
// line and standing alone.
TEST_F(MasterLinkTest, GoingOnLineAsTheProfileAndTheOperatorSay) {
    // The client count is given as stored text and as the number used, since the two can differ:
    // "25" is used as 4.
    struct Case {
        const char* name;
        const char* serverName;
        const char* clients;
        const char* listenPort;
        bool answerYes;
        bool online;
        std::vector<std::string> events;
        int clientsUsed;
    };
    // Without a name the operator is asked: yes goes on as MASTER, no stays alone. A null port
    // leaves the entry out, which is not the same as "0": the first means a standalone console,
    // the second any free port.
    const Case cases[] = {
        {"long name cut to 10",
         "Headquarters West",
         "4",
         "0",
         true,
         true,
         {"On-Line\tServer Headquarte"},
         4},
        {"no name, operator goes on", "", "20", "0", true, true, {"On-Line\tServer MASTER"}, 20},
        {"no name, operator declines", "", "4", "0", false, false, {"Server Stand-Alone"}, 4},
        {"25 clients used as 4", "M", "25", "0", true, true, {"On-Line\tServer M"}, 4},
        {"no listen port: a standalone console",
         "M",
         "4",
         nullptr,
         true,
         false,
         {"Server Stand-Alone"},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case keeps the events and the profile of one from showing up in the
        // next.
        FakeNetLinkHost local;
        if (c.listenPort) {
            local.SetProfile("Network", "ListenPort", c.listenPort);
        }
        local.SetProfile("Machine Decorated Name", "/", c.serverName);
        local.SetProfile("Settings", "NumberOfClients", c.clients);
        // Has to be set before MasterNetInit, where the question is put.
        local.answerYes = c.answerYes;
        CMasterLink link(local, silence);
        EXPECT_EQ(link.MasterNetInit().ok(), c.online);
        EXPECT_EQ(link.MasterRunning(), c.online);
        EXPECT_EQ(local.Events(), c.events);
        EXPECT_EQ(link.NumberOfClients(), c.clientsUsed);
        // An out-of-range count is replaced in use but not in the profile, so the stored "25" must
        // still be there.
        EXPECT_EQ(local.ProfileText("Settings", "NumberOfClients"), c.clients);
        // A standalone console must not pile up reports that no slave will fetch: one entry when
        // on line, none otherwise.
        link.QueueAlarmForSlaves(1, 'V');
        EXPECT_EQ(link.AlarmQueueEntries().size(), c.online ? 1u : 0u);
    }
}

// The second master takes the port the first is listening on, so its start must fail and leave it
// standing alone instead of half on line.
TEST_F(MasterLinkTest, ASecondMasterOnTheSamePortStaysStandAlone) {
    Start();
    FakeNetLinkHost second;
    // Uses the number the system gave the first master, as the configured "0" would merely get
    // another free port.
    second.SetProfile("Network", "ListenPort", std::to_string(master.ListenPort()));
    CMasterLink other(second, silence);
    EXPECT_FALSE(other.MasterNetInit().ok());
    EXPECT_EQ(second.Boxes().back(), "Could not add Server name to the net");
    EXPECT_EQ(second.Events(), std::vector<std::string>{"Server Stand-Alone"});
}

// Feeds messages straight into ApplySlaveReport, with no threads and no slave connected, so the
// events can be compared at once without waiting.
TEST_F(MasterLinkTest, SlaveReportsAreRecordedWithTheSlavesName) {
    struct Case {
        const char* name;
        // Messages can hold zero bytes, so a literal with such bytes needs its length given, as in
        // the case without '~'.
        std::string bytes;
        std::vector<std::string> events;
    };
    // The later cases expect silence: a keep-alive, a sender that is not slave 0, a wrong first
    // byte, an alarm number outside the table, and a relay request when no session exists. Site 99
    // is unknown and is shown as "Invalid Site", yet still recorded.
    const Case cases[] = {
        {"breach ignored", Msg('0', 'H', 0), {"Ignore Serial Link Breaches\tNorth"}},
        {"shunt of a site with a carriage return",
         Msg('0', 'S', 7),
         {"ALARM 7 Shunted.\tFrontNorth"}},
        {"arm of an access point", Msg('0', 'a', 12), {"Access 12 Armed.\tGateNorth"}},
        {"standby of no site", Msg('0', 's', 99), {"ALARM 99 Standbyed.\tInvalid SiteNorth"}},
        {"breach", Msg('0', 'B', 0), {"Serial Link Breach\tNorth"}},
        {"link OK", Msg('0', 'b', 0), {"Serial Link OK\tNorth"}},
        {"logout", Msg('0', 'l', 0), {"Logout\tNorth"}},
        {"station closed", Msg('0', 'C', 0), {"Station Closed\tNorth"}},
        {"cleared", Msg('0', 'D', 0), {"Cleared all alarms\tNorth"}},
        {"guard", Msg('0', 'G', 0), {"Guard mode\tNorth"}},
        {"programming", Msg('0', 'P', 0), {"Programming mode\tNorth"}},
        {"breaches watched", Msg('0', 'h', 0), {"Watch Serial Link Breaches\tNorth"}},
        {"keep-alive", "~0 4567", {}},
        {"another slave's id", Msg('1', 'L', 0), {}},
        {"sender Z", Msg('Z', 'L', 0), {}},
        {"no '~'", std::string("x0L\0\0xx", 7), {}},
        {"acknowledge of 600", Msg('0', 'A', 600), {}},
        {"relay request from no session", Msg('~', 'u', 0), {}},
    };
    ASSERT_TRUE(master.MasterNetInit().ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the events of MasterNetInit before the first case, and those of the previous case
        // after that.
        host.ClearRecords();
        // The first argument is the slave the message came from, here North. A message that names
        // '1' as its sender is dropped because the two disagree.
        master.ApplySlaveReport(0, Payload(c.bytes));
        EXPECT_EQ(host.Events(), c.events);
        EXPECT_TRUE(host.Commands().empty());
    }
    // A slave marked not responding is recorded as OK again when it speaks.
    host.ClearRecords();
    // 1000 is the count that SuperviseSilence sets when it marks a slave as not responding. A mere
    // keep-alive is then enough to record "OK" and restart the count at 0.
    silence[0].store(1000);
    master.ApplySlaveReport(0, Payload("~0 4567"));
    EXPECT_EQ(host.Events(), std::vector<std::string>{"North\tOK"});
    EXPECT_EQ(silence[0].load(), 0);
}

// Twelve reports queued with Test at 50 give eight pauses: two of 100, twice the setting, and then
// six of 50. A long queue is thus sent more slowly at first.
TEST_F(MasterLinkTest, TheQueueOfVReportsIsPacedByTest) {
    host.SetProfile("Settings", "Test", "50");
    std::mutex lock;
    std::vector<unsigned> pauses;
    // Replaces the real waiting by a list entry, so the test takes no time over it. The callback
    // runs on a link thread, hence the lock.
    master.SetPause([&](unsigned ms) {
        std::lock_guard guard(lock);
        pauses.push_back(ms);
    });
    ASSERT_TRUE(master.MasterNetInit().ok());
    // Queued before the threads start, so sending begins with all twelve in the queue and the
    // pauses come out the same in each run.
    for (int i = 0; i < 12; ++i) {
        master.QueueAlarmForSlaves(i, 'V');
    }
    ASSERT_TRUE(master.StartMasterNetThreads().ok());
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    // The link logs the queue length; 0 says the reports are out. The deadline keeps a stuck queue
    // from hanging the test.
    while (host.Count(host.LogLines(), "alarm queue length 0") == 0 &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::yield();
    }
    // The callback refers to locals of this test while the link lives on in the fixture, so the
    // link is closed before they go out of scope.
    master.MasterNetClose();
    std::lock_guard guard(lock);
    EXPECT_EQ(pauses, (std::vector<unsigned>{100, 100, 50, 50, 50, 50, 50, 50}));
}

// A slave that takes nothing must not let its backlog grow without limit: past the limit it is
// hung up, and the loss is put on record.
TEST_F(MasterLinkTest, ASlaveThatReadsNothingIsHungUpAndWhatItMissedCounted) {
    MasterLinkTimings timings;
    timings.waitingLimit = 5;
    // A second link on the fixture's host. The fixture's own master is not brought up here, so the
    // events come from this one.
    CMasterLink small(host, silence, timings);
    ASSERT_TRUE(small.MasterNetInit().ok());
    ASSERT_TRUE(small.StartMasterNetThreads().ok());
    // A console that says hello and then never reads or acknowledges.
    tcptest::RawClient stuck;
    ASSERT_TRUE(stuck.Connect(small.ListenPort()));
    // The greeting is written by hand, since a ScriptedSlave would read and acknowledge. The name
    // '0' makes it pass as North.
    mor::win::NetFrame hello;
    hello.kind = mor::win::NetFrameKind::Hello;
    hello.name = mor::win::MakeNetName('0');
    hello.startStamp = 1;
    ASSERT_TRUE(stuck.Write(mor::win::EncodeNetFrame(hello)));
    ASSERT_TRUE(host.WaitForEvent("North\tOn-Line"));
    // Six reports, one more than the waiting limit of 5. The event counts all six as undelivered,
    // not just the one over the limit.
    for (int i = 0; i < 6; ++i) {
        small.QueueAlarmForSlaves(i, 'V');
    }
    EXPECT_TRUE(host.WaitForEvent("North\t6 messages not delivered"));
    EXPECT_TRUE(host.WaitForEvent("North\tOff-Line"));
    // The hang-up is seen from the slave's end as well: its connection is closed.
    EXPECT_TRUE(stuck.WaitClosed(kBoundMs));
    EXPECT_EQ(small.SessionCount(), 1);
}

// Walks the silence count over its two thresholds: 40 marks the slave, 1200 hangs it up.
TEST_F(MasterLinkTest, ASilentSlaveIsMarkedOnceAndHungUpLater) {
    Start();
    ScriptedSlave gatehouse('1', master.ListenPort());
    ASSERT_TRUE(host.WaitForEvent("Gatehouse\tOn-Line"));
    // The ticks put into the table, what SuperviseSilence leaves there, and the number of each
    // event so far. The numbers add up over the steps, as the records are not cleared.
    struct Step {
        int ticks;
        int after;
        int notResponding;
        int offLine;
    };
    // 39 is left alone. 40 records "not responding" and jumps to 1000, which keeps the mark from
    // being made again. 1100 and 1199 change nothing, one tick short of the hang-up.
    const Step steps[] = {
        {39, 39, 0, 0},
        {40, 1000, 1, 0},
        {1100, 1100, 1, 0},
        {1199, 1199, 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ticks);
        // Setting the count directly stands for silence that would otherwise take real time.
        silence[1].store(step.ticks);
        master.SuperviseSilence();
        EXPECT_EQ(silence[1].load(), step.after);
        EXPECT_EQ(host.Count(host.Events(), "Gatehouse\tnot responding"), step.notResponding);
        EXPECT_EQ(host.Count(host.Events(), "Gatehouse\tOff-Line"), step.offLine);
    }
    // The first value at which the session is ended.
    silence[1].store(1200);
    master.SuperviseSilence();
    EXPECT_EQ(host.Count(host.Events(), "Gatehouse\tOff-Line"), 1);
    // The slave calls again after the hang-up and is back.
    EXPECT_TRUE(host.WaitForEvent("Gatehouse\tOn-Line", 2));
}

} // namespace
