#pragma once
// Playing recordings: the engine's tick, the open raw recorded file with its block cache and
// the block in hand, its field steps with their sound, the play controls, the play state (its
// one writer), and the playback rows of the generic commands.

#include "readerctl/core/BlockTables.h"
#include "readerctl/core/BrowseWindows.h"
#include "readerctl/core/CommandRow.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/RecordSources.h"
#include "readerctl/core/SourceCommands.h"
#include "readerctl/playback/AlarmPlayback.h"
#include "readerctl/playback/MobilePlayback.h"
#include "readerctl/playback/frmCDRead.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mor::win {
class ReadOnlyFile;
}

namespace mor::readerctl {

class ControlContext;
class UnitRequests;

class Playback {
public:
    // The picture buffer of a field: a longer picture is a read error.
    static constexpr size_t kPictureBufferBytes = 60'001;

    explicit Playback(ControlContext& control);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // The play state of a control that starts.
    void ResetForInitialize();
    // Nothing open, no position.
    void ResetPlayState();
    // Stops play, a pause too, before another file opens or as the link goes; the server-mode
    // play loop ends.
    void StopPlay();
    // Ends the server-mode play loop of the source open now (Stop_Play, OpenFile, Disconnect,
    // Terminate); the loop stops after the field it is drawing.
    void EndSourceGeneration();

    // The engine (Playback_Engine.cpp): one tick of tmrUpdate does at most one thing, send one
    // pending request to the unit or move the open source by one step.
    void EngineTick();
    // The layout on the screen is none of the multi-camera ones.
    bool IsSingleScreenMode() const;
    // The next-field request of a mobile unit that sends sound, paced by the free buffers.
    void RequestWithAudioPacing();
    // Ticks that found a request outstanding.
    int32_t PendingTicks() const { return m_pendingTicks; }

    // Raw recorded files (Playback.cpp, Playback_RawFile.cpp).
    // Opens a raw recorded file of 2 MiB blocks (a ".60D" clip with its header file, or any
    // other name) at block 0: 0 when it is ready, 1 when it failed (a message was shown).
    int16_t OpenRawFile(const std::string& fileName);
    // Closes the open raw recorded file and ends any wait of its block cache.
    void CloseRawFile();
    // A jump the next play step performs: to the edge of a block (its first field forward, its
    // last backward), or to one field of it. The field after a jump is shown at once.
    enum class JumpKind : uint8_t { None = 0, BlockEdge, ExactField };
    void JumpTo(int32_t block, int32_t field, JumpKind kind);
    // The open raw file's position jumped (a search result chosen): its next field shows at
    // once, without waiting for the sound queued before.
    void FileReaderJumped();
    // The alarm's field, prepared by an alarm connect before the unit's disk map comes: the
    // first disk-map jump of a several-disk unit keeps it (used once).
    void PrepareAlarmTarget(int32_t block, int32_t field);
    // Positions play at a fraction (0-65535) of the open raw file.
    Result<void> GoToFilePositionByFraction(int32_t position);
    // One field forward, with sound pacing when withSound is true; one field back.
    void ReadNextFileField(bool withSound);
    void ReadPreviousFileField();
    // The audio output's buffers in use for the recent chunk sizes: about 500 ms queued.
    void AdaptAudioBuffers(int32_t chunkBytes);

    // The play controls (Playback_Controls.cpp).
    void StartPlayForward();
    void StartPlayReverse();
    int16_t Pause();
    void Stop_Play();
    // The unit has no more recorded data: play ends where it is, the disk view's marker at the
    // end.
    void EndOfUnitData();
    void Field_Advance();
    void Field_Reverse();
    int16_t StepOneField(bool forward);
    // The camera shown alone in the single view; a camera outside 0-255 is refused.
    int32_t PlayCamera() const;
    Result<void> SetPlayCamera(int32_t camera);
    // Tears the unit connection down; a server-mode play loop ends.
    void Disconnect();
    // Recording databases of mobile units are named by date (Custom 170).
    void SetDatedRq9Database(bool dated) { State().datedRq9Database = dated; }

