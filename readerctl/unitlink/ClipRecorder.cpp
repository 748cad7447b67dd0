/*
 * Records a clip by fetching blocks of the unit's disk one at a time and appending them to a file
 * that takes the clip's name only when committed. Opening prepares the file and turns clip mode
 * on; starting notes how the first block is to be found. CheckClipRange then uses the disk map in
 * the shared tables to settle the first entry and the block count. From there AskForBlock and
 * SaveClipBlock take turns until the count, the end of the map, a stop or an error leads to
 * Finish. The progress lives in m_state, and the link's requests hold the start block and a copy
 * of the recording flag.
 */
#include "readerctl/unitlink/ClipRecorder.h"

#include "platform/base/Format.h"
#include "platform/win/FileIo.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/DiskNeighbours.h"
#include "readerctl/unitlink/DiskReplies.h"
#include "readerctl/unitlink/UnitLink.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace mor::readerctl {

namespace {

// Room for two blocks of 2 MiB: one to write and one to keep free.
constexpr double kLeastFreeBytes = 4'194'304;
constexpr int32_t kFatBlocks = 1023;
// 2047 blocks of 2 MiB stay just below 4 GiB; one more would pass the largest file FAT32 can hold.
constexpr int32_t kFat32Blocks = 2047;

bool NamesAClip(const std::string& fileName) {
    return ToLowerAscii(fileName).find(".60d") != std::string::npos;
}

} // namespace

// A path that cannot be converted or a failed query counts as no free space, so CheckClipRange
// reports a lack of space and asks for no block.
double SystemVolume::FreeSpaceAvailable(const std::string& path) const {
    const Result<std::filesystem::path> native = win::ToNativePath(path);
    if (!native) {
        return 0;
    }
    const Result<uint64_t> free = win::BytesFreeToCaller(native.value());
    return free ? static_cast<double>(free.value()) : 0.0;
}

std::string SystemVolume::FileSystemOf(std::string_view driveLetter) const {
    return readerctl::FileSystemOf(driveLetter);
}

ClipRecorder::ClipRecorder(ControlContext& control, UnitLink& link, DiskNeighbours& neighbours)
    : m_control(control), m_link(link), m_neighbours(neighbours),
      m_volume(std::make_unique<SystemVolume>()) {}

// CommitBlocks is called directly because CloseClipFile would also write to the link's requests
// and could raise an event.
ClipRecorder::~ClipRecorder() {
    // The whole blocks of a clip cut short by the control's going stay; nobody hears of it now.
    if (const Result<void> committed = CommitBlocks(); !committed) {
        win::ReportWarning("Clip " + m_state.ClipFileName + ": " + committed.error().message);
    }
}

void ClipRecorder::SetVolume(std::unique_ptr<ClipVolume> volume) {
    m_volume = std::move(volume);
}

// The flag is held twice, here and in the link's requests; changing it through this method keeps
// the two equal.
void ClipRecorder::SetClipRecording(bool on) {
    m_state.ClipRecording = on;
    m_link.Requests().Recording60D = on;
}

