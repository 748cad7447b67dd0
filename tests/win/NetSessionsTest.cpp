/*
 * Runs NetSessions over TCP on the local machine: a listener and a caller talk to each other
 * directly or through a proxy that cuts their connection, or a listener faces a raw client that
 * sends hand-made bytes. Messages carry a number in their payload, so a test can compare what
 * arrived, and in what order, with what was sent. EventLog takes events out of one side until the
 * wanted kind comes and keeps what it took for later checks. Because taking an event removes it,
 * the waits in a test have to follow the order in which the events are raised.
 */
#include "platform/win/NetSessions.h"

#include "support/TcpTestPeers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace mor::win {
namespace {

// A bound for waits that should end long before it; never a measure of speed.
constexpr unsigned kBoundMs = 10000;

// The number goes into bytes 3 and 4, low byte first, so 0 to 65535 come back unchanged through
// NumberOf: 1000 is 0x03E8 and is stored as E8 03.
NetPayload Message(int number) {
    NetPayload payload{
        '~', '0', 'V', static_cast<char>(number & 0xFF), static_cast<char>((number >> 8) & 0xFF),
        'x', 'x'};
    return payload;
}

int NumberOf(const NetPayload& payload) {
    // Without the casts a byte such as E8 would be negative where char is signed, and the OR would
    // fill the upper bits with ones.
    return static_cast<unsigned char>(payload[3]) | (static_cast<unsigned char>(payload[4]) << 8);
}

NetSessionSettings Settings(char id, unsigned frameTimeoutMs = 3000) {
    NetSessionSettings settings;
    settings.ownName = MakeNetName(id);
    settings.frameTimeoutMs = frameTimeoutMs;
    // Short waits between calls, so the tests that take a listener away and bring it back do not
    // spend their bound on waiting.
    settings.redialFirstMs = 20;
    settings.redialMaxMs = 200;
    return settings;
}

// Takes events until one of `kind` comes; the others are kept for the test to look at.
struct EventLog {
    // Held by reference: the sessions must outlive the log, so a listener that is reset needs a
    // new EventLog for its successor.
    NetSessions& sessions;
    std::vector<NetEvent> seen = {};

    // The bound holds for one call, not for the whole test. When it runs out the test is marked as
    // failed but goes on, and the default event returned is what Numbers checks for to stop early.
    NetEvent WaitFor(NetEventKind kind) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        while (std::chrono::steady_clock::now() < end) {
            NetEvent event = sessions.Receive(100);
            if (event.kind == NetEventKind::None) {
                continue;
            }
            // The wanted event is kept as well as those passed over. None of them will come again,
            // so waiting for a Message first would swallow the SessionUp before it.
            seen.push_back(event);
            if (event.kind == kind) {
                return event;
            }
        }
        ADD_FAILURE() << "no event of kind " << static_cast<int>(kind);
        return {};
    }

    // The numbers of `count` messages, in the order they came.
    std::vector<int> Numbers(size_t count) {
        std::vector<int> numbers;
        while (numbers.size() < count) {
            const NetEvent event = WaitFor(NetEventKind::Message);
            if (event.kind == NetEventKind::None) {
                // A short list is returned, so the comparison with the expected numbers fails as
                // well instead of each missing message costing another full wait.
                break;
            }
            numbers.push_back(NumberOf(event.payload));
        }
        return numbers;
    }

