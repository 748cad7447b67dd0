// The alarm information, unit actions and connection history of a calling recorder, read from
// payloads written by hand from their layouts.
#include "support/HexFixture.h"

#include "readerctl/calls/AlarmRecords.h"

#include <gtest/gtest.h>

namespace mor::readerctl::test {
namespace {

// Turns fixture hex into the unsigned bytes the parsers take. Quoted text stands for its
// characters, so 'Front Door' yields 10 bytes, and the spaces in the payload strings only group
// the fields for the reader.
std::vector<uint8_t> Bytes(std::string_view hex) {
    const std::vector<std::byte> bytes = fixture::Hex(hex);
    std::vector<uint8_t> out(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        out[i] = std::to_integer<uint8_t>(bytes[i]);
    }
    return out;
}

// One 49-byte alarm record of camera 3, "Front Door"; the flags and the two counts of images
// available vary by case.
std::string Record(std::string_view flags, std::string_view preAvailable,
                   std::string_view postAvailable) {
    // The pieces must add up to 49 bytes: 2 for the camera, 16 of title, 12 of blocks, 3 of
    // fields, 1 of flags, 12 of times and 3 at the end. kHead announces the same size as 0x31, so
    // a byte added or dropped here shifts every record that follows it.
    return std::string("03 00") +                     // camera 3, byte 1 not read
           " 'Front Door' 00 00 00 00 00 00" +        // title, 16 bytes
           " 00 00 01 00  00 00 00 F0  00 00 01 10" + // blocks: alarm, pre start, post start
           " 05 01 09 " +                             // fields: alarm, pre start, post start
           std::string(flags) +                       // flags
           " 3B 9A CA 00  3B 9A C9 F6  3B 9A CA 05" + // times: alarm, pre start, post start
           " 00 " + std::string(preAvailable) + " " + std::string(postAvailable);
}

// Head: network, PAL, records of 49 bytes.
constexpr std::string_view kHead = "00 02 31 00 ";

// The same instants as the three big-endian times in Record: 3B 9A CA 00 is 1000000000, 3B 9A C9
// F6 is ten seconds earlier and 3B 9A CA 05 five seconds later. Change either side and the other
// must follow.
constexpr UnitTime kAlarmTime = 1000000000;
constexpr UnitTime kPreTime = 999999990;
constexpr UnitTime kPostTime = 1000000005;
// Wanted images in the order pre, alarm, post. A record with all three sets and enough images
// available therefore plans 5 + 10 + 5 = 20.
const AlarmImageCounts kCounts{5, 10, 5};

// Fills in what is the same for every expected row of the single-record cases: record number 0,
// camera 3 and the title. A case spells out just the set, where it starts, its direction, its
// count and its time.
AlarmCameraEntry Entry(uint8_t type, uint32_t block, uint8_t field, bool backward, uint16_t count,
                       UnitTime time) {
    return AlarmCameraEntry{0, 3, "Front Door", block, field, type, backward, count, time};
}

// Each case plans a single record, so the flags and the two available counts alone decide the
// rows. The rows are compared as a whole list, which also fixes their order: pre, main, post.
TEST(AlarmRecords, PlansPreMainAndPostSetsOfARecord) {
    struct Case {
        const char* name;
        const char* flags;
        const char* pre;
        const char* post;
        std::vector<AlarmCameraEntry> expected;
    };
    // In the flags, 0x04 asks for the main set, 0x08 for the pre set and 0x10 for the post set;
    // 0x02 turns the kinds into video loss. So 0x1C is all three sets, 0x1A is video loss with pre
    // and post, and 0xE1 has none of these bits. With 0x2F = 47 pre images available and 5 wanted,
    // the row starts at the alarm's own block 0x100 and runs backward; with 3 available it starts
    // at 0xF0 and runs forward.
    const Case cases[] = {
        {"more pre images than wanted: the last ones before the alarm, backward",
         "1C",
         "2F",
         "1E",
         {Entry(kPreAlarm, 0x100, 5, true, 5, kPreTime),
          Entry(kMainAlarm, 0x100, 5, false, 10, kAlarmTime),
          Entry(kPostAlarm, 0x110, 9, false, 5, kPostTime)}},
        {"few pre images: forward from the pre-alarm start",
         "1C",
         "03",
         "1E",
         {Entry(kPreAlarm, 0xF0, 1, false, 3, kPreTime),
          Entry(kMainAlarm, 0x100, 5, false, 10, kAlarmTime),
          Entry(kPostAlarm, 0x110, 9, false, 5, kPostTime)}},
        {"post images available below the setting are all fetched",
         "10",
         "2F",
         "02",
         {Entry(kPostAlarm, 0x110, 9, false, 2, kPostTime)}},
        {"video loss: a main row without images",
         "06",
         "2F",
         "1E",
         {Entry(kVideoLossKind + kMainAlarm, 0x100, 5, false, 0, kAlarmTime)}},
        {"video loss pre and post keep their counts",
         "1A",
         "02",
         "01",
         {Entry(kVideoLossKind + kPreAlarm, 0xF0, 1, false, 2, kPreTime),
          Entry(kVideoLossKind + kPostAlarm, 0x110, 9, false, 1, kPostTime)}},
        {"no image flags plan nothing", "E1", "2F", "1E", {}},
    };
    // A failed ASSERT leaves the whole test, so the cases after it do not run, while a failed
    // EXPECT lets the loop go on. The trace puts the case's name into either message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan =
            ParseAlarmInfo(Bytes(std::string(kHead) + Record(c.flags, c.pre, c.post)), kCounts);
        ASSERT_TRUE(plan.ok()) << plan.error().message;
        EXPECT_EQ(plan.value().entries, c.expected);
        // The total is summed from the expected rows rather than written per case. A video-loss
        // main row adds 0 to it, though it still takes a place in the plan.
        uint32_t total = 0;
        for (const AlarmCameraEntry& e : c.expected) {
            total += e.imageCount;
        }
        EXPECT_EQ(plan.value().totalImages, total);
        EXPECT_EQ(plan.value().recordsLeftOut, 0u);
    }
}

// The parser has to step by the size in the head, 0x34 = 52, not by the 49 bytes it reads.
// Stepping by 49 would start the second record on the AA BB CC filler.
TEST(AlarmRecords, ReadsTheHeadAndNumbersTheRecords) {
    // Telephone line, NTSC, records of 52 bytes (3 unread bytes after each record).
    const std::string payload = "01 01 34 00 " + Record("04", "00", "00") + " AA BB CC " +
                                Record("10", "00", "07") + " AA BB CC";
    const auto plan = ParseAlarmInfo(Bytes(payload), kCounts);
    ASSERT_TRUE(plan.ok()) << plan.error().message;
    EXPECT_EQ(plan.value().connectionKind, 1);
    EXPECT_EQ(plan.value().videoFormat, 1);
    EXPECT_EQ(plan.value().recordSize, 52);
    // Each record asks for one set: flags 0x04 give a main row, flags 0x10 a post row. Record
    // numbers count from 0 and follow the record, not the row.
    ASSERT_EQ(plan.value().entries.size(), 2u);
    EXPECT_EQ(plan.value().entries[0].recordNumber, 0);
    EXPECT_EQ(plan.value().entries[1].recordNumber, 1);
    // The main set takes the full 10 wanted, though both available counts are 0, since those limit
    // only the pre and post sets. The post set has 7 available and is held to the 5 wanted.
    EXPECT_EQ(plan.value().totalImages, 10u + 5u);
}

// Too many records is not an error: the plan stops at its limit and reports how many it left out.
// All 21 records ask for three sets, so the limit is reached exactly at a record's end, after 20 x
// 3 = 60 rows.
TEST(AlarmRecords, PlansTheFirstTwentyRecordsOfMore) {
    std::string payload(kHead);
    for (int i = 0; i < 21; ++i) {
        payload += Record("1C", "2F", "1E");
    }
    const auto plan = ParseAlarmInfo(Bytes(payload), kCounts);
    ASSERT_TRUE(plan.ok()) << plan.error().message;
    ASSERT_EQ(plan.value().entries.size(), AlarmInfoPlan::kMostEntries);
    EXPECT_EQ(plan.value().entries.back().recordNumber, 19);
    EXPECT_EQ(plan.value().recordsLeftOut, 1u);
    // Twenty records of 5 + 10 + 5 images make 400; the record left out adds nothing to the total.
    EXPECT_EQ(plan.value().totalImages, 20u * 20u);
}

// Refusal is all or nothing: a payload whose first record is whole still fails when the second is
// cut short. Each case also looks for a part of the message, so that it fails for its own reason
// and not for an earlier check.
TEST(AlarmRecords, RefusesMalformedAlarmInformation) {
    struct Case {
        const char* name;
        std::string payload;
        const char* says;
    };
    // The sizes sit around the 49 bytes a record needs: 0x30 = 48 is the largest size refused for
    // being too small. In the last case only 7 bytes follow the first record where 49 are due.
    const Case cases[] = {
        {"empty", "", "connection kind"},
        {"head cut short", "00 02 31", "head"},
        {"record size 0 would divide by zero", "00 02 00 00 " + Record("1C", "2F", "1E"),
         "record size 0"},
        {"record size 48 cannot hold a record", "00 02 30 00 " + Record("1C", "2F", "1E"),
         "record size 48"},
        {"second record cut short",
         std::string(kHead) + Record("1C", "2F", "1E") + " 03 00 'Front'", "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = ParseAlarmInfo(Bytes(c.payload), kCounts);
        ASSERT_FALSE(plan.ok());
        EXPECT_NE(plan.error().message.find(c.says), std::string::npos) << plan.error().message;
    }
    // A head alone holds no record: nothing to fetch, not an error.
    const auto none = ParseAlarmInfo(Bytes(kHead), kCounts);
    // The plan must be ok with an empty list, which a caller can tell apart from a refused
    // payload.
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().entries.empty());
}

// One payload can carry several events at once. The log lines, the status label and the next state
// are checked together, because one event may set a label while another decides the state.
TEST(AlarmRecords, UnitActionsGiveTheirLinesAndTheNextState) {
    struct Case {
        const char* name;
        const char* payload; // actions, archive, alarm, video loss, 2 unread, video-loss map
        std::vector<std::string> lines;
        const char* label;
        int16_t nextState;
    };
    // Next state 15 follows action bit 6, 5 follows an alarm or a video loss that occurred, and 11
    // is the rest. Action 0x41 is bits 0 and 6, so it logs the start of recording and gives 15.
    // When bit 6 and an alarm come together, 15 wins but the label still tells of the alarm.
    // Unknown archive, alarm and video-loss values leave no line, no label and state 11.
    const Case cases[] = {
        {"nothing to tell", "00 00 00 00 00 00 00 00", {}, "", 11},
        {"every action bit in bit order",
         "3F 00 00 00 00 00 00 00",
         {"Recording Started", "Recording Stopped", "Disk is Full", "Enter Menus", "Exit Menus",
          "Unit powered up"},
         "",
         11},
        {"history wanted after recording started",
         "41 00 00 00 00 00 00 00",
         {"Recording Started"},
         "",
         15},
        {"bit 7 is not read", "80 00 00 00 00 00 00 00", {}, "", 11},
        {"archive 1", "00 01 00 00 00 00 00 00", {"Archive Device is Full"}, "", 11},
        {"archive 2", "00 02 00 00 00 00 00 00", {"Archive Device not available"}, "", 11},
        {"archive 3", "00 03 00 00 00 00 00 00", {"Background Archiving Started"}, "", 11},
        {"archive 4", "00 04 00 00 00 00 00 00", {"Background Archiving Stopped"}, "", 11},
        {"archive 5", "00 05 00 00 00 00 00 00", {"Background Archiving Failed"}, "", 11},
        {"archive 6", "00 06 00 00 00 00 00 00", {"Selective Archiving Started"}, "", 11},
        {"archive 7", "00 07 00 00 00 00 00 00", {"Selective Archiving Stopped"}, "", 11},
        {"archive 8", "00 08 00 00 00 00 00 00", {"Selective Archiving Failed"}, "", 11},
        {"archive 9", "00 09 00 00 00 00 00 00", {"Medium Erased"}, "", 11},
        {"archive 10 is unknown", "00 0A 00 00 00 00 00 00", {}, "", 11},
        {"an alarm: its information next", "00 00 01 00 00 00 00 00", {}, "Alarm Occurred", 5},
        {"alarm state 2 is not an alarm", "00 00 02 00 00 00 00 00", {}, "", 11},
        {"video-loss map changed",
         "00 00 00 01 00 00 00 05",
         {"Video Loss Map 0000000000000101"},
         "Vidloss Status Changed",
         11},
        {"video loss occurred", "00 00 00 02 00 00 FF FF", {}, "Vidloss Occurred", 5},
        {"video-loss state 3 is unknown", "00 00 00 03 00 00 FF FF", {}, "", 11},
        {"history comes before the alarm", "40 00 01 00 00 00 00 00", {}, "Alarm Occurred", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ProcessUnitAction(Bytes(c.payload));
        ASSERT_TRUE(result.ok()) << result.error().message;
        EXPECT_EQ(result.value().logLines, c.lines);
        EXPECT_EQ(result.value().statusLabel, c.label);
        EXPECT_EQ(result.value().nextState, c.nextState);
    }
}

// The payload would be accepted at its full 8 bytes, and its first bytes already hold events. Each
// shorter length from 0 to 7 must fail before any of them is acted on.
TEST(AlarmRecords, RefusesUnitActionsUnderEightBytes) {
    const std::vector<uint8_t> whole = Bytes("41 01 01 01 00 00 00 05");
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(ProcessUnitAction(std::span(whole).first(size)).ok());
    }
}

// Unlike the alarm information, a history that is cut short keeps what was read: the result
// carries both the lines and an error text.
TEST(AlarmRecords, ConnectionHistoryGivesALinePerRecord) {
    struct Case {
        const char* name;
        const char* payload;
        std::vector<std::string> lines;
        bool cut;
    };
    // After the count byte a record takes 9 bytes: 4 of address, 4 of time and 1 of flags, whose
    // bit 0 tells Connect from Disconnect. Times count seconds from 1/1/1960: 1000000000 is 11574
    // days and 6400 seconds, hence 9/9/1991 1:46:40 AM. A time of exactly midnight is written as
    // the date alone. In the cut case the second record has 6 of its 9 bytes, so one line remains.
    const Case cases[] = {
        {"no records", "00", {}, false},
        {"three records",
         "03"
         " 0A 00 00 19  3B 9A CA 00  05"  // 10.0.0.25, connect, normal
         " C0 A8 01 07  3B 9F 75 50  08"  // 192.168.1.7, disconnect, live
         " AC 10 00 01  00 00 00 00  01", // 172.16.0.1, connect, control, at 1/1/1960
         {"10.0.0.25 Connect  Normal 9/9/1991 1:46:40 AM",
          "192.168.1.7 Disconnect  Live 9/12/1991 2:46:40 PM",
          "172.16.0.1 Connect  Control 1/1/1960"},
         false},
        {"count past the end: the whole records only",
         "03"
         " 0A 00 00 19  3B 9A CA 00  05"
         " C0 A8 01 07  3B 9F", // cut inside its time
         {"10.0.0.25 Connect  Normal 9/9/1991 1:46:40 AM"},
         true},
        {"empty payload", "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConnectionHistoryLines history = ProcessConnectionHistory(Bytes(c.payload));
        EXPECT_EQ(history.lines, c.lines);
        // An error is expected exactly when the payload ends early. An empty payload counts as
        // cut, since even the count byte is absent, whereas a count of 0 is a complete answer.
        EXPECT_EQ(!history.error.empty(), c.cut) << history.error;
    }
}

// These helpers take an offset into the payload and must not read past its end: a title is
// shortened there, while an address lacking any of its 4 bytes comes back empty.
TEST(AlarmRecords, TitlesAddressesAndMasks) {
    // The offsets follow from the layout: 18 letters at 0 to 17, a zero at 18, Gate at 19 to 22, a
    // zero at 23 and the single x at 24.
    const std::vector<uint8_t> bytes = Bytes("'ABCDEFGHIJKLMNOPQR' 00 'Gate' 00 'x'");
    EXPECT_EQ(TitleFromBytes(bytes, 0), "ABCDEFGHIJKLMNOP") << "16 bytes without a zero";
    EXPECT_EQ(TitleFromBytes(bytes, 18), "") << "starts with a zero";
    EXPECT_EQ(TitleFromBytes(bytes, 19), "Gate");
    EXPECT_EQ(TitleFromBytes(bytes, 24), "x") << "ends at the payload's end";
    EXPECT_EQ(TitleFromBytes(bytes, 500), "");

    const std::vector<uint8_t> address = Bytes("0A 00 00 19 FF");
    EXPECT_EQ(DottedAddress(address, 0), "10.0.0.25");
    EXPECT_EQ(DottedAddress(address, 1), "0.0.25.255");
    // Three bytes are left from offset 2, one too few for an address.
    EXPECT_EQ(DottedAddress(address, 2), "");
    EXPECT_EQ(DottedAddress(address, 9), "");

    // The highest bit comes first and leading zeros are kept, so the text is 16 digits long for
    // each of these masks.
    EXPECT_EQ(MaskToBits(0x0005), "0000000000000101");
    EXPECT_EQ(MaskToBits(0x8000), "1000000000000000");
    EXPECT_EQ(MaskToBits(0xFFFF), "1111111111111111");
}

// A grey 45 x 36 wavelet field of 10 words as the unit sends it: the header of 9 words (one
// section of one word), then that word.
constexpr std::string_view kWireField = "57 00 00 00  00 01 09 00  00 00 00 02  00 00 00 0A"
                                        " 00 2D 00 24  01 01 00 00  00 00 00 00  00 00 00 00"
                                        " 00 00 00 01  AA BB CC DD";
// The same field as the database keeps it: every word's bytes reversed.
constexpr std::string_view kStoredField = "00 00 00 57  00 09 01 00  02 00 00 00  0A 00 00 00"
                                          " 24 00 2D 00  00 00 01 01  00 00 00 00  00 00 00 00"
                                          " 01 00 00 00  DD CC BB AA";

// The reply types differ in the head before the image: 9 bytes for type 0, 11 for type 100 and 22
// for type 102. The image that follows is the same in each case and must come out in stored byte
// order.
TEST(AlarmRecords, ImageRepliesOfEachKind) {
    struct Case {
        const char* name;
        uint8_t type;
        std::string payload;
        uint32_t block;
        uint8_t flagsValue;
        bool alarmField;
    };
    // For type 102 the flags value is the top two bits of its byte: 0x44 >> 6 is 1, an alarm
    // field, and 0x84 >> 6 is 2, which is not. Both bytes also have bit 0x04 set, the one that
    // marks an alarm field in type 0, so the case with 0x84 shows that it does not count here.
    const Case cases[] = {
        {"101/0: 16-bit block, flags 0x04", 0,
         "02 07 01 23  3B 9A CA 01  04 " + std::string(kWireField), 0x123, 0x04, true},
        {"101/100: 32-bit block, flags 0x00", 100,
         "02 07 00 01 02 03  3B 9A CA 01  00 " + std::string(kWireField), 0x10203, 0x00, false},
        {"101/102: event code 1 in bits 7-6", 102,
         "02 07 00 01 02 03  3B 9A CA 01  44  00 00 00 00 00 00 00 00 00 00 00 " +
             std::string(kWireField),
         0x10203, 1, true},
        {"101/102: event code 2 is no alarm field", 102,
         "02 07 00 01 02 03  3B 9A CA 01  84  00 00 00 00 00 00 00 00 00 00 00 " +
             std::string(kWireField),
         0x10203, 2, false},
        {"bytes after the image are not part of it", 0,
         "02 07 01 23  3B 9A CA 01  04 " + std::string(kWireField) + " EE EE EE EE", 0x123, 0x04,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = ReadAlarmImage(c.type, Bytes(c.payload));
        ASSERT_TRUE(reply.ok()) << reply.error().message;
        EXPECT_EQ(reply.value().videoFormat, 2);
        EXPECT_EQ(reply.value().fieldNumber, 7);
        EXPECT_EQ(reply.value().blockNumber, c.block);
        EXPECT_EQ(reply.value().time, 1000000001u);
        EXPECT_EQ(reply.value().flagsValue, c.flagsValue);
        EXPECT_EQ(reply.value().alarmField, c.alarmField);
        EXPECT_EQ(reply.value().image, Bytes(kStoredField));
        // The image's time is one second after kAlarmTime, so the answer hangs on the alarm field
        // alone. With the alarm moved two seconds on, the image is a second too old and is refused
        // even when it is an alarm field.
        EXPECT_EQ(BelongsToMainAlarm(reply.value(), kAlarmTime), c.alarmField);
        EXPECT_FALSE(BelongsToMainAlarm(reply.value(), kAlarmTime + 2)) << "older than the alarm";
    }
}

// A length inside the payload is a claim to be checked against the bytes that came. Here 0x4000000
// words would be 0x10000000 bytes, and 11 words would be 44, while the image holds 40.
TEST(AlarmRecords, RefusesImageRepliesThatRunPastTheirEnd) {
    const std::string head0 = "02 07 01 23  3B 9A CA 01  04 ";
    const std::string head102 =
        "02 07 00 01 02 03  3B 9A CA 01  44  00 00 00 00 00 00 00 00 00 00 00 ";
    // The 102 length word claims 0x4000000 words, the header of 0/100 claims 11 of 10.
    const std::string longField = "57 00 00 00  00 01 09 00  00 00 00 02  04 00 00 00"
                                  " 00 2D 00 24  01 01 00 00  00 00 00 00  00 00 00 00"
                                  " 00 00 00 01  AA BB CC DD";
    const std::string elevenWords = "57 00 00 00  00 01 09 00  00 00 00 02  00 00 00 0B"
                                    " 00 2D 00 24  01 01 00 00  00 00 00 00  00 00 00 00"
                                    " 00 00 00 01  AA BB CC DD";
    struct Case {
        const char* name;
        uint8_t type;
        std::string payload;
    };
    // In the last case the payload is the one type 0 accepts, so only the type can be the reason
    // for the refusal.
    const Case cases[] = {
        {"empty", 0, ""},
        {"head cut short", 100, "02 07 00 01 02 03  3B 9A"},
        {"no image", 0, head0},
        {"102 without its length word", 102, head102 + "57 00 00 00  00 01 09 00  00 00 00"},
        {"102 length past the payload", 102, head102 + longField},
        {"102 length zero", 102, head102 + "57 00 00 00  00 01 09 00  00 00 00 02  00 00 00 00"},
        {"image header claims a word more than came", 0, head0 + elevenWords},
        {"not a wavelet image", 0, head0 + std::string(40, '0')},
        {"type 1 holds no alarm image", 1, head0 + std::string(kWireField)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadAlarmImage(c.type, Bytes(c.payload)).ok());
    }
}

} // namespace
} // namespace mor::readerctl::test
