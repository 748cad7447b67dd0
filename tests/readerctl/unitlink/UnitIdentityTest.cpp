// What a unit tells about itself, read from hand-written replies: the connection reply, the
// identity block 185, the call information of a mobile unit's status, and the date stamp of a
// per-call database's name.

#include "readerctl/unitlink/UnitIdentity.h"
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;

// A reply needs at least three bytes, and the kind byte after them is optional: without it the
// kind is 0 and the read still succeeds. The slow-link mark is 0x10 in either byte 1 or byte 2, so
// a reader that looks at just one of them fails a row here.
TEST(ConnectionReplyFields, ReadsKindAndSlowLink) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        bool ok;
        uint8_t kind;
        bool slow;
    };
    const Case cases[] = {
        {"three_bytes_have_no_kind", {0x01, 0x00, 0x00}, true, 0, false},
        {"the_fourth_byte_is_the_kind", {0x01, 0x00, 0x00, 0x40}, true, '@', false},
        {"slow_by_byte_1", {0x01, 0x10, 0x00, 0x40}, true, '@', true},
        {"slow_by_byte_2", {0x01, 0x00, 0x10, 0x40}, true, '@', true},
        {"two_bytes_are_too_few", {0x01, 0x00}, false, 0, false},
        {"nothing_at_all", {}, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = ReadConnectionReply(c.data);
        // A wrong outcome ends the whole test here, because value() may be read only from a reply
        // that succeeded.
        ASSERT_EQ(reply.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(reply.value().unitKind, c.kind);
            EXPECT_EQ(reply.value().slowLink, c.slow);
        }
    }
}

// Byte 2 gives the type flag: 10 and 4 set it, 0 and 14 leave it clear. The model starts at byte 3
// and runs to the first zero or to byte 16, so at most 14 characters: of A to P only A to N
// remain. Outer spaces are dropped and letters raised before the group is chosen, which is how "
// jr16qa " lands in the second group.
TEST(UnitIdentityBlock, TypeByteAndModelGroups) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        bool typeFlag;
        ModelGroup group;
        std::string model;
    };
    const Case cases[] = {
        {"type_10_first_group",
         {0xB9, 0, 10, 'P', 'X', 'K', 'M', 'T', 'A', 0, 0, 0, 0, 0, 0, 0, 0},
         true,
         ModelGroup::First,
         "PXKMTA"},
        {"type_14_counts_as_0",
         {0xB9, 0, 14, 'J', 'R', '4', 'Q', 'A', 0},
         false,
         ModelGroup::Second,
         "JR4QA"},
        {"lower_case_and_spaces_count",
         {0xB9, 0, 4, ' ', 'j', 'r', '1', '6', 'q', 'a', ' ', 0},
         true,
         ModelGroup::Second,
         "JR16QA"},
        // The model ends at byte 16 even when no zero comes.
        {"a_model_without_a_zero_stops_at_byte_16",
         {0xB9, 0, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
          'P'},
         false,
         ModelGroup::None,
         "ABCDEFGHIJKLMN"},
        {"byte_3_is_taken_even_when_zero_follows",
         {0xB9, 0, 0, 'X', 0, 'Y'},
         false,
         ModelGroup::None,
         "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto identity = ParseUnitIdentity(c.data);
        ASSERT_TRUE(identity.ok()) << identity.error().message;
        EXPECT_EQ(identity.value().typeFlag, c.typeFlag);
        EXPECT_EQ(identity.value().group, c.group);
        EXPECT_EQ(identity.value().model, c.model);
    }
    // Three bytes end just before the model, and that is an error, not an empty model.
    EXPECT_FALSE(ParseUnitIdentity(std::vector<uint8_t>{0xB9, 0, 10}).ok());
}

