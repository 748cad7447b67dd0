// Discovery and announcements against tools/recorder-unit processes on loopback: each unit
// answers the broadcast question on this test's own discovery port (bound to the wildcard,
// shared), or announces itself to this test's announcement port, as units on a network do.

#include "afx/AfxTestSupport.h"
#include "readerctl/unitlink/DiscoveryTestSupport.h"
#include "readerctl/unitlink/RecorderPeer.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbWinsock.h"
#include "platform/win/Warning.h"
#include "readerctl/unitlink/DiscoveryDatagrams.h"
#include "readerctl/unitlink/frmBroadcastListen.h"
#include "readerctl/unitlink/frmRQ9Broadcast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;
using mor::vb::VbProtocol;
using mor::vb::VbWinsock;
using recorderpeer::RecorderPeer;

using discoverytest::FreeUdpPort;
using discoverytest::OpenBoxes;

// Every test gets its own pair of UDP ports, so the windows under test and the peer processes meet
// only each other. A window is built on listenPort and sends its question to unitPort. Peers made
// by Unit answer that question, while peers made by Announcer send to listenPort unasked.
class DiscoveryPeersTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        unitPort = FreeUdpPort();
        listenPort = FreeUdpPort();
        // These addresses are static state of VbWinsock, so they have to be in place before a test
        // constructs a window, which binds at once. One question sent to the loopback broadcast
        // address then reaches all the peers sharing unitPort, whatever 127.x address each one
        // stands for.
        VbWinsock::SetListenAddress("0.0.0.0");
        VbWinsock::SetBroadcastAddress("127.255.255.255");
    }
    void TearDown() override {
        units.clear();
        // The addresses belong to the class and would otherwise carry over into the next test in
        // the process.
        VbWinsock::SetListenAddress("");
        VbWinsock::SetBroadcastAddress("");
    }
    // A unit at `address` that answers on this test's discovery port.
    RecorderPeer& Unit(const std::string& address, std::vector<std::string> options) {
        options.insert(options.begin(), {"--discovery", std::to_string(unitPort)});
        // The vector holds pointers, so the reference returned here stays valid when later units
        // make the vector grow.
        units.push_back(std::make_unique<RecorderPeer>(address, std::move(options)));
        return *units.back();
    }
    // A mobile unit that announces itself to the announcement window.
    void Announcer(std::vector<std::string> options) {
        // The peer is told not to answer questions, so whatever the window lists came from an
        // announcement.
        options.insert(options.begin(),
                       {"--no-discovery", "--announce", "127.0.0.1:" + std::to_string(listenPort)});
        units.push_back(std::make_unique<RecorderPeer>("127.0.0.1", std::move(options)));
    }
    bool PumpUntil(const std::function<bool()>& done) {
        // The peers are separate processes that must start before they can answer, hence the long
        // limit.
        return mor::afx::test::PumpUntil(done, std::chrono::seconds(30));
    }
    size_t Warned(const std::string& part) const {
        return size_t(std::count_if(warnings.begin(), warnings.end(), [&](const std::string& w) {
            return w.find(part) != std::string::npos;
        }));
    }

    int32_t unitPort = 0;
    int32_t listenPort = 0;
    std::vector<std::unique_ptr<RecorderPeer>> units;
    OpenBoxes prompts;
    std::vector<std::string> warnings;
    // Declared after warnings and therefore destroyed before it: the handler cannot append to a
    // vector that is already gone.
    mor::win::ScopedWarningHandler collect{
        [this](std::string_view text) { warnings.emplace_back(text); }};
};

