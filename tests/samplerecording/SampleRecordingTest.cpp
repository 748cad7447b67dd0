// The sample recording's files, read back as the player reads them: blocks, fields, labels in
// the pictures, text, audio and the clip header.
#include "tools/sample-recording/SampleRecording.h"

#include "platform/codec/kelvadi.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

namespace {

using namespace kelvadi;
using namespace samplerecording;

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The recording is written once for the suite and shared through s_dir; the tests only read it, so
// their order does not matter. Seed 7 and kSeconds go into the writer here and into RawPlan and
// ClipPlan below: change one place without the other and the plans no longer match the files.
class SampleRecordingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new ScopedTempDir;
        std::string error;
        // Two seconds a block keep the test quick; the layout does not depend on it.
        ASSERT_TRUE(WriteSampleRecording({s_dir->path(), 7, kSeconds, kCamerasPerBlock, {}}, error))
            << error;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static ScopedTempDir* s_dir;
    static constexpr int kSeconds = 2;
};
ScopedTempDir* SampleRecordingTest::s_dir = nullptr;

// Checks one block field by field.
void CheckBlock(std::span<const uint8_t> block, const BlockPlan& plan) {
    // A failed ASSERT in here leaves this function but not the calling test, which goes on to its
    // next block.
    const auto info = block.subspan(kBlockInfoOffset, kBlockInfoBytes);
    BlockInfo b;
    ASSERT_EQ(read_block_info(info, b), Status::Ok);
    EXPECT_EQ(b.blockKind, plan.format);
    EXPECT_EQ(b.blockNumber, plan.blockNumber);
    EXPECT_EQ(b.baseTime, plan.baseTime);
    ASSERT_EQ(b.fieldCount, kCamerasPerBlock * plan.seconds);
    FieldTables t;
    // One entry more than there are fields: the extra start marks where the last field ends, and
    // the text and audio checks below find their data by counting back from start[h + 1].
    ASSERT_EQ(get_field_offsets(info, size_t{b.fieldCount} + 1, t), Status::Ok);
    DecodeScratch scratch;
    std::vector<uint8_t> dst(kDecodeBufferBytes);
    for (size_t h = 0; h < b.fieldCount; ++h) {
        SCOPED_TRACE(h);
        // Fields run through all the cameras of one second before the next second begins: field
        // kCamerasPerBlock + 1 is slot 1 at baseTime + 1.
        const int i = static_cast<int>(h % kCamerasPerBlock);
        const int camera = BlockCamera(plan.format, i);
        const uint32_t time = plan.baseTime + static_cast<uint32_t>(h / kCamerasPerBlock);
        EXPECT_EQ(t.camera[h], camera);
        // Starts count 512-byte units from 2, so start 2 is byte 0 of the block and start 5 is
        // byte 1536.
        const size_t at = (t.start[h] - 2) * 512;
        FieldHeader fh;
        ASSERT_EQ(read_wavelet_header(block, at, fh), Status::Ok);
        EXPECT_EQ(fh.camera, camera);
        const auto field = block.subspan(at, size_t{fh.fieldWords} * 4);
        ASSERT_EQ(convertvb(field, 1, 24, dst, scratch).status, Status::Ok);
        // The label: lit glyph cells bright, the band dark (cell centres, clear of edges).
        const samplesite::Raster label = Label(camera, time);
        int lit = 0;
        for (int y = 8; y < kLabelHeight; y += kGlyphScale) {
            for (int x = 8; x < kLabelWidth; x += kGlyphScale) {
                const int px = kLabelLeft + x, py = kLabelTop + y;
                // Pixels take three bytes, 1080 to a row of 360, and rows are stored bottom up:
                // picture row 0 is buffer row 287. The + 1 takes the middle byte of the pixel.
                const uint8_t g = dst[static_cast<size_t>(287 - py) * 1080 + 3 * px + 1];
                if (label.Pixel(x, y) == kLabelInk) {
                    ++lit;
                    ASSERT_GT(g, 160) << x << "," << y;
                } else if (label.Pixel(x - 2, y - 2) != kLabelInk &&
                           label.Pixel(x + 2, y + 2) != kLabelInk) {
                    ASSERT_LT(g, 100) << x << "," << y;
                }
            }
        }
        // Keeps a label with next to no ink from passing on its dark cells alone.
        EXPECT_GT(lit, 50);
        if (plan.format == 0x30) {
            // The third byte of the field's four-byte entry packs two unit counts: 0x11 gives a =
            // 2 and tx = 1. With the next start at 20, the text units begin at (20 - 3 - 2) * 512
            // = 7680. The 1080 is the two-unit base (1024) plus 56, so u = 7624, a 56-byte header
            // just ahead of them.
            const uint8_t a = info[36 + 4 * h + 2] >> 3, tx = info[36 + 4 * h + 2] & 3;
            const size_t u = (t.start[h + 1] - a - tx) * 512 - 1080;
            EXPECT_EQ(block[u], '8');
            EXPECT_EQ(be32(&block[u + 4]), time);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[u + 8])),
                      CameraTitle(camera));
            if (i == 1) {
                EXPECT_EQ(be32(&block[u + 56]), kTextMarker);
            }
        }
        if (plan.format != 0x10 && i == 0) {
            const uint8_t a =
                plan.format == 0x30 ? info[36 + 4 * h + 2] >> 3 : info[64 + 6 * h + 4] >> 3;
            // Audio fills the last a units before the next field: a next start of 20 and a = 2
            // give (20 - 2 - 2) * 512 = 8192, two units ahead of that field's byte 9216.
            const size_t c = (t.start[h + 1] - a - 2) * 512;
            ASSERT_EQ(be16(&block[c]), kAudioMarker);
            const uint32_t n = be32(&block[c + 4]);
            // Checked first because n comes from the file and sizes both the buffer and the
            // subspan.
            ASSERT_EQ(n, 4000u);
            std::vector<uint8_t> pcm(2 * n);
            ASSERT_EQ(ulaw_to_linear_le(block.subspan(c + 12, n), pcm), Status::Ok);
            int peak = 0;
            for (size_t k = 0; k < n; ++k) {
                peak = std::max(peak, std::abs(int(int16_t(pcm[2 * k] | (pcm[2 * k + 1] << 8)))));
            }
            EXPECT_GT(peak, 7000) << "the tone";
        }
        if (plan.format == 0x10) {
            EXPECT_EQ((t.flags[h] & 0x80) != 0, i == 1);
        }
    }
}

