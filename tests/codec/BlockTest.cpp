// Recorder blocks: hand-built block information of each table family, damaged blocks, and the
// writer's blocks read back by the control's own formulas.
#include "CodecFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace {

using namespace kelvadi;
using codecfix::Bytes;

// One stretch of block information: the byte offset and the bytes in the notation of Bytes(),
// which also takes quoted text such as 'Gate'.
struct Part {
    size_t at;
    const char* hex;
};

// 1,024 bytes of block information: the given parts, the "BI" tag, layout 1, no CRC.
std::vector<uint8_t> Info(std::initializer_list<Part> parts) {
    std::vector<uint8_t> info(kBlockInfoBytes, 0);
    for (const Part& p : parts) {
        const std::vector<uint8_t> b = Bytes(p.hex);
        // Later parts overwrite earlier ones where they overlap. The length is not checked here,
        // so a part has to end within the 1,024 bytes.
        std::copy(b.begin(), b.end(), info.begin() + static_cast<ptrdiff_t>(p.at));
    }
    info[1016] = 'B';
    info[1017] = 'I';
    info[1018] = 1;
    return info;
}

// Family 48, format 0x30, block 77, base time 1,000,000: camera 3 alarm with one text and one
// audio sector, then camera 0.
std::vector<uint8_t> Example48() {
    // An entry takes 4 bytes from offset 36: flags in the top nibble, the start S in the 12 bits
    // below, a byte with audio sectors times 8 plus text sectors, then the camera. 10 02 09 03
    // reads as flags 0x10, S = 2, one audio and one text sector, camera 3.
    return Info({{0, "00 00 00 4D  00 0F 42 40  00 0F 42 41" // block 77 | base | end
                     "00 30 00 09  00 00 00 00  00 08 00 00" // PAL, 0x30 | presence 0, 3 | alarm 3
                     "00 00 00 00  00 00 00 08"},            // motion none | text camera 3
                 {33, "02"},                                 // two fields
                 {36, "10 02 09 03"     // alarm, S = 2 | a = 1, t = 1 | camera 3
                      "00 05 00 00"     // S = 5, camera 0
                      "00 07 00 00"}}); // end entry: S = 7
}

// Family 32, format 0x20: camera 20 alarm at +10 s with one audio sector.
std::vector<uint8_t> Example32() {
    // Entries take 6 bytes from offset 64 and begin with the time since the base. The word at 16
    // covers cameras 17 to 32, so its bit 4 (0x0010) is index 16 + 4 = 20.
    return Info({{4, "00 00 03 E8  00 00 03 F2  00 20"}, // base 1000 | end 1010 | PAL, 0x20
                 {16, "00 10"},                          // presence: camera 21 (index 20)
                 {24, "00 10"},                          // alarm 17-32: camera index 20
                 {33, "01"},
                 {64, "00 0A 10 02 08 14"     // +10 s | alarm, S = 2 | a = 1, t = 0 | camera 20
                      "00 00 00 04 00 00"}}); // end entry: S = 4
}

// Family 16, format 0x10: camera 7 motion at +3 s with text.
std::vector<uint8_t> Example16() {
    // Entries take 5 bytes from offset 287: time, start, then one byte that holds both flags and
    // camera. A7 splits into flags 0xA0 and camera 7.
    return Info({{12, "00 10 00 80"},       // PAL, 0x10 | presence camera 7
                 {28, "'Gate'"},            // title of camera 1
                 {284, "01 C0"},            // one field | text in the block
                 {287, "00 03 00 02 A7"     // +3 s | S = 2 | text, motion, camera 7
                       "00 00 00 05 00"}}); // end entry: S = 5
}

