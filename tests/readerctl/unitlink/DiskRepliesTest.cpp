// The unit's list replies: disk maps of recorders and mobile units, the disk list and search
// results, from replies written by hand. Counts are whole entries; nothing is read past a reply.

#include "readerctl/unitlink/DiskReplies.h"
#include "support/HexFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;

// The hex text may hold spaces and quoted ASCII such as 'VOID', which stands for its own character
// codes. The fixture yields std::byte, while the parsers take uint8_t, so the bytes are copied
// across unchanged.
std::vector<uint8_t> Bytes(std::string_view hex) {
    const std::vector<std::byte> bytes = fixture::Hex(hex);
    std::vector<uint8_t> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

// Byte i is 7 i + 1 modulo 256. As 7 is odd, no value repeats within 256 bytes, so a field read
// from a slightly wrong offset gives a different number. The first four bytes are 01 08 0F 16, and
// the second 32-byte entry starts with E1.
std::vector<uint8_t> Numbered(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    return bytes;
}

TEST(DiskReplies, RecorderDiskMapCountsWholeMiniHeaders) {
    struct Case {
        const char* name;
        size_t payloadBytes;
        bool hasRecordings;
        int32_t count;
    };
    // The count is the payload size divided by 32, rounded down: 351 / 32 leaves 31 bytes over and
    // gives 10. Sizes on both sides of a boundary show that a remainder neither adds an entry nor
    // spoils the whole ones before it.
    const Case cases[] = {
        {"30 bytes: no recorded data", 30, false, 0},
        {"31 bytes: not one whole entry", 31, false, 0},
        {"one entry", 32, true, 1},
        {"320 bytes: ten entries", 320, true, 10},
        {"321 bytes: the trailing byte is ignored", 321, true, 10},
        {"351 bytes: ten entries, not eleven", 351, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> payload = Numbered(c.payloadBytes);
        const DiskMapReply reply = ReadRecorderDiskMap(payload);
        EXPECT_EQ(reply.hasRecordings, c.hasRecordings);
        EXPECT_EQ(reply.map.DiskMapCount, c.count);
        EXPECT_EQ(reply.startEntry, 0);
        EXPECT_TRUE(reply.codecMessages.empty());
        // An assertion that ends the test, because the loop below indexes the payload by table
        // position and a longer table would take it past the payload's end.
        ASSERT_EQ(reply.map.DiskBlockTable.size(), size_t(c.count));
        // Each entry holds its mini header's block number (bytes 0-3) and times (4-11).
        for (size_t i = 0; i < reply.map.DiskBlockTable.size(); ++i) {
            const uint8_t* entry = payload.data() + i * 32;
            EXPECT_EQ(uint32_t(reply.map.DiskBlockTable[i].block), kelvadi::be32(entry));
            EXPECT_EQ(uint32_t(reply.map.DiskBlockTable[i].begin), kelvadi::be32(entry + 4));
            EXPECT_EQ(uint32_t(reply.map.DiskBlockTable[i].end), kelvadi::be32(entry + 8));
        }
        // The raw bytes kept beside the table hold the counted entries and no remainder: for 321
        // bytes, the first 320.
        const std::vector<uint8_t> entries(payload.begin(), payload.begin() + c.count * 32);
        EXPECT_EQ(reply.map.DiskMapBytes, entries);
    }
}

// Two records of a mobile unit's disk map, written by hand.
constexpr const char* kMobileRecords =
    "01 00000007 4B3DEBF0 4B3DEC2C 0019 03 C7"  // used; block 7; 12:34:56 to 12:35:56; cameras 1, 2
    "13 00000008 4B3DEC2C 4B3DEC68 0001 80 DE"; // used, alarm, last of its event; block 8

// A mobile record is 17 bytes: a flag byte, the block number, begin and end time of four bytes
// each, two bytes, the camera byte and a check byte. Two records therefore make the 34 bytes
// expected at the end.
TEST(DiskReplies, MobileDiskMapRecordsBecomeTheBlockTable) {
    const DiskMapReply reply = ReadMobileDiskMap(Bytes(kMobileRecords));
    ASSERT_TRUE(reply.hasRecordings);
    EXPECT_TRUE(reply.codecMessages.empty());
    EXPECT_EQ(reply.map.DiskMapCount, 2);
    EXPECT_EQ(reply.startEntry, 0); // 2 / 2 - 1
    // Only a lower bound: the number of valid entries is DiskMapCount, and the table need not be
    // exactly that long.
    ASSERT_GE(reply.map.DiskBlockTable.size(), 2u);
    const kelvadi::DiskBlockRecord& first = reply.map.DiskBlockTable[0];
    EXPECT_EQ(first.block, 7);
    EXPECT_EQ(first.begin, 0x4B3DEBF0);
    EXPECT_EQ(first.end, 0x4B3DEC2C);
    EXPECT_EQ(first.state, 0);
    const kelvadi::DiskBlockRecord& second = reply.map.DiskBlockTable[1];
    EXPECT_EQ(second.block, 8);
    // The one flag byte 0x13 comes out as two separate fields, the state 0x02 and the event end.
    // The first record's 0x01 leaves its state 0.
    EXPECT_EQ(second.state, 0x02);
    EXPECT_EQ(second.eventEnd, 1);
    EXPECT_EQ(reply.map.DiskMapBytes.size(), 34u);
}

// Builds well-formed records through the codec's own writer. Record i has block 100 + i and runs
// from 1000 i to 1000 i + 999, so its block number tells which record landed in a table entry.
// Each record adds 17 bytes.
std::vector<uint8_t> MobileMap(size_t records) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < records; ++i) {
        const auto record = kelvadi::make_mobile_record(
            {1, uint32_t(100 + i), uint32_t(1000 * i), uint32_t(1000 * i + 999), 30, 1});
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

TEST(DiskReplies, MobileDiskMapPlaysFromTheMiddle) {
    struct Case {
        const char* name;
        size_t records;
        int32_t startEntry;
    };
    // The start entry is records / 2 - 1 with halves rounded to the even neighbour. Three, five,
    // seven and nine records tell this apart from other roundings: truncation would give 1 for
    // five, and rounding halves up would give 1 for three and 3 for seven. One record gives -0.5,
    // which must become 0 and not -1, as the result is an index.
    const Case cases[] = {
        {"one record: the first", 1, 0},  {"two: the first", 2, 0},
        {"three: 0.5 rounds to 0", 3, 0}, {"five: 1.5 rounds to 2", 5, 2},
        {"seven: 2.5 rounds to 2", 7, 2}, {"eight: 3", 8, 3},
        {"nine: 3.5 rounds to 4", 9, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiskMapReply reply = ReadMobileDiskMap(MobileMap(c.records));
        ASSERT_TRUE(reply.hasRecordings);
        EXPECT_EQ(reply.map.DiskMapCount, int32_t(c.records));
        EXPECT_EQ(reply.startEntry, c.startEntry);
        // The last record is checked as well as the count: with nine records, entry 8 must hold
        // block 108.
        EXPECT_EQ(reply.map.DiskBlockTable[c.records - 1].block, int32_t(100 + c.records - 1));
    }
}

TEST(DiskReplies, MobileDiskMapFaults) {
    // 16 bytes: not one record.
    const DiskMapReply empty = ReadMobileDiskMap(Bytes("01 00000007 4B3DEBF0 4B3DEC2C 0019 03"));
    EXPECT_FALSE(empty.hasRecordings);
    EXPECT_TRUE(empty.codecMessages.empty());

    // Five records and 16 bytes of a sixth: the partial record is no broken record.
    std::vector<uint8_t> partial = MobileMap(6);
    // Six records are 102 bytes; without the last one, 101 remain, which is 5 * 17 + 16. The
    // leftover is dropped without a codec message, and the kept bytes end at 5 * 17 = 85.
    partial.pop_back();
    const DiskMapReply five = ReadMobileDiskMap(partial);
    EXPECT_TRUE(five.hasRecordings);
    EXPECT_EQ(five.map.DiskMapCount, 5);
    EXPECT_TRUE(five.codecMessages.empty());
    EXPECT_EQ(five.map.DiskMapBytes.size(), 85u);

    // A record whose check byte is wrong: the codec complains, the good records stay.
    std::vector<uint8_t> damaged = Bytes(kMobileRecords);
    // Byte 16 is the last byte of the first 17-byte record, its check byte. Flipping it leaves the
    // record's length alone, so the second record is still found at byte 17.
    damaged[16] ^= 0xFF;
    const DiskMapReply one = ReadMobileDiskMap(damaged);
    EXPECT_TRUE(one.hasRecordings);
    EXPECT_EQ(one.map.DiskMapCount, 1);
    // The good record moves up to entry 0, so table positions count accepted records and not
    // positions in the reply.
    EXPECT_EQ(one.map.DiskBlockTable[0].block, 8);
    EXPECT_EQ(one.codecMessages, std::vector<std::string>{"RQ read header error"});

    // No record the codec takes: no recordings to show, and the codec's message.
    damaged[33] ^= 0xFF;
    // Byte 33 is the second record's check byte, so now both records fail. The codec's message is
    // still expected once, not once a record.
    const DiskMapReply none = ReadMobileDiskMap(damaged);
    EXPECT_FALSE(none.hasRecordings);
    EXPECT_EQ(none.map.DiskMapCount, 0);
    EXPECT_EQ(none.codecMessages, std::vector<std::string>{"RQ read header error"});
}

// A disk list of count disks, disk i used when usedMask has bit i (disks past 64 are used),
// and a variant byte.
std::vector<uint8_t> DiskList(size_t count, uint64_t usedMask, uint8_t variant) {
    // Each disk takes 12 bytes, three big-endian 32-bit numbers: used (0 or 1), begin 0x1000 + i
    // and end 0x2000 + i.
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        // The mask has 64 bits and a shift by 64 or more is undefined in C++, so later disks don't
        // consult it. The 65-disk case needs this.
        const uint8_t used = i < 64 ? (usedMask >> i) & 1 : 1;
        const uint8_t entry[12] = {0, 0, 0, used, 0, 0, 0x10, uint8_t(i), 0, 0, 0x20, uint8_t(i)};
        bytes.insert(bytes.end(), entry, entry + 12);
    }
    // The variant byte follows the last disk, which makes a list of n disks 12 n + 1 bytes long.
    bytes.push_back(variant);
    return bytes;
}

TEST(DiskReplies, DiskList) {
    // Three disks (37 bytes): disk 1 empty, disk 2 used.
    const std::vector<uint8_t> threeDisks = Bytes("00000001 4B3D3B00 4B3DEBF0" // disk 0: used
                                                  "00000000 00000000 00000000" // disk 1: empty
                                                  "00000001 4B3DEBF0 4B3DEC2C" // disk 2: used
                                                  "21");                       // unit variant
    // Disk 1 is selected beforehand and is empty, which makes the parser look for another disk.
    const DiskListReply three = ParseDiskList(threeDisks, 1);
    EXPECT_EQ(three.DiskCount, 3);
    ASSERT_EQ(three.disks.size(), 3u);
    EXPECT_EQ(three.disks[0].used, 1u);
    EXPECT_EQ(three.disks[0].begin, 0x4B3D3B00u);
    EXPECT_EQ(three.disks[2].end, 0x4B3DEC2Cu);
    EXPECT_EQ(three.SelectedDisk, 0); // the first disk that holds recordings
    EXPECT_EQ(three.UnitVariant, std::optional<uint8_t>(0x21));

    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        uint8_t selectedBefore;
        uint8_t diskCount;
        size_t disksRead;
        uint8_t selectedAfter;
    };
    // The selection moves only if it names a listed, empty disk and some other disk is used; 5 in
    // a list of three stays even though disk 0 is used. A count outside 1 to 64 is reported as one
    // disk with none read, yet the variant byte is still taken.
    const Case cases[] = {
        {"empty selected disk 1 gives way to disk 2", DiskList(3, 0b100, 7), 1, 3, 3, 2},
        {"a used selected disk stays", DiskList(3, 0b111, 7), 1, 3, 3, 1},
        {"no used disk: the selection stays", DiskList(3, 0, 7), 1, 3, 3, 1},
        {"a selection past the list stays", DiskList(3, 0b001, 7), 5, 3, 3, 5},
        {"0 disks: one, none read", DiskList(0, 0, 7), 0, 1, 0, 0},
        {"64 disks", DiskList(64, ~0ull, 7), 63, 64, 64, 63},
        {"65 disks: one, none read", DiskList(65, ~0ull, 7), 2, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiskListReply reply = ParseDiskList(c.payload, c.selectedBefore);
        EXPECT_EQ(reply.DiskCount, c.diskCount);
        EXPECT_EQ(reply.disks.size(), c.disksRead);
        EXPECT_EQ(reply.SelectedDisk, c.selectedAfter);
        EXPECT_EQ(reply.UnitVariant, std::optional<uint8_t>(7));
    }

    // 36 bytes: two whole disks and 11 bytes; the count floors to 2.
    std::vector<uint8_t> ragged = DiskList(3, 0b111, 9);
    // Removing the first byte of disk 2 leaves 36 bytes. The variant byte is not part of the
    // disks, so the count is 35 / 12 = 2, where 36 / 12 would give 3. The variant must come from
    // the end of the reply: the byte just after the two whole disks is 0, not 9.
    ragged.erase(ragged.begin() + 24);
    const DiskListReply two = ParseDiskList(ragged, 0);
    EXPECT_EQ(two.DiskCount, 2);
    EXPECT_EQ(two.disks.size(), 2u);
    EXPECT_EQ(two.UnitVariant, std::optional<uint8_t>(9));

    // With no bytes at all there is no variant to read, so it stays unset rather than 0. The
    // caller's selection 4 comes back unchanged.
    const DiskListReply nothing = ParseDiskList({}, 4);
    EXPECT_EQ(nothing.DiskCount, 1);
    EXPECT_TRUE(nothing.disks.empty());
    EXPECT_EQ(nothing.SelectedDisk, 4);
    EXPECT_FALSE(nothing.UnitVariant.has_value());
}

// A search reply: the count byte, then each entry's fields from offset 2 of its slot.
std::vector<uint8_t> SearchReply(uint8_t count, size_t entryBytes,
                                 const std::vector<std::string>& entryFields) {
    // The count byte sits in the first slot's two leading bytes, so the list must not be empty,
    // and each entry's fields must fit in entryBytes - 2. The count is passed apart from the
    // fields and is not checked against them. The rest of each slot stays 0.
    std::vector<uint8_t> bytes(entryBytes * entryFields.size(), 0);
    bytes[0] = count;
    for (size_t i = 0; i < entryFields.size(); ++i) {
        const std::vector<uint8_t> fields = Bytes(entryFields[i]);
        std::copy(fields.begin(), fields.end(), bytes.begin() + i * entryBytes + 2);
    }
    return bytes;
}

// In a camera mask bit 0 is the lowest camera, so 0x8001 is cameras 1 and 16. The fields take 18
// fixed bytes and 11 text bytes, 29 in all.
constexpr const char* kAlarmResult = "00001234" // position 4,660
                                     "05"       // position byte
                                     "01"       // alarm
                                     "8001"     // cameras 1 and 16
                                     "4B3DEBF0" // begin 1 January 2000 12:34:56
                                     "4B3DEC2C" // end a minute later
                                     "000B"     // 11 text bytes
                                     "'TOTAL 12.50'";
// The extra mask stands before the one for cameras 1 to 16 and pushes all later fields back by two
// bytes, so reading this with the narrow layout would take 0003 for cameras 1 to 16.
constexpr const char* kWideResult = "00005678" // position 22,136
                                    "02"       // position byte
                                    "03"       // event
                                    "0003"     // cameras 17 and 18
                                    "0100"     // camera 9
                                    "4B3D3B00" // begin 1 January 2000
                                    "4B3D3B3C" // end a minute later
                                    "0004"     // 4 text bytes
                                    "'VOID'";

// The same without the cameras 17 to 32.
constexpr const char* kNarrowResult = "00005678 02 03"
                                      "0100" // camera 9
                                      "4B3D3B00 4B3D3B3C"
                                      "0004 'VOID'";

// Each instance owns fresh tables on the heap, so results fill from entry 0 and no test sees
// another's counts.
struct SearchTables {
    std::unique_ptr<SharedTables> tables = std::make_unique<SharedTables>();
};

// Both replies go into the same tables: the second result lands in entry 1 behind the first, and
// the totals rise to 2 while each reply reports just the one it added.
TEST(DiskReplies, SearchResultOfEachEntrySize) {
    SearchTables s;
    const SearchResultsReply narrow =
        ParseSearchResults(SearchReply(1, 518, {kAlarmResult}), 0x10, 0, *s.tables);
    EXPECT_TRUE(narrow.showResults());
    EXPECT_EQ(narrow.added, 1);
    const SearchResult& alarm = s.tables->SearchResultTable[0];
    EXPECT_EQ(alarm.InUse, -1);
    EXPECT_EQ(alarm.ResultBlock, 0x1234);
    EXPECT_EQ(alarm.ResultField, 5);
    EXPECT_EQ(alarm.EventType, 1);
    // Camera 16 is the top bit of the mask. The cast compares the bits themselves, whatever the
    // sign of the field.
    EXPECT_EQ(uint16_t(alarm.CameraMask16), 0x8001);
    EXPECT_EQ(alarm.CameraMask32, 0);
    EXPECT_EQ(uint32_t(alarm.BeginTime), 0x4B3DEBF0u);
    EXPECT_EQ(uint32_t(alarm.EndTime), 0x4B3DEC2Cu);
    EXPECT_EQ(alarm.Text, "TOTAL 12.50");
    EXPECT_EQ(s.tables->ResultCount, 1);
    EXPECT_EQ(s.tables->ResultsAvailable, 1);
    EXPECT_EQ(s.tables->NoMoreResults, -1); // fewer than 10

    // A 32-camera unit: 520-byte entries with the cameras 17 to 32 first.
    const SearchResultsReply wide =
        ParseSearchResults(SearchReply(1, 520, {kWideResult}), 'P', 0, *s.tables);
    EXPECT_EQ(wide.added, 1);
    const SearchResult& event = s.tables->SearchResultTable[1];
    EXPECT_EQ(event.ResultBlock, 0x5678);
    EXPECT_EQ(event.EventType, 3);
    EXPECT_EQ(event.CameraMask32, 3);
    EXPECT_EQ(event.CameraMask16, 0x100);
    EXPECT_EQ(uint32_t(event.BeginTime), 0x4B3D3B00u);
    EXPECT_EQ(event.Text, "VOID");
    EXPECT_EQ(s.tables->ResultCount, 2);
    EXPECT_EQ(s.tables->ResultsAvailable, 2);
}

TEST(DiskReplies, SearchResultEntrySizeAndTextByKind) {
    struct Case {
        const char* name;
        uint8_t unitKind;
        uint8_t unitVariant;
        size_t entryBytes;
        const char* text;
    };
    // Kinds 0x20 to 0x2F and 'P' have the wide entries; 0x1F and 0x30 sit just outside that range.
    // Text is left out for kinds 0x20 and 0x21, and for 'P' when the variant is 0x20. Kind 0x22
    // with the same variant keeps its text, so the variant alone does not decide.
    const Case cases[] = {
        {"kind 0", 0x00, 0, 518, "VOID"},
        {"kind 0x1F", 0x1F, 0, 518, "VOID"},
        {"kind '@'", '@', 0, 518, "VOID"},
        {"kind 0x30", 0x30, 0, 518, "VOID"},
        {"kind 'P'", 'P', 0, 520, "VOID"},
        {"kind 'P' variant 0x20 has no text", 'P', 0x20, 520, ""},
        {"kind 0x20 has no text", 0x20, 0, 520, ""},
        {"kind 0x21 has no text", 0x21, 0, 520, ""},
        {"kind 0x22", 0x22, 0x20, 520, "VOID"},
        {"kind 0x2F", 0x2F, 0, 520, "VOID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test on a wrong size, since the choice of fields and the slot size of the
        // reply below both depend on it.
        ASSERT_EQ(SearchResultEntryBytes(c.unitKind), c.entryBytes);
        SearchTables s;
        const char* fields = c.entryBytes == 520 ? kWideResult : kNarrowResult;
        const SearchResultsReply reply = ParseSearchResults(SearchReply(1, c.entryBytes, {fields}),
                                                            c.unitKind, c.unitVariant, *s.tables);
        EXPECT_EQ(reply.added, 1);
        // The mask shows that the right layout was used: the wide fields read as narrow would give
        // 3 here.
        EXPECT_EQ(s.tables->SearchResultTable[0].CameraMask16, 0x100);
        EXPECT_EQ(s.tables->SearchResultTable[0].Text, c.text);
    }
}

TEST(DiskReplies, SearchResultsStopAtOneHundred) {
    SearchTables s;
    // With 95 results already held, only five of the twelve fit below the limit of 100.
    // NoMoreResults follows the twelve the unit sent, not the five stored.
    s.tables->ResultCount = 95;
    const std::vector<std::string> twelve(12, kAlarmResult);
    const SearchResultsReply reply =
        ParseSearchResults(SearchReply(12, 518, twelve), 0, 0, *s.tables);
    EXPECT_EQ(reply.added, 5);
    EXPECT_EQ(s.tables->ResultCount, 100);
    EXPECT_EQ(s.tables->ResultsAvailable, 100);
    EXPECT_EQ(s.tables->NoMoreResults, 0); // 12 results: another page may follow
    EXPECT_EQ(s.tables->SearchResultTable[99].InUse, -1);
    // The table has an entry 100, so a write past the limit would show here as an entry in use.
    EXPECT_EQ(s.tables->SearchResultTable[100].InUse, 0);
}

TEST(DiskReplies, SearchReplyWithoutResults) {
    SearchTables s;
    s.tables->ResultCount = 3;
    s.tables->ResultsAvailable = 3;
    // A single count byte of 0 is a valid answer: it ends the search but leaves earlier results
    // and their counts alone. An empty payload lacks even that byte and is reported as unreadable.
    const SearchResultsReply reply = ParseSearchResults(Bytes("00"), 0, 0, *s.tables);
    EXPECT_TRUE(reply.readable);
    EXPECT_FALSE(reply.showResults());
    EXPECT_EQ(s.tables->NoMoreResults, -1);
    EXPECT_EQ(s.tables->ResultCount, 3);
    EXPECT_EQ(s.tables->ResultsAvailable, 3);

    const SearchResultsReply empty = ParseSearchResults({}, 0, 0, *s.tables);
    EXPECT_FALSE(empty.readable);
    EXPECT_FALSE(empty.showResults());
}

TEST(DiskReplies, SearchReplyCutInsideAnEntryKeepsTheEntriesBeforeIt) {
    struct Case {
        const char* name;
        size_t cutFromEnd; // bytes taken from the end of a three-entry reply
        int16_t added;
    };
    // The third entry's fields run from 2 * 518 + 2 to 2 * 518 + 31 (11 text bytes).
    const Case cases[] = {
        {"the third entry's padding cut", 518 - 31, 3},
        {"inside the third entry's text", 518 - 30, 2},
        {"inside the third entry's fixed fields", 518 - 10, 2},
        {"inside the second entry's fixed fields", 518 + 503, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchTables s;
        std::vector<uint8_t> payload =
            SearchReply(3, 518, {kAlarmResult, kAlarmResult, kAlarmResult});
        payload.resize(payload.size() - c.cutFromEnd);
        const SearchResultsReply reply = ParseSearchResults(payload, 0, 0, *s.tables);
        EXPECT_EQ(reply.added, c.added);
        // Missing padding does not count as cut short: the flag is set only when an announced
        // entry could not be read whole.
        EXPECT_EQ(reply.cutShort, c.added != 3);
        EXPECT_TRUE(reply.showResults());
        EXPECT_EQ(s.tables->ResultCount, c.added);
        EXPECT_EQ(s.tables->ResultsAvailable, c.added);
        // The entry after the last good one must still be free, so a partly read result leaves
        // nothing marked in use.
        EXPECT_EQ(s.tables->SearchResultTable[size_t(c.added)].InUse, 0);
    }
}

} // namespace
