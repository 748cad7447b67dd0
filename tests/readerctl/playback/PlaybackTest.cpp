// Playback as a subsystem sees the control, through a fake ControlContext: opening the sample
// raw file, its rows of the generic commands, and the library's state back to its defaults.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/FakeControlContext.h"

#include "platform/afx/ScriptedPrompts.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/clsAudio.h"
#include "readerctl/playback/Playback.h"
#include "tools/sample-recording/SampleRecording.h"

#include <gtest/gtest.h>

using namespace mor::readerctl;
using namespace mor::readerctl::test;

namespace {

// Writes a three-block sample recording for each test and drives a Playback against a
// FakeControlContext. Results are read in two places: what the fake recorded (event rows, notices,
// stored values, titles) and the library's shared state behind CurrentPlay, CurrentSource and the
// like. Commands go through RunHandler, which picks the row for a command and a source kind, so
// one number can be tried for a file and for a unit. The shared state outlives a fixture, so it is
// reset before and after each test.
class PlaybackTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        ResetLibraryStateForTests();
        mor::afx::test::EnsureQtApp();
        samplerecording::Options options;
        options.folder = root.path();
        options.seed = 3;
        // With these options the recording has three blocks, 0 to 2, which the position cases
        // below count on.
        options.secondsPerBlock = 1;
        std::string error;
        ASSERT_TRUE(samplerecording::WriteSampleRecording(options, error)) << error;
    }
    void TearDown() override {
        // The file is closed first, while the shared state and the folder it lies in are still in
        // place.
        playback.CloseRawFile();
        ResetLibraryStateForTests();
        DriveRootTest::TearDown();
    }
    // Takes the first row that matches both command and source, and passes 0 and an empty value
    // for the other parameters. No match gives an error result, which ok() reports just like a
    // refused parameter.
    mor::Result<int32_t> RunHandler(int16_t command, CommandSource source, int32_t param1) {
        for (SourceHandler& handler : playback.SourceCommands()) {
            if (handler.command == command && handler.source == source) {
                return handler.act(control, CommandCall{command, param1, 0, {}});
            }
        }
        return mor::MakeError("no handler");
    }

    mor::afx::ScriptedPrompts prompts;
    FakeControlContext control;
    Playback playback{control};
};

TEST_F(PlaybackTest, OpensTheSampleThroughItsContext) {
    ASSERT_EQ(playback.OpenRawFile((root.path() / "sample.raw").string()), 0);
    EXPECT_EQ(control.events.rows,
              (std::vector<EventRow>{row::GenericCommand{1}, row::New2MBBlockLoaded{0, 0, 2},
                                     row::GenericStringDataCommand{3, "", 48, 0, 0}}));
    EXPECT_EQ(control.notices, (std::vector<std::string>{"Full_Screen_Mode", "Multi_Screen_Mode"}));
    EXPECT_EQ(control.stored["Multi_Screen_Mode"], Variant::Integer(30));
    EXPECT_EQ(control.display.layouts, (std::vector<int>{30}));
    EXPECT_EQ(CurrentDisplay().fullScreenSizeCode, 1);
    EXPECT_EQ(control.closed, (std::vector<std::string>{"frmDiskView", "frmSearchResults"}));
    EXPECT_EQ(control.titles[0], samplerecording::CameraTitle(0));
    const SourceState& source = control.Source();
    EXPECT_TRUE(source.open);
    EXPECT_EQ(source.diskMap, DiskMapSource::RawFile);
    EXPECT_EQ(source.unitKind, '0');
    EXPECT_EQ(CurrentPlay().blockCount, 3);
    EXPECT_TRUE(prompts.Messages().empty());
}