TEST(BlockInfo, HandBuiltBlocksOfEachFamily) {
    struct Case {
        const char* name;
        std::vector<uint8_t> info;
        TableFamily family;
        uint8_t count;
        std::vector<uint32_t> start;
        std::vector<uint8_t> camera;
        std::vector<uint32_t> time;
        std::vector<uint8_t> flags;
    };
    const Case cases[] = {
        {"family 48",
         Example48(),
         TableFamily::Family48,
         2,
         {2, 5, 7},
         {3, 0, 0},
         {0, 0, 0},
         {0x10, 0, 0}},
        {"family 32", Example32(), TableFamily::Family32, 1, {2, 4}, {20, 0}, {10, 0}, {0x10, 0}},
        {"family 16", Example16(), TableFamily::Family16, 1, {2, 5}, {7, 0}, {3, 0}, {0xA0, 0}},
        // Format 0x00: family 16 with its count at 284, no text byte.
        {"format 0x00",
         Info({{13, "00"}, {284, "02"}, {287, "00 00 00 02 31  00 05 00 09 02  00 00 00 0C 00"}}),
         TableFamily::Family16,
         2,
         {2, 9, 12},
         {1, 2, 0},
         {0, 5, 0},
         {0x30, 0, 0}},
        // Format 0x35: family 48 (count at 33, 4-byte entries).
        {"format 0x35",
         Info({{13, "35"}, {33, "01"}, {36, "20 02 00 0F  00 09 00 00"}}),
         TableFamily::Family48,
         1,
         {2, 9},
         {15, 0},
         {0, 0},
         {0x20, 0}},
        // Format 0x40: family 16 again.
        {"format 0x40",
         Info({{13, "40"}, {284, "01"}, {287, "00 01 00 02 04  00 02 00 03 00"}}),
         TableFamily::Family16,
         1,
         {2, 3},
         {4, 0},
         {1, 2},
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockInfo b;
        ASSERT_EQ(read_block_info(c.info, b), Status::Ok);
        EXPECT_EQ(b.family, c.family);
        EXPECT_EQ(b.fieldCount, c.count);
        // Copied before the tables are read, so the comparison below shows that get_field_offsets
        // leaves its input alone.
        const std::vector<uint8_t> before = c.info;
        FieldTables t;
        // One entry more than the count brings in the end entry, whose start tells where the last
        // field stops. Starts {2, 5, 7} give field 0 three sectors and field 1 two.
        ASSERT_EQ(get_field_offsets(c.info, size_t{c.count} + 1, t), Status::Ok);
        EXPECT_EQ(t.start, c.start);
        EXPECT_EQ(t.camera, c.camera);
        EXPECT_EQ(t.time, c.time);
        EXPECT_EQ(t.flags, c.flags);
        EXPECT_EQ(c.info, before) << "the information was written";
        // What the control reads itself: audio and text sectors of entry 0.
        if (c.family == TableFamily::Family48 && c.info[13] == 0x30) {
            // Byte 38 is the third byte of entry 0, here 0x09: 9 >> 3 is one audio sector and 9 &
            // 3 one text sector.
            EXPECT_EQ(c.info[38] >> 3, 1);
            EXPECT_EQ(c.info[38] & 3, 1);
        }
    }
    BlockInfo b;
    ASSERT_EQ(read_block_info(Example48(), b), Status::Ok);
    EXPECT_EQ(b.blockNumber, 77u);
    EXPECT_EQ(b.baseTime, 1'000'000u);
    EXPECT_EQ(b.blockKind, 0x30);
    // Bit n stands for camera index n, so 0x9 is cameras 0 and 3.
    EXPECT_EQ(b.presence, 0x9u);
    EXPECT_EQ(b.alarm, 0x8u);
    EXPECT_EQ(b.text16, 0x8u);
    ASSERT_EQ(read_block_info(Example32(), b), Status::Ok);
    EXPECT_EQ(b.presence, 1u << 20);
    EXPECT_EQ(b.alarm, 1u << 20);
    const std::vector<uint8_t> i16 = Example16();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&i16[28])), "Gate");
}

// Puts the big-endian CRC-32 of the first 1,020 bytes into the last four. It has to be the last
// change to a block: the "CRC wrong" case alters byte 40 afterwards and gets ChecksumMismatch.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> info) {
    put_be32(info.data() + 1020,
             static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), info.data(), 1020)));
    return info;
}

