#pragma once
// Recording a stretch of a recorder unit's disk into a ".60D" clip on the PC: whole 2 MiB
// blocks, asked for one at a time in the order of the unit's disk map and appended as they
// come. Opening a new name makes the clip's file, empty, as a container expects of a file
// "created and open". The blocks are written under a temporary name beside it and take its
// place when the clip closes with at least one whole block, so the file never holds part of a
// block and an old clip of the name stays until a new one holds something. It closes so however
// it ends: done, stopped, a failed write, the link gone or silent, the control going; a clip
// that wrote no block leaves the name as opening left it. Clip mode lasts only while a clip file
// is open.

#include "platform/base/Result.h"
#include "readerctl/core/UnitTimeText.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace mor::win {
class ReplacingFile;
}

namespace mor::readerctl {

class ControlContext;
class DiskNeighbours;
class UnitLink;

inline constexpr size_t kClipBlockBytes = 2'097'152;
inline constexpr int32_t kNoClipEntry = 2'100'000'000;

// RecordingError numbers.
enum ClipError : int16_t {
    kClipEndBeforeBegin = 0,
    kClipEndBeforeEarliest = 1,
    kClipStartAfterLatest = 2,
    kClipNoDataInRange = 3,
    kClipNoDiskSpace = 4,
    kClipSpaceForFewer = 5,
    kClipInvalidBlock = 6,
    kClipFatLimit = 7,
    kClipFat32Limit = 8,
    kClipWriteFailed = 9,
    kClipBlockUnanswered = 10,
};

// The volume a clip is written to: the bytes free and its file system.
class ClipVolume {
public:
    virtual ~ClipVolume() = default;
    // Bytes free to this process on the volume of a path in the system's form; 0 when unknown.
    virtual double FreeSpaceAvailable(const std::string& path) const = 0;
    // "NTFS", "FAT32" or "FAT" for a drive letter.
    virtual std::string FileSystemOf(std::string_view driveLetter) const = 0;
};

// The volume as the system tells it: what the recorder and the save window write to.
class SystemVolume final : public ClipVolume {
public:
    double FreeSpaceAvailable(const std::string& path) const override;
    std::string FileSystemOf(std::string_view driveLetter) const override;
};

struct ClipState {
    bool ClipFileOpen = false;
    std::string ClipFileName;
    std::string ClipFileSystem;
    // Clip mode: disk maps go to CheckClipRange and block replies to SaveClipBlock.
    bool ClipRecording = false;
    bool ClipUseTimeRange = false;
    int32_t ClipBlockCount = 0;
    int32_t ClipFirstEntry = kNoClipEntry;
    int32_t ClipLastEntry = kNoClipEntry;
    int32_t ClipBlockIndex = 0;
    int32_t ClipBlocksRecorded = 0;
    bool ClipStopRequested = false;
    // Start_Recording_60D ran for the open file: a disk map may decide the clip's range.
    bool started = false;
    // A block was asked for and its reply is awaited.
    bool blockAsked = false;
};

class ClipRecorder {
public:
    ClipRecorder(ControlContext& control, UnitLink& link, DiskNeighbours& neighbours);
    ~ClipRecorder();
    ClipRecorder(const ClipRecorder&) = delete;
    ClipRecorder& operator=(const ClipRecorder&) = delete;

    // The volume queries; the system's until a test gives its own.
    void SetVolume(std::unique_ptr<ClipVolume> volume);

    // The container's methods. Open: 0 open, 1 failed, 2 the file exists and is not to be
    // overwritten. Start: 0 started, 1 no clip file open. Stop: 0; the clip closes once the
    // block in transfer is written.
    int32_t Open_Record_File_60D(const std::string& fileName, bool overwriteIfExists);
    int32_t Start_Recording_60D(int32_t numberOfBlocks, bool useTimeRange);
    int32_t Stop_Recording_60D_And_Close_File();

    // The reply dispatch: clip mode; a disk map arrived (its tables are set); a block reply.
    bool ClipRecording() const { return m_state.ClipRecording; }
    // A disk map is the clip's while a clip started and has no block yet; while its blocks
    // come, a disk map changes nothing.
    bool TakesDiskMap() const;
    bool Transferring() const {
        return m_state.ClipRecording && (m_state.ClipBlocksRecorded != 0 || m_state.blockAsked);
    }
    void CheckClipRange();
    void SaveClipBlock(std::span<const uint8_t> data);
    // The image handler: a clip by block waits for the block of the next image shown; this
    // takes it and asks for the disk map.
    void ImageShown(int32_t block);

    // The link is gone: a started clip ends with the whole blocks it has, told by
    // RecordingStopped60D; a clip file not yet started stays open for the next link.
    void LinkEnded();
    // The block asked for did not come within its time: the clip ends with the blocks it has.
    void BlockUnanswered();

    // Ends the clip file: with at least one block it takes the file's name, else the old file
    // of that name stays. Clip mode ends. Always 0.
    int32_t CloseClipFile();

    const ClipState& State() const { return m_state; }

private:
    void SetClipRecording(bool on);
    // RecordingError, then the clip ends with the blocks whole on disk.
    void StopWithError(int16_t number, const std::string& message);
    void Finish();
    // The file's whole blocks take its name; without a block the name stays as it was.
    Result<void> CommitBlocks();
    // The time a block may take: past it with no byte of it the clip ends.
    static constexpr int32_t kBlockTimeoutMs = 30'000;
    void AskForBlock();
    bool RangeByBlock(int32_t count);
    bool RangeByTime(int32_t count);
    UnitTime BeginOf(int32_t entry) const;
    UnitTime EndOf(int32_t entry) const;

    ControlContext& m_control;
    UnitLink& m_link;
    DiskNeighbours& m_neighbours;
    std::unique_ptr<ClipVolume> m_volume;
    std::unique_ptr<win::ReplacingFile> m_file;
    ClipState m_state;
};

} // namespace mor::readerctl
