#include "platform/vb/VbTimer.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/playback/Playback.h"

#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTypeCodes.h"

#include <algorithm>

// The generic entries' commands of playback: the camera of cell 0, play forward and back, the
// fast value, WaveletInfo with positions, the engine's interval, the audio switch; and the
// handlers of the open raw file, clip and unit disk for the commands that position play by
// source.

namespace mor::readerctl {

namespace {

constexpr int32_t kMaxExtraMs = 1000;

// The fast value as a byte; a value outside 0-255 leaves it as it was.
void StoreFastPlay(PlayState& state, int32_t value) {
    if (value >= 0 && value <= 255) {
        state.fastPlay = uint8_t(value);
    }
}

void EraseBorderForMobileUnits(ControlContext& control) {
    if (control.Source().unitKind == kMobileUnitKind || control.Settings().Bandwidth.ShowRq9Menus) {
        control.Display().EraseBorder();
    }
}

} // namespace

CommandRows Playback::Commands() {
    using E = CommandEntry;
    using B = SourceBranch;
    return {
        // The camera of cell 0: the camera it showed leaves it.
        {E::Custom, 0, B::Any,
         [](ControlContext& control, const CommandCall& call) -> Result<int32_t> {
             auto& cells = control.Display().Layout().CellOfCamera;
             cells[0] = kCameraNotShown;
             if (call.param1 < 0 || call.param1 > 32) {
                 return MakeError("a camera outside 0-32: " + std::to_string(call.param1));
             }
             cells[size_t(call.param1)] = 0;
             return 0;
         }},
        // Play forward, fast when param1 is not 0.
        {E::Custom, 107, B::Any,
         [this](ControlContext& control, const CommandCall& call) -> Result<int32_t> {
             PlayState& state = State();
             StoreFastPlay(state, call.param1);
             if (control.Source().kind != SourceKind::RawFile && state.fastPlay != 0 &&
                 CurrentAudio().audio) {
                 LibraryAudio::StopAndReset();
             }
             control.Display().Layout().SingleStep = 0;
             EraseBorderForMobileUnits(control);
             StartPlayForward();
             return 0;
         }},
        // Play backward, fast when param1 is not 0.
        {E::Custom, 108, B::Any,
         [this](ControlContext& control, const CommandCall& call) -> Result<int32_t> {
             PlayState& state = State();
             StoreFastPlay(state, call.param1);
             if (CurrentAudio().audio) {
                 LibraryAudio::StopAndReset();
             }
             control.Display().Layout().SingleStep = 0;
             DiskView().CyclePlay = false;
             EraseBorderForMobileUnits(control);
             StartPlayReverse();
             return 0;
         }},
        {E::Custom, 150, B::Any,
         [](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             StoreFastPlay(State(), call.param1);
             return 0;
         }},
        {E::Custom, 154, B::Any,
         [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             InfoWithPosition = call.param1 != 0;
             return 0;
         }},
        // The engine's interval while connected: param2 not 0 switches the extra interval on
        // or off; param2 0 sets the interval from param1 (kept to 0-1000, so that the interval
        // never falls below the base one, and at least 1 ms).
        {E::Custom, 155, B::Any,
         [](ControlContext& control, const CommandCall& call) -> Result<int32_t> {
             UnitLinkService& link = control.UnitLink();
             vb::VbTimer* timer = control.Timer("tmrUpdate");
             const int32_t base = CurrentLink().engineBaseInterval;
             if (call.param2 != 0) {
                 if (call.param1 != 0) {
                     link.SetUseExtraInterval(true);
                 } else {
                     if (timer) {
                         timer->SetInterval(uint32_t(std::max(1, base)));
                     }
                     link.SetUseExtraInterval(false);
                 }
                 link.SetEngineExtraInterval(5);
                 return 0;
             }
             const int32_t extra = kMaxExtraMs - std::clamp(call.param1, 0, kMaxExtraMs);
             if (timer) {
                 timer->SetInterval(uint32_t(std::max(1, extra + base)));
             }
             link.SetEngineExtraInterval(int16_t(extra));
             return 0;
         }},
        // The image menu's audio switch: 1 on, anything else off.
        {E::Custom, 176, B::Any,
         [](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             LibraryAudio::SetAudioOff(call.param1 != 1);
             return 0;
         }},
        // The image log, made when it is missing, shown.
        {E::Custom, 161, B::Any,
         [this](ControlContext&, const CommandCall&) -> Result<int32_t> {
             m_mobile.ShowImageLog();
             return 0;
         }},
        // The image log brought back while a mobile unit's recording is open.
        {E::Custom, 181, B::Any,
         [this](ControlContext&, const CommandCall&) -> Result<int32_t> {
             if (m_mobile.ImageLog() != nullptr && HasExtension(OpenFileName, "rqb")) {
                 m_mobile.ShowImageLog();
             }
             return 0;
         }},
        // Closes the mobile unit's recording and its image log.
        {E::Custom, 166, B::Any,
         [this](ControlContext&, const CommandCall&) -> Result<int32_t> {
             m_mobile.CloseRqDatabase();
             return 0;
         }},
    };
}

SourceHandlers Playback::SourceCommands() {
    using S = CommandSource;
    // A block of the file's disk table: a block outside the file changes nothing.
    auto fileBlock = [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
        if (call.param1 >= 0 && call.param1 < CurrentPlay().blockCount) {
            JumpTo(call.param1, 0, JumpKind::BlockEdge);
        }
        return 0;
    };
    // A fraction (0-65535) of the file.
    auto filePosition = [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
        if (Result<void> done = GoToFilePositionByFraction(call.param1); !done) {
            return done.error();
        }
        return 0;
    };
    // An entry of the unit's disk map: play asks the unit for that block next. An entry
    // outside the map changes nothing, as for files: no jump to a block no entry named.
    auto unitBlock = [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
        // A several-disk unit's first disk-map jump after an alarm connect goes to the alarm's
        // field instead, once.
        const uint8_t kind = m_control.Source().unitKind;
        PlayState& state = State();
        if (IsSeveralDiskUnit(kind) && state.keepAlarmTarget) {
            state.keepAlarmTarget = false;
            state.jumpPending = true;
            return 0;
        }
        state.keepAlarmTarget = false; // other kinds replace the prepared target
        const std::vector<DiskBlockEntry>& map = Tables().DiskBlockTable;
        if (call.param1 >= 0 && size_t(call.param1) < map.size()) {
            JumpTo(int32_t(map[size_t(call.param1)].blockNumber), 0, JumpKind::BlockEdge);
        }
        return 0;
    };
    return {
        {kGoToBlockCommand, S::RawFile, fileBlock},
        {kGoToBlockCommand, S::Clip, fileBlock},
        {kGoToBlockCommand, S::Unit, unitBlock},
        {kGoToPositionCommand, S::RawFile, filePosition},
        {kGoToPositionCommand, S::Clip, filePosition},
    };
}

} // namespace mor::readerctl
