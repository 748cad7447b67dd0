// Disk maps: recorder mini headers per camera, mobile-unit records and the clip header file.
#include "CodecFixtures.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace kelvadi;
using codecfix::Bytes;

// The mini header of the family-48 block 77: cameras 0 and 3 present, camera 3 in alarm and
// with text.
const char* const kMini48 = "00 00 00 4D  00 0F 42 40  00 0F 42 41  00 30 00 09"
                            "00 00 00 00  00 08 00 00  00 00 00 00  00 00 00 08";
// Family 32, block 6: cameras 15 and 16 present; alarm 1-16 at 26 (camera 15), 17-32 at 24
// (camera 16); video loss of camera 31 at 20.
const char* const kMini32 = "00 00 00 06  00 00 01 00  00 00 02 00  01 21 80 00"
                            "00 01 00 00  80 00 00 00  00 01 80 00  00 00 00 00";
// Family 16, block 2: camera 5 with an event at 22 and lost video at 18; title bytes at 28.
const char* const kMini16 = "00 00 00 02  00 00 00 10  00 00 00 20  00 10 00 20"
                            "00 00 00 20  00 00 00 20  00 00 00 00  'Gate'";

// A camera that is not in the block still gives a record, with presence 0, so the count returned
// is 1 throughout. In the state, 0x01 is an alarm, 0x04 an event and 0x08 lost video; camera 5 of
// the family 16 header has the last two, 0x0C.
TEST(MiniHeader, RecordsPerCameraAcrossTheFamilies) {
    struct Case {
        const char* name;
        const char* hex;
        uint8_t camera;
        int32_t block, begin, end;
        uint8_t presence, state;
    };
    const Case cases[] = {
        {"48 camera 3", kMini48, 3, 77, 1'000'000, 1'000'001, 1, 0x01},
        {"48 camera 0", kMini48, 0, 77, 1'000'000, 1'000'001, 1, 0x00},
        {"48 camera 5", kMini48, 5, 77, 1'000'000, 1'000'001, 0, 0x00},
        {"48 camera 16", kMini48, 16, 77, 1'000'000, 1'000'001, 0, 0x00},
        {"32 camera 15: alarm 1-16 at 26", kMini32, 15, 6, 256, 512, 1, 0x01},
        {"32 camera 16: alarm 17-32 at 24", kMini32, 16, 6, 256, 512, 1, 0x01},
        {"32 camera 31: video loss 17-32 at 20", kMini32, 31, 6, 256, 512, 0, 0x08},
        {"32 camera 0", kMini32, 0, 6, 256, 512, 0, 0x00},
        {"16 camera 5: event and video loss", kMini16, 5, 2, 16, 32, 1, 0x0C},
        {"16 camera 21: no alarms past 16", kMini16, 21, 2, 16, 32, 0, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> entry = Bytes(c.hex);
        ASSERT_EQ(entry.size(), 32u);
        DiskBlockRecord r[2]{};
        ASSERT_EQ(read_mini_header(entry, r, 1, c.camera), 1u);
        EXPECT_EQ(r[0].block, c.block);
        EXPECT_EQ(r[0].begin, c.begin);
        EXPECT_EQ(r[0].end, c.end);
        EXPECT_EQ(r[0].presence, c.presence);
        EXPECT_EQ(r[0].state, c.state);
        // The first opaque byte carries the format, which is byte 13 of the header.
        EXPECT_EQ(r[0].opaque[0], entry[13]);
    }
}

TEST(MiniHeader, CountsAndRefusals) {
    std::vector<uint8_t> two = Bytes(kMini48);
    const std::vector<uint8_t> second = Bytes(kMini32);
    two.insert(two.end(), second.begin(), second.end());
    DiskBlockRecord table[3]{};
    EXPECT_EQ(read_mini_header(two, table, 5, 0), 2u) << "no more than the entries given";
    EXPECT_EQ(read_mini_header(two, std::span(table, 1), 2, 0), 1u) << "no more than the table";
    // A marker: the refused calls below must return 0 and leave the table as it is.
    table[0].block = -1;
    // Camera indexes end at 31.
    EXPECT_EQ(read_mini_header(two, table, 2, 32), 0u);
    EXPECT_EQ(read_mini_header(two, table, 0, 0), 0u);
    // An entry is 32 bytes, so 30 bytes hold none.
    EXPECT_EQ(read_mini_header(std::span(two).first(30), table, 1, 0), 0u);
    EXPECT_EQ(table[0].block, -1);
}

TEST(MiniHeader, IsTheBlockInformationsPrefix) {
    Planes p;
    p.width = 8;
    p.height = 8;
    p.y.assign(64, 100);
    EncodeParams params;
    params.camera = 9;
    std::vector<uint8_t> f;
    ASSERT_EQ(encode_field(p, params, f), Status::Ok);
    BlockWriter w(0x30, 0, 77);
    ASSERT_EQ(w.add({.field = f, .camera = 9, .time = 50, .eventType = 3}), Status::Ok);
    const std::vector<uint8_t> block = w.finish();
    const std::array<uint8_t, 32> m = make_mini_header(block);
    // The mini header is the first 32 bytes of the block information as they stand, so a change to
    // that layout changes both.
    EXPECT_TRUE(std::equal(m.begin(), m.end(), block.begin() + kBlockInfoOffset));
    DiskBlockRecord r{};
    ASSERT_EQ(read_mini_header(m, std::span(&r, 1), 1, 9), 1u);
    EXPECT_EQ(r.block, 77);
    EXPECT_EQ(r.presence, 1);
    EXPECT_EQ(r.state, 0x04);
}

// Mobile-unit records: state | block | begin | end | images | cameras 1-8 | XOR check.
const char* const kUsed = "01 00000007 000F4240 000F4241 0010 05 12";
// The check byte is right here; the record is dropped for its state 00 alone.
const char* const kUnused = "00 00000008 000F4241 000F4242 0001 01 0B";
// State 17 comes back as state 0x06 with eventEnd 1, and the camera byte 80 as spare 0x80.
const char* const kEventEnd = "17 00000009 000F4242 000F4243 0002 80 9D";
// The same record as kUsed, whose other bytes XOR to 12, not 13.
const char* const kBadCheck = "01 00000007 000F4240 000F4241 0010 05 13";

TEST(MobileDiskMap, KeepsTheGoodRecordsAndSaysWhenAnyWasBad) {
    struct Case {
        const char* name;
        std::string hex;
        size_t k;
        int result;
        std::vector<int32_t> blocks;
    };
    // The result is 1 only if all k records were good. Good ones are kept either way and moved
    // together: with an unused record in the middle, blocks 7 and 9 still land in places 0 and 1.
    const Case cases[] = {
        {"all good", std::string(kUsed) + kEventEnd, 2, 1, {7, 9}},
        {"unused record", std::string(kUsed) + kUnused + kEventEnd, 3, 0, {7, 9}},
        {"bad check", std::string(kBadCheck) + kEventEnd, 2, 0, {9}},
        {"partial last record (26 bytes, k = 2)",
         std::string(kUsed) + "01 00000008 000F",
         2,
         0,
         {7}},
        {"k = 0", std::string(kUsed), 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Bytes(c.hex);
        // One record more than k, so that a write past the end shows up in the last check of the
        // loop.
        std::vector<DiskBlockRecord> raw(c.k + 1);
        // Starts at a wrong value, so the function has to set the count itself, also for k = 0.
        size_t n = 99;
        EXPECT_EQ(read_midi_header(bytes, raw, c.k, n), c.result);
        ASSERT_EQ(n, c.blocks.size());
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(raw[i].block, c.blocks[i]);
            EXPECT_EQ(raw[i].opaque[0], 1);
        }
        EXPECT_EQ(raw[c.k].opaque[0], 0) << "the spare record was written";
    }
    const std::vector<uint8_t> bytes = Bytes(std::string(kUsed) + kEventEnd);
    DiskBlockRecord raw[3]{};
    size_t n = 0;
    ASSERT_EQ(read_midi_header(bytes, raw, 2, n), 1);
    EXPECT_EQ(raw[0].begin, 1'000'000);
    EXPECT_EQ(raw[0].end, 1'000'001);
    EXPECT_EQ(raw[0].state, 0);
    EXPECT_EQ(raw[1].state, 0x06);
    EXPECT_EQ(raw[1].eventEnd, 1);
    EXPECT_EQ(raw[1].spare, 0x80);
    size_t n2 = 0;
    // A table smaller than k is refused even though the bytes hold both records.
    EXPECT_EQ(read_midi_header(bytes, std::span(raw, 1), 2, n2), 0) << "raw table too small";

    // The writer computes the check byte itself; the result has to equal the hand-written record,
    // 9D included.
    const auto made = make_mobile_record({.state = 0x17,
                                          .block = 9,
                                          .begin = 1'000'002,
                                          .end = 1'000'003,
                                          .images = 2,
                                          .cameras = 0x80});
    EXPECT_EQ(std::vector<uint8_t>(made.begin(), made.end()), Bytes(kEventEnd));
}

TEST(MobileDiskMap, TableCapacity) {
    DiskBlockRecord raw[4]{};
    for (int i = 0; i < 3; ++i) {
        // The mark that read_midi_header leaves on a good record.
        raw[i].opaque[0] = 1;
        raw[i].block = i + 10;
    }
    DiskBlockRecord table[4]{};
    size_t m = 0;
    EXPECT_EQ(get_mini_header(raw, table, 3, m, 3), 1);
    EXPECT_EQ(m, 3u);
    EXPECT_EQ(table[2].block, 12);
    DiskBlockRecord small[4]{};
    // A capacity below the number of records gives 0 but still copies what fits. The table really
    // has four places, so a third write would be seen.
    EXPECT_EQ(get_mini_header(raw, small, 3, m, 2), 0);
    EXPECT_EQ(m, 2u);
    EXPECT_EQ(small[2].block, 0) << "written past the capacity";
}

// The control's reader of the clip header area: the last section's entries.
struct ClipRead {
    // Entries per section, and the byte offset in the area of the last section's first entry.
    std::vector<size_t> counts;
    size_t lastAt = 0;
};
ClipRead ReadClip(const std::vector<uint8_t>& file) {
    ClipRead r;
    const uint8_t* area = file.data() + kClipHeaderAreaOffset;
    // The section list starts at 0x3000, behind room for 384 entries of 32 bytes. Its records take
    // 20 bytes, and a zero first byte ends it.
    for (size_t i = 0; i <= 40 && area[0x3000 + 20 * i] != 0; ++i) {
        // The first count byte is worth 16, not 256: 20 entries are stored as 1 and 4.
        r.counts.push_back(area[0x3000 + 20 * i + 18] * 16u + area[0x3000 + 20 * i + 19]);
    }
    if (!r.counts.empty()) {
        // Entries of the sections follow one another without gaps, so the sum of the earlier
        // counts is the position: (20 + 300) * 32.
        r.lastAt = 32 * std::accumulate(r.counts.begin(), r.counts.end() - 1, size_t{0});
    }
    return r;
}

ClipSection Section(const char* title, size_t entries, uint8_t first) {
    ClipSection s{title, {}};
    for (size_t i = 0; i < entries; ++i) {
        std::array<uint8_t, 32> e{};
        // Numbers the entries so that a test can tell them apart; the byte wraps after 255.
        e[3] = static_cast<uint8_t>(first + i);
        s.entries.push_back(e);
    }
    return s;
}

TEST(ClipHeader, CountsAreSixteenNotTwoFiftySix) {
    const ClipSection sections[] = {Section("Monday", 20, 0), Section("Tuesday", 300, 20),
                                    Section("Wednesday", 37, 100)};
    std::vector<uint8_t> file;
    ASSERT_EQ(make_clip_header(sections, file), Status::Ok);
    // 13,089 is 384 entries of 32 bytes, 40 list records of 20 bytes and one closing zero byte.
    ASSERT_EQ(file.size(), 0xF800u + 13'089u);
    const uint8_t* area = file.data() + kClipHeaderAreaOffset;
    EXPECT_EQ((std::vector<int>{area[0x3000 + 18], area[0x3000 + 19]}), (std::vector<int>{1, 4}));
    // The third record is at 0x3000 + 2 * 20 = 0x3028, and 37 is 2 * 16 + 5.
    EXPECT_EQ((std::vector<int>{area[0x3028 + 18], area[0x3028 + 19]}), (std::vector<int>{2, 5}));
    const ClipRead r = ReadClip(file);
    EXPECT_EQ(r.counts, (std::vector<size_t>{20, 300, 37}));
    EXPECT_EQ(r.lastAt, 320u * 32);
    EXPECT_EQ(area[r.lastAt + 3], 100) << "the last section's first entry";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(area + 0x3028)), "Wednesday");
    EXPECT_TRUE(std::all_of(file.begin(), file.begin() + 0xF800, [](uint8_t b) { return b == 0; }));
}

