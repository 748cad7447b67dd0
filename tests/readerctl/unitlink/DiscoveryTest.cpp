// Unit discovery and mobile-unit announcements on loopback, against a small UDP peer in the
// test: the question broadcast, answers kept one per address, datagrams that are short or
// foreign dropped alone, the list's limit, one notice at a time through a flood, and the
// announcements' addresses written canonically.

#include "afx/AfxTestSupport.h"
#include "readerctl/FakeControlContext.h"
#include "readerctl/unitlink/DiscoveryTestSupport.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbWinsock.h"
#include "platform/win/Warning.h"
#include "readerctl/unitlink/DiscoveryDatagrams.h"
#include "readerctl/unitlink/DiscoveryPorts.h"
#include "readerctl/unitlink/UnitLink.h"
#include "readerctl/unitlink/frmBroadcastListen.h"
#include "readerctl/unitlink/frmRQ9Broadcast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;
using mor::vb::VbProtocol;
using mor::vb::VbWinsock;

// Takes the characters alone, without a terminating NUL, so a datagram is exactly as long as its
// text.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Gives two capital digits a byte with single spaces between, so that received datagrams compare
// as readable text: the bytes 255 and 5 become "FF 05". No bytes give an empty text.
std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        static const char* digits = "0123456789ABCDEF";
        // The high four bits pick the first digit and the low four the second: 0x69 gives 6, then
        // 9.
        text += std::string(text.empty() ? "" : " ") + digits[b >> 4] + digits[b & 15];
    }
    return text;
}

// A recorder's answer laid out by hand: FF FF, class 105, type 2, length 57, the unit type, the
// address most significant byte first, 32 bytes of serial number and 20 of name, zero padded.
std::vector<uint8_t> Reply(uint8_t type, uint32_t address, const std::string& serial,
                           const std::string& name) {
    // The length 57 counts what follows the first eight bytes: 1 for the unit type, 4 for the
    // address, 32 for the serial and 20 for the name. The whole answer is thus 65 bytes.
    std::vector<uint8_t> bytes = {0xFF, 0xFF, 105, 2, 0, 0, 0, 57, type};
    // For 0x0A00000B the shifts 24, 16, 8 and 0 yield 10, 0, 0 and 11, which the window shows as
    // 10.0.0.11.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(uint8_t(address >> shift));
    }
    std::string padded = serial;
    // resize also cuts a text that is too long, so the answer keeps its 65 bytes whatever the
    // caller passes.
    padded.resize(32, '\0');
    bytes.insert(bytes.end(), padded.begin(), padded.end());
    padded = name;
    padded.resize(20, '\0');
    bytes.insert(bytes.end(), padded.begin(), padded.end());
    return bytes;
}

using discoverytest::FreeUdpPort;
using discoverytest::OpenBoxes;

