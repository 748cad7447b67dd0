#pragma once
// Playing recordings: the open raw recorded file with its block cache and the block in hand,
// the play state (its one writer), and the playback branches of the generic commands.

#include "readerctl/core/BlockTables.h"
#include "readerctl/core/CommandRow.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/playback/frmCDRead.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mor::win {
class ReadOnlyFile;
}

namespace mor::readerctl {

class ControlContext;

class Playback {
public:
    explicit Playback(ControlContext& control);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // The play state of a control that starts.
    void ResetForInitialize();
    // Nothing open, no position.
    void ResetPlayState();
    // Stops play (the play controls' Stop_Play).
    void StopPlay();
    // One tick of the engine's timer.
    void EngineTick();

    // Opens a raw recorded file of 2 MiB blocks (a ".60D" clip with its header file, or any
    // other name) at block 0: 0 when it is ready, 1 when it failed (a message was shown).
    int16_t OpenRawFile(const std::string& fileName);
    // Closes the open raw recorded file and ends any wait of its block cache.
    void CloseRawFile();

    // Positions play at a fraction (0-65535) of the open raw file.
    Result<void> GoToFilePositionByFraction(int32_t position);

    // The rows of playback, for this control: positions in an open raw file or clip.
    CommandRows Commands();

    // The open raw recorded file: its name, the block cache, the block in hand and the 32-byte
    // mini header of each block (of the clip's header file when there is one).
    std::string OpenFileName;
    std::shared_ptr<const win::ReadOnlyFile> RecordedFileHandle;
    std::shared_ptr<frmCDRead> CDRead;
    BlockTables Block;
    std::vector<uint8_t> MiniHeaderBuffer;
    bool NoAudioInBlock = false;

private:
    static PlayState& State() { return PlaySlot::Write(); }

    ControlContext& m_control;
};

} // namespace mor::readerctl