    // Looks just at events already taken and receives nothing itself, so a WaitFor has to come
    // first.
    bool Logged(const std::string& text) const {
        for (const NetEvent& event : seen) {
            if (event.kind == NetEventKind::Log && event.text.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Port 0 lets the system choose a free port, which ListenPort then tells. Session numbers follow
// the order of the consoles below: '0' is session 1 and '1' is session 2.
std::unique_ptr<NetSessions> StartListener(int port = 0, unsigned frameTimeoutMs = 3000,
                                           char settingsId = '/') {
    // Starts at a value that is no good return, so a code left unset does not pass for success.
    int code = -1;
    auto listener = NetSessions::Listen(Settings(settingsId, frameTimeoutMs), port,
                                        {{'0', "127.0.0.1"}, {'1', "127.0.0.2"}}, code);
    EXPECT_TRUE(listener.ok()) << (listener.ok() ? "" : listener.error().message);
    EXPECT_EQ(code, NRC_GOODRET);
    return listener.ok() ? std::move(listener.value()) : nullptr;
}

// Success here does not mean that anybody answered: the call also succeeds with nobody at `port`,
// and WaitForCall tells whether a session came about.
std::unique_ptr<NetSessions> StartCaller(int port, char id = '0') {
    auto caller = NetSessions::Call(Settings(id), "localhost", port);
    EXPECT_TRUE(caller.ok());
    return caller.ok() ? std::move(caller.value()) : nullptr;
}

// A raw peer's hello as console `id`.
std::string HelloBytes(char id) {
    NetFrame hello;
    hello.kind = NetFrameKind::Hello;
    hello.name = MakeNetName(id);
    // The same stamp each time, so two raw clients that use the same id send identical hellos.
    hello.startStamp = 5;
    return EncodeNetFrame(hello);
}

std::vector<int> Range(int from, int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) {
        numbers.push_back(from + i);
    }
    return numbers;
}

TEST(NetSessionsTest, MessagesGoBothWaysAndLeaveTheQueueOnceAcknowledged) {
    auto listener = StartListener();
    auto caller = StartCaller(listener->ListenPort());
    ASSERT_EQ(caller->WaitForCall(kBoundMs), NRC_GOODRET);
    EventLog master{*listener};
    EXPECT_EQ(master.WaitFor(NetEventKind::SessionUp).lsn, 1);

    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(caller->Send(1, Message(i)), NRC_GOODRET);
        // The two directions use separate ranges, 0 to 49 and 1000 to 1049, so a message delivered
        // to the wrong side would show.
        EXPECT_EQ(listener->Send(1, Message(1000 + i)), NRC_GOODRET);
    }
    EXPECT_EQ(caller->SendDatagram(1, Message(7777)), NRC_GOODRET);
    EventLog slave{*caller};
    // The datagram is not queued: it may pass the queued messages.
    std::vector<int> numbers = master.Numbers(51);
    EXPECT_EQ(std::erase(numbers, 7777), 1u);
    EXPECT_EQ(numbers, Range(0, 50));
    EXPECT_EQ(slave.WaitFor(NetEventKind::SessionUp).lsn, 1);
    EXPECT_EQ(slave.Numbers(50), Range(1000, 50));
    // A number that belongs to no configured console gives a different code from a configured
    // console that is not connected, as on the next line.
    EXPECT_EQ(listener->Send(9, Message(1)), NRC_SNUMOUT);
    EXPECT_EQ(listener->SendDatagram(2, Message(1)), NRC_SABORT); // '1' is not connected

    // The acknowledges come back; nothing stays waiting.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while ((caller->Waiting(1) != 0 || listener->Waiting(1) != 0) &&
           std::chrono::steady_clock::now() < end) {
        // Serves as the pause between two looks at the queues; the events it takes are dropped,
        // since nothing below needs them.
        listener->Receive(10);
    }
    EXPECT_EQ(caller->Waiting(1), 0u);
    EXPECT_EQ(listener->Waiting(1), 0u);
}

TEST(NetSessionsTest, TheCallerWaitsLongerAfterEachFailedCallUpToTheLongestWait) {
    NetSessionSettings settings;
    settings.redialFirstMs = 250;
    settings.redialMaxMs = 8000;
    const unsigned expected[] = {250, 500, 1000, 2000, 4000, 8000, 8000};
    unsigned wait = 0; // just after a session
    for (const unsigned next : expected) {
        // Each result goes back in as the previous wait: 0 gives the first wait of 250, 4000
        // doubles to 8000, and 8000 stays instead of becoming 16000.
        wait = NextRedialWaitMs(wait, settings);
        EXPECT_EQ(wait, next);
    }
}

TEST(NetSessionsTest, ATakenPortIsTheNameInUse) {
    auto first = StartListener();
    int code = -1;
    // `first` must still be alive here, as it is what holds the port.
    auto second = NetSessions::Listen(Settings('/'), first->ListenPort(), {}, code);
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(code, NRC_DUPNAME);
}

TEST(NetSessionsTest, BadConnectionsAreClosedAndLogged) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    const NetName unconfigured = MakeNetName('4');
    const NetName wrongAddress = MakeNetName('1'); // configured for 127.0.0.2
    const auto hello = [](const NetName& name) {
        NetFrame frame;
        frame.kind = NetFrameKind::Hello;
        frame.name = name;
        frame.startStamp = 1;
        return EncodeNetFrame(frame);
    };
    NetFrame data;
    data.kind = NetFrameKind::Data;
    data.sequence = 1;
    data.payload = Message(1);
    // The strings with zero bytes are given their length, or they would end at the first zero. The
    // last two cases send too little for any verdict on their content, so it is the timeout that
    // ends them.
    const Case cases[] = {
        {"unconfigured id", hello(unconfigured), "unconfigured id '4'"},
        {"id from another address", hello(wrongAddress), "not from its address 127.0.0.2"},
        {"data before hello", EncodeNetFrame(data), "no hello first"},
        {"unknown kind", std::string("\x08\x00\x09~0 4567", 10), "unknown frame kind 9"},
        {"wrong length", std::string("\x02\x00\x02\x00", 4), "length 2"},
        {"hello unfinished", hello(MakeNetName('0')).substr(0, 10), "no hello in time"},
        {"nothing at all", std::string(), "no hello in time"},
    };
    // One listener serves all the cases, so each one also shows that the connection refused before
    // it did not stop the listener. The 300 ms keep the two timeout cases short.
    auto listener = StartListener(0, 300);
    EventLog master{*listener};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tcptest::RawClient client;
        ASSERT_TRUE(client.Connect(listener->ListenPort()));
        ASSERT_TRUE(client.Write(c.bytes));
        EXPECT_TRUE(client.WaitClosed(kBoundMs));
        master.WaitFor(NetEventKind::Log);
        EXPECT_TRUE(master.Logged(c.logged)) << master.seen.back().text;
        EXPECT_FALSE(listener->IsUp(1));
    }
    // A connection that never got past its hello raises neither SessionUp nor SessionDown, so
    // whoever reads the events sees just the log lines.
    for (const NetEvent& event : master.seen) {
        EXPECT_EQ(event.kind, NetEventKind::Log);
    }
}