// The recorder is played by one socket in the test's own process. It is bound to unitPort, where
// it records the questions it hears, and it sends hand-made datagrams to whichever window port a
// test names. Sending only queues a datagram; the tests then pump events until the window has
// dealt with it.
class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        unitPort = FreeUdpPort();
        listenPort = FreeUdpPort();
        // Has to come before the Bind below and before any window is made, as both bind to the
        // address set here. The wildcard lets a socket receive what is sent to the broadcast
        // address.
        VbWinsock::SetListenAddress("0.0.0.0");
        VbWinsock::SetBroadcastAddress("127.255.255.255");
        unit.Protocol = VbProtocol::UDP;
        unit.onDataArrival = [this](int32_t) {
            // Each question is kept as hex text, so a test can compare the whole datagram in one
            // line.
            heard.push_back(Hex(unit.GetData()));
            heardFrom = unit.RemoteHostIP();
        };
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // peer that cannot hear.
        ASSERT_EQ(unit.Bind(unitPort).number, mor::vb::vbErrNone);
    }
    void TearDown() override {
        // Static settings, put back so that a test that changes them, as two below do, leaves
        // nothing for the next one.
        VbWinsock::SetListenAddress("");
        VbWinsock::SetBroadcastAddress("");
    }
    // The peer sends datagrams to a listener's port.
    void Send(int32_t port, const std::vector<uint8_t>& datagram) {
        // The target is set at every call because one socket serves all the windows. A failed
        // ASSERT leaves only this helper, not the test that called it.
        unit.RemoteHost = "127.0.0.1";
        unit.RemotePort = port;
        ASSERT_EQ(unit.SendData(datagram).number, mor::vb::vbErrNone);
    }
    bool PumpUntil(const std::function<bool()>& done) { return mor::afx::test::PumpUntil(done); }
    // Sends a marker datagram behind the others and waits until the window has taken it: what
    // went before has been taken too.
    void Settle(const std::function<size_t()>& count, int32_t port,
                const std::vector<uint8_t>& marker) {
        // The count is read before the marker goes out, so its arrival can be seen as a rise. The
        // marker must therefore suit the counter: text that is no answer where warnings are
        // counted, a new valid address where units are.
        const size_t before = count();
        Send(port, marker);
        ASSERT_TRUE(PumpUntil([&] { return count() > before; }));
    }

    int32_t unitPort = 0;
    int32_t listenPort = 0;
    VbWinsock unit;
    std::vector<std::string> heard;
    std::string heardFrom;
    OpenBoxes prompts;
    std::vector<std::string> warnings;
    // Must stay below warnings: members are destroyed in reverse order, so the handler goes before
    // the vector it fills.
    mor::win::ScopedWarningHandler collect{
        [this](std::string_view text) { warnings.emplace_back(text); }};
};

TEST_F(DiscoveryTest, TheQuestionIsBroadcastAndEachUnitIsKeptOncePerAddress) {
    frmBroadcastListen window(listenPort, unitPort);
    ASSERT_TRUE(window.Bound());
    std::vector<std::string> detected;
    int sent = 0;
    window.onUnitDetected = [&](const std::string& address, const std::string& serial) {
        detected.push_back(address + "|" + serial);
    };
    window.onBroadcastSent = [&] { ++sent; };

    // The placeholder shows that GetAddrList returns 0 and leaves the caller's vectors alone while
    // no unit is known.
    std::vector<std::string> ip{"untouched"}, serial, name;
    std::vector<uint8_t> type;
    EXPECT_EQ(window.GetAddrList(ip, serial, name, type), 0);
    EXPECT_EQ(ip, std::vector<std::string>{"untouched"});

    EXPECT_EQ(window.SendUDPByteArray(DiscoveryRequestBytes()), 0);
    // No events have been pumped yet, so onBroadcastSent must have been raised inside the call
    // itself.
    EXPECT_EQ(sent, 1);
    ASSERT_TRUE(PumpUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard[0], "FF FF 05 02 00 00 00 00");

    Send(window.LocalPort(), Reply(0x41, 0x0A00000B, "SN-1", "Gate"));
    Send(window.LocalPort(), Reply(0x20, 0x0A00000B, "SN-other", "Other")); // same address
    Send(window.LocalPort(), Reply(0x42, 0x0A00000C, "SN-2", "Depot"));
    Send(window.LocalPort(), Reply(0x43, 0xC0A8010A, "SN-3", "Yard"));
    ASSERT_TRUE(PumpUntil([&] { return detected.size() == 3; }));

    // The event passes on all 32 bytes of the serial, here four characters and 28 NULs, so a plain
    // "SN-1" would not compare equal.
    const std::string sn1 = std::string("SN-1") + std::string(28, '\0');
    EXPECT_EQ(detected, (std::vector<std::string>{"10.0.0.11|" + sn1,
                                                  "10.0.0.12|SN-2" + std::string(28, '\0'),
                                                  "192.168.1.10|SN-3" + std::string(28, '\0')}));
    ASSERT_EQ(prompts.Texts().size(), 3u);
    // The box reads its fields up to their padding (the event and the list keep it), under the
    // library's title, not the container's.
    EXPECT_EQ(prompts.Texts()[0],
              "Unit detected\r\nIP Addr:  10.0.0.11\r\nSerial No:SN-1\r\nUnit Name: Gate");
    EXPECT_EQ(prompts.Messages()[0].caption, "Trevicon");
    // With units listed the result is 1, and the placeholder has given way to the addresses.
    EXPECT_EQ(window.GetAddrList(ip, serial, name, type), 1);
    EXPECT_EQ(ip, (std::vector<std::string>{"10.0.0.11", "10.0.0.12", "192.168.1.10"}));
    EXPECT_EQ(serial[0], sn1) << "the first answer of an address stands";
    // The type 0x20 of the repeated address is absent, so the later answer did not overwrite part
    // of the entry either.
    EXPECT_EQ(type, (std::vector<uint8_t>{0x41, 0x42, 0x43}));
}