// Gives 0 when the file is open, 1 when the name is refused or a step fails, and 2 when the file
// exists and may not be overwritten. A clip still open is closed first, which commits its blocks.
int32_t ClipRecorder::Open_Record_File_60D(const std::string& fileName, bool overwriteIfExists) {
    if (m_state.ClipFileOpen) {
        CloseClipFile();
    }
    // Clip mode starts only with an open file: a disk map after a refused open stays the view's.
    SetClipRecording(false);
    m_state.ClipFileOpen = false;
    m_state.started = false;
    m_state.blockAsked = false;
    if (!NamesAClip(fileName)) {
        return 1;
    }
    m_state.ClipFileName = fileName;
    const auto fail = [this](const std::string& why) {
        win::ReportWarning("Open_Record_File_60D: " + why);
        m_state.ClipFileName.clear();
        return 1;
    };
    const Result<std::filesystem::path> native = win::ToNativePath(fileName);
    if (!native) {
        return fail(native.error().message);
    }
    std::error_code error;
    const bool exists = std::filesystem::exists(native.value(), error);
    if (exists && !overwriteIfExists) {
        return 2;
    }
    // The text before the first colon is the drive: "C:\a.60d" gives "C". A name without a colon
    // is passed whole.
    m_state.ClipFileSystem = m_volume->FileSystemOf(fileName.substr(0, fileName.find(':')));
    // A new name is taken at once, empty, as a container expects of a file "created and open";
    // an old file of the name (the container said to overwrite it) stays until the clip's first
    // whole block takes its place.
    if (!exists) {
        if (const Result<bool> made = win::WriteNewFile(native.value(), {}); !made) {
            m_control.Raise().RecordingError(kClipWriteFailed, made.error().message);
            return fail(made.error().message);
        }
    }
    Result<std::unique_ptr<win::ReplacingFile>> file = win::ReplacingFile::Create(native.value());
    if (!file) {
        m_control.Raise().RecordingError(kClipWriteFailed, file.error().message);
        return fail(file.error().message);
    }
    m_file = std::move(file.value());
    m_state.ClipFileOpen = true;
    SetClipRecording(true);
    return 0;
}

// Sets up the clip but asks for no block yet; that waits for CheckClipRange. A block count of 0
// means up to the end of the map, and with a time range the count given here is replaced by the
// one worked out from the times.
int32_t ClipRecorder::Start_Recording_60D(int32_t numberOfBlocks, bool useTimeRange) {
    if (!m_state.ClipFileOpen) {
        return 1;
    }
    m_state.ClipUseTimeRange = useTimeRange;
    m_state.ClipBlockCount = numberOfBlocks;
    SetClipRecording(true);
    m_state.ClipStopRequested = false;
    m_state.ClipBlocksRecorded = 0;
    m_state.started = true;
    m_state.blockAsked = false;
    m_neighbours.Stop_Play();
    UnitRequests& requests = m_link.Requests();
    if (useTimeRange) {
        if (m_link.LinkUp()) {
            requests.Set(RequestFlag::GoToTime122,
                         {static_cast<int32_t>(SearchTimeRange().begin), 0});
        }
        requests.ClipStartBlock = UnitRequests::kClipWaitsForJump;
    } else {
        // RangeByBlock later looks for the value of this field among the block numbers of the disk
        // map.
        requests.ClipStartBlock = UnitRequests::kClipTakesNextImage;
    }
    m_neighbours.Field_Advance();
    return 0;
}

// Only leaves a mark. SaveClipBlock acts on it after storing the block that comes next, so the
// file ends on a whole block.
int32_t ClipRecorder::Stop_Recording_60D_And_Close_File() {
    m_state.ClipStopRequested = true;
    return 0;
}

void ClipRecorder::ImageShown(int32_t block) {
    m_link.Requests().TakeClipStartBlock(block);
}

// True from the start of a clip until its first block is asked for. After that the map must not be
// worked through again, as it would reset the index and the count in mid-clip.
bool ClipRecorder::TakesDiskMap() const {
    return m_state.ClipRecording && m_state.started && m_state.ClipBlocksRecorded == 0 &&
           !m_state.blockAsked;
}

// An entry outside the table gives 0, so callers may pass an index without checking it.
UnitTime ClipRecorder::BeginOf(int32_t entry) const {
    const std::vector<DiskBlockEntry>& table = Tables().DiskBlockTable;
    return entry >= 0 && size_t(entry) < table.size() ? table[size_t(entry)].beginTime : 0;
}

UnitTime ClipRecorder::EndOf(int32_t entry) const {
    const std::vector<DiskBlockEntry>& table = Tables().DiskBlockTable;
    return entry >= 0 && size_t(entry) < table.size() ? table[size_t(entry)].endTime : 0;
}

