/*
 * Checks the message format of the links and two rules that master and slave share. Encoding is
 * compared byte by byte with hex text and then decoded again. The client count and the remote
 * acknowledge are run against a new FakeNetLinkHost for each case, whose profile, alarm table and
 * records show the result.
 */
#include "console/netlink/NetMessage.h"

#include "netlink/FakeNetLinkHost.h"
#include "support/HexFixture.h"

#include <gtest/gtest.h>

namespace {

// Views the payload as std::byte through a span, without copying it, because that is what the
// fixture's helper is given.
std::string Hex(const mor::win::NetPayload& bytes) {
    return fixture::ToHex(std::as_bytes(std::span(bytes)));
}

TEST(NetMessageTest, MessagesAreSevenBytesWithALittleEndianValue) {
    struct Case {
        const char* name;
        NetMessage message;
        const char* hex;
    };
    // 300 is 0x012C and goes out as 2C 01; 511 is 0x01FF and goes out as FF 01. The last two bytes
    // are 'x' unless given. The keep-alive fills value and tail so that the bytes read "4567" as
    // text.
    const Case cases[] = {
        {"login of station 1", {'1', 'L', 0}, "7E 31 4C 00 00 78 78"},
        {"acknowledge of alarm 300", {'1', 'A', 300}, "7E 31 41 2C 01 78 78"},
        {"relayed by the master", {'/', 'V', 511}, "7E 2F 56 FF 01 78 78"},
        {"keep-alive", {'1', ' ', 0x3534, {'6', '7'}}, "7E 31 20 34 35 36 37"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mor::win::NetPayload bytes = EncodeNetMessage(c.message);
        // The expected text is parsed and printed again, so its spacing and letter case play no
        // part in the comparison.
        EXPECT_EQ(Hex(bytes), fixture::ToHex(fixture::Hex(c.hex)));
        const auto back = DecodeNetMessage(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->sender, c.message.sender);
        EXPECT_EQ(back->code, c.message.code);
        EXPECT_EQ(back->value, c.message.value);
    }
    // The right length is not enough: a message that doesn't start with '~' is rejected.
    EXPECT_FALSE(DecodeNetMessage({'x', '1', 'L', 0, 0, 'x', 'x'}).has_value());
}

TEST(NetMessageTest, TheNumberOfClientsIsWrittenBackAsReadAndUsedUpTo20) {
    struct Case {
        const char* stored;
        int used;
        const char* storedAfter;
    };
    // 20 is the highest count accepted. 25 falls back to 4, not to 20, while the profile keeps
    // "25"; a missing entry is used as 4 and written as "4".
    const Case cases[] = {{nullptr, 4, "4"}, {"25", 4, "25"}, {"20", 20, "20"}, {"7", 7, "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "unset");
        FakeNetLinkHost host;
        if (c.stored) {
            host.SetProfile("Settings", "NumberOfClients", c.stored);
        }
        // Reading has a side effect, so it must come before the check of the stored text.
        EXPECT_EQ(ReadNumberOfClients(host), c.used);
        EXPECT_EQ(host.ProfileText("Settings", "NumberOfClients"), c.storedAfter);
    }
}

// The master and slave forms share most results but differ in three: the master also applies to a
// word with no kind, records an acknowledge when nothing waits, and puts a space after "Invalid
// Site".
TEST(NetMessageTest, ARemoteAcknowledgeChangesThePointAsTheConsolesOwnDoes) {
    struct Case {
        const char* name;
        AckForm form;
        int number;
        uint32_t word;
        const char* event; // nullptr: nothing recorded
        uint32_t after;
        int counted;
    };
    // A waiting alarm gains 0x004: 0x101 becomes 0x105 and is counted. One already restored,
    // 0x183, ends at 0x100 and is not counted. A shunted point is skipped at 0x109, but
    // acknowledged at 0x189 when it is in trouble.
    const Case cases[] = {
        {"alarm waiting", AckForm::Slave, 7, 0x101, "ALARM 7 Ackn.\tFront DoorServer", 0x105, 1},
        {"alarm restored ends", AckForm::Slave, 7, 0x183, "ALARM 7 Ackn.\tFront DoorServer", 0x100,
         0},
        {"acknowledged already", AckForm::Slave, 7, 0x105, nullptr, 0x105, 0},
        {"shunted", AckForm::Slave, 7, 0x109, nullptr, 0x109, 0},
        {"shunted in trouble", AckForm::Slave, 7, 0x189, "ALARM 7 Ackn.\tFront DoorServer", 0x18D,
         1},
        {"standby", AckForm::Slave, 7, 0x40101, nullptr, 0x40101, 0},
        {"no kind: slave ignores", AckForm::Slave, 7, 0x001, nullptr, 0x001, 0},
        {"no kind: master applies", AckForm::Master, 7, 0x001, "ALARM 7 Ackn.\tFront DoorServer",
         0x005, 1},
        {"master records when not waiting", AckForm::Master, 7, 0x105,
         "ALARM 7 Ackn.\tFront DoorServer", 0x105, 0},
        {"access in trouble", AckForm::Slave, 12, 0x281, "Access 12 Ackn.\tGateServer", 0x285, 1},
        {"access clears its report bits", AckForm::Slave, 12, 0x203, "Access 12 Ackn.\tGateServer",
         0x200, 0},
        {"unknown site on the slave", AckForm::Slave, 9, 0x101, "ALARM 9 Ackn.\tInvalid SiteServer",
         0x105, 1},
        {"unknown site on the master", AckForm::Master, 9, 0x101,
         "ALARM 9 Ackn.\tInvalid Site Server", 0x105, 1},
        {"number 600 outside the table", AckForm::Master, 600, 0, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetLinkHost host;
        host.AddAlarmSite(7, "Front Door\rsecond line");
        host.AddAccessPoint(12, "Gate");
        // Number 600 has no place in the table, so the word goes to 600 % 512 = 88. Checking that
        // entry afterwards shows that the number was not wrapped round to it.
        host.alarms.Store(c.number % 512, c.word);
        ApplyRemoteAcknowledge(host, c.form, c.number, "Server");
        if (c.event == nullptr) {
            EXPECT_TRUE(host.Events().empty());
        } else {
            EXPECT_EQ(host.Events(), std::vector<std::string>{c.event});
        }
        EXPECT_EQ(host.alarms.Get(c.number % 512).value_or(0), c.after);
        EXPECT_EQ(host.acknowledgedCount.load(), c.counted);
        // The point is redrawn only when its word or the counter changed. The master's acknowledge
        // of 0x105 records an event but changes neither, so no calls are expected.
        const bool changed = c.after != c.word || c.counted != 0;
        const std::string number = std::to_string(c.number);
        // Point 12 is the one access point in the table, and its redraw line has its own wording.
        const std::string redraw = c.number == 12 ? "redraw access " : "redraw ";
        const std::vector<std::string> calls =
            changed ? std::vector<std::string>{"remove " + number, redraw + number}
                    : std::vector<std::string>{};
        EXPECT_EQ(host.Calls(), calls);
    }
}

} // namespace