TEST_F(DiscoveryTest, DatagramsThatAreNoAnswerAreDroppedAloneAndLogged) {
    frmBroadcastListen window(listenPort, unitPort);
    std::vector<std::string> detected;
    window.onUnitDetected = [&](const std::string& address, const std::string&) {
        detected.push_back(address);
    };
    // Each of the next three datagrams is a good answer with one thing wrong, and each has its own
    // address, so one wrongly accepted would show up by name in detected.
    std::vector<uint8_t> cut = Reply(1, 0x0A000001, "S", "N");
    cut.pop_back(); // 64 bytes: the name one short
    std::vector<uint8_t> otherClass = Reply(1, 0x0A000002, "S", "N");
    // All 65 bytes are there and only the class differs, so a check of size and start alone would
    // let it in.
    otherClass[2] = 106;
    std::vector<uint8_t> otherLength = Reply(1, 0x0A000003, "S", "N");
    // The length field claims 58 while 57 bytes follow the header.
    otherLength[7] = 58;
    const std::vector<std::vector<uint8_t>> foreign = {
        cut, otherClass, otherLength, Bytes("hello"), {0xFF}, {0xFE, 0xFF, 105, 2}};
    for (const auto& datagram : foreign) {
        Send(window.LocalPort(), datagram);
        // A foreign datagram takes nothing else with it: the answer right behind it counts.
    }
    // Sent last from the same socket. Once its event has come, the six before it have been
    // handled, and the warnings can be counted without a further wait.
    Send(window.LocalPort(), Reply(1, 0x0A000009, "S", "N"));
    ASSERT_TRUE(PumpUntil([&] { return detected.size() == 1; }));
    EXPECT_EQ(detected, std::vector<std::string>{"10.0.0.9"});
    // One warning for each bad datagram, in the order sent, which is what lets the lines below
    // pick them by index: 0 is the short answer and 3 is "hello".
    ASSERT_EQ(warnings.size(), foreign.size());
    EXPECT_NE(warnings[0].find("64 bytes"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("unit name"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[3].find("FF FF"), std::string::npos) << warnings[3];
}

TEST_F(DiscoveryTest, ThreeHundredUnitsFillTheListTo256AndTheRestIsLoggedOnce) {
    frmBroadcastListen window(listenPort, unitPort);
    // In batches the socket's buffer holds, each taken before the next is sent.
    for (uint32_t first = 0; first < 300; first += 30) {
        for (uint32_t n = first; n < first + 30; ++n) {
            Send(window.LocalPort(), Reply(1, 0x0A010000 + n, "S" + std::to_string(n), "N"));
        }
        Settle([&] { return warnings.size(); }, window.LocalPort(), Bytes("batch"));
    }
    Settle([&] { return warnings.size(); }, window.LocalPort(), Bytes("marker"));
    // Units 0 to 255 fill the list, so the last one kept is 0x0A010000 + 255, or 10.1.0.255. Unit
    // 256 would have been 10.1.1.0.
    EXPECT_EQ(window.UnitList().size(), 256u);
    EXPECT_EQ(window.UnitList().back().Address, "10.1.0.255");
    EXPECT_EQ(window.UnitList().at(255).SerialNumber.substr(0, 4), std::string("S255"));
    // The remaining 44 units share a single warning; without that limit each of them would add
    // one.
    EXPECT_EQ(std::count_if(
                  warnings.begin(), warnings.end(),
                  [](const std::string& w) { return w.find("not listed") != std::string::npos; }),
              1);
}

TEST_F(DiscoveryTest, AFloodWhileANoticeIsOpenGivesOneMoreNoticeNamingEveryUnit) {
    frmBroadcastListen window(listenPort, unitPort);
    std::vector<std::string> detected;
    window.onUnitDetected = [&](const std::string& address, const std::string&) {
        detected.push_back(address);
    };
    // Runs while the first notice is open. Five new units and one repeat arrive on top of the one
    // being shown, so the list must stop at six.
    prompts.whileOpen = [&] {
        for (uint32_t n = 2; n <= 6; ++n) {
            Send(window.LocalPort(), Reply(1, 0x0A000000 + n, "S", "N"));
        }
        Send(window.LocalPort(), Reply(1, 0x0A000002, "S", "N")); // one of them again
        ASSERT_TRUE(PumpUntil([&] { return window.UnitList().size() == 6; }));
        EXPECT_TRUE(detected.empty()) << "each event follows the box naming its unit";
    };
    // This answer opens the first notice. It goes out only after whileOpen is set, or the flood
    // would never start.
    Send(window.LocalPort(), Reply(1, 0x0A000001, "S", "N"));
    ASSERT_TRUE(PumpUntil([&] { return detected.size() == 6; }));
    ASSERT_EQ(prompts.Texts().size(), 2u);
    const std::string second = prompts.Texts()[1];
    // The heading comes first, followed directly by the earliest of the waiting units, so the
    // notice lists them in the order heard.
    EXPECT_TRUE(second.starts_with("Unit detected\r\nIP Addr:  10.0.0.2\r\n")) << second;
    for (int n = 2; n <= 6; ++n) {
        EXPECT_NE(second.find("IP Addr:  10.0.0." + std::to_string(n)), std::string::npos);
    }
    EXPECT_EQ(detected, (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4",
                                                  "10.0.0.5", "10.0.0.6"}));
}

// The notice listing the units heard while the first one stood open stays wholly on an 800 x 600
// screen with twenty units: its list scrolls, every unit is in it, and its OK button is on the
// screen. The framework's own boxes, answered by a click on OK.
TEST_F(DiscoveryTest, TheNoticeOfTwentyUnitsStaysOnTheScreenAndItsListScrolls) {
    // Taking the scripted handler away makes the real message boxes appear, which is the only way
    // to measure them. The old handler is kept so that it can be put back below.
    mor::afx::PromptHandler* scripted = mor::afx::SetPromptHandler(nullptr);
    frmBroadcastListen window(listenPort, unitPort);
    std::vector<std::string> detected;
    window.onUnitDetected = [&](const std::string& address, const std::string&) {
        detected.push_back(address);
    };
    struct Seen {
        QString text;
        QRect frame;
        QRect ok;
        int scrolls = 0;
    };
    std::vector<Seen> seen;
    QTimer answerer;
    // A message box runs its own event loop and holds up the code that opened it. The timer still
    // fires in that loop, so it can inspect the box and close it.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The first notice stands until every unit is heard: the second lists the other 19.
        if (!box || !box->isVisible() || (seen.empty() && window.UnitList().size() < 20)) {
            return;
        }
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        auto* list = box->findChild<QScrollArea*>();
        // Everything is noted before the click, because the box is gone afterwards. Frame and
        // button are both in screen coordinates and can be compared directly. A hidden button is
        // stored as an empty rectangle and a box without a scroll area as 0, so the checks below
        // fail where either matters.
        seen.push_back(
            {box->text(), box->frameGeometry(),
             ok->isVisible() ? QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()) : QRect(),
             list ? list->verticalScrollBar()->maximum() : 0});
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    answerer.start(10);
    for (uint32_t n = 1; n <= 20; ++n) {
        Send(window.LocalPort(), Reply(1, 0x0A000000 + n, "SN-" + std::to_string(n), "Gate"));
    }
    // The result is only stored here, and the handler is restored before any ASSERT can leave the
    // test early.
    const bool allTold = PumpUntil([&] { return detected.size() == 20; });
    mor::afx::SetPromptHandler(scripted);
    ASSERT_TRUE(allTold);
    // The first box names one unit and the second the other nineteen; a third would mean that
    // units were told of piecemeal.
    ASSERT_EQ(seen.size(), 2u);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Seen& box : seen) {
        SCOPED_TRACE(box.text.toStdString());
        EXPECT_TRUE(screen.contains(box.frame)) << box.frame.x() << "," << box.frame.y() << " "
                                                << box.frame.width() << "x" << box.frame.height();
        EXPECT_FALSE(box.ok.isEmpty());
        EXPECT_TRUE(box.frame.contains(box.ok));
    }
    for (int n = 2; n <= 20; ++n) {
        // arg replaces both %1 with the same number. The line ends are part of the text sought, so
        // unit 2 is not found by mistake in the entry of unit 20.
        EXPECT_TRUE(
            seen[1].text.contains(QString("IP Addr:  10.0.0.%1\r\nSerial No:SN-%1\r\n").arg(n)))
            << n;
    }
    // A scroll bar's maximum is above 0 only when the content is taller than the area showing it.
    EXPECT_GT(seen[1].scrolls, 0) << "the list of 19 units does not scroll";
}