// The call information of a mobile unit's status reply (type 4), bytes 28 to 108.
std::vector<uint8_t> CallInformation() {
    // 109 bytes make index 108 the last one, the shortest block that still holds every field.
    std::vector<uint8_t> d(109, 0);
    d[0] = 0x04;
    d[28] = 1, d[29] = 5;  // version 1.05
    d[30] = 40, d[31] = 0; // 40.0 GB
    const std::string model = "SAROVANE 9";
    std::copy(model.begin(), model.end(), d.begin() + 40);
    const std::string serial = "RQ9-000123";
    std::copy(serial.begin(), serial.end(), d.begin() + 60);
    // The six address bytes fill 80 to 85 and the vehicle's text starts right behind them at 86,
    // so a wrong length for one spoils the other.
    const uint8_t mac[] = {0x00, 0xA0, 0xF4, 0x01, 0x02, 0x3C};
    std::copy(std::begin(mac), std::end(mac), d.begin() + 80);
    const std::string vehicle = "VAN 12";
    std::copy(vehicle.begin(), vehicle.end(), d.begin() + 86);
    d[102] = 0x81;                // PAL, audio
    d[103] = 0x01, d[104] = 0x02; // FPGA 258
    d[105] = 0x00, d[106] = 0x07;
    d[107] = 0x80, d[108] = 0x01; // 32769: no longer a fault
    return d;
}

TEST(CallInformation, FillsTheIdentityRecord) {
    const auto record = ReadCallInformation(CallInformation());
    ASSERT_TRUE(record.ok()) << record.error().message;
    const ConnectionRecordData& r = record.value();
    EXPECT_EQ(r.PPCVersion, "1.05");
    EXPECT_EQ(r.DiskCapacity, "40.0 GB");
    EXPECT_EQ(r.SerialNo, "RQ9-000123");
    // Each address byte is written in hex without a leading zero: 0x00 gives "0" and 0x01 gives
    // "1".
    EXPECT_EQ(r.MACAddr, "0-A0-F4-1-2-3C");
    EXPECT_EQ(r.VehicleID, "VAN 12");
    // Flags are held as Visual Basic holds True, which is -1 and not 1.
    EXPECT_EQ(r.PAL, -1);
    EXPECT_EQ(r.Audio, -1);
    // Two-byte numbers come high byte first: 0x01, 0x02 is 1 * 256 + 2 = 258.
    EXPECT_EQ(r.FPGAVersion, 258);
    EXPECT_EQ(r.IO_CodeVersion, 7);
    // 0x8001 is above 32767, so the field has to be wider than a signed 16-bit number.
    EXPECT_EQ(r.IO_MenuVersion, 32769);
}

TEST(CallInformation, VersionsAndFlagsOfOtherValues) {
    std::vector<uint8_t> d = CallInformation();
    d[29] = 12;                   // 1.12: two digits as they are
    d[102] = 0x00;                // NTSC, no audio
    // Both bytes full must read as 65535; taken as a signed 16-bit number they would give -1.
    d[103] = 0xFF, d[104] = 0xFF; // 65535
    const auto record = ReadCallInformation(d);
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record.value().PPCVersion, "1.12");
    EXPECT_EQ(record.value().PAL, 0);
    EXPECT_EQ(record.value().Audio, 0);
    EXPECT_EQ(record.value().FPGAVersion, 65535);
}

// Without byte 108 the last two-byte number is incomplete. The length is an error for the whole
// block, so a caller never gets a half-filled record.
TEST(CallInformation, OneByteShortIsAnErrorBeforeAnyField) {
    std::vector<uint8_t> d = CallInformation();
    d.pop_back();
    const auto record = ReadCallInformation(d);
    ASSERT_FALSE(record.ok());
    EXPECT_NE(record.error().message.find("call information"), std::string::npos)
        << record.error().message;
}

// Month, day and hour carry no leading zero, while minutes and seconds have two digits. The hour
// runs on the 12-hour clock: 0 becomes 12 AM and 23 becomes 11 PM. The three dashes at the end
// belong to the stamp, so code that builds or matches such names must keep them.
TEST(DateStamp, EveryColonSlashAndSpaceBecomesADash) {
    struct Case {
        std::tm local;
        const char* text;
    };
    const Case cases[] = {
        {mor::win::MakeLocalTime(2026, 12, 13, 1, 5, 9), "12-13-2026-1-05-09-AM---"},
        {mor::win::MakeLocalTime(2026, 1, 2, 0, 0, 0), "1-2-2026-12-00-00-AM---"},
        {mor::win::MakeLocalTime(2026, 7, 4, 23, 59, 59), "7-4-2026-11-59-59-PM---"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateStampText(c.local), c.text);
    }
}

} // namespace
