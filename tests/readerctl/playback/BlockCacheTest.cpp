// The block cache on a real file of five blocks, each filled with its number plus one, its
// loader's timer and waits on virtual time: slot choice and prefetch in both directions, the last
// block, failed and short reads, requests during a load, the caption, and the window destroyed or
// the file closed while a request waits.

#include "afx/AfxTestSupport.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/ReadOnlyFile.h"
#include "platform/win/SysCalls.h"
#include "readerctl/playback/frmCDRead.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace mor::readerctl;
using mor::win::SysCall;

namespace {

constexpr int kBlocks = 5;
constexpr int64_t kEmpty = frmCDRead::kEmptySlot;

class BlockCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = dir / "five.raw";
        std::ofstream out(file, std::ios::binary);
        for (int b = 0; b < kBlocks; ++b) {
            const std::string block(frmCDRead::kSlotBytes, char(b + 1));
            out.write(block.data(), std::streamsize(block.size()));
        }
        out.close();
        auto opened = mor::win::ReadOnlyFile::Open(file);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        mor::afx::test::EnsureQtApp();
        cache = std::make_unique<frmCDRead>();
        ASSERT_TRUE(cache->Load());
        cache->AllocateSlots();
        cache->SetFile(std::move(opened.value()), kBlocks);
    }
    // One interval of the loader's timer: a prefetch armed before it has run.
    void Tick() { scheduler.Advance(std::chrono::milliseconds(150)); }
    // The block a slot holds, told by its bytes (first, middle, last).
    int HeldBy(uint8_t slot) const {
        const auto bytes = cache->SlotBuffer(slot);
        const uint8_t v = bytes[0];
        EXPECT_EQ(bytes[bytes.size() / 2], v);
        EXPECT_EQ(bytes.back(), v);
        return int(v) - 1;
    }

    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 3, 1, 12, 0, 0)};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler virtualTime{scheduler};
    ScopedTempDir dir;
    std::unique_ptr<frmCDRead> cache;
};

TEST_F(BlockCacheTest, StepsKeepPreviousCurrentAndNextInBothDirections) {
    struct Step {
        int64_t request;
        uint8_t slot;
        std::array<int64_t, 3> afterPrefetch; // slot blocks once the prefetch tick ran
    };
    const Step steps[] = {
        {0, 0, {0, kEmpty, 1}}, // block 0 into slot 0; block 1 into slot 2
        {1, 2, {0, 2, 1}},      // found; block 2 into slot 1
        {2, 1, {3, 2, 1}},      // found; block 3 into slot 0 (block 0 left behind)
        {4, 1, {3, 4, 1}},      // the last block plays backward: 3 is there, nothing past the end
        {1, 2, {3, 0, 1}},      // backward (1 after 4): found; block 0 ahead into slot 1
        {0, 1, {3, 0, 1}},      // block 0 plays forward: 1 is there, nothing prefetched
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.request);
        EXPECT_EQ(cache->GetIndex(s.request), s.slot);
        EXPECT_EQ(HeldBy(s.slot), s.request);
        Tick();
        EXPECT_FALSE(cache->tmrLoadData.Enabled());
        EXPECT_EQ(cache->SlotBlock, s.afterPrefetch);
        for (uint8_t i = 0; i < 3; ++i) {
            if (cache->SlotBlock[i] != kEmpty) {
                EXPECT_EQ(HeldBy(i), cache->SlotBlock[i]);
            }
        }
    }
}

TEST_F(BlockCacheTest, BackwardRequestPrefetchesTheBlockBefore) {
    EXPECT_EQ(cache->GetIndex(3), 0);
    Tick();                           // 4 ahead into slot 2
    EXPECT_EQ(cache->GetIndex(2), 1); // 2 after 3: backward; slot 0 holds its neighbour 3
    EXPECT_EQ(cache->LoadBlock, 1);
    EXPECT_EQ(cache->LoadSlot, 2);
    Tick();
    EXPECT_EQ(cache->SlotBlock, (std::array<int64_t, 3>{3, 2, 1}));
}