TEST_F(DiscoveryTest, ASendTheSocketRefusesIsReportedThenCountedAsSent) {
    // Replaces the address set in SetUp with one that cannot be sent to, so the failure comes from
    // the send and not from the bind.
    VbWinsock::SetBroadcastAddress("no-address");
    frmBroadcastListen window(listenPort, unitPort);
    std::vector<std::string> events;
    window.onBroadcastFailed = [&](int16_t number, const std::string&, const std::string& text) {
        events.push_back(std::to_string(number) + " " + text);
    };
    window.onBroadcastSent = [&] { events.push_back("sent"); };
    window.SendUDPByteArray(DiscoveryRequestBytes());
    // The order is part of the contract: the failure is reported first, and onBroadcastSent
    // follows all the same. Code listening for it must not take it as proof that the question went
    // out.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "11001 SendUDPData\r\n***Broadcast Request failed***", "sent"}));
}

TEST_F(DiscoveryTest, AWindowThatCannotBindSaysSoAndListsNothing) {
    VbWinsock::SetListenAddress("192.0.2.77"); // on no interface of the machine
    frmBroadcastListen window(listenPort, unitPort);
    EXPECT_FALSE(window.Bound());
    // Compared before the announcement window is made, so the single text can only have come from
    // the first window.
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Unable to bind using UDP protocol"});
    frmRQ9Broadcast announcements(listenPort);
    EXPECT_FALSE(announcements.Bound());
}