TEST_F(DiscoveryPeersTest, UnitsAnswerTheBroadcastQuestionOnceEachAndForeignAnswersGoAlone) {
    frmBroadcastListen window(listenPort, unitPort);
    ASSERT_TRUE(window.Bound());
    std::vector<std::string> detected;
    window.onUnitDetected = [&](const std::string& address, const std::string& serial) {
        // The serial arrives with its zero padding, so it is cut at the first NUL. A serial
        // without one is kept whole, since find then gives npos.
        detected.push_back(address + "|" + serial.substr(0, serial.find('\0')));
    };
    Unit("127.5.0.1", {"--serial", "SN-A", "--unit-name", "Gate", "--unit-type", "65"});
    Unit("127.5.0.1", {"--serial", "SN-B", "--unit-name", "Same address"});
    Unit("127.5.0.2", {"--serial", "SN-C", "--unit-type", "66"});
    Unit("127.5.0.3", {"--serial", "SN-D", "--unit-type", "67"});
    // A unit whose answer is one byte short, and one whose answer does not start FF FF.
    std::string cut = "FF FF 69 02 00 00 00 39 30 7F 05 00 09";
    // Thirteen bytes are written out above and 51 zeros follow, which makes 64 where a full answer
    // has 65.
    for (int i = 0; i < 51; ++i) {
        cut += " 00";
    }
    Unit("127.5.0.9", {"--discovery-reply", cut});
    Unit("127.5.0.8", {"--discovery-reply", "FE FF 69 02 00 00 00 39"});

    window.SendUDPByteArray(DiscoveryRequestBytes());
    // Both kinds of outcome are awaited together, because the bad answers may come in before,
    // between or after the good ones. The warning counts are compared for equality, so a second
    // warning of either kind fails the wait.
    ASSERT_TRUE(PumpUntil([&] {
        return detected.size() == 3 && Warned("64 bytes") == 1 && Warned("FF FF") == 1;
    })) << detected.size()
        << " detected, " << warnings.size() << " warnings";

    std::vector<std::string> ip, serial, name;
    std::vector<uint8_t> type;
    ASSERT_EQ(window.GetAddrList(ip, serial, name, type), 1);
    ASSERT_EQ(ip.size(), 3u);
    // In the order heard, each address once: the first answer of 127.5.0.1 stands.
    for (size_t i = 0; i < ip.size(); ++i) {
        EXPECT_EQ(detected[i].substr(0, detected[i].find('|')), ip[i]);
    }
    std::vector<std::string> sorted = ip;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"127.5.0.1", "127.5.0.2", "127.5.0.3"}));
    const size_t first = size_t(std::find(ip.begin(), ip.end(), "127.5.0.1") - ip.begin());
    const std::string firstSerial = serial[first].substr(0, 4);
    EXPECT_TRUE(firstSerial == "SN-A" || firstSerial == "SN-B") << firstSerial;
    EXPECT_EQ(serial[first].size(), 32u) << "the zero padding is kept";
    EXPECT_EQ(serial[first].substr(4), std::string(28, '\0'));
    EXPECT_EQ(prompts.Texts().size(), 3u);
    EXPECT_NE(prompts.Texts()[0].find("Serial No:SN-"), std::string::npos);
}

TEST_F(DiscoveryPeersTest, ThreeHundredUnitsFillTheListTo256AndTheRestIsLoggedOnce) {
    frmBroadcastListen window(listenPort, unitPort);
    Unit("127.6.0.0", {"--units", "300", "--serial", "S"});
    // A datagram the machine drops under load is answered again at the next question.
    for (int question = 0; question < 20; ++question) {
        window.SendUDPByteArray(DiscoveryRequestBytes());
        if (PumpUntil(
                [&] { return window.UnitList().size() == 256 && Warned("not listed") == 1; })) {
            break;
        }
    }
    // Checked again because the loop also ends, without success, after its twentieth question.
    EXPECT_EQ(window.UnitList().size(), 256u);
    EXPECT_EQ(Warned("not listed"), 1u);
    // Which 256 of the 300 units get in depends on arrival, so only the part of the address they
    // share is checked.
    for (const DiscoveredUnit& unit : window.UnitList()) {
        ASSERT_TRUE(unit.Address.starts_with("127.6.")) << unit.Address;
    }
}