TEST(RecordedFile, PositionsAndSizesAre64Bit) {
    struct Case {
        int64_t block, offset;
        int16_t result;
        uint64_t position;
    };
    const Case cases[] = {
        {1024, 0, 0, 2'147'483'648ull},
        {2048, 0, 0, 4'294'967'296ull},
        {3, 0x1FFC00, 0, 3 * 2'097'152ull + 0x1FFC00},
        {-1, 0, 1, 0},
        {0, -1, 1, 0},
        {int64_t(1) << 42, 0, 1, 0}, // past 2^63
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        uint64_t position = 0;
        EXPECT_EQ(SeekBlockOffset(c.block, c.offset, position), c.result);
        EXPECT_EQ(position, c.position);
    }
}

TEST_F(BlockCacheTest, OutsideTheFileIsNotLoaded) {
    auto file = mor::win::ReadOnlyFile::Open(dir / "five.raw");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(FileSizeOf(*file.value()), uint64_t(kBlocks) * frmCDRead::kSlotBytes);
    for (int64_t b : {int64_t(-1), int64_t(kBlocks), int64_t(100000)}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(cache->GetIndex(b), frmCDRead::kNotLoaded);
        EXPECT_FALSE(cache->tmrLoadData.Enabled());
    }
}

TEST_F(BlockCacheTest, FailedLoadsGiveTenOnceThenAnEmptyCache) {
    struct Case {
        const char* name;
        mor::win::SysCallFault fault;
    };
    const Case cases[] = {
        {"a read error", {SysCall::Pread, 3, 5 /* EIO */, -1, 1}},
        {"a short read", {SysCall::Pread, 3, 0, 0, 1}},
        {"a short last piece", {SysCall::Pread, 16, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache->InitVars();
        std::string why;
        cache->onLoadError = [&](const std::string& w) { why = w; };
        {
            mor::win::ScopedSysCallFaults faults{c.fault};
            EXPECT_EQ(cache->GetIndex(0), frmCDRead::kNotLoaded);
        }
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(cache->SlotBlock, (std::array<int64_t, 3>{kEmpty, kEmpty, kEmpty}));
        EXPECT_FALSE(cache->LoadFailed);
        EXPECT_EQ(cache->GetIndex(0), 0);
        EXPECT_EQ(HeldBy(0), 0);
    }
    cache->onLoadError = nullptr;
    // A failed prefetch: the next request gives 10 although its block is in a slot.
    cache->InitVars();
    EXPECT_EQ(cache->GetIndex(0), 0);
    {
        mor::win::ScopedSysCallFaults faults{{SysCall::Pread, 1, 5, -1, 1}};
        Tick();
    }
    EXPECT_EQ(cache->GetIndex(0), frmCDRead::kNotLoaded);
    EXPECT_EQ(cache->SlotBlock, (std::array<int64_t, 3>{kEmpty, kEmpty, kEmpty}));
    EXPECT_EQ(cache->GetIndex(0), 0);
}

TEST_F(BlockCacheTest, CaptionCountsThePiecesAndRequestsDuringALoadLeaveItAlone) {
    EXPECT_EQ(cache->Caption(), "Form1");
    EXPECT_EQ(cache->GetIndex(0), 0);
    std::vector<std::string> captions;
    std::vector<uint8_t> answers;
    std::string shown = cache->Caption();
    // What runs while the loader lets messages run between its pieces.
    scheduler.onPump = [&] {
        if (cache->Caption() != shown) {
            shown = cache->Caption();
            captions.push_back(shown);
        }
        if (cache->Caption() == "5" && answers.empty()) {
            answers.push_back(cache->GetIndex(0)); // cached: served at once
            answers.push_back(cache->GetIndex(3)); // missing: cannot wait for the loader
            EXPECT_EQ(cache->LoadSlot, 2);
            EXPECT_EQ(cache->LoadBlock, 1);
        }
    };
    Tick(); // the prefetch of block 1
    scheduler.onPump = nullptr;
    std::vector<std::string> expected;
    for (int p = 0; p < 16; ++p) {
        expected.push_back(std::to_string(p));
    }
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(answers, (std::vector<uint8_t>{0, frmCDRead::kNotLoaded}));
    EXPECT_EQ(cache->SlotBlock[2], 1);
    EXPECT_EQ(HeldBy(2), 1);
}

TEST_F(BlockCacheTest, WaitEndsWhenTheWindowGoesOrTheFileCloses) {
    struct Case {
        const char* name;
        bool destroy;
    };
    for (const Case c : {Case{"window destroyed", true}, Case{"file closed", false}}) {
        SCOPED_TRACE(c.name);
        if (!cache) {
            SetUp();
        }
        cache->InitVars();
        bool acted = false;
        scheduler.onPump = [this, c, &acted] {
            if (!acted && cache && cache->Caption() == "7") {
                acted = true;
                if (c.destroy) {
                    cache.reset();
                } else {
                    cache->CloseFile();
                }
            }
        };
        frmCDRead* raw = cache.get();
        EXPECT_EQ(raw->GetIndex(2), frmCDRead::kNotLoaded);
        if (!c.destroy) {
            EXPECT_EQ(cache->SlotBlock, (std::array<int64_t, 3>{kEmpty, kEmpty, kEmpty}));
            EXPECT_FALSE(cache->Loading);
            EXPECT_EQ(cache->GetIndex(0), frmCDRead::kNotLoaded); // no file
        }
        scheduler.onPump = nullptr;
    }
}

} // namespace