TEST(BlockInfo, DamagedBlocksAreRefused) {
    // Takes the block by value, so the shared good block is the same for each case.
    auto with = [](std::vector<uint8_t> info, size_t at, const char* hex) {
        const std::vector<uint8_t> b = Bytes(hex);
        std::copy(b.begin(), b.end(), info.begin() + static_cast<ptrdiff_t>(at));
        return info;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> info;
        size_t entries; // 0: count + 1
        Status want;
    };
    const std::vector<uint8_t> good = Example48();
    // Example48 keeps the starts 2, 5 and 7 at offsets 36, 40 and 44. Writing 8 at 40 puts field 1
    // past the end entry, and 5 at 44 leaves it no sectors. Count 0x91 is 145; with the end entry
    // that needs 146 x 5 = 730 bytes from 287, which would run into the tag at 1016.
    const Case cases[] = {
        {"CRC present and right", WithCrc(good), 0, Status::Ok},
        {"CRC wrong", with(WithCrc(good), 40, "01"), 0, Status::ChecksumMismatch},
        {"all-zero block past the end of a file", std::vector<uint8_t>(1024, 0), 0, Status::BadTag},
        {"short span", std::vector<uint8_t>(good.begin(), good.end() - 1), 0, Status::TooShort},
        {"layout version 2", with(good, 1018, "02"), 0, Status::BadVersion},
        {"start after end", with(good, 8, "00 0F 42 3F"), 0, Status::BadHeader},
        {"video standard 2", with(good, 12, "02"), 0, Status::BadHeader},
        {"count over capacity", with(Example16(), 284, "91"), 0, Status::BadHeader},
        {"starts out of order", with(good, 40, "00 08"), 0, Status::CorruptData},
        {"start below 2", with(good, 36, "10 01"), 0, Status::CorruptData},
        {"end entry not past the last field", with(good, 44, "00 05"), 0, Status::CorruptData},
        {"camera 33", with(Example32(), 69, "21"), 0, Status::BadCamera},
        {"entries past count + 1", good, 4, Status::BadArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockInfo b;
        b.blockNumber = 12345;
        FieldTables t;
        // A marker that has to survive a failure. It matters where the header is accepted and
        // get_field_offsets refuses, as with starts out of order: the tables may be filled only
        // once the entries have passed.
        t.start = {99};
        Status s = read_block_info(c.info, b);
        // The field count is used only from an accepted header, so the status compared below is
        // that of the first step to fail.
        if (s == Status::Ok) {
            s = get_field_offsets(c.info, c.entries != 0 ? c.entries : size_t{b.fieldCount} + 1, t);
        }
        EXPECT_EQ(s, c.want);
        if (c.want != Status::Ok) {
            EXPECT_EQ(t.start, std::vector<uint32_t>{99}) << "tables written on failure";
        }
    }
}

// A small wire-form field of a camera.
std::vector<uint8_t> SmallField(uint8_t camera, int size = 16) {
    Planes p;
    p.width = size;
    p.height = size;
    for (int i = 0; i < size * size; ++i) {
        // The cast wraps at 256 and the ramp starts over: pixel 36 is 252, pixel 37 is 3.
        p.y.push_back(static_cast<uint8_t>(i * 7));
    }
    // The camera is written into the field too; BlockWriter::add refuses a field whose own camera
    // differs from the one passed with it.
    return codecfix::LosslessField(p, camera);
}

// The control's own formulas over a written block.
struct Reader {
    // Held by reference, so the block has to outlive the reader.
    const std::vector<uint8_t>& block;
    FieldTables t;
    BlockInfo info;
    explicit Reader(const std::vector<uint8_t>& b) : block(b) {
        const auto infoBytes = std::span(block).subspan(kBlockInfoOffset, kBlockInfoBytes);
        // A constructor cannot use ASSERT, so a bad block is recorded as a failure and the test
        // runs on.
        EXPECT_EQ(read_block_info(infoBytes, info), Status::Ok);
        EXPECT_EQ(get_field_offsets(infoBytes, size_t{info.fieldCount} + 1, t), Status::Ok);
    }
    uint32_t be(size_t at) const { return be32(block.data() + at); }
    const uint8_t* entry(size_t h) const {
        // Right for families 48 and 32 only. Family 16 has 5-byte entries from 287, and p8211
        // answers for it before it would get here.
        const size_t off = info.family == TableFamily::Family48 ? 36 + 4 * h : 64 + 6 * h;
        return block.data() + kBlockInfoOffset + off;
    }
    uint8_t audioSectors(size_t h) const {
        // The count byte sits at 2 in family 48 and at 4 in family 32, where two time bytes come
        // first.
        return info.family == TableFamily::Family48 ? entry(h)[2] >> 3 : entry(h)[4] >> 3;
    }
    uint8_t textSectors(size_t h) const {
        return info.family == TableFamily::Family48 ? entry(h)[2] & 3 : entry(h)[4] & 3;
    }
    size_t trailer(size_t h) const {
        // Sector S lies at (S - 2) * 512 in the block, and a field holds picture, text and audio
        // in that order. This is therefore 56 bytes before the end of the picture's sectors. With
        // starts 2 and 5 and one sector each of text and audio: (5 - 1 - 1) * 512 - 1080 = 456,
        // the text follows at 512 and the audio at 1024.
        return (t.start[h + 1] - audioSectors(h) - textSectors(h)) * 512 - 1080;
    }
    size_t audio(size_t h) const { return (t.start[h + 1] - audioSectors(h) - 2) * 512; }
    // The trailing record's position of the other reader (formats 48-63 and 16-31).
    size_t p8211(size_t h) const {
        if (info.family == TableFamily::Family16) {
            return (t.start[h + 1] - 3) * 512;
        }
        // With no text or one text sector this comes to trailer(h) + 56. For an end start of 5
        // with one audio sector, one text sector gives (5 - 1 - 3) * 512 = 512, the text itself;
        // without text the extra 512 gives 1024, the end of the picture's sectors.
        return (t.start[h + 1] - audioSectors(h) - 3) * 512 + (textSectors(h) == 0 ? 512 : 0);
    }
    std::string atmText(size_t p) const {
        // The record is either at p or at the next sector boundary: p = 300 goes on to 512. A p
        // already on a boundary moves on a whole sector, so 512 becomes 1024.
        size_t start = be(p) == kTextMarker ? p : p / 512 * 512 + 512;
        if (be(start) != kTextMarker) {
            return " ";
        }
        // The byte count is at offset 4 of the record and the text at 12. The cap of 500 matches
        // the longest text the writer accepts.
        const size_t n = std::min<size_t>(be(start + 4), 500);
        return std::string(reinterpret_cast<const char*>(&block[start + 12]), n);
    }
};

TEST(BlockWriter, Family48ReadsBackByBothFormulas) {
    BlockWriter w(0x30, 0, 77);
    const std::vector<uint8_t> f0 = SmallField(3), f1 = SmallField(0, 24);
    const std::vector<uint8_t> ulaw = {0x00, 0x80, 0xFF, 0x7F, 0x10, 0x20, 0x30, 0x40};
    BlockFieldIn a{.field = f0,
                   .camera = 3,
                   .time = 1'000'000,
                   .eventType = 1,
                   .text = "TOTAL 12.50",
                   .ulaw = ulaw,
                   .title = "ABCDEFGHIJKL"};
    a.motion.fill(0xFF);
    ASSERT_EQ(w.add(a), Status::Ok);
    ASSERT_EQ(w.add({.field = f1, .camera = 0, .time = 1'000'001, .title = "Yard"}), Status::Ok);
    const std::vector<uint8_t> block = w.finish();
    Reader r(block);
    ASSERT_EQ(r.info.fieldCount, 2);
    EXPECT_EQ(r.t.camera, (std::vector<uint8_t>{3, 0, 0}));
    EXPECT_EQ(r.t.flags[0], 0x10);
    const uint32_t times[] = {1'000'000, 1'000'001};
    const char* titles[] = {"ABCDEFGHIJKL", "Yard"};
    for (size_t h = 0; h < 2; ++h) {
        SCOPED_TRACE(h);
        const size_t u = r.trailer(h);
        EXPECT_EQ(block[u], '8');
        EXPECT_EQ(r.be(u + 4), times[h]);
        // The scan stops at 16 characters, so a title that fills its space without a closing zero
        // is still read within bounds.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[u + 8]),
                              strnlen(reinterpret_cast<const char*>(&block[u + 8]), 16)),
                  titles[h]);
        // Both readers have to meet at the byte after the 56-byte trailer, for field 0 with text
        // and for field 1 without.
        EXPECT_EQ(r.p8211(h), u + 56);
        // The word at offset 12 of a field is its length in 32-bit words, header included. Four
        // times that is the end of the picture, and the trailer may not begin before it.
        EXPECT_GE(u, (r.t.start[h] - 2) * 512 + 4 * r.be((r.t.start[h] - 2) * 512 + 12));
    }
    EXPECT_EQ(block[r.trailer(0) + 21], 0xFF) << "motion bits";
    EXPECT_EQ(r.atmText(r.trailer(0) + 56), "TOTAL 12.50");
    // The audio record has a 16-bit marker, its byte count at 4 and the samples from 12 on.
    const size_t c = r.audio(0);
    EXPECT_EQ(be16(block.data() + c), kAudioMarker);
    ASSERT_EQ(r.be(c + 4), ulaw.size());
    EXPECT_TRUE(
        std::equal(ulaw.begin(), ulaw.end(), block.begin() + static_cast<ptrdiff_t>(c + 12)));
    EXPECT_EQ(r.audioSectors(1), 0);
    EXPECT_EQ(make_mini_header(block)[13], 0x30);
}

