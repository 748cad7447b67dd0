// The sockets control's received bytes over TCP on loopback, taken into a buffer the caller
// keeps: each take holds exactly the bytes of its arrivals, whatever the buffer held before; and
// read straight into room a reader gives, then into arrivals again once the room is full.

#include "afx/AfxTestSupport.h"

#include "platform/vb/VbWinsock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

TEST(VbWinsockTcpTest, EachTakeHoldsOnlyTheBytesReceivedWhateverItsBufferHeld) {
    mor::afx::test::EnsureQtApp();
    Peer peer;
    VbWinsock socket;
    std::vector<uint8_t> taken;
    std::vector<int32_t> told;
    socket.onDataArrival = [&](int32_t bytesTotal) { told.push_back(bytesTotal); };
    socket.RemoteHost = "127.0.0.1";
    socket.RemotePort = peer.port;
    ASSERT_TRUE(socket.Connect().number == mor::vb::vbErrNone);
    peer.accepted = ::accept4(peer.listening, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(peer.accepted, 0);
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return socket.State() == VbSocketState::Connected; }, std::chrono::seconds(10)));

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
    socket.RemoteHost = "127.0.0.1";
    socket.RemotePort = peer.port;
    ASSERT_TRUE(socket.Connect().number == mor::vb::vbErrNone);
    peer.accepted = ::accept4(peer.listening, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(peer.accepted, 0);
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return socket.State() == VbSocketState::Connected; }, std::chrono::seconds(10)));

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

} // namespace