// Data read just before a bad frame ends the connection is not acknowledged on the next one:
// a peer that calls again and sends nothing gets the hello and nothing else.
TEST(NetSessionsTest, AnAcknowledgementGoesOnlyForDataOfItsOwnConnection) {
    auto listener = StartListener();
    EventLog master{*listener};
    NetFrame data;
    data.kind = NetFrameKind::Data;
    data.sequence = 1;
    data.payload = Message(1);
    tcptest::RawClient first;
    ASSERT_TRUE(first.Connect(listener->ListenPort()));
    // Written in one piece, so that the data and the bad frame can be read together, before an
    // acknowledgement has gone out.
    ASSERT_TRUE(first.Write(HelloBytes('0') + EncodeNetFrame(data) +
                            std::string("\x08\x00\x09~0 4567", 10)));
    EXPECT_EQ(master.WaitFor(NetEventKind::SessionDown).returnCode, NRC_SABORT);
    // Holds only if the log line is raised before the SessionDown, since Logged sees nothing that
    // has not been taken yet.
    EXPECT_TRUE(master.Logged("unknown frame kind 9"));
    EXPECT_TRUE(first.WaitClosed(kBoundMs));

    tcptest::RawClient second;
    ASSERT_TRUE(second.Connect(listener->ListenPort()));
    ASSERT_TRUE(second.Write(HelloBytes('0')));
    master.WaitFor(NetEventKind::SessionUp);
    NetFrame bye;
    bye.kind = NetFrameKind::HangUp;
    ASSERT_TRUE(second.Write(EncodeNetFrame(bye)));
    EXPECT_EQ(master.WaitFor(NetEventKind::SessionDown).returnCode, NRC_SCLOSED);
    NetFrameReader reader;
    std::vector<NetFrame> frames;
    // Read after the SessionDown, so that an acknowledgement sent during the session would show up
    // as a second frame.
    ASSERT_TRUE(reader.Feed(second.Read(4096, kBoundMs), frames));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].kind, NetFrameKind::Hello);
    // The count of what was received outlives the connection: message 1 was delivered before the
    // bad frame, and the next hello reports it.
    EXPECT_EQ(frames[0].sequence, 1u) << "the message of the first connection was delivered";
}