TEST_F(SampleRecordingTest, RawFileHoldsThreeBlocksOfTheThreeFormats) {
    const std::vector<uint8_t> raw = ReadAll(s_dir->path() / kRawFile);
    ASSERT_EQ(raw.size(), 3 * kBlockBytes);
    const std::vector<BlockPlan> plan = RawPlan(7, kSeconds);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CheckBlock(std::span(raw).subspan(i * kBlockBytes, kBlockBytes), plan[i]);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(
                  &raw[2 * kBlockBytes + kBlockInfoOffset + 28 + 16 * 4])),
              CameraTitle(4));
}

TEST_F(SampleRecordingTest, ClipAndItsHeaderAgree) {
    const std::vector<uint8_t> clip = ReadAll(s_dir->path() / kClipFile);
    const std::vector<uint8_t> header = ReadAll(s_dir->path() / kClipHeaderFile);
    ASSERT_EQ(clip.size(), 3 * kBlockBytes);
    ASSERT_EQ(header.size(), kClipHeaderAreaOffset + kClipHeaderAreaBytes);
    const std::vector<BlockPlan> plan = ClipPlan(7, kSeconds);
    CheckBlock(std::span(clip).first(kBlockBytes), plan[0]);
    // The reader keeps the last section: its entries are the clip's mini headers.
    const uint8_t* area = header.data() + kClipHeaderAreaOffset;
    std::vector<size_t> counts;
    // Section entries are 20 bytes long and end at a zero first byte. The two sections hold 2 and
    // 3 mini headers, stored one after the other at 32 bytes each, so those of the last section
    // begin at slot 2, byte 64 of the area.
    for (size_t i = 0; i <= 40 && area[0x3000 + 20 * i] != 0; ++i) {
        counts.push_back(area[0x3000 + 20 * i + 18] * 16u + area[0x3000 + 20 * i + 19]);
    }
    ASSERT_EQ(counts, (std::vector<size_t>{2, 3}));
    for (size_t k = 0; k < 3; ++k) {
        const auto mini = make_mini_header(std::span(clip).subspan(k * kBlockBytes, kBlockBytes));
        EXPECT_TRUE(std::equal(mini.begin(), mini.end(), area + 32 * (2 + k)));
    }
    DiskBlockRecord records[3]{};
    ASSERT_EQ(read_mini_header(std::span(area + 64, 96), records, 3, 0), 3u);
    EXPECT_EQ(records[0].block, 100);
    EXPECT_EQ(records[0].presence, 1);
    EXPECT_EQ(static_cast<uint32_t>(records[2].begin), plan[2].baseTime);
}

TEST_F(SampleRecordingTest, SeedDecidesTheBytes) {
    std::string error;
    const BlockPlan plan = RawPlan(7, kSeconds)[2];
    const std::vector<uint8_t> again = BuildBlock(plan, 7, error);
    const std::vector<uint8_t> raw = ReadAll(s_dir->path() / kRawFile);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), raw.begin() + 2 * kBlockBytes));
    EXPECT_NE(RawPlan(8, kSeconds)[0].baseTime, RawPlan(7, kSeconds)[0].baseTime);
    // Same plan, other seed: the seed reaches the contents of the block as well as the times in
    // the plan.
    EXPECT_NE(BuildBlock(plan, 8, error), again);
}

} // namespace