TEST(ClipHeader, FortySectionsEndTheListAndMoreAreRefused) {
    std::vector<ClipSection> forty;
    for (int i = 0; i < 40; ++i) {
        forty.push_back(Section("Clip", 1, static_cast<uint8_t>(i)));
    }
    std::vector<uint8_t> file;
    ASSERT_EQ(make_clip_header(forty, file), Status::Ok);
    // 0x3320 is the byte after the fortieth record (0x3000 + 800); it has to be zero for the
    // reader to stop.
    EXPECT_EQ(file[kClipHeaderAreaOffset + 0x3320], 0);
    EXPECT_EQ(ReadClip(file).counts.size(), 40u);
    forty.push_back(Section("Clip", 1, 0));
    std::vector<uint8_t> untouched = {1};
    EXPECT_EQ(make_clip_header(forty, untouched), Status::BadArgument) << "a 41st section";
    // 200 + 185 is one entry over the 384 that fit before the list.
    const ClipSection tooMany[] = {Section("A", 200, 0), Section("B", 185, 0)};
    EXPECT_EQ(make_clip_header(tooMany, untouched), Status::BadArgument) << "385 entries";
    // The reader takes a zero first title byte as the end of the list, so a section without a
    // title would hide itself and those after it.
    const ClipSection untitled[] = {Section("", 1, 0)};
    EXPECT_EQ(make_clip_header(untitled, untouched), Status::BadArgument);
    EXPECT_EQ(untouched, std::vector<uint8_t>{1});
}

} // namespace
