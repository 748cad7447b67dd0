/*
 * Turns play commands into flags of the shared play state, chiefly playing, paused and
 * playDirection, and leaves most of the stepping to the engine's tick, which reads them. A
 * server-mode local file is the exception: ServerPlayLoop reads and draws its fields itself and
 * pumps messages between them. Code that runs across such a pump compares the source generation it
 * started with to the current one, so Stop_Play and Disconnect end the generation before doing
 * anything else to the source. Most controls do nothing while no source is open.
 */
#include "readerctl/playback/Playback.h"

#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbWait.h"
#include "platform/win/ReadOnlyFile.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/UnitRequests.h"
#include "readerctl/core/clsAudio.h"

#include <chrono>

// The play controls: start, pause, stop, field steps, the camera of the single view, and the
// server-mode play of a local file, which runs a loop of its own until its source ends.

namespace mor::readerctl {

namespace {

bool SingleStepping(ControlContext& control) {
    return control.Display().Layout().SingleStep != 0;
}

} // namespace

void Playback::StartPlayForward() {
    if (!m_control.Source().open) {
        return;
    }
    PlayState& state = State();
    // StepOneField sets SingleStep before it starts a unit, so a step raises no play command to
    // the container.
    if (!SingleStepping(m_control)) {
        m_control.Raise().GenericCommand(state.fastPlay != 0 ? ContainerCommand::PlayFastForward
                                                             : ContainerCommand::PlayForward);
    }
    switch (m_control.Source().kind) {
    case SourceKind::RawFile:
    case SourceKind::Database:
        state.playDirection = 1;
        state.playing = true;
        state.paused = false;
        if (clsAudio* audio = CurrentAudio().audio.get()) {
            audio->RestartAudio();
        }
        break;
    case SourceKind::Unit:
    case SourceKind::AlarmDatabase:
        state.playDirection = 1;
        state.playing = true;
        state.paused = false;
        break;
    case SourceKind::ServerRemote:
        state.playDirection = 1;
        break;
    case SourceKind::ServerLocalFile:
        // Returns only when the loop ends, and by then messages may have destroyed this control.
        // Nothing after this call may touch members or the play state reference.
        ServerPlayLoop();
        break;
    }
}

void Playback::StartPlayReverse() {
    if (!m_control.Source().open) {
        return;
    }
    PlayState& state = State();
    if (!SingleStepping(m_control)) {
        m_control.Raise().GenericCommand(state.fastPlay != 0 ? ContainerCommand::PlayFastReverse
                                                             : ContainerCommand::PlayReverse);
    }
    const auto reverse = [&state] {
        state.playDirection = 0;
        state.playing = true;
        state.paused = false;
    };
    switch (m_control.Source().kind) {
    case SourceKind::Unit:
        // For a unit, sound belongs to the mobile kind only, here as in Pause and Stop_Play.
        if (CurrentAudio().audio && m_control.Source().unitKind == kMobileUnitKind) {
            LibraryAudio::StopAndReset();
        }
        reverse();
        break;
    case SourceKind::RawFile:
    case SourceKind::AlarmDatabase:
        reverse();
        break;
    case SourceKind::Database:
        if (CurrentAudio().audio) {
            LibraryAudio::StopAndReset();
        }
        reverse();
        break;
    case SourceKind::ServerLocalFile:
    case SourceKind::ServerRemote:
        break;
    }
}

// A toggle: from playing, the first call sets paused and clears playing, and the second call
// reverses both. The result is 0 on every path.
int16_t Playback::Pause() {
    if (!m_control.Source().open) {
        return 0;
    }
    PlayState& state = State();
    clsAudio* audio = CurrentAudio().audio.get();
    const bool mobile = m_control.Source().unitKind == kMobileUnitKind;
    switch (m_control.Source().kind) {
    case SourceKind::RawFile:
    case SourceKind::Database:
    case SourceKind::Unit: {
        const bool unit = m_control.Source().kind == SourceKind::Unit;
        const bool withAudio = audio != nullptr && (!unit || mobile);
        // Tested before playing, because a paused source has playing cleared and would otherwise
        // look like a stopped one. A stopped file or database matches neither branch, so it
        // changes nothing and raises no command.
        if (state.paused) {
            m_control.Raise().GenericCommand(ContainerCommand::Resumed);
            state.paused = false;
            state.playing = true;
            if (withAudio) {
                audio->RestartAudio();
            }
        } else if (state.playing || unit) {
            // A unit that is not playing is paused all the same.
            m_control.Raise().GenericCommand(ContainerCommand::Paused);
            state.paused = true;
            state.playing = false;
            if (withAudio) {
                audio->PauseAudio();
            }
        }
        break;
    }
    case SourceKind::ServerRemote:
        if (vb::VbTimer* monitor = m_control.Timer("tmrUpdateAlarmMonitor")) {
            monitor->SetEnabled(true);
        }
        break;
    case SourceKind::ServerLocalFile:
    case SourceKind::AlarmDatabase:
        break;
    }
    return 0;
}

void Playback::Stop_Play() {
    PlayState& state = State();
    DiskView().CyclePlay = false;
    // Comes before the open check, so the generation ends even when no source is open.
    EndSourceGeneration();
    if (!m_control.Source().open) {
        return;
    }
    const bool audio = CurrentAudio().audio != nullptr;
    switch (m_control.Source().kind) {
    case SourceKind::RawFile:
        state.paused = false;
        state.playing = false;
        if (audio) {
            LibraryAudio::StopAndReset();
        }
        state.currentBlock = 0;
        // A jump left pending would be carried out by the next file step and move play away from
        // block 0.
        state.blockChangePending = false;
        state.jumpPending = false;
        if (!LoadBlock(0)) {
            return;
        }
        // Set only once block 0 is loaded; if loading fails, the field index keeps its old value.
        state.fieldIndex = kBeforeFirstField;
        break;
    case SourceKind::Unit:
        state.playing = false;
        state.paused = false;
        if (audio && m_control.Source().unitKind == kMobileUnitKind) {
            LibraryAudio::StopAndReset();
        }
        break;
    case SourceKind::Database:
        state.paused = false;
        state.playing = false;
        if (audio) {
            LibraryAudio::StopAndReset();
        }
        break;
    case SourceKind::ServerRemote:
    case SourceKind::AlarmDatabase:
        state.playing = false;
        state.paused = false;
        break;
    // Nothing to do here: the running loop sees the ended generation after its next message pump,
    // then closes the file and marks the source closed itself.
    case SourceKind::ServerLocalFile:
        break;
    }
}

void Playback::Field_Advance() {
    FieldStep(true);
}

void Playback::Field_Reverse() {
    FieldStep(false);
}

void Playback::FieldStep(bool forward) {
    DiskView().CyclePlay = false;
    if (CurrentAudio().audio) {
        // The step shows its field at once, without waiting for sound.
        LibraryAudio::StopAndReset();
        // The engine's forward step skips its wait for an empty audio buffer while this is set.
        State().stepWithAudio = true;
    }
    StepOneField(forward);
}

// Leaves sound alone; FieldStep stops it first.
int16_t Playback::StepOneField(bool forward) {
    if (!m_control.Source().open) {
        return 0;
    }
    PlayState& state = State();
    switch (m_control.Source().kind) {
    case SourceKind::RawFile:
    case SourceKind::ServerRemote:
    case SourceKind::AlarmDatabase:
        state.playDirection = forward ? 1 : 0;
        // Playing must be on for the tick to step at all, so this flag marks the run as a single
        // step.
        state.stopAfterStep = true;
        state.playing = true;
        state.paused = false;
        break;
    case SourceKind::ServerLocalFile:
        break;
    case SourceKind::Unit:
        state.fastPlay = 0;
        // Must be set before the start call below, which tests it. UnitStep also reads it, and
        // clears playing once it has sent the request for one image.
        m_control.Display().Layout().SingleStep = -1;
        if (forward) {
            StartPlayForward();
        } else {
            StartPlayReverse();
        }
        break;
    case SourceKind::Database:
        state.playDirection = forward ? 1 : 0;
        state.stopAfterStep = true;
        m_control.Display().Layout().SingleStep = -1;
        state.playing = true;
        state.paused = false;
        break;
    }
    return 0;
}

Result<void> Playback::SetPlayCamera(int32_t camera) {
    // Checked before anything changes, so a refused camera such as 256 leaves the view as it was,
    // and the narrowing to uint8_t below loses nothing.
    if (camera < 0 || camera > 255) {
        return MakeError("a camera outside 0-255: " + std::to_string(camera));
    }
    m_control.Display().Layout().SingleView = 1;
    m_control.Picture1().Cls();
    // Stored first, so that the single view lays out this camera's cell.
    m_control.SetStoredProperty("PlayCamera", com::Variant::Byte(uint8_t(camera)));
    m_control.Display().ShowLayout(0);
    // Drops a camera mask request still waiting, so the unit step will not send it.
    m_control.UnitLink().Requests().Clear(RequestFlag::CameraMask106);
    // The dome console tells the unit which camera the steering now moves.
    DomeConsole& dome = m_control.UnitLink().Dome();
    if (dome.SteeringReady() && CurrentLink().connectionRole == 0 && CurrentLink().liveMode) {
        dome.SetFullScreenCamera(uint8_t(camera));
    }
    return Ok();
}

void Playback::Disconnect() {
    // Ended before the teardown, so a step or loop that is waiting finds its source outdated when
    // it resumes.
    EndSourceGeneration();
    m_control.UnitLink().TearDownConnection();
}

void Playback::ServerPlayLoop() {
    if (m_serverLoopRunning || !RecordedFileHandle) {
        return; // one loop at a time: a second Play while it runs changes nothing
    }
    m_serverLoopRunning = true;
    // Holding a share of Life keeps the alive flag readable after the control is destroyed.
    const std::shared_ptr<Life> life = m_life;
    const uint64_t generation = life->generation;
    // The loop's own share keeps the file object valid if a pumped message replaces the member,
    // and lets the end check tell whether the member is still this file.
    const std::shared_ptr<const win::ReadOnlyFile> file = RecordedFileHandle;
    // This loop's own block: the cache's slots stay as the cache keeps them.
    std::vector<uint8_t> block(kRecorderBlockBytes);
    PlayState& state = State();
    // Whether the loop must end: its control gone, or its source stopped or replaced. A
    // stop keeps the field's index and closes the file it played.
    const auto ended = [&](size_t h) {
        // Must come first: with the control gone, even the running flag may not be written.
        if (!life->alive) {
            return true;
        }
        if (life->generation == generation) {
            return false;
        }
        // If another file has taken its place, only the running flag is reset, and the new source
        // stays open.
        if (RecordedFileHandle == file) {
            state.fieldIndex = int32_t(h);
            CloseRawFile();
            SourceState source = m_control.Source();
            source.open = false;
            m_control.SetSource(source);
        }
        m_serverLoopRunning = false;
        return true;
    };

    state.currentBlock = state.startBlock;
    while (state.currentBlock < state.blockCount) {
        state.startBlock = state.currentBlock;
        uint64_t at = 0;
        std::string error;
        if (SeekBlockOffset(state.currentBlock, 0, at) != 0) {
            error = "block " + std::to_string(state.currentBlock) + " lies past any file";
        } else if (auto read = file->ReadAt(at, block); !read) {
            error = read.error().message;
        } else if (!MakeBlockCurrent(block, Block, m_control.CameraTitles(), error)) {
            error = "block " + std::to_string(state.currentBlock) + ": " + error;
        }
        if (!error.empty()) {
            m_serverLoopRunning = false;
            FailRead(error);
            return;
        }
        // A negative index is raised to 0 first; -1 cast straight to size_t would be huge and skip
        // the whole block. Only the first block can start past field 0, since the index is reset
        // after each one.
        for (size_t h = size_t(std::max(0, state.fieldIndex)); h < size_t(Block.FieldCount); ++h) {
            uint8_t cell = 0;
            if (CameraShown(h, cell)) {
                m_control.Display().Layout().ShownCell = cell;
                if (!CopyPicture(block, h, error)) {
                    m_serverLoopRunning = false;
                    FailRead(error);
                    return;
                }
                DrawPicture();
            }
            // The condition holds at once and the timeout is zero, so the call serves to let
            // messages run, such as a Stop. It also runs for fields not shown, so a stretch of
            // hidden cameras can still be interrupted.
            vb::WaitPumping([] { return true; }, std::chrono::milliseconds(0));
            if (ended(h)) {
                return;
            }
        }
        state.currentBlock += 1;
        state.fieldIndex = 0;
        // With 5 blocks, block 4 is followed by 5, which wraps to 0 before the loop condition sees
        // it.
        if (state.currentBlock >= state.blockCount) {
            state.currentBlock = 0; // the file plays again from its first block
        }
    }
    // Reached when the start block is not below the block count, as with a count of 0.
    m_serverLoopRunning = false;
    CloseRawFile();
    SourceState source = m_control.Source();
    source.open = false;
    m_control.SetSource(source);
}

} // namespace mor::readerctl
