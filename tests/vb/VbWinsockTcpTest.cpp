// The sockets control's received bytes over TCP on loopback, taken into a buffer the caller
// keeps: each take holds exactly the bytes of its arrivals, whatever the buffer held before; and
// read straight into room a reader gives, then into arrivals again once the room is full; and a
// gathered send's pieces sent in order whatever the system takes of each call.

#include "afx/AfxTestSupport.h"

#include "platform/vb/VbWinsock.h"
#include "platform/win/SysCalls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <span>
#include <string>
#include <vector>

namespace {

using mor::vb::VbSocketState;
using mor::vb::VbWinsock;

struct Peer {
    Peer() {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        ::bind(listening, reinterpret_cast<sockaddr*>(&at), size);
        ::listen(listening, 1);
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&at), &size);
        port = ntohs(at.sin_port);
    }
    ~Peer() {
        if (accepted >= 0) {
            ::close(accepted);
        }
        ::close(listening);
    }
    void Send(const std::string& text) const {
        ASSERT_EQ(::send(accepted, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
    }
    int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int accepted = -1;
    int port = 0;
};

// Connects the control to the peer and waits until the control is connected.
void ConnectTo(Peer& peer, VbWinsock& socket) {
    socket.RemoteHost = "127.0.0.1";
    socket.RemotePort = peer.port;
    ASSERT_TRUE(socket.Connect().number == mor::vb::vbErrNone);
    peer.accepted = ::accept4(peer.listening, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(peer.accepted, 0);
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return socket.State() == VbSocketState::Connected; }, std::chrono::seconds(10)));
}

TEST(VbWinsockTcpTest, EachTakeHoldsOnlyTheBytesReceivedWhateverItsBufferHeld) {
    mor::afx::test::EnsureQtApp();
    Peer peer;
    VbWinsock socket;
    std::vector<uint8_t> taken;
    std::vector<int32_t> told;
    socket.onDataArrival = [&](int32_t bytesTotal) { told.push_back(bytesTotal); };
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer, socket));

    // A long arrival, then shorter ones into the same buffer: nothing of the room it had shows.
    const std::string texts[] = {std::string(200'000, 'a'), "xyz", "", "12345"};
    for (const std::string& text : texts) {
        if (text.empty()) {
            // A take with nothing received gives nothing.
            EXPECT_EQ(socket.TakeData(taken), 0u);
            continue;
        }
        told.clear();
        peer.Send(text);
        size_t received = 0;
        std::string got;
        ASSERT_TRUE(mor::afx::test::PumpUntil(
            [&] {
                if (!told.empty()) {
                    const size_t n = socket.TakeData(taken);
                    EXPECT_EQ(size_t(told.back()), n);
                    EXPECT_LE(n, taken.size());
                    told.clear();
                    got.append(taken.begin(),
                               taken.begin() + std::ptrdiff_t(std::min(n, taken.size())));
                    received = got.size();
                }
                return received >= text.size();
            },
            std::chrono::seconds(10)));
        EXPECT_EQ(got, text);
    }
    peer.Send("tail");
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return !told.empty() && told.back() == 4; },
                                          std::chrono::seconds(10)));
    const std::vector<uint8_t> rest = socket.GetData();
    EXPECT_EQ(std::string(rest.begin(), rest.end()), "tail");
    EXPECT_TRUE(socket.GetData().empty());
    socket.Close();
}