TEST_F(DiscoveryTest, AnnouncementsKeepOneUnitPerCanonicalAddress) {
    frmRQ9Broadcast window(listenPort);
    ASSERT_TRUE(window.Bound());
    struct Case {
        const char* name;
        std::string datagram;
    };
    // Of the ten rows three are kept: the first, the third and the all-zero address. The second
    // repeats a known address and is dropped without a word. The other six are malformed and give
    // one warning each.
    const std::vector<Case> sent = {
        {"three-digit parts lose their zeros, all of them", "010.000.001.025\tVAN 7"},
        {"the same address again, another vehicle id", "10.0.1.25\tVAN 8"},
        {"the vehicle id keeps every character after the first TAB", "10.0.0.5\tA\tB  "},
        {"a TAB first: no address", "\t10.0.0.6"},
        {"no TAB at all", "10.0.0.7"},
        {"a part past 255", "10.0.0.256\tX"},
        {"three parts", "10.0.0\tX"},
        {"a lone zero part is kept as 0", "0.0.0.0\tZERO"},
        {"a word", "ten.0.0.1\tX"},
        {"four-digit part", "0010.0.0.1\tX"},
    };
    for (const Case& c : sent) {
        Send(window.LocalPort(), Bytes(c.datagram));
    }
    // A control's discovery question reaches this port too: passed over, not logged.
    Send(window.LocalPort(), DiscoveryRequestBytes());
    Settle([&] { return window.Units().size(); }, window.LocalPort(), Bytes("10.9.9.9\tLAST"));
    std::vector<std::string> kept;
    for (const AnnouncedUnit& u : window.Units()) {
        kept.push_back(u.Address + "|" + u.VehicleId);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"10.0.1.25|VAN 7", "10.0.0.5|A\tB  ", "0.0.0.0|ZERO",
                                              "10.9.9.9|LAST"}));
    EXPECT_EQ(warnings.size(), 6u) << "each dropped announcement is logged";
    ASSERT_FALSE(prompts.Texts().empty());
    EXPECT_EQ(prompts.Texts()[0], "RQ9 unit detected\r\nIP Addr:  10.0.1.25\r\nVehicle ID:VAN 7");
    EXPECT_EQ(prompts.Messages()[0].caption, "Message");
    // One notice for each unit kept, the marker included; repeated and malformed announcements
    // open none.
    EXPECT_EQ(prompts.Texts().size(), 4u);

    std::vector<std::string> addresses, vehicles;
    EXPECT_EQ(window.GetAddrList(addresses, vehicles), 1);
    EXPECT_EQ(addresses.size(), 4u);
    EXPECT_EQ(vehicles[0], "VAN 7");
}