// The cases share one open file and run in order, so each starts from the target the one before
// left: the failing last case expects block 2 because the case above it set that.
TEST_F(PlaybackTest, PositionRowsOfTheOpenFile) {
    ASSERT_EQ(playback.OpenRawFile((root.path() / "sample.raw").string()), 0);
    control.events.rows.clear();
    struct Case {
        const char* name;
        int16_t command;
        int32_t param1;
        bool ok;
        int32_t targetBlock;
        size_t events;
    };
    // The position of command 123 runs from 0 to 65535 over the three blocks: 21845 is exactly a
    // third, so block 1; 65535 would give block 3, one past the end, so the last block, 2, is
    // expected.
    const Case cases[] = {
        {"1 below the file", 1, -1, true, 0, 0},
        {"1 at the last block", 1, 2, true, 2, 0},
        {"123 at a third: one block", 123, 21845, true, 1, 3},
        {"123 at the end: the last block", 123, 65535, true, 2, 3},
        {"123 below 0 fails", 123, -1, false, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Drops the rows of the opening and of the case before, so the size below counts this case
        // alone.
        control.events.rows.clear();
        mor::Result<int32_t> result = RunHandler(k.command, CommandSource::RawFile, k.param1);
        EXPECT_EQ(result.ok(), k.ok);
        EXPECT_EQ(CurrentPlay().targetBlock, k.targetBlock);
        EXPECT_EQ(control.events.rows.size(), k.events);
    }
    // Opening again leaves no jump of the file before.
    ASSERT_TRUE(CurrentPlay().jumpPending);
    ASSERT_EQ(playback.OpenRawFile((root.path() / "sample.raw").string()), 0);
    EXPECT_FALSE(CurrentPlay().jumpPending);
}

// Custom 1 on a unit's disk names an entry of its disk map: play asks for the unit's own number
// of that block. An entry outside the map changes nothing, as for files.
TEST_F(PlaybackTest, AnEntryOfTheUnitsDiskMapIsItsOwnBlockNumber) {
    Tables().DiskBlockTable = {{.blockNumber = 700}, {.blockNumber = 12}, {.blockNumber = 9001}};
    struct Case {
        const char* name;
        int32_t entry;
        int32_t targetBlock;
        int32_t targetField;
    };
    // An entry from 0 to 2 sets the field to 0; one outside leaves 5 and 7 alone, though the
    // command still reports success.
    const Case cases[] = {
        {"the last entry", 2, 9001, 0},
        {"the first entry", 0, 700, 0},
        {"past the map: the jump asked before stays", 3, 5, 7},
        {"below the map", -1, 5, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        playback.JumpTo(5, 7, Playback::JumpKind::ExactField); // the jump asked for before
        mor::Result<int32_t> result = RunHandler(1, CommandSource::Unit, k.entry);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(CurrentPlay().targetBlock, k.targetBlock);
        EXPECT_EQ(CurrentPlay().targetField, k.targetField);
        EXPECT_TRUE(CurrentPlay().jumpPending);
    }
    Tables().DiskBlockTable.clear();
}

// An alarm connect prepares the alarm's field; the first disk-map jump of a several-disk unit
// keeps it, once; other kinds take the entry at once.
TEST_F(PlaybackTest, TheAlarmTargetIsKeptOnceByASeveralDiskUnit) {
    Tables().DiskBlockTable = {{.blockNumber = 700}, {.blockNumber = 12}};
    struct Case {
        uint8_t kind;
        int32_t firstTarget; // after the first jump to entry 1
    };
    // For 'P' the first jump to entry 1 stays at block 300, field 4; for '@' the same jump goes to
    // block 12, field 0.
    const Case cases[] = {{'P', 300}, {'p', 300}, {'!', 300}, {'@', 12}, {0, 12}, {'D', 12}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        SourceState source = control.Source();
        source.unitKind = k.kind;
        control.SetSource(source);
        playback.PrepareAlarmTarget(300, 4);
        ASSERT_TRUE(RunHandler(1, CommandSource::Unit, 1).ok());
        EXPECT_EQ(CurrentPlay().targetBlock, k.firstTarget);
        EXPECT_EQ(CurrentPlay().targetField, k.firstTarget == 300 ? 4 : 0);
        EXPECT_TRUE(CurrentPlay().jumpPending);
        // Entry 0 this time: 700 can come neither from the alarm target nor from the first jump,
        // so it proves that the second jump was taken.
        ASSERT_TRUE(RunHandler(1, CommandSource::Unit, 0).ok());
        EXPECT_EQ(CurrentPlay().targetBlock, 700) << "the target is kept once only";
        EXPECT_FALSE(CurrentPlay().keepAlarmTarget);
    }
    Tables().DiskBlockTable.clear();
}

TEST_F(PlaybackTest, ResetLibraryStateForTestsRestoresEveryDefault) {
    ASSERT_EQ(playback.OpenRawFile((root.path() / "sample.raw").string()), 0);
    control.display.InitArrays();
    control.display.SetDisplayFormat(24);
    control.unitLink.ResetOptions();
    LibraryAudio::Create(control);
    ASSERT_TRUE(CurrentAudio().available);
    // Audio is shut down while its object still exists; after the reset the pointer is null.
    CurrentAudio().audio->Terminate_Audio();

    // Playback has not been told to close yet: TearDown calls CloseRawFile after this reset, on
    // state that is already back at its defaults.
    ResetLibraryStateForTests();
    EXPECT_FALSE(CurrentSource().open);
    EXPECT_EQ(CurrentSource().diskMap, DiskMapSource::None);
    EXPECT_EQ(CurrentPlay().blockCount, 0);
    EXPECT_TRUE(CurrentDisplay().camMap[0].empty());
    EXPECT_EQ(CurrentDisplay().bytesPerPixel, 0);
    EXPECT_FALSE(CurrentLink().slowLink);
    EXPECT_EQ(CurrentLink().engineBaseInterval, 0);
    EXPECT_EQ(CurrentAudio().audio, nullptr);
}

} // namespace
