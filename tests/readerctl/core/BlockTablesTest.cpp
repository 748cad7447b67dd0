// The block in hand: hand-built blocks written from the block layout, the sample tool's blocks,
// and damaged blocks that must be refused without touching the tables or titles.

#include "readerctl/core/BlockTables.h"
#include "tools/sample-recording/SampleRecording.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace mor::readerctl;

namespace {

// Builds recorder blocks byte by byte and checks how they are decoded into tables, titles and
// text. The block tests call MakeBlockCurrent first: it fills the tables from the information area
// at kInfo, and FieldTimeOf, TextOffsetOf, BlockHasAudio and SetBlockCameraTitles then work from
// those tables. Titles live in a separate set that starts from the defaults. The later tests call
// the text, title and clip header readers directly, on buffers of their own. A reader that returns
// false must leave its outputs as they were.
constexpr size_t kInfo = 0x1FFC00;

std::vector<uint8_t> EmptyBlock() {
    return std::vector<uint8_t>(kRecorderBlockBytes, 0);
}

// Most significant byte first, the order the block uses: 1000 (0x3E8) is stored as 00 00 03 E8.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// The block information's frame: times, kind, "BI" tag, layout 1, CRC 0 (not present).
void Frame(std::vector<uint8_t>& b, uint8_t kind, uint32_t start, uint32_t end) {
    // With kind 0x10 the start is also the base that the entries count from (1000 + 3 = 1003);
    // kind 0x30 takes its field times from the trailers instead.
    Put32(b, kInfo + 4, start);
    Put32(b, kInfo + 8, end);
    b[kInfo + 13] = kind;
    b[kInfo + 1016] = 'B';
    b[kInfo + 1017] = 'I';
    b[kInfo + 1018] = 1;
    Put32(b, kInfo + 1020, 0);
}

// Kind 0x30, one field of camera 4 from sector 2 to sector 10, entry byte 0x29 (5 audio
// sectors, 1 text sector). Its trailer sits at (10 - 5 - 1) x 512 - 1080 = 968.
std::vector<uint8_t> Block48() {
    auto b = EmptyBlock();
    Frame(b, 0x30, 0x50000000, 0x50000010);
    // The count leaves out the end entry, so one field needs two entries: the second only gives
    // the sector where field 0 stops.
    b[kInfo + 33] = 1;
    // entry 0: 00 02 | 29 | 03     end entry: 00 0A | 00 | 00
    const uint8_t entries[] = {0x00, 0x02, 0x29, 0x03, 0x00, 0x0A, 0x00, 0x00};
    // 0x29 is 00101 001 in binary: the upper five bits give 5 audio sectors, the rest 1 text
    // sector. The camera byte 3 is 0-based, hence camera 4.
    std::memcpy(&b[kInfo + 36], entries, sizeof entries);
    // Without this mark the trailer's time does not count. Sector 2 is byte 0 of the block, so the
    // trailer at 968 lies inside the field, which covers bytes 0 to 4,095.
    b[968] = '8';
    Put32(b, 968 + 4, 0x8000ABCD); // a UnitTime above 2^31 stays unsigned
    std::memcpy(&b[968 + 8], "Lobby", 5);
    return b;
}

// Family 16 layout (kinds 0x00-0x1F, 0x40 and above): two fields, count at 284, entries of 5
// bytes at 287: time offset, start sector, camera | type | text bit.
std::vector<uint8_t> Block16(uint8_t kind) {
    auto b = EmptyBlock();
    Frame(b, kind, 1000, 1010);
    // Sixteen titles of 16 bytes starting at 28 end at 28 + 256 = 284, where the count stands.
    b[kInfo + 284] = 2;
    const uint8_t entries[] = {0x00, 0x03, 0x00, 0x02, 0x81,  // 3 s, sector 2, camera 2, text
                               0x00, 0x07, 0x00, 0x05, 0x25,  // 7 s, sector 5, camera 6, motion
                               0x00, 0x00, 0x00, 0x09, 0x00}; // end at sector 9
    // The last byte of an entry packs three things: 0x81 is the text bit 0x80 with camera 1
    // (0-based), and 0x25 is the type 0x20 with camera 5.
    std::memcpy(&b[kInfo + 287], entries, sizeof entries);
    std::memcpy(&b[kInfo + 28], "Gate", 4);
    std::memcpy(&b[kInfo + 28 + 16], "Yard", 4);
    return b;
}

CameraTitleSet Defaults() {
    CameraTitleSet t;
    SetDefaultCameraTitles(t);
    return t;
}

TEST(BlockTables, HandBuiltKind48ReadsSectorsTrailerTimeAndTitle) {
    const auto b = Block48();
    BlockTables t;
    CameraTitleSet titles = Defaults();
    std::string error;
    ASSERT_TRUE(MakeBlockCurrent(b, t, titles, error)) << error;
    EXPECT_EQ(t.Kind(), 48);
    ASSERT_EQ(t.FieldCount, 1);
    ASSERT_EQ(t.FieldStart.size(), 2u);
    EXPECT_EQ(t.FieldStart[1], 10u);
    EXPECT_EQ(t.FieldAudioSectors[0], 5);
    EXPECT_EQ(t.FieldTextSectors[0], 1);
    EXPECT_EQ(t.FieldTrailerOffset[0], 968u);
    // The trailer's time is taken although it lies far outside the frame's 0x50000000 to
    // 0x50000010.
    EXPECT_EQ(FieldTimeOf(t, 0), 0x8000ABCDu);
    EXPECT_EQ(titles[3], "Lobby");
    EXPECT_EQ(titles[0], "Camera 1");
    // The trailer takes 56 bytes, so the text starts at 1,024, in the text sector just before the
    // audio at 1,536.
    EXPECT_EQ(TextOffsetOf(t, b, 0), std::optional<size_t>(968 + 56));
    EXPECT_TRUE(BlockHasAudio(t));
}

TEST(BlockTables, TrailerWithoutMarkGivesTimeZeroButItsTitleStillCounts) {
    auto b = Block48();
    // Only the mark is broken; the title at byte 8 of the trailer is intact and is judged on its
    // own.
    b[968] = 'x';
    BlockTables t;
    CameraTitleSet titles = Defaults();
    std::string error;
    ASSERT_TRUE(MakeBlockCurrent(b, t, titles, error)) << error;
    EXPECT_EQ(t.FieldTime[0], 0u);
    EXPECT_EQ(titles[3], "Lobby");
}

TEST(BlockTables, KindDecidesCountPlaceTablesAndTitles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        int kind;
        int16_t count;
        const char* title1; // after SetBlockCameraTitles
    };
    auto b35 = Block48();
    // Under this kind the same bytes belong to family 16, yet the count still comes from 33. The
    // entry byte 0x29 no longer yields audio or a trailer, and the title area at 28 begins with a
    // zero, so the first title is empty.
    b35[kInfo + 13] = 0x35;
    auto b20 = Block48();
    b20[kInfo + 13] = 0x20; // family 48 bytes read as kind 32 would be a different layout
    const Case cases[] = {
        {"0x35: count at 33, codec tables only, titles at 28", b35, 16, 1, ""},
        {"0x10: count at 284", Block16(0x10), 16, 2, "Gate"},
        {"0x00", Block16(0x00), 16, 2, "Gate"},
        {"0x40", Block16(0x40), 16, 2, "Gate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockTables t;
        CameraTitleSet titles = Defaults();
        std::string error;
        ASSERT_TRUE(MakeBlockCurrent(c.block, t, titles, error)) << error;
        EXPECT_EQ(t.Kind(), c.kind);
        EXPECT_EQ(t.FieldCount, c.count);
        EXPECT_FALSE(BlockHasAudio(t));
        EXPECT_EQ(t.FieldTrailerOffset[0], 0u);
        // These kinds keep their titles in the information area, which this separate call reads.
        // It sets sixteen, so index 16 is the first to keep its default.
        SetBlockCameraTitles(t, c.block, titles);
        EXPECT_EQ(titles[0], c.title1);
        EXPECT_EQ(titles[16], "Camera 17");
    }
}

TEST(BlockTables, Kind16TimesCountFromBaseAndTextFollowsThePicture) {
    auto b = Block16(0x10);
    // A 40-byte field at sector 2 (W = 10 words): the text record follows at 40.
    const uint8_t field[] = {0x57, 0x00, 0x00, 0x00, 0x00, 0x01, 0x09, 0x04, 0x00, 0x00,
                             0x00, 0x05, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x00, 0x01,
                             0x01, 0x01, 0x00, 0x00, 0x7B, 0x32, 0xB8, 0x90, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x84, 0x20, 0x00, 0x00};
    // Sector 2 is byte 0, so field 0 goes at the block's start. Its 10 words of 4 bytes make the
    // 40 after which the text record begins.
    std::memcpy(&b[0], field, sizeof field);
    BlockTables t;
    CameraTitleSet titles = Defaults();
    std::string error;
    ASSERT_TRUE(MakeBlockCurrent(b, t, titles, error)) << error;
    EXPECT_EQ(FieldTimeOf(t, 0), 1003u);
    EXPECT_EQ(FieldTimeOf(t, 1), 1007u);
    EXPECT_EQ(t.FieldCamera[1], 5); // 0-based
    EXPECT_EQ(TextOffsetOf(t, b, 0), std::optional<size_t>(40));
    EXPECT_EQ(TextOffsetOf(t, b, 1), std::nullopt); // no text bit
}

TEST(BlockTables, DamagedBlocksAreRefusedAndLeaveTablesAndTitlesAlone) {
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
    };
    auto outOfOrder = Block16(0x10);
    outOfOrder[kInfo + 287 + 5 + 3] = 0x01; // second start before the first
    auto overCapacity = Block48();
    // Entries run from 36 to the tag at 1016, room for 980 / 4 = 245. With the end entry, 245
    // fields would need a 246th, on top of the tag.
    overCapacity[kInfo + 33] = 245;
    auto trailerOutside = Block48();
    // (10 - 31 - 1) x 512 - 1080 is below zero; in unsigned arithmetic it would wrap to a huge
    // offset instead.
    trailerOutside[kInfo + 36 + 2] = 0xF9; // 31 audio sectors put u before the field
    auto countPastEntries = Block48();
    countPastEntries[kInfo + 33] = 2; // the end entry (zero) becomes a field: starts not rising
    const Case cases[] = {
        {"an all-zero block", EmptyBlock()},
        {"starts out of order", outOfOrder},
        {"a count over capacity", overCapacity},
        {"a trailer before its field", trailerOutside},
        {"a count past the entries", countPastEntries},
        {"a short block", std::vector<uint8_t>(kRecorderBlockBytes - 1, 0)},
    };
    BlockTables good;
    CameraTitleSet titles = Defaults();
    std::string error;
    // A good block is loaded first, so that a refused one has real tables and titles it could
    // spoil.
    ASSERT_TRUE(MakeBlockCurrent(Block16(0x10), good, titles, error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockTables t = good;
        CameraTitleSet kept = titles;
        const std::vector<uint8_t> before = c.block;
        // Left uncleared, the message of the previous case would satisfy the check that an error
        // was given.
        error.clear();
        EXPECT_FALSE(MakeBlockCurrent(c.block, t, kept, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(t.FieldCount, good.FieldCount);
        EXPECT_EQ(t.FieldStart, good.FieldStart);
        EXPECT_EQ(kept, titles);
        EXPECT_EQ(c.block, before);
    }
}

TEST(BlockTables, SampleBlocksReadBackAsWritten) {
    std::string error;
    for (const auto& plan : samplerecording::RawPlan(7)) {
        SCOPED_TRACE(int(plan.format));
        const auto block = samplerecording::BuildBlock(plan, 7, error);
        ASSERT_EQ(block.size(), kRecorderBlockBytes) << error;
        BlockTables t;
        CameraTitleSet titles = Defaults();
        ASSERT_TRUE(MakeBlockCurrent(block, t, titles, error)) << error;
        // Kind 48 blocks bring their titles in through the trailers during MakeBlockCurrent, kind
        // 16 blocks through this call; after both, one comparison serves either.
        SetBlockCameraTitles(t, block, titles);
        EXPECT_EQ(t.Kind(), plan.format == 0x30 ? 48 : plan.format == 0x20 ? 32 : 16);
        EXPECT_EQ(t.FieldCount, samplerecording::kCamerasPerBlock * plan.seconds);
        int texts = 0;
        for (size_t h = 0; h < size_t(t.FieldCount); ++h) {
            const uint32_t time = FieldTimeOf(t, h);
            EXPECT_GE(time, plan.baseTime);
            EXPECT_LT(time, plan.baseTime + uint32_t(plan.seconds));
            const int camera = t.FieldCamera[h];
            if (plan.format != 0x20) {
                EXPECT_EQ(titles[size_t(camera)], samplerecording::CameraTitle(camera));
            }
            if (const auto at = TextOffsetOf(t, block, h)) {
                std::string text;
                // The expected text is made from the field's own time, which ties the offset to
                // the right field.
                ASSERT_TRUE(ReadAtmText(block, *at, text, error)) << error;
                EXPECT_EQ(text, samplerecording::TillText(time));
                ++texts;
            }
        }
        // Counted over the whole block because a single field may carry no text: at least one must
        // outside format 0x20, and none in it.
        EXPECT_EQ(texts > 0, plan.format != 0x20);
        EXPECT_EQ(BlockHasAudio(t), plan.format != 0x10);
    }
}

TEST(BlockTables, AtmTextRecords) {
    auto b = EmptyBlock();
    // At 1000: marker, length 5, 4 bytes skipped, "Hello".
    Put32(b, 1000, 0x20000802);
    Put32(b, 1004, 5);
    std::memcpy(&b[1012], "Hello", 5);
    // At the boundary after 2100 (2560): a record of 800 bytes of 'a'..; 500 are taken.
    Put32(b, 2560, 0x20000802);
    Put32(b, 2564, 800);
    // The byte changes at index 500, so taking one too many would show as a 'z'.
    for (size_t i = 0; i < 800; ++i) {
        b[2572 + i] = uint8_t(i < 500 ? 0xE9 : 'z');
    }
    // Near the end: a record whose length runs past the block.
    const size_t last = kRecorderBlockBytes - 300;
    Put32(b, last, 0x20000802);
    // After the 12 bytes before the text only 288 remain. Even cut to 500 the text would not fit,
    // so the record is refused, not shortened to the block's end.
    Put32(b, last + 4, 600);
    struct Case {
        const char* name;
        size_t p;
        bool ok;
        std::string text;
    };
    // From 2100 the next multiple of 512 is 2,560; from 5000 it is 5,120, where only zeros stand.
    // A missing marker still succeeds and gives one space, while running past the end fails.
    const Case cases[] = {
        {"marker at p", 1000, true, "Hello"},
        {"marker at the next boundary", 2100, true, std::string(500, '\xE9')},
        {"no marker at either place", 5000, true, " "},
        {"text past the block", last, false, ""},
        {"p at the block's end", kRecorderBlockBytes - 2, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "old", error;
        EXPECT_EQ(ReadAtmText(b, c.p, text, error), c.ok) << error;
        EXPECT_EQ(text, c.ok ? c.text : "old");
    }
    std::string text;
    EXPECT_TRUE(TextFromBytes(b, 0, 0, text));
    EXPECT_EQ(text, "");
}

TEST(BlockTables, TitleBlocks) {
    std::vector<uint8_t> block512(512, 0);
    for (size_t i = 0; i < 32; ++i) {
        const std::string name = "T" + std::to_string(i + 1);
        std::memcpy(&block512[16 * i], name.data(), name.size());
    }
    std::memset(&block512[16 * 31], 'Q', 16); // a full 16 bytes, no zero
    CameraTitleSet titles = Defaults();
    SetCameraTitles(block512, titles);
    EXPECT_EQ(titles[0], "T1");
    EXPECT_EQ(titles[30], "T31");
    EXPECT_EQ(titles[31], std::string(16, 'Q'));

    std::vector<uint8_t> block520(520, 'x');
    // A block of this size does not leave the titles alone: each one returns to its default,
    // including those just set from the 512 bytes.
    SetCameraTitles(block520, titles);
    EXPECT_EQ(titles, Defaults());

    std::vector<uint8_t> one(16, 0);
    one[0] = 'A';
    SetCameraTitles(one, titles);
    EXPECT_EQ(titles[0], "A");
    EXPECT_EQ(titles[1], "Camera 2");

    // Offset 16 is already the end of the 16 bytes, so no title is read and camera 5 keeps its
    // default.
    ReadTrailerTitle(one, 16, 4, titles);
    EXPECT_EQ(titles[4], "Camera 5");
}

// The header file: 0xF800 bytes, then the area (mini headers, entry table at 0x3000, terminator).
struct ClipFile {
    // 13,089 is 0x3000 bytes of mini headers (384 records of 32), 40 entries of 20 bytes and the
    // one terminator byte.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(0xF800 + 13089, 0);
    uint8_t* area() { return &bytes[0xF800]; }
    void Entry(size_t i, const char* title, uint8_t high, uint8_t low) {
        uint8_t* e = area() + 0x3000 + 20 * i;
        std::memcpy(e, title, std::strlen(title));
        e[18] = high;
        e[19] = low;
    }
};

TEST(BlockTables, ClipHeaderEntries) {
    ClipFile f;
    f.Entry(0, "Earlier", 0, 3);
    f.Entry(1, "Clip", 2, 5); // 2 x 16 + 5 = 37 records
    for (size_t r = 0; r < 40; ++r) {
        // Record r is filled with r + 1, so a byte read back tells which record it came from.
        std::memset(f.area() + 32 * r, int(r + 1), 32);
    }
    std::vector<ClipHeaderEntry> entries;
    ASSERT_TRUE(ReadClipHeaderEntries(std::span(f.area(), 13089), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].RecordCount, 37);
    // Unlike a camera title, this one keeps its zero padding to 16 bytes, so it does not equal a
    // plain "Clip".
    EXPECT_EQ(entries[1].Title, std::string("Clip") + std::string(12, '\0'));
    std::vector<uint8_t> minis;
    ASSERT_TRUE(ReadClipMiniHeaders(f.bytes, minis));
    // Only the last entry's records come back. The counts before it give their place: after 3
    // records, so records 3 to 39.
    ASSERT_EQ(minis.size(), 37u * 32);
    EXPECT_EQ(minis[0], 4);             // record 3, the clip's first
    EXPECT_EQ(minis[36 * 32 + 31], 40); // its last

    struct Case {
        const char* name;
        std::function<void(ClipFile&)> damage;
    };
    const Case cases[] = {
        {"a 41st entry",
         [](ClipFile& c) {
             // Forty records stay far below 384, so only the byte after the fortieth entry can
             // cause the refusal.
             for (size_t i = 0; i < 40; ++i) {
                 c.Entry(i, "E", 0, 1);
             }
             c.area()[0x3320] = 'X';
         }},
        {"counts overflowing the area", [](ClipFile& c) { c.Entry(0, "Big", 24, 1); }},
        {"counts overflowing with the earlier entries",
         [](ClipFile& c) {
             // 20 x 16 = 320 and 4 x 16 + 1 = 65 each fit alone, but together they make 385, one
             // more than the 384 records. The single entry above reaches the same 385 as 24 x 16 +
             // 1.
             c.Entry(0, "A", 20, 0);
             c.Entry(1, "B", 4, 1);
         }},
        {"a short file", [](ClipFile& c) { c.bytes.pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipFile bad;
        c.damage(bad);
        std::vector<uint8_t> kept{1, 2, 3};
        EXPECT_FALSE(ReadClipMiniHeaders(bad.bytes, kept));
        EXPECT_EQ(kept, (std::vector<uint8_t>{1, 2, 3}));
    }
    ClipFile full;
    for (size_t i = 0; i < 40; ++i) {
        full.Entry(i, "E", 0, 1);
    }
    ASSERT_TRUE(ReadClipMiniHeaders(full.bytes, minis)); // 40 entries, terminator 0
    // One record of 32 bytes replaces the 1,184 bytes that minis held from the earlier read;
    // nothing is appended.
    EXPECT_EQ(minis.size(), 32u);
}

} // namespace
