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
    virtual bool HandleImagePacket(std::span<const uint8_t> data) {
        (void)data;
        return false;
    }
    // An image packet with audio (101/102); source 1 from a connected unit, 2 from a call.
    virtual bool HandleImageWithAudio(std::span<const uint8_t> data, int16_t source) {
        (void)data, (void)source;
        return false;
    }
    // Video format and audio (111/0).
    virtual void HandleVideoFormat(std::span<const uint8_t> data) { (void)data; }
    // The next display update draws the time overlay again.
    virtual void RefreshTimeOverlay() {}

    // The disk map of a recorder (100/0) and of a mobile unit (109/1), the disk list of a
    // class-10 unit (110/0).
    virtual void DiskMap(std::span<const uint8_t> data) { (void)data; }
    virtual void MobileDiskMap(std::span<const uint8_t> data) { (void)data; }
    virtual void DiskList(std::span<const uint8_t> data) { (void)data; }
    // Search results (100/4, 100/104, 110/6) and the search's progress in percent (100/6).
    virtual void SearchResults(std::span<const uint8_t> data) { (void)data; }
    virtual void SearchProgress(uint8_t percent) { (void)percent; }
    // The unit log (109/2), written and shown, and the wallet (109/3), written.
    virtual void UnitLogFile(std::span<const uint8_t> data) { (void)data; }
    virtual void WalletFile(std::span<const uint8_t> data) { (void)data; }

    // A ".60D" clip recording runs; a 2 MiB block for it.
    virtual bool ClipRecording() const { return false; }
    virtual void SaveClipBlock(std::span<const uint8_t> data) { (void)data; }

    // The export window: a 2 MiB block for a ".60D" export; whether a ".rqb" export database
    // is open, and its end marker.
    virtual void ExportBlock(std::span<const uint8_t> data) { (void)data; }
    virtual bool ExportDatabaseOpen() const { return false; }
    virtual void ExportImage(int32_t block) { (void)block; }

    // The record file (".rdb") of Open_Record_File: open, its camera titles, and releasing the
    // recording database object when another source takes over.
    virtual bool RecordFileOpen() const { return false; }
    virtual void AddRecordFileCameraTitles(std::span<const uint8_t> data) { (void)data; }
    virtual void ReleaseRecordDatabase() {}

    // Play state; the disk view's play cycle is read from DiskViewState.
    // Plays from an entry of the disk map (Custom 1).
    virtual void PlayFromEntry(int32_t entry) { (void)entry; }
    // The unit has no more recorded data: not playing, not paused.
    virtual void EndOfPlay() {}
    // The last block reported to the container is forgotten.
    virtual void ForgetLastBlockShown() {}
    // Playback runs.
    virtual bool Playing() const { return CurrentPlay().playing; }
    // One field forward or back for the current source.
    virtual void StepOneField(bool forward) { (void)forward; }
};

} // namespace mor::readerctl