TEST_F(DiscoveryPeersTest, AFloodWhileANoticeIsOpenGivesOneMoreNoticeNamingEveryUnit) {
    frmBroadcastListen window(listenPort, unitPort);
    std::vector<std::string> detected;
    window.onUnitDetected = [&](const std::string& address, const std::string&) {
        detected.push_back(address);
    };
    Unit("127.7.0.1", {"--units", "6"});
    // Pumping inside the open notice lets the window take further answers there. The list grows at
    // once, but the events wait until a box has named their unit.
    prompts.whileOpen = [&] {
        // The other five answer while the first notice stands.
        ASSERT_TRUE(PumpUntil([&] { return window.UnitList().size() == 6; }));
        EXPECT_TRUE(detected.empty());
    };
    window.SendUDPByteArray(DiscoveryRequestBytes());
    ASSERT_TRUE(PumpUntil([&] { return detected.size() == 6; }));
    // Six units, two boxes: the first names one unit and the second gathers the five heard
    // meanwhile.
    ASSERT_EQ(prompts.Texts().size(), 2u);
    const std::string second = prompts.Texts()[1];
    for (int n = 2; n <= 6; ++n) {
        EXPECT_NE(second.find("IP Addr:  127.7.0." + std::to_string(n)), std::string::npos)
            << second;
    }
}

TEST_F(DiscoveryPeersTest, MobileUnitsAnnounceThemselvesOncePerCanonicalAddress) {
    frmRQ9Broadcast window(listenPort);
    ASSERT_TRUE(window.Bound());
    struct Case {
        const char* name;
        std::string address;
        std::string vehicle;
    };
    // Rows one and four are kept. Row two has the address of row one once the zeros are dropped,
    // so it is passed over without a warning. Rows three and five are logged and dropped.
    const std::vector<Case> rows{
        {"three-digit parts written canonically", "010.000.001.025", "VAN 7"},
        {"the same unit again with another id", "10.0.1.25", "VAN 8"},
        {"a TAB first", "", "10.0.0.6"},
        {"the id keeps every character after the first TAB", "10.0.0.5", "A\tB  "},
        {"a part past 255", "10.0.0.256", "X"},
    };
    // The order matters: VAN 7 has to be heard before VAN 8, because the first announcement of an
    // address is the one that stands.
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        Announcer({"--announce-address", row.address, "--vehicle", row.vehicle});
    }
    // This valid address serves as an end marker. When it is the last entry, the wait is over and
    // the list can be compared.
    Announcer({"--announce-address", "10.9.9.9", "--vehicle", "LAST"});
    ASSERT_TRUE(PumpUntil(
        [&] { return !window.Units().empty() && window.Units().back().Address == "10.9.9.9"; }));
    std::vector<std::string> kept;
    for (const AnnouncedUnit& u : window.Units()) {
        kept.push_back(u.Address + "|" + u.VehicleId);
    }
    EXPECT_EQ(kept,
              (std::vector<std::string>{"10.0.1.25|VAN 7", "10.0.0.5|A\tB  ", "10.9.9.9|LAST"}));
    EXPECT_EQ(prompts.Texts().size(), 3u);
    EXPECT_EQ(prompts.Texts()[0], "RQ9 unit detected\r\nIP Addr:  10.0.1.25\r\nVehicle ID:VAN 7");
    EXPECT_EQ(warnings.size(), 2u) << "the TAB-first and the bad address are logged";
    std::vector<std::string> addresses, vehicles;
    EXPECT_EQ(window.GetAddrList(addresses, vehicles), 1);
    EXPECT_EQ(addresses, (std::vector<std::string>{"10.0.1.25", "10.0.0.5", "10.9.9.9"}));
}

TEST_F(DiscoveryPeersTest, AFloodOfAnnouncementsWhileANoticeIsOpenGivesOneMoreNotice) {
    frmRQ9Broadcast window(listenPort);
    // Set before the first announcer starts, so that it is in place when the first notice opens.
    // Five announcements join the one being shown, which makes six.
    prompts.whileOpen = [&] {
        Announcer({"--announce-address", "10.3.0.1", "--announce-count", "5", "--vehicle", "V"});
        ASSERT_TRUE(PumpUntil([&] { return window.Units().size() == 6; }));
    };
    Announcer({"--announce-address", "10.2.0.1", "--vehicle", "FIRST"});
    ASSERT_TRUE(PumpUntil([&] { return prompts.Texts().size() == 2; }));
    const std::string second = prompts.Texts()[1];
    // All five addresses must be in the second box, since no third one follows to name a unit left
    // out.
    for (int n = 1; n <= 5; ++n) {
        EXPECT_NE(second.find("10.3.0." + std::to_string(n)), std::string::npos) << second;
    }
}

} // namespace