void ClipRecorder::CheckClipRange() {
    SharedTables& tables = Tables();
    tables.DiskBlockTable = DecodeMiniHeaders(tables.DiskMapBytes, tables.DiskMapCount, 0);
    const int32_t n = static_cast<int32_t>(tables.DiskBlockTable.size());
    if (n == 0) {
        // With an empty map, as with a range that fails below, no block is asked for and the clip
        // stays started, so TakesDiskMap still accepts another map.
        return;
    }
    m_state.ClipFirstEntry = m_state.ClipLastEntry = kNoClipEntry;
    const bool inRange = m_state.ClipUseTimeRange ? RangeByTime(n) : RangeByBlock(n);
    if (!inRange) {
        return;
    }
    VidmoraEvents& raise = m_control.Raise();
    // A reference into the state: the cuts below also move the point at which SaveClipBlock ends
    // the clip.
    int32_t& count = m_state.ClipBlockCount;
    const double free = m_volume->FreeSpaceAvailable(m_state.ClipFileName);
    if (free < kLeastFreeBytes) {
        raise.RecordingError(kClipNoDiskSpace, "Insufficient Disk Space available.");
        return;
    }
    // One block's room is kept free; halves round to the even number.
    const auto room = static_cast<int32_t>(
        std::nearbyint((free - double(kClipBlockBytes)) / double(kClipBlockBytes)));
    if (room < count) {
        raise.RecordingError(kClipSpaceForFewer, GetResText(TextId::OnlyDiskSpaceFor) +
                                                     std::to_string(room) + " of the " +
                                                     std::to_string(count) +
                                                     " blocks in the selected clip");
        count = room;
    }
    if (m_state.ClipFileSystem == "FAT" && count >= kFatBlocks + 1) {
        count = kFatBlocks;
        raise.RecordingError(kClipFatLimit, "Filesystem is FAT. Only 1023 x 2Mb will be saved.");
    } else if (m_state.ClipFileSystem == "FAT32" && count >= kFat32Blocks + 1) {
        count = kFat32Blocks;
        raise.RecordingError(kClipFat32Limit,
                             "Filesystem is FAT32. Only 2047 x 2Mb will be saved.");
    }
    m_state.ClipBlocksRecorded = 0;
    m_state.ClipBlockIndex = m_state.ClipFirstEntry;
    AskForBlock();
}

// Needs ClipFirstEntry set to kNoClipEntry beforehand, as CheckClipRange does; otherwise an old
// entry would pass for a match.
bool ClipRecorder::RangeByBlock(int32_t n) {
    const std::vector<DiskBlockEntry>& table = Tables().DiskBlockTable;
    const int32_t start = m_link.Requests().ClipStartBlock;
    // The last entry of the block wins.
    for (int32_t i = 0; i < n; ++i) {
        if (static_cast<int32_t>(table[size_t(i)].blockNumber) == start) {
            m_state.ClipFirstEntry = i;
        }
    }
    if (m_state.ClipFirstEntry == kNoClipEntry) {
        m_control.Raise().RecordingError(kClipInvalidBlock, "Invalid Block Number Detected");
        return false;
    }
    int32_t& count = m_state.ClipBlockCount;
    // With 10 entries, a first entry of 7 and a count of 5, the sum 12 passes the end and the
    // count becomes 3. The sum is taken in 64 bits so that a huge count cannot overflow.
    if (count == 0 || int64_t(m_state.ClipFirstEntry) + count >= n) {
        count = n - m_state.ClipFirstEntry;
    }
    return true;
}

