// Raw-file play with sound, on a recording wave device that keeps every buffer until the test
// hands it back: pictures paced by the sound queued (kinds 32 and 16), shown at once after a
// jump, pacing off after four silent fields, kind 48's sound before its picture and the fields
// of cameras without sound shown as well, the buffers in
// use for the recent chunk sizes, and a field step that does not wait for sound.

#include "readerctl/playback/PlaybackRig.h"

using namespace mor::readerctl;
using namespace mor::readerctl::test;

namespace {

class AudioPacingTest : public PlaybackRig {
protected:
    void SetUp() override {
        PlaybackRig::SetUp();
        CreateAudio();
        // The device plays whatever is queued at once.
        beforeTick = [this] { device->Finish(int(device->Pending().size())); };
    }
    std::vector<int32_t> DrawnFields() const {
        std::vector<int32_t> fields;
        for (const Drawn& d : control.screen.drawn) {
            fields.push_back(d.field);
        }
        return fields;
    }
};

TEST_F(AudioPacingTest, Kind32ChunksOf100MsShowEachFourthFieldAndAJumpShowsAtOnce) {
    // 800 mu-law bytes a field: 1,600 bytes of samples, 100 ms.
    const auto path = Temp("kind32-sound.raw");
    WriteBlocks(path, {BuildBlock(0x20, 0, Rounds(8, 1, 800))});
    struct Case {
        const char* name;
        bool jumpFirst;
        std::vector<int32_t> shown;
    };
    const Case cases[] = {
        {"paced: the first count above 300 ms", false, {3, 7}},
        {"after a jump the first field at once", true, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(path), 0);
        control.screen.drawn.clear();
        const int writes = device->Writes();
        if (c.jumpFirst) {
            ASSERT_TRUE(RunFor(CommandSource::RawFile, 1, 0).ok());
        }
        ASSERT_TRUE(Run(107).ok());
        TickUntil([&] { return device->Writes() - writes == 8; });
        EXPECT_EQ(DrawnFields(), c.shown);
        // 1,600 bytes of samples for each field's 800 mu-law bytes.
        EXPECT_EQ(device->Written().size() % 1600, 0u);
    }
}

TEST_F(AudioPacingTest, FourSilentFieldsStopPacingUntilSoundComes) {
    std::vector<FieldPlan> plan = {{0, 800}, {1}, {2}, {3}, {4}, {5}, {6, 800}, {7}};
    const auto path = Temp("silence.raw");
    WriteBlocks(path, {BuildBlock(0x20, 0, plan)});
    ASSERT_EQ(Open(path), 0);
    ASSERT_TRUE(Run(107).ok());
    TickUntil([&] { return CurrentPlay().fieldIndex == 7; });
    EXPECT_EQ(DrawnFields(), (std::vector<int32_t>{4, 5}));
}

TEST_F(AudioPacingTest, Kind48QueuesEachFieldsSoundBeforeItsPicture) {
    std::vector<FieldPlan> plan;
    for (int i = 0; i < 3; ++i) {
        plan.push_back({0, 400});
        plan.push_back({1});
    }
    const auto path = Temp("kind48-sound.raw");
    WriteBlocks(path, {BuildBlock(0x30, 0, plan)});
    struct Case {
        const char* name;
        int playCamera; // -1: every camera has a cell
        std::vector<int32_t> shown;
        std::vector<int> writesBefore;
    };
    const Case cases[] = {
        {"every camera's fields shown, each field's sound queued before its picture",
         -1,
         {0, 1, 2},
         {1, 1, 2}},
        {"while a chunk waits for its picture, the next field that may be shown",
         1,
         {1, 3, 5},
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control.screen.ShowCameras(16);
        ASSERT_EQ(Open(path), 0);
        if (c.playCamera >= 0) {
            control.screen.Layout().SingleView = 1;
            control.stored["PlayCamera"] = mor::com::Variant::Byte(uint8_t(c.playCamera));
        }
        const int writes = device->Writes();
        control.screen.drawn.clear();
        ASSERT_TRUE(Run(107).ok());
        TickUntil([&] { return control.screen.drawn.size() == 3; }, 40);
        EXPECT_EQ(DrawnFields(), c.shown);
        std::vector<int> before;
        for (const Drawn& d : control.screen.drawn) {
            before.push_back(d.soundWrites - writes);
        }
        EXPECT_EQ(before, c.writesBefore);
        EXPECT_EQ(CurrentAudio().audio->NumberOfBuffers(), 2);
    }
}

TEST_F(AudioPacingTest, NoFreeBufferHoldsPlayButNotAFieldStep) {
    const auto path = Temp("held.raw");
    WriteBlocks(path, {BuildBlock(0x20, 0, Rounds(8, 1, 8000))});
    beforeTick = nullptr; // nothing is played: the buffers stay full
    ASSERT_EQ(Open(path), 0);
    CurrentAudio().audio->SetNumberOfBuffers(1);
    ASSERT_TRUE(Run(107).ok());
    Ticks(5);
    // A second of sound a field: two buffers in use, both queued, then none is free.
    const int32_t held = CurrentPlay().fieldIndex;
    EXPECT_EQ(held, 1);
    EXPECT_EQ(device->Pending().size(), 2u);
    Ticks(5);
    EXPECT_EQ(CurrentPlay().fieldIndex, held);
    // A field step drops the queued sound and shows the next field at once.
    playback->Field_Advance();
    EXPECT_TRUE(CurrentAudio().hold);
    Ticks(1);
    EXPECT_EQ(CurrentPlay().fieldIndex, held + 1);
    EXPECT_FALSE(CurrentPlay().playing);
    ASSERT_FALSE(control.screen.drawn.empty());
    EXPECT_EQ(control.screen.drawn.back().field, held + 1);
}

TEST_F(AudioPacingTest, AdaptAudioBuffersKeepsAbout500MsQueued) {
    struct Case {
        const char* name;
        int32_t chunkBytes;
        int buffers;
    };
    const Case cases[] = {
        {"500 ms chunks: the least, 2", 8000, 2},
        {"100 ms chunks: 5", 1600, 5},
        {"10 ms chunks: the most, 30", 160, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 5; ++i) {
            playback->AdaptAudioBuffers(c.chunkBytes);
        }
        EXPECT_EQ(CurrentAudio().audio->NumberOfBuffers(), c.buffers);
    }
}

TEST_F(AudioPacingTest, TheAudioSwitchAndEnableAudio) {
    const auto path = Temp("switch.raw");
    WriteBlocks(path, {BuildBlock(0x20, 0, Rounds(8, 1, 800))});
    ASSERT_EQ(Open(path), 0);
    beforeTick = nullptr;
    ASSERT_TRUE(Run(107).ok());
    Ticks(2);
    ASSERT_FALSE(device->Pending().empty());
    // Off: the sound stops at once and play is no longer paced.
    ASSERT_TRUE(Run(176, 0).ok());
    EXPECT_TRUE(CurrentAudio().off);
    EXPECT_TRUE(device->Pending().empty());
    control.screen.drawn.clear();
    Ticks(3);
    EXPECT_EQ(control.screen.drawn.size(), 3u);
    ASSERT_TRUE(Run(176, 1).ok());
    EXPECT_FALSE(CurrentAudio().off);

    LibraryAudio::EnableAudio(1); // not -1: recorded sound still plays
    EXPECT_TRUE(LibraryAudio::Available());
    LibraryAudio::EnableAudio(0);
    EXPECT_FALSE(LibraryAudio::Available());
    EXPECT_TRUE(CurrentAudio().hold);
    EXPECT_EQ(CurrentAudio().enabled, 0);
}

} // namespace