TEST(BlockWriter, Family32And16ReadBackByTheFormulas) {
    {
        BlockWriter w(0x20, 1, 5);
        const std::vector<uint8_t> f = SmallField(20);
        const std::vector<uint8_t> ulaw(4000, 0x55);
        ASSERT_EQ(w.add({.field = f, .camera = 20, .time = 500, .eventType = 1, .ulaw = ulaw}),
                  Status::Ok);
        ASSERT_EQ(w.add({.field = SmallField(31), .camera = 31, .time = 510}), Status::Ok);
        const std::vector<uint8_t> block = w.finish();
        Reader r(block);
        EXPECT_EQ(r.t.camera, (std::vector<uint8_t>{20, 31, 0}));
        // Times are kept relative to the first field's: 500 becomes 0 and 510 becomes 10. The last
        // 0 belongs to the end entry.
        EXPECT_EQ(r.t.time, (std::vector<uint32_t>{0, 10, 0}));
        EXPECT_EQ(r.info.videoStandard, 1);
        EXPECT_EQ(r.info.alarm, 1u << 20);
        // Seven sectors hold 3,584 bytes and eight hold 4,096, so 4,012 bytes take eight.
        EXPECT_EQ(r.audioSectors(0), 8); // 12 + 4000 bytes
        EXPECT_EQ(be16(block.data() + r.audio(0)), kAudioMarker);
        EXPECT_EQ(r.be(r.audio(0) + 4), 4000u);
    }
    {
        BlockWriter w(0x10, 0, 9);
        // The characters not given are zero, so the titles read back as ordinary strings. They lie
        // 16 bytes apart from offset 28, which puts the second at 44.
        const std::array<char, 16> titles[2] = {{'G', 'a', 't', 'e'}, {'Y', 'a', 'r', 'd'}};
        w.set_titles(titles);
        // 16 x 16 lossless is 9 + 64 + ... words; fields of several sizes cover the padding rule.
        for (int size : {8, 16, 22, 30}) {
            SCOPED_TRACE(size);
            const std::vector<uint8_t> f = SmallField(7, size);
            ASSERT_EQ(w.add({.field = f,
                             .camera = 7,
                             .time = static_cast<uint32_t>(100 + size),
                             .eventType = 2,
                             .text = "SALE 4.00"}),
                      Status::Ok);
        }
        ASSERT_EQ(w.add({.field = SmallField(2), .camera = 2, .time = 200}), Status::Ok);
        const std::vector<uint8_t> block = w.finish();
        Reader r(block);
        EXPECT_EQ(block[kBlockInfoOffset + 285], 0xC0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[kBlockInfoOffset + 28 + 16])),
                  "Yard");
        for (size_t h = 0; h < 4; ++h) {
            SCOPED_TRACE(h);
            // The text sets 0x80 and event type 2 sets 0x20. The fifth field has neither, hence
            // the 0 after the loop.
            EXPECT_EQ(r.t.flags[h], 0xA0);
            const size_t fieldAt = (r.t.start[h] - 2) * 512;
            // The first byte after the picture. atmText finds the record there or at the next
            // sector boundary, whichever way the field's size fell.
            const size_t p = fieldAt + 4 * size_t{r.be(fieldAt + 12)};
            EXPECT_EQ(r.atmText(p), "SALE 4.00");
            // The other reader's position is the same record.
            EXPECT_EQ(r.be(r.p8211(h)), kTextMarker);
            // The 56 bytes before the text record belong to the trailer, so the picture has to end
            // ahead of them.
            EXPECT_GE(r.p8211(h) - 56, p) << "the trailing record overlaps the picture";
        }
        EXPECT_EQ(r.t.flags[4], 0);
    }
}