// The first scan finds the entry for the begin time, the second one starts there and finds the
// entry for the end time. With entries 100-200 and 300-400, a range of 150 to 350 gives entries 0
// and 1, so two blocks; 250 to 350 starts in the gap and gives entry 1 alone.
bool ClipRecorder::RangeByTime(int32_t n) {
    VidmoraEvents& raise = m_control.Raise();
    const UnitTime begin = SearchTimeRange().begin;
    const UnitTime end = SearchTimeRange().end;
    // A time of 0 counts as not set. Equal begin and end times are allowed.
    if (end < begin || end == 0 || begin == 0) {
        raise.RecordingError(kClipEndBeforeBegin, GetResText(TextId::EndBeforeBegin));
        return false;
    }
    int32_t& first = m_state.ClipFirstEntry;
    int32_t& last = m_state.ClipLastEntry;
    // The earliest begin starts above every unit time (a time past mid-2026 is above the
    // entry marker 2,100,000,000).
    UnitTime earliest = std::numeric_limits<UnitTime>::max();
    int32_t earliestEntry = 0;
    UnitTime latest = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (first == kNoClipEntry && BeginOf(i) <= begin && begin <= EndOf(i)) {
            first = i;
        }
        if (i < n - 1 && first == kNoClipEntry && begin > EndOf(i) && begin < BeginOf(i + 1)) {
            first = i + 1; // the begin falls in the gap after entry i
        }
        if (BeginOf(i) <= earliest) {
            earliest = BeginOf(i);
            earliestEntry = i;
        }
        if (EndOf(i) >= latest) {
            latest = EndOf(i);
        }
    }
    if (first == kNoClipEntry) {
        // A begin before all recordings moves up to the earliest entry, which need not be entry 0
        // once the disk has wrapped.
        if (begin < BeginOf(earliestEntry)) {
            first = earliestEntry;
        } else if (earliest < begin && begin < latest) {
            // Reached on a wrapped disk: with entries 500-600 and 100-200, a begin of 300 lies in
            // no entry and no gap between neighbours, and the next recording after it is entry 0.
            first = 0;
        } else {
            raise.RecordingError(kClipStartAfterLatest, GetResText(TextId::StartAfterVolumeEnd));
            return false;
        }
    }
    for (int32_t j = first; j < n; ++j) {
        if (last == kNoClipEntry && BeginOf(j) <= end && end <= EndOf(j)) {
            last = j;
        }
        if (j < n - 1) {
            // In the wrapped map 500-600, 100-200, a range of 550 to 700 has its first entry at 0.
            // The end lies past 600 and the next entry begins earlier, so the second branch ends
            // the clip at entry 0.
            if (last == kNoClipEntry && end > EndOf(j) && end < BeginOf(j + 1)) {
                last = j; // the end falls in the gap after entry j
            } else if (EndOf(j) > BeginOf(j + 1) && end > EndOf(j)) {
                last = j; // the unit's disk wraps after entry j
            }
        }
    }
    if (last == kNoClipEntry) {
        // An end later than the last entry lets the clip run to the end of the map.
        if (end > EndOf(n - 1)) {
            last = n - 1;
        } else if (end < earliest) {
            raise.RecordingError(kClipEndBeforeEarliest, GetResText(TextId::EndBeforeVolumeStart));
            return false;
        } else {
            // Both times in one gap end up here: for 220 to 250 between 100-200 and 300-400, the
            // first entry is 1, and the scan from there finds no place for 250.
            raise.RecordingError(kClipNoDataInRange, GetResText(TextId::NoRecordedDataInRange));
            return false;
        }
    }
    if (last < first) {
        raise.RecordingError(kClipNoDataInRange, GetResText(TextId::NoRecordedDataInRange));
        return false;
    }
    m_state.ClipBlockCount = last - first + 1;
    return true;
}

// An index outside the table ends the clip normally, with the blocks saved so far.
void ClipRecorder::AskForBlock() {
    const std::vector<DiskBlockEntry>& table = Tables().DiskBlockTable;
    const int32_t index = m_state.ClipBlockIndex;
    if (index < 0 || size_t(index) >= table.size()) {
        Finish();
        return;
    }
    m_state.blockAsked = true;
    // Arming flushes what is left of the link's input and keeps every other request back
    // until the block is in: a 2 MiB block over a slow line takes long.
    m_link.ArmRequestTimeout(kBlockTimeoutMs);
    // Sent after arming, since a flush at this point could throw away the beginning of the reply.
    m_link.SendUnitCommand(104, static_cast<int32_t>(table[size_t(index)].blockNumber), 0);
}