// The link's windows take the discovery ports the test picked: the question reaches the test's
// unit on its units' port, the answers come to the answer port, and announcements are heard on
// the units' port; nothing of the machine's own discovery ports is taken.
TEST_F(DiscoveryTest, TheLinkAsksThroughItsDiscoveryWindowOnceItHasOne) {
    // Declared first so that it outlives the link and its windows, which take their ports from it.
    discoverytest::ScopedDiscoveryPorts ports;
    VbWinsock recorder; // a unit on the test's units' port, bound as every unit is
    recorder.Protocol = VbProtocol::UDP;
    std::vector<std::string> questions;
    recorder.onDataArrival = [&](int32_t) { questions.push_back(Hex(recorder.GetData())); };
    ASSERT_EQ(recorder.Bind(ports.unitPort).number, mor::vb::vbErrNone);

    test::FakeControlContext context;
    UnitLink link(context);
    link.SendDiscoveryRequest(); // no window yet: nothing goes out
    (void)link.TakeDiscoveryPending();
    link.CreateBroadcastListeners();
    ASSERT_NE(link.BroadcastListen(), nullptr);
    ASSERT_NE(link.RQ9Broadcast(), nullptr);
    // The two windows sit on different ports. The announcement window shares the units' port with
    // the recorder above, so both binds must allow sharing.
    EXPECT_EQ(link.BroadcastListen()->LocalPort(), ports.answerPort);
    EXPECT_EQ(link.RQ9Broadcast()->LocalPort(), ports.unitPort);
    // The mark was already taken once before the windows existed, so a request left from then is
    // not mistaken for the one CreateBroadcastListeners arms.
    EXPECT_TRUE(link.TakeDiscoveryPending()) << "armed for the engine's next tick";
    link.SendDiscoveryRequest();
    ASSERT_TRUE(PumpUntil([&] { return !questions.empty(); }));
    EXPECT_EQ(questions.front(), "FF FF 05 02 00 00 00 00");
}