TEST(VbWinsockTcpTest, BytesGoIntoTheRoomGivenThenBackToArrivalsAndACloseIsSeen) {
    mor::afx::test::EnsureQtApp();
    Peer peer;
    VbWinsock socket;
    std::vector<uint8_t> payload;
    size_t filled = 0;
    bool roomOpen = false;
    std::string arrived;
    bool closed = false;
    socket.onDataArrival = [&](int32_t) {
        const std::vector<uint8_t> bytes = socket.GetData();
        arrived.append(bytes.begin(), bytes.end());
    };
    socket.onRoomForNext = [&] {
        return roomOpen ? std::span(payload).subspan(filled) : std::span<uint8_t>();
    };
    socket.onReceivedIntoRoom = [&](size_t bytes) {
        filled += bytes;
        ASSERT_LE(filled, payload.size());
        roomOpen = filled < payload.size();
    };
    socket.onClose = [&] { closed = true; };
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer, socket));

    peer.Send("head");
    ASSERT_TRUE(
        mor::afx::test::PumpUntil([&] { return arrived == "head"; }, std::chrono::seconds(10)));
    // A payload of 300,000 bytes and what follows it, sent at once.
    std::string body(300'000, '\0');
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] = char('a' + i % 26);
    }
    payload.assign(body.size(), 0);
    roomOpen = true;
    peer.Send(body + "tail");
    ASSERT_TRUE(
        mor::afx::test::PumpUntil([&] { return arrived.size() >= 8; }, std::chrono::seconds(10)));
    EXPECT_EQ(arrived, "headtail");
    EXPECT_EQ(filled, body.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), body.begin()));

    // The peer goes while a room is open and nothing more comes: the close is still told.
    payload.assign(10, 0);
    filled = 0;
    roomOpen = true;
    ::shutdown(peer.accepted, SHUT_WR);
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return closed; }, std::chrono::seconds(10)));
    EXPECT_EQ(filled, 0u);
    socket.Close();
}

// A gathered send reaches the peer as its pieces one after the other, and before what is sent
// after it, however much of each call the system takes.
TEST(VbWinsockTcpTest, PiecesArriveInOrderWhateverEachCallOfTheSystemTakes) {
    using mor::win::SysCall;
    using mor::win::SysCallFault;
    mor::afx::test::EnsureQtApp();
    struct Case {
        const char* name;
        // What the system does with the calls (SysCall::None: nothing in particular).
        SysCallFault fault;
        SysCallFault then;
    };
    const Case cases[] = {
        {"taken whole", {}, {}},
        {"the first call ends inside the header", {SysCall::Send, 1, 0, 3}, {}},
        {"the first call ends inside the body", {SysCall::Send, 1, 0, 20}, {}},
        {"three calls take 7 bytes each", {SysCall::Send, 1, 0, 7, 3}, {}},
        // What is left waits in the control, and the send after it goes behind it.
        {"the system takes nothing for two calls", {SysCall::Send, 1, EAGAIN, -1, 2}, {}},
        {"part taken, then nothing for two calls",
         {SysCall::Send, 1, 0, 20},
         {SysCall::Send, 2, EAGAIN, -1, 2}},
    };
    const std::string header = "HEAD-";
    std::string body(1000, '\0');
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] = char('a' + i % 26);
    }
    const std::string tail = "-END";
    const std::string after = "after";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer;
        VbWinsock socket;
        int completes = 0;
        socket.onSendComplete = [&] { ++completes; };
        ASSERT_NO_FATAL_FAILURE(ConnectTo(peer, socket));
        auto bytes = [](const std::string& text) {
            return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        };
        {
            const mor::win::ScopedSysCallFaults faults{c.fault, c.then};
            const std::span<const uint8_t> pieces[] = {bytes(header), bytes(body), {}, bytes(tail)};
            ASSERT_TRUE(socket.SendPieces(pieces).number == mor::vb::vbErrNone);
            ASSERT_TRUE(socket.SendData(bytes(after)).number == mor::vb::vbErrNone);
            ASSERT_TRUE(
                mor::afx::test::PumpUntil([&] { return completes > 0; }, std::chrono::seconds(10)));
        }
        EXPECT_EQ(socket.BytesQueued(), 0u);
        const std::string expected = header + body + tail + after;
        const timeval bound{30, 0};
        ::setsockopt(peer.accepted, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        std::string got(expected.size() + 16, '\0');
        size_t received = 0;
        while (received < expected.size()) {
            const ssize_t n =
                ::recv(peer.accepted, got.data() + received, got.size() - received, 0);
            ASSERT_GT(n, 0) << "the peer has " << received << " bytes";
            received += size_t(n);
        }
        got.resize(received);
        EXPECT_EQ(got, expected);
        socket.Close();
    }
}

} // namespace