TEST(NetSessionsTest, AFrameUnfinishedInTimeEndsAnEstablishedSession) {
    auto listener = StartListener(0, 300);
    tcptest::RawClient client;
    ASSERT_TRUE(client.Connect(listener->ListenPort()));
    ASSERT_TRUE(client.Write(HelloBytes('0')));
    EventLog master{*listener};
    master.WaitFor(NetEventKind::SessionUp);
    // The length 0C announces twelve bytes, but just the kind and one more follow, so the frame
    // stays open until the 300 ms have passed.
    ASSERT_TRUE(client.Write(std::string("\x0C\x00\x02\x01", 4)));
    EXPECT_EQ(master.WaitFor(NetEventKind::SessionDown).returnCode, NRC_SABORT);
    EXPECT_TRUE(master.Logged("a frame unfinished in time"));
    EXPECT_TRUE(client.WaitClosed(kBoundMs));
}

TEST(NetSessionsTest, TheSameConsoleCallingAgainReplacesItsOldConnection) {
    auto listener = StartListener();
    EventLog master{*listener};
    tcptest::RawClient first;
    ASSERT_TRUE(first.Connect(listener->ListenPort()));
    ASSERT_TRUE(first.Write(HelloBytes('0')));
    master.WaitFor(NetEventKind::SessionUp);
    tcptest::RawClient second;
    ASSERT_TRUE(second.Connect(listener->ListenPort()));
    // The first connection is still open at this point; the same id in the second hello is what
    // makes the listener drop it.
    ASSERT_TRUE(second.Write(HelloBytes('0')));
    EXPECT_EQ(master.WaitFor(NetEventKind::SessionUp).lsn, 1);
    EXPECT_TRUE(first.WaitClosed(kBoundMs));
    NetFrame data;
    data.kind = NetFrameKind::Data;
    data.sequence = 1;
    data.payload = Message(42);
    ASSERT_TRUE(second.Write(EncodeNetFrame(data)));
    EXPECT_EQ(master.Numbers(1), std::vector<int>{42});
    // A replacement is reported as a second SessionUp with no SessionDown between, so code that
    // pairs the two must allow for that.
    for (const NetEvent& event : master.seen) {
        EXPECT_NE(event.kind, NetEventKind::SessionDown);
    }
}

TEST(NetSessionsTest, TheCallerCallsAgainUntilTheListenerAnswers) {
    int port = 0;
    {
        // Borrows a free port and gives it up again, so that the caller starts with a port where
        // nobody listens.
        auto probe = StartListener();
        port = probe->ListenPort();
        probe->Close(NetClose::Abort);
    }
    auto caller = StartCaller(port);
    EXPECT_EQ(caller->WaitForCall(kBoundMs), NRC_NOCALL);
    // Messages made while nobody answers wait for the session.
    for (int i = 0; i < 5; ++i) {
        caller->Send(1, Message(i));
    }
    auto listener = StartListener(port);
    EventLog master{*listener};
    master.WaitFor(NetEventKind::SessionUp);
    EXPECT_EQ(master.Numbers(5), Range(0, 5));
    EventLog slave{*caller};
    // The log has taken nothing so far, so the right-hand side does the work: it takes events up
    // to the SessionUp, and the failed calls must have been logged before it.
    EXPECT_TRUE(slave.Logged("Call failed") ||
                (slave.WaitFor(NetEventKind::SessionUp), slave.Logged("Call failed")));
}

TEST(NetSessionsTest, AHangUpAndADeathEndTheSessionWithTheirCodesAndTheCallerComesBack) {
    auto listener = StartListener();
    const int port = listener->ListenPort();
    auto caller = StartCaller(port);
    EventLog slave{*caller};
    slave.WaitFor(NetEventKind::SessionUp);

    listener->Close(NetClose::HangUp);
    EXPECT_EQ(slave.WaitFor(NetEventKind::SessionDown).returnCode, NRC_SCLOSED);
    // The old listener has to go first: with the assignment alone, the new one would be made while
    // the old object still existed.
    listener.reset();
    listener = StartListener(port);
    slave.WaitFor(NetEventKind::SessionUp);

    listener->Close(NetClose::Abort);
    EXPECT_EQ(slave.WaitFor(NetEventKind::SessionDown).returnCode, NRC_SABORT);
    // Reports made while the master is away reach its next run.
    for (int i = 0; i < 3; ++i) {
        caller->Send(1, Message(i));
    }
    listener.reset();
    listener = StartListener(port);
    EventLog master{*listener};
    master.WaitFor(NetEventKind::SessionUp);
    EXPECT_EQ(master.Numbers(3), Range(0, 3));
    listener->Send(1, Message(99));
    // Sending towards the caller must work too, although the caller has already outlived two
    // earlier listeners.
    EXPECT_EQ(slave.Numbers(1), std::vector<int>{99});
}