    // The rows of playback, for this control.
    CommandRows Commands();
    // Its handlers of the commands that act by source: a block or a position of the open raw
    // file or clip, a block of the unit's disk map.
    SourceHandlers SourceCommands();

    // The neighbours the steps report to: the readers of sources 3 to 5, and the browsing
    // windows. The control binds both as it builds its rooms; a playback without them (a test's)
    // reads no record of a database and reports to no window.
    void SetRecordSources(std::unique_ptr<RecordSources> sources);
    void SetBrowseWindows(std::unique_ptr<BrowseWindows> windows);
    // The browsing windows, shared with the unit link's image handler; null until bound.
    BrowseWindows* Browse() { return m_browse.get(); }
    // The steps of alarm playback (SourceKind 5) and of server mode (4).
    AlarmPlayback& Alarm() { return m_alarm; }
    // The mobile unit's recording with its image log (SourceKind 3 in image-log mode).
    MobilePlayback& Mobile() { return m_mobile; }

    // The open raw recorded file: its name, the block cache, the block in hand and the 32-byte
    // mini header of each block (of the clip's header file when there is one).
    std::string OpenFileName;
    std::shared_ptr<const win::ReadOnlyFile> RecordedFileHandle;
    std::shared_ptr<frmCDRead> CDRead;
    BlockTables Block;
    std::vector<uint8_t> MiniHeaderBuffer;
    bool NoAudioInBlock = false;
    // WaveletInfo carries the block and field numbers (Custom 154).
    bool InfoWithPosition = false;

private:
    static PlayState& State() { return PlaySlot::Write(); }
    // What a step may look at after messages ran: the control may be gone, or another source
    // opened (the generation counts the sources and the stops).
    struct Life {
        bool alive = true;
        uint64_t generation = 0;
    };

    // Engine (Playback_Engine.cpp).
    bool RequestPhase(UnitRequests& requests);
    bool SendUnitStepRequest(UnitRequests& requests);
    void UnitStep();
    void RawFileStepForward();
    void RawFileStepReverse();
    void DatabaseStep();
    void ClearAndLayOut();

    // Opening a raw file: what the source before leaves behind is forgotten, the clip's header
    // file or each block's mini header read, and the first block shown.
    void ForgetSourceBeforeRawFile(const std::string& fileName, SourceState& source);
    Result<void> ReadClipHeaderFile(const std::filesystem::path& header);
    Result<void> ReadBlockMiniHeaders(const win::ReadOnlyFile& file, uint64_t blocks);
    void ShowFirstRawBlock(std::span<const uint8_t> block, SourceState& source);

    // Raw file steps (Playback_RawFile.cpp).
    bool LoadBlock(int32_t block);
    // Whether field h may be shown, and in which cell.
    bool CameraShown(size_t h, uint8_t& cell) const;
    void ShowField(size_t h);
    // Copies field h's picture out of the block; false (with why) when it cannot be.
    bool CopyPicture(std::span<const uint8_t> block, size_t h, std::string& why);
    void DrawPicture();
    void FailRead(const std::string& why);
    std::span<const uint8_t> CurrentBlockBytes() const;
    bool CacheLoading() const;

    // Play controls (Playback_Controls.cpp).
    void FieldStep(bool forward);
    void ServerPlayLoop();

    ControlContext& m_control;
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
    std::unique_ptr<RecordSources> m_sources;
    std::unique_ptr<BrowseWindows> m_browse;
    AlarmPlayback m_alarm{m_control, State()};
    MobilePlayback m_mobile{m_control, State()};
    // The field being shown.
    std::vector<uint8_t> m_picture;
    std::vector<uint8_t> m_sound;
    // The byte sizes of the last five chunks of sound queued, and where the next goes.
    std::array<int32_t, 5> m_recentAudioSizes{};
    int m_recentAudioAt = 0;
    bool m_engineBusy = false;
    int32_t m_pendingTicks = 0;
    bool m_serverLoopRunning = false;
    // A field the codec refused was told for the source open now.
    bool m_refusalTold = false;
};

} // namespace mor::readerctl
