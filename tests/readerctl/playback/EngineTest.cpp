// The engine's ticks on virtual time over raw files: the sample tool's sixteen-camera blocks
// and hand-built ones. Forward and back across blocks, the last field repeated, jumps with and
// without an exact field, the single view, a step at a block's end waiting for the block
// cache, a block that cannot be loaded, a picture too long for its buffer or its field, and a
// damaged field.

#include "readerctl/playback/PlaybackRig.h"

#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"
#include "tools/sample-recording/SampleRecording.h"

#include <algorithm>

using namespace mor::readerctl;
using namespace mor::readerctl::test;

namespace {

using Jump = Playback::JumpKind;

// Six blocks of format 0x10, each two rounds of cameras 0-3 (eight fields).
std::vector<std::vector<uint8_t>> SixBlocks() {
    // Each block gets its own number b, and its eight fields run through cameras 0 to 3 twice, so
    // field h belongs to camera h % 4. The expected cameras in the tests below rest on that.
    std::vector<std::vector<uint8_t>> blocks;
    for (uint32_t b = 0; b < 6; ++b) {
        blocks.push_back(BuildBlock(0x10, b, Rounds(4, 2)));
    }
    return blocks;
}

// Reduces the recorded draws to (block, field) pairs in drawing order, so that a whole run can be
// compared with one list.
std::vector<std::pair<int32_t, int32_t>> Positions(const std::vector<Drawn>& drawn) {
    std::vector<std::pair<int32_t, int32_t>> at;
    for (const Drawn& d : drawn) {
        at.emplace_back(d.block, d.field);
    }
    return at;
}

class EngineTest : public PlaybackRig {
protected:
    // The file is written anew for each test, but not opened. A test opens it itself, or alters a
    // copy of the blocks and writes that under another name.
    void SetUp() override {
        PlaybackRig::SetUp();
        sixBlocks = Temp("six-blocks.raw");
        WriteBlocks(sixBlocks, SixBlocks());
    }
    std::filesystem::path sixBlocks;
};

// The file holds 6 blocks of 8 fields, 48 pictures. Waiting for 50 draws therefore takes play two
// ticks past the end, where it must neither stop nor wrap to block 0.
TEST_F(EngineTest, ForwardAcrossBlocksThenTheLastFieldAgainThenBack) {
    ASSERT_EQ(Open(sixBlocks), 0);
    // Opening leaves rows of its own. They are dropped here so that the exact lists below hold
    // only what play sends.
    control.events.rows.clear();
    ASSERT_TRUE(Run(107).ok());
    TickUntil([&] { return control.screen.drawn.size() == 50; });

    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int32_t b = 0; b < 6; ++b) {
        for (int32_t h = 0; h < 8; ++h) {
            expected.emplace_back(b, h);
        }
    }
    // At the end of the file the last field is shown again at every tick.
    expected.emplace_back(5, 7);
    expected.emplace_back(5, 7);
    EXPECT_EQ(Positions(control.screen.drawn), expected);
    EXPECT_EQ(control.screen.DrawnCameras().front(), 0);
    // Draw 5 is field 5 of block 0, and 5 % 4 gives camera 1.
    EXPECT_EQ(control.screen.DrawnCameras()[5], 1);
    std::vector<row::New2MBBlockLoaded> loaded;
    // The list starts at 1 because block 0 is already in hand when play begins and gives no row
    // after the clear.
    for (int32_t b = 1; b < 6; ++b) {
        loaded.push_back({b, 0, 0});
    }
    EXPECT_EQ(control.events.Of<row::New2MBBlockLoaded>(), loaded);
    EXPECT_EQ(control.events.Of<row::GenericCommand>(), std::vector<row::GenericCommand>{{3}});