TEST(BlockWriter, FullBlockStaysInsideAndRefusesWhatItCannotHold) {
    BlockWriter w(0x30, 0, 1);
    Planes big;
    big.width = 360;
    big.height = 288;
    big.y.resize(360 * 288);
    for (size_t i = 0; i < big.y.size(); ++i) {
        // Takes bits 24 to 31 of the product, so neighbours differ widely (pixels 0, 1 and 2 are
        // 0, 158 and 60). Such noise compresses badly and keeps the field large.
        big.y[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    }
    EncodeParams params;
    params.qualityCode = 0;
    params.camera = 4;
    std::vector<uint8_t> f;
    ASSERT_EQ(encode_field(big, params, f), Status::Ok);
    uint32_t t = 10;
    Status s = Status::Ok;
    // The body is empty because the condition does the adding; the loop ends with the first field
    // that is refused.
    while ((s = w.add({.field = f, .camera = 4, .time = t++})) == Status::Ok) {
    }
    EXPECT_EQ(s, Status::TooLarge);
    // Taken after the refusal, so the comparison with the written header shows that the refused
    // field was not counted.
    const size_t count = w.field_count();
    const std::vector<uint8_t> block = w.finish();
    Reader r(block);
    ASSERT_EQ(r.info.fieldCount, count);
    // A start has 12 bits in its entry, so 4095 is the highest. The next check is the same limit
    // in bytes: (4095 - 2) * 512 = 0x1FFA00.
    EXPECT_LE(r.t.start.back(), 4095u);
    EXPECT_LE((r.t.start.back() - 2) * 512, 0x1FFA00u);

    BlockWriter bad(0x10, 0, 1);
    const std::vector<uint8_t> small = SmallField(20);
    const std::vector<uint8_t> ulaw(4, 0);
    const std::vector<uint8_t> oneCamera = SmallField(1);
    const std::string longText(501, 'x');
    struct Case {
        const char* name;
        BlockFieldIn in;
    };
    const Case cases[] = {
        {"camera 20 in a 16-camera format", {.field = small, .camera = 20}},
        {"camera differs from the field's", {.field = small, .camera = 3}},
        {"audio in format 0x10", {.field = oneCamera, .camera = 1, .ulaw = ulaw}},
        {"text over 500 bytes", {.field = oneCamera, .camera = 1, .text = longText}},
        {"not a field", {.field = ulaw, .camera = 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bad.add(c.in), Status::BadArgument);
    }
    // Refused fields leave the writer as empty as it was.
    EXPECT_EQ(bad.field_count(), 0u);
}

} // namespace