// Unset, as in the product, the ports are the fixed ones; a value that is no port is logged and
// passed over.
TEST_F(DiscoveryTest, TheDiscoveryPortsAreTheFixedOnesUnlessATestPicksOthers) {
    struct Case {
        const char* unit;   // nullptr: unset
        const char* answer; // likewise
        int32_t unitPort;
        int32_t answerPort;
        size_t warned;
    };
    // The highest port accepted is 65535; 0 and 65536 lie just outside the range. Text must be a
    // number throughout, so "12x" is refused and not read as 12. Each variable is judged by
    // itself: two bad values give two warnings and both fixed ports.
    const Case cases[] = {
        {nullptr, nullptr, 1024, 1026, 0}, {"40001", "40002", 40001, 40002, 0},
        {"", "65535", 1024, 65535, 0},     {"0", "65536", 1024, 1026, 2},
        {"12x", "-5", 1024, 1026, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit ? c.unit : "unset") + " " +
                     (c.answer ? c.answer : "unset"));
        // Both variables are set or removed for every row, since the environment would otherwise
        // still hold the values of the row before.
        for (const auto& [variable, value] : {std::pair{kUnitDiscoveryPortVariable, c.unit},
                                              std::pair{kDiscoveryAnswerPortVariable, c.answer}}) {
            if (value != nullptr) {
                ::setenv(variable, value, 1);
            } else {
                ::unsetenv(variable);
            }
        }
        // Emptied for each row, so the count below covers this row's values alone.
        warnings.clear();
        const DiscoveryPorts ports = DiscoveryPortsInUse();
        EXPECT_EQ(ports.unitPort, c.unitPort);
        EXPECT_EQ(ports.answerPort, c.answerPort);
        EXPECT_EQ(warnings.size(), c.warned);
    }
    ::unsetenv(kUnitDiscoveryPortVariable);
    ::unsetenv(kDiscoveryAnswerPortVariable);
}

// The datagram functions are tested without the fixture, as they need neither sockets nor an event
// loop.
TEST(DiscoveryDatagramsTest, Long2IPWritesTheMostSignificantByteFirst) {
    // The argument is signed, and -1 has all 32 bits set, so each part must come out as 255 and
    // not as a negative number.
    EXPECT_EQ(Long2IP(-1), "255.255.255.255");
    EXPECT_EQ(Long2IP(0), "0.0.0.0");
    // The value is too large for a positive int32_t and arrives negative. Its bytes C0, A8, 01 and
    // 0A still read as 192, 168, 1 and 10.
    EXPECT_EQ(Long2IP(int32_t(0xC0A8010A)), "192.168.1.10");
}

TEST(DiscoveryDatagramsTest, AReplyLaidOutByHandReads) {
    // FF FF | class 105 | type 2 | length 57 | type 0x20 | 10.0.0.25 | serial | name
    std::vector<uint8_t> bytes = {0xFF, 0xFF, 0x69, 0x02, 0x00, 0x00, 0x00,
                                  0x39, 0x20, 0x0A, 0x00, 0x00, 0x19};
    for (char c : std::string("RQ12345")) {
        bytes.push_back(uint8_t(c));
    }
    // The serial field starts at byte 13 and is 32 bytes long. Filling up to 45 puts the name
    // where the reader expects it.
    bytes.resize(13 + 32, 0);
    for (char c : std::string("Front")) {
        bytes.push_back(uint8_t(c));
    }
    // 45 bytes and the 20 of the name make the 65 of a full answer.
    bytes.resize(65, 0);
    auto unit = ReadDiscoveryReply(bytes);
    ASSERT_TRUE(unit.ok()) << unit.error().message;
    EXPECT_EQ(unit.value().Address, "10.0.0.25");
    EXPECT_EQ(unit.value().UnitType, 0x20);
    EXPECT_EQ(unit.value().SerialNumber.size(), 32u);
    // Five letters and fifteen NULs: the reader returns the field at its full width and leaves
    // trimming to whoever shows it.
    EXPECT_EQ(unit.value().UnitName, std::string("Front") + std::string(15, '\0'));
}

} // namespace
