// The sockets control over UDP on loopback: a port shared by several controls, broadcasts that
// all of them hear, one DataArrival per datagram with its sender, and the calls a datagram
// control refuses.

#include "afx/AfxTestSupport.h"

#include "platform/vb/VbWinsock.h"
#include "platform/win/SocketErrors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using mor::vb::VbProtocol;
using mor::vb::VbSocketState;
using mor::vb::VbWinsock;

// A datagram control that keeps what arrives, each datagram with its sender.
struct Hearer {
    // The handler captures this, so a Hearer has to stay where it was built: a copy or a move
    // would leave the handler filling the old object. Protocol is set here because a control left
    // at its default refuses Bind. Each arrival adds one entry to each of the three vectors, so
    // the same index in all of them means the same datagram.
    Hearer() {
        socket.Protocol = VbProtocol::UDP;
        socket.onDataArrival = [this](int32_t bytesTotal) {
            sizes.push_back(bytesTotal);
            std::vector<uint8_t> bytes = socket.GetData();
            heard.emplace_back(bytes.begin(), bytes.end());
            senders.push_back(socket.RemoteHostIP());
        };
    }
    VbWinsock socket;
    std::vector<int32_t> sizes;
    std::vector<std::string> heard;
    std::vector<std::string> senders;
};

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class VbWinsockUdpTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        VbWinsock::SetListenAddress("0.0.0.0");
        VbWinsock::SetBroadcastAddress("127.255.255.255");
    }
    // The static settings outlive the fixture, so they are replaced here to keep the loopback
    // values from reaching later tests in the same process.
    void TearDown() override {
        VbWinsock::SetListenAddress("");
        VbWinsock::SetBroadcastAddress("");
    }
};

TEST_F(VbWinsockUdpTest, EveryControlOnTheSharedPortHearsEachBroadcastDatagramApart) {
    // Port 0 lets the system pick a free port. LocalPort holds the real number once Bind has
    // succeeded, and both the second control and the sender need it.
    Hearer first;
    ASSERT_TRUE(first.socket.Bind(0).number == mor::vb::vbErrNone);
    const int32_t port = first.socket.LocalPort;
    ASSERT_GT(port, 0);
    Hearer second;
    ASSERT_TRUE(second.socket.Bind(port).number == mor::vb::vbErrNone) << "the port is shared";
    EXPECT_EQ(second.socket.State(), VbSocketState::Open);

    VbWinsock sender;
    sender.Protocol = VbProtocol::UDP;
    sender.RemoteHost = VbWinsock::BroadcastAddress();
    sender.RemotePort = port;
    ASSERT_TRUE(sender.SendData(Bytes("first")).number == mor::vb::vbErrNone) << "binds by itself";
    ASSERT_TRUE(sender.SendData(Bytes("second datagram")).number == mor::vb::vbErrNone);

    // Waits for both hearers, since one may have its two datagrams before the other does.
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return first.heard.size() == 2 && second.heard.size() == 2; }));
    for (const Hearer* hearer : {&first, &second}) {
        EXPECT_EQ(hearer->heard, (std::vector<std::string>{"first", "second datagram"}));
        // "first" is 5 bytes and "second datagram" is 15. A stream could deliver them as one
        // arrival of 20, but here each datagram keeps its own event and size.
        EXPECT_EQ(hearer->sizes, (std::vector<int32_t>{5, 15}));
        // rfind with position 0 can match only at the start, so this is a prefix test. The system
        // chooses the source address of the broadcast, so only its loopback network is checked.
        EXPECT_EQ(hearer->senders[0].rfind("127.", 0), 0u) << hearer->senders[0];
    }
}

TEST_F(VbWinsockUdpTest, AnAnswerGoesBackToTheSenderAddressAndPort) {
    Hearer unit;
    ASSERT_TRUE(unit.socket.Bind(0).number == mor::vb::vbErrNone);
    Hearer viewer;
    viewer.socket.RemoteHost = "127.0.0.1";
    viewer.socket.RemotePort = unit.socket.LocalPort;
    // The viewer never calls Bind: sending gives it a local port, which is why its LocalPort is
    // read only after this call.
    ASSERT_TRUE(viewer.socket.SendData(Bytes("who is there")).number == mor::vb::vbErrNone);
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return !unit.heard.empty(); }));
    EXPECT_EQ(unit.senders[0], "127.0.0.1");

    // A new RemoteHost and RemotePort redirect the next send of a control that is already bound.
    // The address is the one recorded when the question arrived.
    unit.socket.RemoteHost = unit.senders[0];
    unit.socket.RemotePort = viewer.socket.LocalPort;
    ASSERT_TRUE(unit.socket.SendData(Bytes("unit 7")).number == mor::vb::vbErrNone);
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return !viewer.heard.empty(); }));
    EXPECT_EQ(viewer.heard[0], "unit 7");
}

TEST_F(VbWinsockUdpTest, ADatagramControlRefusesWhatItCannotDo) {
    // Each call gets a new datagram control and returns the error to compare with number, so a
    // refusal is seen in the return value and needs no pumping.
    struct Case {
        const char* name;
        std::function<mor::vb::VbError(VbWinsock&)> call;
        int number;
    };
    const std::vector<Case> cases = {
        {"connect is for TCP", [](VbWinsock& s) { return s.Connect(); }, mor::win::kSckBadState},
        {"listen is for TCP", [](VbWinsock& s) { return s.Listen(); }, mor::win::kSckBadState},
        {"a name would block the loop to look up",
         [](VbWinsock& s) {
             // Host and port are both filled in, so the name is the only thing left for SendData
             // to refuse.
             s.RemoteHost = "unit.example";
             s.RemotePort = 1024;
             return s.SendData(Bytes("x"));
         },
         mor::win::kWsaHostNotFound},
        {"bound twice",
         [](VbWinsock& s) {
             (void)s.Bind(0);
             // Only this second result reaches the check; the first Bind is there to put the
             // control in the bound state.
             return s.Bind(0);
         },
         mor::win::kSckBadState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VbWinsock socket;
        socket.Protocol = VbProtocol::UDP;
        const mor::vb::VbError error = c.call(socket);
        EXPECT_EQ(error.number, c.number);
    }
    // Protocol is left at its default here, which is enough for Bind to be refused.
    VbWinsock tcp;
    EXPECT_EQ(tcp.Bind(0).number, mor::win::kSckBadState) << "Bind is for UDP";
}

TEST_F(VbWinsockUdpTest, AControlClosedInsideDataArrivalHearsNoMore) {
    Hearer unit;
    ASSERT_TRUE(unit.socket.Bind(0).number == mor::vb::vbErrNone);
    int arrivals = 0;
    // Replaces the handler that Hearer installed, so nothing is added to its vectors and the
    // datagram is closed over without being read.
    unit.socket.onDataArrival = [&](int32_t) {
        ++arrivals;
        unit.socket.Close();
    };
    VbWinsock sender;
    sender.Protocol = VbProtocol::UDP;
    sender.RemoteHost = "127.0.0.1";
    sender.RemotePort = unit.socket.LocalPort;
    // All five are sent before the loop is pumped, so others can already be waiting when the first
    // arrival closes the control.
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(sender.SendData(Bytes("datagram")).number == mor::vb::vbErrNone);
    }
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return arrivals > 0; }));
    // The wait above is satisfied by the first arrival. This further pump gives any datagram still
    // pending the chance to raise an event, without which a count of 1 would prove little.
    mor::afx::test::Pump();
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(unit.socket.State(), VbSocketState::Closed);
}

} // namespace
