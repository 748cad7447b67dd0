// The play controls and playback's rows of the generic commands, as tables: the play events,
// pause and resume, stop back to block 0, field steps, the camera of the single view, the
// engine's interval, and the server-mode play loop of a local file ended each way.

#include "readerctl/playback/PlaybackRig.h"

#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/SharedTables.h"

#include <functional>

using namespace mor::readerctl;
using namespace mor::readerctl::test;

namespace {

// Each test gets two raw files. The first holds three blocks of eight fields, cameras 0 to 3 in
// turn and twice over, so one pass over it is 24 fields; the second holds only block 0. Neither is
// opened here, so a test can also run with nothing open.
class PlayControlsTest : public PlaybackRig {
protected:
    void SetUp() override {
        PlaybackRig::SetUp();
        file = Temp("controls.raw");
        other = Temp("controls-other.raw");
        std::vector<std::vector<uint8_t>> blocks;
        for (uint32_t b = 0; b < 3; ++b) {
            blocks.push_back(BuildBlock(0x10, b, Rounds(4, 2)));
        }
        WriteBlocks(file, blocks);
        WriteBlocks(other, {blocks[0]});
    }
    // Gives the generic command events in the order raised and leaves out rows of other types.
    // Comparing the whole list therefore checks the order and that no extra command came, provided
    // the test empties events.rows before the step it looks at.
    std::vector<int16_t> Commands() const {
        std::vector<int16_t> numbers;
        for (const auto& e : control.events.Of<row::GenericCommand>()) {
            numbers.push_back(e.command);
        }
        return numbers;
    }
    std::filesystem::path file, other;
};

TEST_F(PlayControlsTest, PlayCommandsRaiseTheirEventsAndSetTheDirection) {
    struct Case {
        const char* name;
        int16_t command;
        int32_t fast;
        int16_t event;
        uint8_t direction;
    };
    // param1 carries the pace and ends up in fastPlay as given. The file plays on from row to row,
    // so the later rows also cover a change of pace or direction without a stop between.
    const Case cases[] = {
        {"Play", 107, 0, 3, 1},
        {"Fast_Forward", 107, 2, 5, 1},
        {"Reverse_Play", 108, 0, 4, 0},
        {"Rewind: the same pace as Reverse_Play", 108, 2, 6, 0},
    };
    ASSERT_EQ(Open(file), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the events of the open and of the row before, so exactly one command event is
        // accepted below.
        control.events.rows.clear();
        ASSERT_TRUE(Run(c.command, c.fast).ok());
        EXPECT_EQ(Commands(), std::vector<int16_t>{c.event});
        EXPECT_EQ(CurrentPlay().playDirection, c.direction);
        EXPECT_EQ(CurrentPlay().fastPlay, c.fast);
        EXPECT_TRUE(CurrentPlay().playing);
    }
}

// Pause() is a toggle. The first call raises 8 and the second raises 7, and both flags are checked
// each time because playing and paused must swap together.
TEST_F(PlayControlsTest, PauseTwicePausesThenResumes) {
    ASSERT_EQ(Open(file), 0);
    ASSERT_TRUE(Run(107).ok());
    control.events.rows.clear();
    EXPECT_EQ(playback->Pause(), 0);
    EXPECT_FALSE(CurrentPlay().playing);
    EXPECT_TRUE(CurrentPlay().paused);
    EXPECT_EQ(playback->Pause(), 0);
    EXPECT_TRUE(CurrentPlay().playing);
    EXPECT_FALSE(CurrentPlay().paused);
    EXPECT_EQ(Commands(), (std::vector<int16_t>{8, 7}));
}

TEST_F(PlayControlsTest, StopPlayReturnsToTheFirstFieldOfBlock0) {
    ASSERT_EQ(Open(file), 0);
    ASSERT_TRUE(Run(107).ok());
    TickUntil([&] { return CurrentPlay().currentBlock == 2; });
    // Both records are emptied before the stop: the block event must come from the stop itself,
    // and drawn[0] must not be a picture of the first play.
    control.events.rows.clear();
    control.screen.drawn.clear();
    playback->Stop_Play();
    EXPECT_FALSE(CurrentPlay().playing);
    EXPECT_EQ(CurrentPlay().currentBlock, 0);
    EXPECT_EQ(control.events.Of<row::New2MBBlockLoaded>(),
              (std::vector<row::New2MBBlockLoaded>{{0, 0, 0}}));
    // Play again starts at field 0, not after it.
    ASSERT_TRUE(Run(107).ok());
    TickUntil([&] { return !control.screen.drawn.empty(); });
    // TickUntil gives up after 2000 ticks without failing the test, so the list has to be checked
    // before its first entry is read.
    ASSERT_FALSE(control.screen.drawn.empty());
    EXPECT_EQ(control.screen.drawn[0].block, 0);
    EXPECT_EQ(control.screen.drawn[0].field, 0);
}

// One Playback serves all the rows. Each call must leave both flags clear and raise nothing, so no
// row disturbs the next.
TEST_F(PlayControlsTest, NothingOpen) {
    struct Case {
        const char* name;
        std::function<void(Playback&)> call;
    };
    const Case cases[] = {
        {"Stop_Play changes only the play cycle", [](Playback& p) { p.Stop_Play(); }},
        {"Pause", [](Playback& p) { p.Pause(); }},
        {"a field step", [](Playback& p) { p.StepOneField(true); }},
        {"Play", [](Playback& p) { p.StartPlayForward(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call(*playback);
        EXPECT_FALSE(CurrentPlay().playing);
        EXPECT_FALSE(CurrentPlay().paused);
        EXPECT_TRUE(control.events.rows.empty());
    }
}

// The disk view's play cycle runs until the operator plays otherwise: reverse play, a stop and
// a field step end it, forward play (which the cycle itself starts) keeps it.
TEST_F(PlayControlsTest, ReversePlayStopAndStepsEndTheDiskViewsPlayCycle) {
    struct Case {
        const char* name;
        std::function<void()> call;
        bool cycleGoesOn;
    };
    // ASSERT_TRUE returns from the function it stands in. Inside a lambda a failure leaves only
    // the lambda, and the checks after the call still run.
    const Case cases[] = {
        {"Play", [this] { ASSERT_TRUE(Run(107).ok()); }, true},
        {"Reverse_Play", [this] { ASSERT_TRUE(Run(108).ok()); }, false},
        {"Stop_Play", [this] { playback->Stop_Play(); }, false},
        {"Field_Advance", [this] { playback->Field_Advance(); }, false},
        {"Field_Reverse", [this] { playback->Field_Reverse(); }, false},
    };
    ASSERT_EQ(Open(file), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have ended the cycle, so it is set up again each time. Blocks 1 and 2
        // differ from 0, so a call that wiped the range would show.
        DiskView().CyclePlay = true;
        DiskView().CycleStartBlock = 1;
        DiskView().CycleEndBlock = 2;
        c.call();
        EXPECT_EQ(DiskView().CyclePlay, c.cycleGoesOn);
        // The range stays for the view; only the flag says whether it plays.
        EXPECT_EQ(DiskView().CycleStartBlock, 1);
        EXPECT_EQ(DiskView().CycleEndBlock, 2);
    }
    // A control made anew starts without a cycle.
    DiskView().CyclePlay = true;
    // Unlike a stop, this wipes the range as well: CycleEndBlock goes from 2 to 0.
    playback->ResetForInitialize();
    EXPECT_FALSE(DiskView().CyclePlay);
    EXPECT_EQ(DiskView().CycleEndBlock, 0);
}

TEST_F(PlayControlsTest, AFieldStepShowsOneFieldAndStops) {
    ASSERT_EQ(Open(file), 0);
    for (bool forward : {true, true, false}) {
        control.screen.drawn.clear();
        EXPECT_EQ(playback->StepOneField(forward), 0);
        // Several ticks rather than one, so that a step which left play running gets the chance to
        // draw a second field.
        Ticks(5);
        EXPECT_EQ(control.screen.drawn.size(), 1u);
        EXPECT_FALSE(CurrentPlay().playing);
    }
    // The list is emptied at the start of each pass, so entry 0 is the picture of the last step,
    // the backward one.
    EXPECT_EQ(control.screen.drawn[0].field, 0); // fields 0, 1, then 0 again
}

TEST_F(PlayControlsTest, PlayCameraShowsOneCameraAlone) {
    // Set by hand so that the last check can show that a change of camera clears it.
    requests->Set(RequestFlag::CameraMask106);
    // Values outside 0 to 255 must be refused before the screen is touched, which the empty list
    // of layouts proves.
    EXPECT_FALSE(playback->SetPlayCamera(256).ok());
    EXPECT_FALSE(playback->SetPlayCamera(-1).ok());
    EXPECT_TRUE(control.screen.layouts.empty());
    ASSERT_TRUE(playback->SetPlayCamera(2).ok());
    EXPECT_EQ(playback->PlayCamera(), 2);
    EXPECT_EQ(control.screen.Layout().SingleView, 1);
    EXPECT_EQ(control.screen.layouts, std::vector<int>{0});
    EXPECT_EQ(control.notices, std::vector<std::string>{"PlayCamera"});
    EXPECT_FALSE(requests->IsSet(RequestFlag::CameraMask106));
}

TEST_F(PlayControlsTest, RowsOfTheGenericCommands) {
    auto& cells = control.screen.Layout().CellOfCamera;
    // The rig starts with camera 0 in cell 0. The command hides that camera and gives its cell to
    // camera 5.
    ASSERT_TRUE(Run(0, 5).ok());
    EXPECT_EQ(cells[0], kCameraNotShown);
    EXPECT_EQ(cells[5], 0);
    // Puts camera 0 back so that the next call has something to hide. With 40 the call fails, yet
    // the hiding done before the failure remains.
    cells[0] = 0;
    EXPECT_FALSE(Run(0, 40).ok()); // only the first change
    EXPECT_EQ(cells[0], kCameraNotShown);

    ASSERT_TRUE(Run(150, 3).ok());
    EXPECT_EQ(CurrentPlay().fastPlay, 3);
    // The call still returns ok, so the result does not tell a caller that the pace stayed at 3.
    ASSERT_TRUE(Run(150, 300).ok()); // not a byte: unchanged
    EXPECT_EQ(CurrentPlay().fastPlay, 3);
    // param1 works as a flag here: 7 turns the setting on and 0 turns it off.
    ASSERT_TRUE(Run(154, 7).ok());
    EXPECT_TRUE(playback->InfoWithPosition);
    ASSERT_TRUE(Run(154, 0).ok());
    EXPECT_FALSE(playback->InfoWithPosition);
}

// Custom 1 on a unit's disk: the block of the disk map's entry; an entry outside the map
// changes nothing (no jump is left pending for the engine to send).
TEST_F(PlayControlsTest, AnEntryOfTheUnitsDiskMapJumpsToItsBlock) {
    std::vector<DiskBlockEntry>& table = Tables().DiskBlockTable;
    table.clear();
    for (uint32_t i = 0; i < 10; ++i) {
        // Entry i gives block 500 + 3 * i. The blocks differ from the entry numbers and from the
        // other columns, so reading the wrong one cannot pass: entry 9 gives 500 + 27 = 527.
        table.push_back({0, 1000 + i, 1100 + i, 500 + i * 3, 0});
    }
    struct Case {
        const char* name;
        int32_t entry;
        bool jumps;
        int32_t block;
    };
    const Case cases[] = {
        {"the last entry: its block", 9, true, 527},
        {"one past the table: nothing", 10, false, 0},
        {"a negative entry: nothing", -1, false, 0},
        {"the first entry", 0, true, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A jump left by the row before would otherwise show up in the rows that expect none. The
        // reset leaves the disk map filled, which the later rows rely on.
        ResetLibraryStateForTests(); // no jump pending, target block 0
        ASSERT_TRUE(RunFor(CommandSource::Unit, 1, c.entry).ok());
        EXPECT_EQ(CurrentPlay().jumpPending, c.jumps);
        EXPECT_EQ(CurrentPlay().targetBlock, c.block);
        EXPECT_EQ(CurrentPlay().targetField, 0);
    }
    // The map is shared and outlasts the reset, so the test empties it itself.
    table.clear();
}

TEST_F(PlayControlsTest, TheEnginesIntervalWhileConnected) {
    struct Case {
        const char* name;
        int16_t base;
        int32_t param1, param2;
        uint32_t interval;
        int16_t extra;
        bool useExtra;
    };
    // With param2 at 0 the extra is 1000 minus param1, after param1 is kept within 0 to 1000, and
    // the interval is base plus extra: 200 gives 800, then 5 + 800 = 805. With param2 at 1, param1
    // switches the extra on or off.
    const Case cases[] = {
        {"200: 800 ms more than the base", 5, 200, 0, 805, 800, true},
        {"over 1000 is kept to 1000: never below the base", 5, 1500, 0, 5, 0, true},
        {"below 0 is kept to 0", 5, -20, 0, 1005, 1000, true},
        {"at least 1 ms", 0, 1000, 0, 1, 0, true},
        {"the extra interval on", 5, 1, 1, 1, 5, true},
        {"the extra interval off: the base", 7, 0, 1, 7, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control.unitLink.SetEngineBaseInterval(c.base);
        // Each row starts from 1, so it cannot pass on an interval left by the row before.
        control.tmrUpdate.SetInterval(1);
        ASSERT_TRUE(Run(155, c.param1, c.param2).ok());
        EXPECT_EQ(control.tmrUpdate.Interval(), c.interval);
        EXPECT_EQ(CurrentLink().engineExtraInterval, c.extra);
        EXPECT_EQ(CurrentLink().useExtraInterval, c.useExtra);
    }
}

// In this mode command 107 runs the whole play loop inside the call, so the test cannot tick the
// engine and acts through onPump instead. The thirtieth pump ends play in the way the row names.
TEST_F(PlayControlsTest, TheServerModeLoopEndsEachWay) {
    struct Case {
        const char* name;
        std::function<void()> end;
        bool fileStaysOpen;
    };
    const Case cases[] = {
        {"Stop_Play", [this] { playback->Stop_Play(); }, false},
        {"Disconnect", [this] { playback->Disconnect(); }, false},
        {"the control ends (Terminate)", [this] { playback->EndSourceGeneration(); }, false},
        {"OpenFile: the new file stays open", [this] { ASSERT_EQ(Open(other), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(file), 0);
        SourceState source = control.Source();
        // Only the kind is changed, and only after the open, so the rest of the source stays as
        // the open left it.
        source.kind = SourceKind::ServerLocalFile;
        control.SetSource(source);
        control.screen.drawn.clear();
        int pumps = 0;
        // Past the end of the file: the loop plays it again from block 0.
        scheduler.onPump = [&] {
            // Equality makes the ending run once, even when it pumps the scheduler itself as
            // opening a file does.
            if (++pumps == 30) {
                c.end();
            }
        };
        ASSERT_TRUE(Run(107).ok()); // returns only when the loop ends
        // The hook refers to pumps and c, which end with this pass, so it is taken off first.
        scheduler.onPump = nullptr;
        EXPECT_GE(pumps, 30); // opening a file waits for its block 0 too
        // One picture for each pump up to the ending, and none after it.
        ASSERT_EQ(control.screen.drawn.size(), 30u);
        // Three blocks of eight fields fill entries 0 to 23, so entry 24 starts the second pass.
        // The last picture, entry 29, is then field 5 of block 0.
        EXPECT_EQ(control.screen.drawn[24].block, 0);
        EXPECT_EQ(control.screen.drawn[24].field, 0);
        EXPECT_EQ(playback->RecordedFileHandle != nullptr, c.fileStaysOpen);
        EXPECT_EQ(control.Source().open, c.fileStaysOpen);
        if (!c.fileStaysOpen) {
            EXPECT_EQ(CurrentPlay().fieldIndex, 5); // the field drawn last
        }
    }
}

TEST_F(PlayControlsTest, TheServerModeLoopEndsWithItsControl) {
    ASSERT_EQ(Open(file), 0);
    SourceState source = control.Source();
    source.kind = SourceKind::ServerLocalFile;
    control.SetSource(source);
    int pumps = 0;
    scheduler.onPump = [&] {
        if (++pumps == 3) {
            // Destroys the Playback while its own play loop is still on the stack. The loop has to
            // notice this and return ok without another pump, so the count stays at 3.
            playback.reset();
        }
    };
    // The rows are held here because the Playback they came from is destroyed during the call; the
    // list being walked and the handler being run must outlive it.
    std::vector<CommandRow> rows = playback->Commands();
    for (CommandRow& row : rows) {
        if (row.command == 107) {
            ASSERT_TRUE(row.act(control, CommandCall{107, 0, 0, {}}).ok());
        }
    }
    scheduler.onPump = nullptr;
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(playback, nullptr);
}

} // namespace
