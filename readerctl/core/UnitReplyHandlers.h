#pragma once
// What the unit link's reply dispatch hands on to the other parts of the control: image packets
// and unit audio, the disk map, disk list, search results and unit files, clip recording, the
// export window, the record file, and the play state at the end of a unit's recorded data.
// Each does nothing until its part is there: an image handler that is not there ends no
// request, so a request answered by one waits for its time-out.

#include "readerctl/core/OwnedState.h"

#include <cstdint>
#include <span>

namespace mor::readerctl {

class UnitReplyHandlers {
public:
    virtual ~UnitReplyHandlers() = default;

    // Image packets (101/0, 101/100, 110/5): true when the handler ended the request.
    virtual bool HandleImagePacket(std::span<const uint8_t> data) = 0;
    // An image packet with audio (101/102); source 1 from a connected unit, 2 from a call.
    virtual bool HandleImageWithAudio(std::span<const uint8_t> data, int16_t source) = 0;
    // Video format and audio (111/0).
    virtual void HandleVideoFormat(std::span<const uint8_t> data) = 0;
    // The next display update draws the time overlay again.
    virtual void RefreshTimeOverlay() = 0;

    // The disk map of a recorder (100/0) and of a mobile unit (109/1), the disk list of a
    // class-10 unit (110/0).
    virtual void DiskMap(std::span<const uint8_t> data) = 0;
    virtual void MobileDiskMap(std::span<const uint8_t> data) = 0;
    virtual void DiskList(std::span<const uint8_t> data) = 0;
    // Search results (100/4, 100/104, 110/6) and the search's progress in percent (100/6).
    virtual void SearchResults(std::span<const uint8_t> data) = 0;
    virtual void SearchProgress(uint8_t percent) = 0;
    // The unit log (109/2), written and shown, and the wallet (109/3), written.
    virtual void UnitLogFile(std::span<const uint8_t> data) = 0;
    virtual void WalletFile(std::span<const uint8_t> data) = 0;

    // A ".60D" clip recording runs; a 2 MiB block for it.
    virtual bool ClipRecording() const = 0;
    virtual void SaveClipBlock(std::span<const uint8_t> data) = 0;
    // The link is gone (closed by the unit, lost, taken down or replaced): a clip or an export
    // in transfer ends with the whole blocks it has, and says so.
    virtual void LinkEnded() = 0;
    // No reply came within a request's time: a clip waiting for its block ends.
    virtual void RequestTimedOut() = 0;

    // The export window: a 2 MiB block for a ".60D" export; whether a ".rqb" export database
    // is open, and its end marker.
    virtual void ExportBlock(std::span<const uint8_t> data) = 0;
    virtual bool ExportDatabaseOpen() const = 0;
    virtual void ExportImage(int32_t block) = 0;

    // The record file (".rdb") of Open_Record_File: open, its camera titles, and releasing the
    // recording database object when another source takes over.
    virtual bool RecordFileOpen() const = 0;
    virtual void AddRecordFileCameraTitles(std::span<const uint8_t> data) = 0;
    virtual void ReleaseRecordDatabase() = 0;

    // Play state; the disk view's play cycle is read from DiskViewState.
    // Plays from an entry of the disk map (Custom 1).
    virtual void PlayFromEntry(int32_t entry) = 0;
    // The unit has no more recorded data: not playing, not paused.
    virtual void EndOfPlay() = 0;
    // The last block reported to the container is forgotten.
    virtual void ForgetLastBlockShown() = 0;
    // Playback runs.
    virtual bool Playing() const = 0;
    // One field forward or back for the current source.
    virtual void StepOneField(bool forward) = 0;
};

} // namespace mor::readerctl