// Takes the one block that AskForBlock is waiting for, then either asks for the next or ends the
// clip. Clearing blockAsked first makes a second delivery of the same block fall under the warning
// above.
void ClipRecorder::SaveClipBlock(std::span<const uint8_t> data) {
    if (!m_state.blockAsked || !m_file) {
        win::ReportWarning("a 2 MiB block that no clip asked for: dropped");
        return;
    }
    m_state.blockAsked = false;
    // Checked before appending, so that a block of another length never shifts the blocks after it
    // in the file.
    if (data.size() != kClipBlockBytes) {
        StopWithError(kClipWriteFailed, "The unit sent a block of " + std::to_string(data.size()) +
                                            " bytes instead of " + std::to_string(kClipBlockBytes));
        return;
    }
    const Result<void> written =
        m_file->Append(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!written) {
        StopWithError(kClipWriteFailed, written.error().message);
        return;
    }
    const int32_t index = m_state.ClipBlockIndex;
    // Raised before the counters move: the index still points at the saved entry, and adding 1
    // makes the first block number 1.
    m_control.Raise().Recorded60DBlock(m_state.ClipBlocksRecorded + 1, m_state.ClipBlockCount,
                                       UnitTimeParts(BeginOf(index)), UnitTimeParts(EndOf(index)));
    ++m_state.ClipBlocksRecorded;
    ++m_state.ClipBlockIndex;
    if (m_state.ClipStopRequested || m_state.ClipBlocksRecorded >= m_state.ClipBlockCount ||
        m_state.ClipBlockIndex >= Tables().DiskMapCount) {
        Finish();
        return;
    }
    AskForBlock();
}

// The blocks received before the link ended are committed. A file that is open but not started
// stays open.
void ClipRecorder::LinkEnded() {
    if (m_state.ClipFileOpen && m_state.started) {
        Finish();
    }
}

// Does nothing unless a block of an open clip is outstanding.
void ClipRecorder::BlockUnanswered() {
    if (!m_state.ClipFileOpen || !m_state.blockAsked) {
        return;
    }
    m_state.blockAsked = false;
    StopWithError(kClipBlockUnanswered, "The unit sent no block within " +
                                            std::to_string(kBlockTimeoutMs / 1000) + " seconds");
}

// The error event comes before the stopped event, and blocks that were already appended are still
// committed by Finish.
void ClipRecorder::StopWithError(int16_t number, const std::string& message) {
    m_control.Raise().RecordingError(number, message);
    Finish();
}

void ClipRecorder::Finish() {
    SetClipRecording(false);
    // Must come before the event: a failed commit sets the number of recorded blocks to 0, and the
    // event has to carry that number.
    CloseClipFile();
    m_control.Raise().RecordingStopped60D(m_state.ClipBlocksRecorded);
}

// Moving the file into a local variable empties m_file whatever the outcome, so a second call
// finds nothing to commit and succeeds.
Result<void> ClipRecorder::CommitBlocks() {
    std::unique_ptr<win::ReplacingFile> file = std::move(m_file);
    if (file && m_state.ClipBlocksRecorded > 0 && file->Size() > 0) {
        return file->Commit();
    }
    return Ok(); // no block: the name keeps what opening left there
}

// Does nothing when no file is open. A failed commit is told through RecordingError, not through
// the return value, which is 0 either way.
int32_t ClipRecorder::CloseClipFile() {
    if (!m_state.ClipFileOpen) {
        return 0;
    }
    if (const Result<void> committed = CommitBlocks(); !committed) {
        // Not one block is on disk under the clip's name.
        m_control.Raise().RecordingError(kClipWriteFailed, committed.error().message);
        m_state.ClipBlocksRecorded = 0;
    }
    SetClipRecording(false);
    m_state.ClipFileOpen = false;
    m_state.started = false;
    m_state.blockAsked = false;
    return 0;
}

} // namespace mor::readerctl
