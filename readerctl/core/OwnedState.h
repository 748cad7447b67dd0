#pragma once
// The library's state that every control of a thread shares, split by owner: each struct has
// one writer, and everyone else reads it const. One copy per thread, like the shared tables.
//
//   SourceState   what is open           written by ControlContext::SetSource (the facade)
//   PlayState     how it plays           written by Playback
//   DisplayState  display format, maps   written by DisplayService
//   LinkOptions   the unit link's flags  written by UnitLinkService
//   AudioState    the audio output       written by LibraryAudio

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mor::readerctl {

class clsAudio;
class ControlContext;
class Playback;
class DisplayService;
class UnitLinkService;
class LibraryAudio;

// What the engine plays: 0 a raw file or clip (or nothing), 1 server mode with a local file,
// 2 a connected unit, 3 a recording database or image log, 4 server mode serving a remote
// viewer, 5 an alarm database.
enum class SourceKind : int16_t {
    RawFile = 0,
    ServerLocalFile = 1,
    Unit = 2,
    Database = 3,
    ServerRemote = 4,
    AlarmDatabase = 5,
};

// Where the disk block table comes from, and so what a position means.
enum class DiskMapSource : uint8_t {
    None = 0,
    Clip = 1,
    UnitDisk = 2,
    Database = 3,
    RawFile = 4,
};

struct SourceState {
    SourceKind kind = SourceKind::RawFile;
    DiskMapSource diskMap = DiskMapSource::None;
    bool open = false;
    bool isPal = false;
    // The kind of unit the source comes from (a block's kind for a file).
    uint8_t unitKind = 0;
    // An ".RDB" recording database is open.
    bool rdbSource = false;
};

// The kind byte of a mobile unit ('@'), in its connection reply and its image trailers.
inline constexpr uint8_t kMobileUnitKind = 0x40;

inline constexpr int32_t kBeforeFirstField = -1;

struct PlayState {
    bool playing = false;
    bool paused = false;
    // 1 forward, 0 reverse.
    uint8_t playDirection = 1;
    // The fast value of the play command (2 for fast forward and rewind), else 0.
    uint8_t fastPlay = 0;
    // The next local field or record step clears Playing: one field is shown.
    bool stopAfterStep = false;
    // A field step was asked while audio exists: the next step does not wait for sound.
    bool stepWithAudio = false;
    int32_t blockCount = 0;
    int32_t currentBlock = 0;
    // kBeforeFirstField when nothing of the block was shown yet: the next forward step shows
    // field 0.
    int32_t fieldIndex = 0;
    bool serverPlayStop = false;
    int32_t fieldReaderProgress = 0;
    uint8_t cacheSlot = 0;
    // Where the next tick jumps to.
    int32_t targetBlock = 0;
    int32_t targetField = 0;
    bool jumpPending = false;
    // The target was prepared by an alarm connect: a several-disk unit's first jump to an
    // entry of its disk map keeps it.
    bool keepAlarmTarget = false;
    // The jump goes to targetField rather than to the block's edge.
    bool jumpExact = false;
    // The next step loads another block before it shows a field.
    bool blockChangePending = false;
    // Where the server-mode play of a local file starts.
    int32_t startBlock = 0;
    // Sound pacing of raw files and the image log: consecutive fields without sound, and
    // milliseconds of sound queued since the last picture (kinds 32 and 16); a chunk of kind
    // 48 waiting for its picture; the next forward step shows its field at once (after a jump).
    int32_t silentRecordCount = 0;
    int32_t queuedAudio = 0;
    int16_t audioPending = 0;
    bool showNextAtOnce = false;
    bool datedRq9Database = false;
    std::string recordDatabaseName;
};

struct DisplayState {
    uint8_t bitsPerPixel = 0;
    uint8_t bytesPerPixel = 0;
    int16_t adjustedDrawMask = 0;
    uint8_t fullScreenSizeCode = 0;
    // Cameras of the cells of each paged layout.
    std::array<std::vector<uint8_t>, 11> camMap;
};

struct LinkOptions {
    bool linkUp = false;
    bool liveMode = false;
    uint8_t connectionRole = 0;
    bool slowLink = false;
    bool autoDisconnect = false;
    bool discoveryPending = false;
    int32_t siteCameraMask16 = 0xFFFF;
    int32_t siteCameraMask32 = 0xFFFF;
    std::array<uint8_t, 3> alarmImageCounts{};
    // The engine's timer while connected.
    int16_t engineBaseInterval = 0;
    int16_t engineExtraInterval = 0;
    bool useExtraInterval = false;
    // The disk of a several-disk unit that the requests name.
    uint8_t selectedDisk = 0;
    // Set_Custom_Camera_Mask's masks, sent instead of the cameras on screen while enabled.
    bool customCameraMask = false;
    int32_t customCameraMask16 = 0xFFFF;
    int32_t customCameraMask32 = 0xFFFF;
    // The quality code of request 121, and the one a pick of one camera makes current.
    uint8_t imageQualityCode = 0;
    uint8_t fullScreenQualityCode = 0;
};

struct AudioState {
    // None when the device could not be opened.
    std::shared_ptr<clsAudio> audio;
    bool available = false;
    // The value last given to EnableAudio: recorded sound plays while it is not 0, a unit's
    // live sound only while it is -1.
    int16_t enabled = 0;
    // The image menu's audio switch is off (Custom 176).
    bool off = false;
    // Received unit sound waits until playback is in step again: set by every stop and step,
    // cleared by the engine's pacing.
    bool hold = false;
};

// One thread's copy of a state; Read() for all, Write() for its owner only.
template <class State, class Owner>
class OwnedState {
public:
    static const State& Read() { return Slot(); }

private:
    friend Owner;
    friend void ResetOwnedState();
    static State& Write() { return Slot(); }
    static State& Slot() {
        thread_local State state;
        return state;
    }
};

using SourceSlot = OwnedState<SourceState, ControlContext>;
using PlaySlot = OwnedState<PlayState, Playback>;
using DisplaySlot = OwnedState<DisplayState, DisplayService>;
using LinkSlot = OwnedState<LinkOptions, UnitLinkService>;
using AudioSlot = OwnedState<AudioState, LibraryAudio>;

inline const SourceState& CurrentSource() {
    return SourceSlot::Read();
}
inline const PlayState& CurrentPlay() {
    return PlaySlot::Read();
}
inline const DisplayState& CurrentDisplay() {
    return DisplaySlot::Read();
}
inline const LinkOptions& CurrentLink() {
    return LinkSlot::Read();
}
inline const AudioState& CurrentAudio() {
    return AudioSlot::Read();
}

// Every struct of this thread back to its defaults.
void ResetOwnedState();
inline void ResetLibraryStateForTests() {
    ResetOwnedState();
}

// All that this thread's controls share back to what a thread's first control finds: the
// structs above, the shared tables, the search state, the text provider, and no unfinished
// printout on the kit's printer.
void ResetLibraryState();

} // namespace mor::readerctl