    control.screen.drawn.clear();
    ASSERT_TRUE(Run(108).ok());
    TickUntil([&] { return control.screen.drawn.size() == 49; });
    // Reversed, the list starts with (5, 7) three times: the field itself and its two repeats.
    // Back play starts from that field without showing it again, so all three go. That leaves 47
    // positions, from (5, 6) to (0, 0), and the two repeats at the start make the 49 draws waited
    // for.
    std::reverse(expected.begin(), expected.end());
    expected.erase(expected.begin(), expected.begin() + 3); // from (5, 6) back
    expected.emplace_back(0, 0);                            // at the start the first field again
    expected.emplace_back(0, 0);
    EXPECT_EQ(Positions(control.screen.drawn), expected);
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(EngineTest, JumpsToABlockEdgeOrAnExactField) {
    struct Case {
        const char* name;
        bool forward;
        int32_t block, field;
        Jump kind;
        std::pair<int32_t, int32_t> shown;
        bool loadsBlock;
    };
    // For a block edge the field number passed in does not count: 3 going forward still shows
    // field 0, and 2 going back still shows field 7. An exact field must come out the same in
    // either direction, with no step added before it is shown.
    const Case cases[] = {
        {"forward to a block's edge: its first field", true, 4, 3, Jump::BlockEdge, {4, 0}, true},
        {"forward to field 7 of another block: kept through the load",
         true,
         3,
         7,
         Jump::ExactField,
         {3, 7},
         true},
        {"forward to field 5 of the block in hand: no load",
         true,
         0,
         5,
         Jump::ExactField,
         {0, 5},
         false},
        {"back to a block's edge: its last field", false, 3, 2, Jump::BlockEdge, {3, 7}, true},
        {"back to field 2 of another block: that field, not the one after",
         false,
         1,
         2,
         Jump::ExactField,
         {1, 2},
         true},
        {"back to field 4 of the block in hand", false, 0, 4, Jump::ExactField, {0, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening again puts block 0 back in hand for each case, which is what makes a jump to
        // block 0 the one that needs no load.
        ASSERT_EQ(Open(sixBlocks), 0);
        control.screen.drawn.clear();
        control.events.rows.clear();
        // The jump is set before play starts, and the direction comes from the command after it.
        // The wait ends at the first picture, so the count of loaded blocks covers the jump alone
        // and not the play that would follow.
        playback->JumpTo(c.block, c.field, c.kind);
        ASSERT_TRUE(Run(c.forward ? 107 : 108).ok());
        TickUntil([&] { return !control.screen.drawn.empty(); });
        ASSERT_FALSE(control.screen.drawn.empty());
        EXPECT_EQ(Positions(control.screen.drawn).front(), c.shown);
        EXPECT_EQ(control.events.Of<row::New2MBBlockLoaded>().size(), c.loadsBlock ? 1u : 0u);
        // The jump lays the screens out again in the mode on the screen.
        EXPECT_EQ(control.screen.layouts.back(), 30);
    }
}

// In blocks 0 and 2 camera 2 has fields 2 and 6. Block 1 has none, so play must pass through it
// without drawing and without stopping, and go from (0, 6) straight to (2, 2).
TEST_F(EngineTest, TheSingleViewSkipsOtherCamerasAndBlocksWithoutItsCamera) {
    // Block 1 holds no field of camera 2.
    std::vector<FieldPlan> without2 = {{0}, {1}, {3}, {0}, {1}, {3}};
    const auto path = Temp("single-view.raw");
    WriteBlocks(path, {BuildBlock(0x10, 0, Rounds(4, 2)), BuildBlock(0x10, 1, without2),
                       BuildBlock(0x10, 2, Rounds(4, 2))});
    ASSERT_EQ(Open(path), 0);
    control.screen.Layout().SingleView = 1;
    control.stored["PlayCamera"] = mor::com::Variant::Byte(2);
    ASSERT_TRUE(Run(107).ok());
    TickUntil([&] { return control.screen.drawn.size() == 4; });
    EXPECT_EQ(Positions(control.screen.drawn),
              (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, 6}, {2, 2}, {2, 6}}));
    for (const Drawn& d : control.screen.drawn) {
        EXPECT_EQ(d.camera, 2);
        // The single view has one cell, so camera 2 is drawn in cell 0 and not in a cell of its
        // own number.
        EXPECT_EQ(d.cell, 0);
    }
}

// Going back from (5, 0) enters block 4 at its end. Fields 7 and 6 belong to cameras 3 and 2,
// which have no cell, so the first field that can be shown is 5, of camera 1. Stopping at field 7
// just because it is the block's last would show nothing.
TEST_F(EngineTest, BackFromField0OfBlock5ShowsTheLastShownFieldOfBlock4) {
    control.screen.ShowCameras(2); // cameras 2 and 3 have no cell
    ASSERT_EQ(Open(sixBlocks), 0);
    playback->JumpTo(5, 0, Jump::ExactField);
    ASSERT_TRUE(Run(107).ok());
    TickUntil([&] { return control.screen.drawn.size() == 1; });
    ASSERT_EQ(Positions(control.screen.drawn).back(), (std::pair<int32_t, int32_t>{5, 0}));
    ASSERT_TRUE(Run(108).ok());
    TickUntil([&] { return control.screen.drawn.size() == 2; });
    EXPECT_EQ(Positions(control.screen.drawn).back(), (std::pair<int32_t, int32_t>{4, 5}));
    EXPECT_EQ(control.screen.drawn.back().camera, 1);
    EXPECT_EQ(control.screen.drawn.back().cell, 1);
}

// EngineTick is called directly here, so the virtual clock stands still and the cache's timer
// cannot run. Twelve ticks are four more than block 0 has fields. Those four must leave the
// position alone, or the picture after the load would not be (1, 0).
TEST_F(EngineTest, AStepAtABlocksEndWaitsWhileTheCacheLoads) {
    ASSERT_EQ(Open(sixBlocks), 0);
    control.events.rows.clear();
    ASSERT_TRUE(Run(107).ok());
    // No time passes: the cache still reads block 1, but the steps inside block 0 go on.
    for (int i = 0; i < 12; ++i) {
        playback->EngineTick();
    }
    EXPECT_EQ(control.screen.drawn.size(), 8u);
    EXPECT_TRUE(control.events.Of<row::New2MBBlockLoaded>().empty());
    // Moving the clock lets the cache finish block 1. One more tick then takes the step that was
    // waiting.
    scheduler.Advance(std::chrono::milliseconds(200));
    playback->EngineTick();
    ASSERT_EQ(control.screen.drawn.size(), 9u);
    EXPECT_EQ(Positions(control.screen.drawn).back(), (std::pair<int32_t, int32_t>{1, 0}));
}

TEST_F(EngineTest, ABlockThatCannotBeLoadedEndsPlayWith6382) {
    auto blocks = SixBlocks();
    // Block 0 stays whole, so play shows its 8 fields before it meets the zeroed block. The
    // failure therefore comes in the middle of play and not while opening.
    std::fill(blocks[1].begin(), blocks[1].end(), uint8_t(0)); // no block information
    const auto path = Temp("bad-block.raw");
    WriteBlocks(path, blocks);
    ASSERT_EQ(Open(path), 0);
    control.events.rows.clear();
    ASSERT_TRUE(Run(107).ok());
    TickUntil([&] { return !CurrentPlay().playing; });
    EXPECT_EQ(control.screen.drawn.size(), 8u);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, GetResText(6382));
    EXPECT_EQ(prompts.Messages()[0].caption, GetResText(6394));
    // Command 3 comes with the start of play, as in the forward test, and 11 with its forced end.
    // The order matters: 11 must come last.
    EXPECT_EQ(control.events.Of<row::GenericCommand>(),
              (std::vector<row::GenericCommand>{{3}, {11}}));
    EXPECT_FALSE(control.Source().open);
    EXPECT_EQ(playback->RecordedFileHandle, nullptr);
    // The file must be opened again: later ticks find nothing to do.
    Ticks(20);
    EXPECT_EQ(control.screen.drawn.size(), 8u);
    EXPECT_EQ(prompts.Messages().size(), 1u);
}

