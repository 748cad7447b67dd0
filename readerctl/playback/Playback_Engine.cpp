#include "readerctl/playback/Playback.h"

#include "platform/vb/VbPictureBox.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/UnitRequests.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/core/clsAudio.h"

// The engine's tick: at most one thing per tick, either one pending request to a connected
// unit, in a fixed order of priority and only while none is outstanding, or one step of the
// open source. Waits inside a step let messages run, so the tick keeps a second one out.

namespace mor::readerctl {

namespace {

// Where a request's two parameters come from.
enum class Params : uint8_t {
    None = 0,    // 0 and 0
    FromEntry,   // what the command entry stored with the flag
    First0,      // 0 and 0: the first of two flags of one code
    First1,      // 1 and 0: the second
    CameraAudio, // PlayCamera; the two audio sizes travel beside it
};

// Something done around sending a request of the unit step.
enum class Around : uint8_t {
    None = 0,
    ClearAndLayOut,  // after: the picture cleared, the screens laid out again
    ClipStartBefore, // before: a clip waiting for its jump takes the next image's block; after:
                     // clear and lay out
};

struct RequestRow {
    RequestFlag flag;
    int16_t code;
    int32_t timeoutMs;
    Params params;
    // The disk's mini headers are not asked for over a slow link without a clip recording.
    bool droppedOnSlowLink = false;
    Around around = Around::None;
};

// The request phase of a connected unit, in its order of priority.
constexpr RequestRow kRequestPhase[] = {
    {RequestFlag::Reserved193, 193, 100, Params::None},
    {RequestFlag::Bandwidth192, 192, 300, Params::None},
    {RequestFlag::DiskList148, 148, 10'000, Params::None},
    {RequestFlag::DiskHeaders101, 101, 10'000, Params::None, true},
    {RequestFlag::SlowLinkStep188, 188, 200, Params::None},
    {RequestFlag::MenuBlockUpload139, 139, 200, Params::None},
    {RequestFlag::MenuBlock137, 137, 20, Params::FromEntry},
    {RequestFlag::MenuBlock137Slow, 137, 3'000, Params::FromEntry},
    {RequestFlag::KeyCode143, 143, 100, Params::FromEntry},
    {RequestFlag::UnitText144, 144, 100, Params::None},
    {RequestFlag::Ptz142, 142, 100, Params::None},
    {RequestFlag::PtzTrack190, 190, 100, Params::None},
    {RequestFlag::BlockRange165, 165, 100, Params::FromEntry},
    {RequestFlag::BlockRange162, 162, 100, Params::FromEntry},
    {RequestFlag::LogRange156, 156, 10'000, Params::FromEntry},
    {RequestFlag::DiskRequest157, 157, 100, Params::None},
    {RequestFlag::EraseDisk164, 164, 100, Params::None},
    {RequestFlag::Wallet169, 169, 100, Params::None},
    {RequestFlag::SearchProgress134, 134, 300, Params::First0},
    {RequestFlag::SearchCancel134, 134, 300, Params::First1},
    {RequestFlag::UnitAudio168, 168, 1'000, Params::CameraAudio},
    {RequestFlag::BlockRange173, 173, 100, Params::FromEntry},
    {RequestFlag::ReadUnitDate174, 174, 3'000, Params::None},
    {RequestFlag::SetUnitDate175, 175, 3'000, Params::FromEntry},
    {RequestFlag::UnitOption183, 183, 3'000, Params::FromEntry},
};

// The unit step: the mode requests first, then (over a slow link, or once the disk map was
// asked for) the others.
constexpr RequestRow kUnitModes[] = {
    {RequestFlag::LiveLookIn114, 114, 100, Params::None},
    {RequestFlag::PlaybackMode115, 115, 100, Params::None},
};
constexpr RequestRow kUnitRequests[] = {
    {RequestFlag::Status171, 171, 3'000, Params::None},
    {RequestFlag::CameraTitles102, 102, 5'000, Params::None},
    {RequestFlag::AlarmSearch149, 149, 7'000, Params::FromEntry, false, Around::ClearAndLayOut},
    {RequestFlag::EventSearch, 126, 7'000, Params::FromEntry, false, Around::ClearAndLayOut},
    {RequestFlag::GoToTime122, 122, 100, Params::FromEntry, false, Around::ClipStartBefore},
    {RequestFlag::PlayPosition123, 123, 100, Params::FromEntry, false, Around::ClearAndLayOut},
    {RequestFlag::Quality121, 121, 100, Params::FromEntry},
    {RequestFlag::CameraMask106, 106, 100, Params::None},
};

constexpr int32_t kJumpTimeoutMs = 100;
constexpr int32_t kDiskMapTimeoutMs = 10'000;
constexpr int16_t kForward = UnitRequests::kForward;
constexpr int16_t kReverse = UnitRequests::kReverse;

} // namespace

bool Playback::IsSingleScreenMode() const {
    switch (m_control.Display().Layout().ScreenMode) {
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 20:
    case 21:
    case 30:
    case 31:
    case 40:
        return false;
    default:
        return true;
    }
}

void Playback::ClearAndLayOut() {
    m_control.Picture1().Cls();
    m_control.Display().ShowLayout(m_control.Display().Layout().ScreenMode);
}

void Playback::EngineTick() {
    // A connection being made pumps the timers: nothing is sent or drawn until it is settled.
    if (m_engineBusy || m_control.UnitLink().Requests().BusyConnecting()) {
        return;
    }
    m_engineBusy = true;
    const std::shared_ptr<Life> life = m_life;
    struct Release {
        const std::shared_ptr<Life>& life;
        bool& busy;
        ~Release() {
            if (life->alive) {
                busy = false;
            }
        }
    } release{life, m_engineBusy};

    UnitRequests& requests = m_control.UnitLink().Requests();
    const SourceKind kind = m_control.Source().kind;
    switch (kind) {
    case SourceKind::RawFile:
    case SourceKind::Database:
    case SourceKind::ServerRemote:
        if (m_control.UnitLink().TakeDiscoveryPending()) {
            requests.SendDiscoveryRequest();
            return;
        }
        break;
    case SourceKind::Unit:
        if (RequestPhase(requests)) {
            return;
        }
        break;
    case SourceKind::ServerLocalFile:
    case SourceKind::AlarmDatabase:
        break;
    }

    if (!CurrentPlay().playing) {
        return;
    }
    // Play state is the thread's: a control that went while playing leaves it on for the next
    // one, which has no file open yet and nothing to step.
    if (kind == SourceKind::RawFile && !m_control.Source().open) {
        return;
    }
    const bool forward = CurrentPlay().playDirection == 1;
    switch (kind) {
    case SourceKind::RawFile:
        if (forward) {
            RawFileStepForward();
        } else {
            RawFileStepReverse();
        }
        break;
    case SourceKind::ServerLocalFile:
        break; // its play loop runs on its own
    case SourceKind::Unit:
        UnitStep();
        break;
    case SourceKind::Database:
        DatabaseStep();
        break;
    case SourceKind::ServerRemote:
        if (forward) {
            m_alarm.StepAlarmIndexForward();
        } else {
            m_alarm.StepAlarmIndexBack();
        }
        break;
    case SourceKind::AlarmDatabase:
        m_alarm.ShowAlarmImage(forward ? 0 : -1);
        break;
    }
}

namespace {

RequestParams ParamsOf(const RequestRow& row, const UnitRequests& requests, int32_t playCamera) {
    switch (row.params) {
    case Params::FromEntry:
        return requests.Params(row.flag);
    case Params::First1:
        return {1, 0};
    case Params::CameraAudio:
        return {playCamera, 0};
    case Params::None:
    case Params::First0:
        break;
    }
    return {};
}

} // namespace

bool Playback::RequestPhase(UnitRequests& requests) {
    if (requests.RequestPending()) {
        ++m_pendingTicks;
        return true;
    }
    const uint8_t unitKind = m_control.Source().unitKind;
    for (const RequestRow& row : kRequestPhase) {
        if (!requests.IsSet(row.flag)) {
            continue;
        }
        // A unit steers its dome in live look-in only: a dome message waits until the live
        // look-in request has gone (live mode queues the full-screen camera as it asks for it).
        const bool dome = row.flag == RequestFlag::Ptz142 || row.flag == RequestFlag::PtzTrack190;
        if (dome && requests.IsSet(RequestFlag::LiveLookIn114)) {
            continue;
        }
        requests.Clear(row.flag);
        if (row.droppedOnSlowLink && CurrentLink().slowLink && !requests.Recording60D) {
            continue;
        }
        if (row.params == Params::CameraAudio) {
            requests.RawAudioBytesMin = m_control.Settings().Bandwidth.RawAudioBytesMin;
            requests.RawAudioBytesMax = m_control.Settings().Bandwidth.RawAudioBytesMax;
        }
        const RequestParams params = ParamsOf(row, requests, PlayCamera());
        requests.Arm(row.timeoutMs, unitKind);
        requests.SendUnitCommand(row.code, params.param1, params.param2);
        return true;
    }
    return false;
}

bool Playback::SendUnitStepRequest(UnitRequests& requests) {
    const bool slowWithoutClip = CurrentLink().slowLink && !requests.Recording60D;
    const uint8_t unitKind = m_control.Source().unitKind;
    const auto send = [&](const RequestRow& row) {
        requests.Clear(row.flag);
        int16_t code = row.code;
        if (row.flag == RequestFlag::EventSearch && requests.IsSet(RequestFlag::MoreResults)) {
            code = 128;
        }
        if (row.around == Around::ClipStartBefore &&
            requests.ClipStartBlock == UnitRequests::kClipWaitsForJump) {
            requests.ClipStartBlock = UnitRequests::kClipTakesNextImage;
        }
        const RequestParams params = ParamsOf(row, requests, PlayCamera());
        requests.Arm(row.timeoutMs, unitKind);
        requests.SendUnitCommand(code, params.param1, params.param2);
        if (row.around != Around::None) {
            ClearAndLayOut();
        }
    };
    for (const RequestRow& row : kUnitModes) {
        if (requests.IsSet(row.flag)) {
            send(row);
            return true;
        }
    }
    if (!slowWithoutClip && requests.DiskMapWanted) {
        return false;
    }
    for (const RequestRow& row : kUnitRequests) {
        if (requests.IsSet(row.flag)) {
            send(row);
            return true;
        }
    }
    return false;
}

void Playback::UnitStep() {
    UnitRequests& requests = m_control.UnitLink().Requests();
    if (requests.RequestPending() || SendUnitStepRequest(requests)) {
        return;
    }
    PlayState& state = State();
    const uint8_t unitKind = m_control.Source().unitKind;
    const bool slowWithoutClip = CurrentLink().slowLink && !requests.Recording60D;
    if (!slowWithoutClip && requests.DiskMapWanted) {
        // The disk map first, over a fast link or while a clip records.
        if (requests.ShowDiskMapProgress) {
            m_control.Wait().Show(GetResText(TextId::BuildingDiskMap), WaitBoxMode::Modeless);
        }
        requests.DiskMapWanted = false;
        requests.Arm(kDiskMapTimeoutMs, unitKind);
        requests.SendUnitCommand(101, 0, 0);
        return;
    }
    if (state.jumpPending) {
        state.jumpPending = false;
        if (unitKind == kMobileUnitKind && CurrentAudio().audio) {
            LibraryAudio::StopAndReset();
        }
        requests.Arm(kJumpTimeoutMs, unitKind);
        requests.SendUnitCommand(103, state.targetBlock, state.targetField);
        ClearAndLayOut();
        return;
    }
    const bool audioPaced = state.fastPlay == 0 && LibraryAudio::Available() &&
                            !state.stepWithAudio && unitKind == kMobileUnitKind &&
                            IsSingleScreenMode() && !requests.LongTimeoutUnit;
    if (audioPaced) {
        RequestWithAudioPacing();
    } else {
        state.stepWithAudio = false;
        requests.SendPreparedRequest(state.playDirection == 1 ? kForward : kReverse);
    }
    if (m_control.Display().Layout().SingleStep != 0) {
        state.playing = false;
    }
}

void Playback::RequestWithAudioPacing() {
    clsAudio* audio = CurrentAudio().audio.get();
    if (audio == nullptr || !audio->EmptyBufferAvailable()) {
        return;
    }
    UnitRequests& requests = m_control.UnitLink().Requests();
    if (CurrentPlay().playDirection == 1) {
        LibraryAudio::SetHold(false);
        if (!requests.NoMoreAudio) {
            requests.Set(RequestFlag::UnitAudio168);
        } else {
            requests.SendPreparedRequest(kForward);
        }
    } else {
        LibraryAudio::SetHold(true);
        requests.SendPreparedRequest(kReverse);
    }
}

void Playback::RawFileStepForward() {
    PlayState& state = State();
    const bool paced = !CurrentAudio().off && LibraryAudio::Available() && !state.stepWithAudio;
    if (paced && !CurrentAudio().audio->EmptyBufferAvailable()) {
        return; // the sound queued is still playing
    }
    if (state.jumpPending) {
        state.jumpPending = false;
        if (state.jumpExact) {
            state.jumpExact = false;
            if (state.currentBlock != state.targetBlock) {
                state.blockChangePending = true;
                state.currentBlock = state.targetBlock - 1;
            }
            state.fieldIndex = state.targetField - 1;
        } else {
            state.currentBlock = state.targetBlock - 1;
            state.fieldIndex = Block.FieldCount;
        }
        ClearAndLayOut();
    }
    const bool loadsBlock = state.fieldIndex >= Block.FieldCount - 1 || state.blockChangePending;
    if (loadsBlock && CacheLoading()) {
        return; // the block cache is reading the next block
    }
    ReadNextFileField(paced);
}

void Playback::RawFileStepReverse() {
    PlayState& state = State();
    if (state.jumpPending) {
        state.jumpPending = false;
        if (state.jumpExact) {
            state.jumpExact = false;
            if (state.currentBlock != state.targetBlock) {
                state.blockChangePending = true;
                state.currentBlock = state.targetBlock + 1;
            }
            state.fieldIndex = state.targetField + 1;
        } else {
            state.currentBlock = state.targetBlock + 1;
            state.fieldIndex = 0;
        }
        ClearAndLayOut();
    }
    if ((state.fieldIndex <= 0 || state.blockChangePending) && CacheLoading()) {
        return;
    }
    ReadPreviousFileField();
}

void Playback::DatabaseStep() {
    PlayState& state = State();
    const bool forward = state.playDirection == 1;
    if (!m_mobile.ImageLogMode()) {
        const std::shared_ptr<Life> life = m_life;
        const uint64_t generation = life->generation;
        const RecordStepEnd end = !m_sources ? RecordStepEnd::None
                                  : forward  ? m_sources->NextRecord()
                                             : m_sources->PreviousRecord();
        // A message box ran messages: the control may be gone or another source open.
        if (!life->alive || life->generation != generation) {
            return;
        }
        switch (end) {
        case RecordStepEnd::None:
            break;
        case RecordStepEnd::SingleStepDone:
            State().stopAfterStep = false;
            State().playing = false;
            break;
        case RecordStepEnd::ReadFailed:
            State().paused = false;
            State().playing = false;
            m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
            break;
        }
        return;
    }
    if (!forward) {
        m_mobile.ShowPreviousRqRecord();
        return;
    }
    if (state.fastPlay == 0 && !CurrentAudio().off && LibraryAudio::Available()) {
        if (state.stepWithAudio) {
            state.stepWithAudio = false;
            m_mobile.ShowNextRqRecord(false);
        } else if (CurrentAudio().audio->EmptyBufferAvailable()) {
            m_mobile.ShowNextRqRecord(true);
        }
        return;
    }
    state.stepWithAudio = false;
    m_mobile.ShowNextRqRecord(false);
}

} // namespace mor::readerctl