TEST(NetSessionsTest, ConnectionsCutAtRandomLoseAndDoubleNothing) {
    auto listener = StartListener();
    tcptest::CuttingProxy proxy(listener->ListenPort());
    proxy.CutEvery(301); // mid-frame, at a different place each time
    auto caller = StartCaller(proxy.Port());
    constexpr int kCount = 600;
    for (int i = 0; i < kCount; ++i) {
        caller->Send(1, Message(i));
        listener->Send(1, Message(i));
    }
    EventLog master{*listener};
    EventLog slave{*caller};
    // Comparing with the whole range catches a lost, a doubled and a misplaced message alike. The
    // events waited in the sessions while the loop above was sending.
    EXPECT_EQ(master.Numbers(kCount), Range(0, kCount));
    EXPECT_EQ(slave.Numbers(kCount), Range(0, kCount));
    // Guards the test itself: without cuts the comparisons above would pass and prove nothing.
    EXPECT_GT(proxy.Cuts(), 2);
    for (const NetEvent& event : master.seen) {
        EXPECT_NE(event.kind, NetEventKind::Lost);
    }
}

TEST(NetSessionsTest, ACutSessionIsCalledAgainAtOnceWhateverTheRedialWait) {
    auto listener = StartListener();
    tcptest::CuttingProxy proxy(listener->ListenPort());
    // A wait far past the bound: only a call made at once brings the session back in time.
    NetSessionSettings settings = Settings('0');
    // 10 * 10000 ms is 100 seconds, against the 10 seconds that WaitFor allows.
    settings.redialFirstMs = 10 * kBoundMs;
    settings.redialMaxMs = 10 * kBoundMs;
    auto caller = NetSessions::Call(settings, "localhost", proxy.Port()).value();
    ASSERT_EQ(caller->WaitForCall(kBoundMs), NRC_GOODRET);
    EventLog master{*listener};
    EventLog slave{*caller};
    for (int cut = 0; cut < 3; ++cut) {
        // Takes the SessionUp of the first call, and in later rounds that of the call made after
        // the cut.
        slave.WaitFor(NetEventKind::SessionUp);
        caller->Send(1, Message(cut));
        // Waits for delivery before cutting, so the cut falls on an idle session and the next
        // round starts with nothing outstanding.
        EXPECT_EQ(master.Numbers(1), std::vector<int>{cut});
        proxy.CutNow();
        EXPECT_EQ(slave.WaitFor(NetEventKind::SessionDown).returnCode, NRC_SABORT);
    }
    slave.WaitFor(NetEventKind::SessionUp);
    caller->Send(1, Message(3));
    EXPECT_EQ(master.Numbers(1), std::vector<int>{3});
}

TEST(NetSessionsTest, APeerThatCannotKeepUpIsHungUpAndItsMessagesCounted) {
    auto settings = Settings('/');
    settings.waitingLimit = 10;
    int code = -1;
    auto listener = NetSessions::Listen(settings, 0, {{'0', "127.0.0.1"}}, code).value();
    // A caller that says hello and then reads nothing, so nothing is acknowledged.
    tcptest::RawClient client;
    ASSERT_TRUE(client.Connect(listener->ListenPort()));
    ASSERT_TRUE(client.Write(HelloBytes('0')));
    EventLog master{*listener};
    master.WaitFor(NetEventKind::SessionUp);
    // Eleven messages against a limit of ten: the last one goes over it and ends the session.
    for (int i = 0; i < 11; ++i) {
        listener->Send(1, Message(i));
    }
    // The count takes in the message that went over the limit as well as the ten before it, and
    // the queue is empty afterwards.
    EXPECT_EQ(master.WaitFor(NetEventKind::Undeliverable).count, 11u);
    EXPECT_TRUE(client.WaitClosed(kBoundMs));
    EXPECT_EQ(listener->Waiting(1), 0u);
}

} // namespace
} // namespace mor::win