TEST_F(EngineTest, APictureLongerThanItsBufferOrItsFieldIsAReadError) {
    struct Case {
        const char* name;
        uint32_t extraWords; // added to field 1's length in its header
        const char* why;
    };
    const Case cases[] = {
        {"longer than the 60,001-byte picture buffer", 15'001, "picture buffer"},
        {"running into the next field", 128, "runs into the next field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto blocks = SixBlocks();
        // The length stands 12 bytes into the field's header, big-endian, counted in words of 4
        // bytes. A case value above 10,000 replaces it and a smaller one is added to it. So 15,001
        // words make 60,004 bytes, just over the buffer's 60,001, while 128 words reach 512 bytes
        // too far.
        const size_t at = FieldOffset(blocks[0], 1);
        const uint32_t words = kelvadi::be32(&blocks[0][at + 12]);
        kelvadi::put_be32(&blocks[0][at + 12],
                          c.extraWords > 10'000 ? c.extraWords : words + c.extraWords);
        const auto path = Temp("long-picture.raw");
        WriteBlocks(path, blocks);
        warnings.clear();
        control.screen.drawn.clear();
        ASSERT_EQ(Open(path), 0);
        // The prompts are kept from one case to the next, so the new message is counted from here.
        const size_t messages = prompts.Messages().size();
        ASSERT_TRUE(Run(107).ok());
        TickUntil([&] { return !CurrentPlay().playing; }, 50);
        EXPECT_EQ(control.screen.drawn.size(), 1u); // field 0 only
        EXPECT_EQ(prompts.Messages().size(), messages + 1);
        EXPECT_FALSE(control.Source().open);
        bool told = false;
        for (const std::string& w : warnings) {
            // Both cases end play in the same way. Only the warning's text tells which of the two
            // checks refused the picture.
            told = told || w.find(c.why) != std::string::npos;
        }
        EXPECT_TRUE(told);
    }
}

TEST_F(EngineTest, ADamagedFieldIsNotDrawnAndToldOncePerSource) {
    auto blocks = SixBlocks();
    for (size_t h : {1, 2}) {
        const size_t at = FieldOffset(blocks[0], h);
        const uint32_t words = kelvadi::be32(&blocks[0][at + 12]);
        // The length in words times 4 gives the field's end, so this byte is the last but one.
        // Header and length stay intact: the field is still found and its successor too, and only
        // the decoding of its picture fails.
        blocks[0][at + 4 * words - 2] ^= 0x5A; // inside the last section
    }
    const auto path = Temp("damaged.raw");
    WriteBlocks(path, blocks);
    for (int opened = 1; opened <= 2; ++opened) {
        SCOPED_TRACE(opened);
        control.screen.drawn.clear();
        ASSERT_EQ(Open(path), 0);
        ASSERT_TRUE(Run(107).ok());
        TickUntil([&] { return control.screen.drawn.size() == 8; });
        std::vector<bool> refused;
        for (const Drawn& d : control.screen.drawn) {
            refused.push_back(d.refused);
        }
        EXPECT_EQ(refused,
                  (std::vector<bool>{false, true, true, false, false, false, false, false}));
        // Play goes on; the container hears it once for each opened source.
        EXPECT_TRUE(CurrentPlay().playing);
        // The events are not cleared between the two openings, so the count is 1 after the first
        // and 2 after the second, although two fields are damaged in each run.
        EXPECT_EQ(control.events.Of<row::DisplayMessage>().size(), size_t(opened));
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

class SampleEngineTest : public PlaybackRig {
protected:
    // The recording is written once and shared by the suite's tests, which must only read it. One
    // second a block with 16 cameras gives 16 fields a block, so 48 fields mean three blocks.
    static void SetUpTestSuite() {
        sample = std::make_unique<ScopedTempDir>();
        samplerecording::Options options;
        options.folder = sample->path();
        options.seed = 5;
        options.secondsPerBlock = 1;
        options.cameras = 16;
        std::string error;
        std::vector<samplerecording::FileWritten> written;
        ASSERT_TRUE(samplerecording::WriteSampleRecording(options, error, &written)) << error;
        ASSERT_EQ(written.size(), 3u);
        EXPECT_EQ(written[0].fields, 48);
        EXPECT_EQ(written[1].fields, 48);
    }
    static void TearDownTestSuite() { sample.reset(); }
    static inline std::unique_ptr<ScopedTempDir> sample;
};

TEST_F(SampleEngineTest, SixteenCamerasInEveryBlockOfEachFormat) {
    ASSERT_EQ(Open(sample->path() / samplerecording::kRawFile), 0);
    control.stored["WaveletInfoEnable"] = mor::com::Variant::Boolean(true);
    ASSERT_TRUE(Run(154, 1).ok());
    control.events.rows.clear();
    ASSERT_TRUE(Run(107).ok());
    TickUntil([&] { return control.screen.drawn.size() == 48; });
    ASSERT_EQ(control.screen.drawn.size(), 48u);
    // Draw 17, for example, is block 17 / 16 = 1 and camera 17 % 16 = 1. A skipped or repeated
    // field would shift the rows after it.
    for (size_t i = 0; i < 48; ++i) {
        SCOPED_TRACE(i);
        const Drawn& d = control.screen.drawn[i];
        EXPECT_FALSE(d.refused);
        EXPECT_EQ(d.camera, int(i % 16));
        EXPECT_EQ(d.cell, int(i % 16));
        EXPECT_EQ(d.block, int32_t(i / 16));
    }
    const auto infos = control.events.Of<row::WaveletInfo>();
    ASSERT_EQ(infos.size(), 48u);
    EXPECT_EQ(infos[17].cameraNumber, 1);
    EXPECT_EQ(infos[17].blockNumber, 1);
    EXPECT_EQ(infos[17].fieldNumber, 1);
    EXPECT_EQ(infos[0].cameraTitle, samplerecording::CameraTitle(0));
    // The till's text of camera 2 (formats 0x30 and 0x10), with the time of its field.
    const auto texts = control.events.Of<row::GenericStringCommand>();
    // The plan is worked out again from the seed, seconds and cameras given to the writer. These
    // three numbers must stay equal to the options in the suite's set-up, or the expected time no
    // longer fits the file.
    const uint32_t time0 = samplerecording::RawPlan(5, 1, 16)[0].baseTime;
    ASSERT_EQ(texts.size(), 2u);
    // The text counts cameras from 1 and the rows from 0, so "Cam 2" and infos[1] are the same
    // camera.
    EXPECT_EQ(texts[0],
              (row::GenericStringCommand{4, "Cam 2:> " + samplerecording::TillText(time0)}));
    EXPECT_EQ(infos[1].atmTextString, samplerecording::TillText(time0));
    // The time in the general date form every caller of the control shows.
    EXPECT_EQ(infos[1].timeStamp, GeneralDateText(time0));
    // Event letters: camera 3's motion in every block.
    EXPECT_EQ(control.screen.eventFlags[2], (std::pair<int, int>{2, 2}));
}

} // namespace
