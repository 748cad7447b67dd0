/*
 * Scans a raw recording block by block, either to list the fields that match the search parameters
 * or to find the field nearest to a time. SearchRecordedFile and GoToFilePosition both build a
 * Scan, which takes its criteria from the shared tables and the thread's RawSearch state. Run
 * handles the windows and calls ScanBlock, which tests a block's times and masks before
 * ExamineField looks at its fields. Matches go to the results window, a lookup's candidate to
 * RawSearch. Damage thrown anywhere below Run costs only the rest of that block.
 */
#include "readerctl/browse/RecordedFileSearch.h"

#include "platform/base/BigEndian.h"
#include "platform/base/Format.h"
#include "platform/codec/kelvadi.h"
#include "platform/win/ReadOnlyFile.h"
#include "platform/win/Warning.h"
#include "readerctl/core/BlockTables.h"
#include "readerctl/core/MotionSearch.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/core/VidmoraEvents.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace mor::readerctl {

namespace {

constexpr uint64_t kBlockBytes = kRecorderBlockBytes;
constexpr size_t kInfoBytes = kelvadi::kBlockInfoBytes;
constexpr size_t kTrailingRecordBytes = 568;
// The trailing record starts this far before its text record position P.
constexpr uint32_t kTrailingRecordLead = 56;
// The highest P whose record (P - 56 .. P + 512) still ends before the block information.
constexpr uint32_t kLastTextPosition = 0x1FFA00;
constexpr uint32_t kSectorBytes = 512;
// These are offsets into the trailing record. As it begins 56 bytes before P, the text tag lies at
// P itself and the text 12 bytes after it.
constexpr size_t kMotionBytesAt = 21;
constexpr size_t kFieldTimeAt = 4;
constexpr size_t kTextTagAt = 56;
constexpr size_t kTextLengthAt = 60;
constexpr size_t kTextAt = 68;
constexpr uint32_t kLongestTextLength = 32'767;
constexpr int16_t kProgressShowDelayMs = 300;

// A scan has one kind, chosen in the constructor. The two type values below are compared with the
// two type bits of a field's flags.
enum class SearchKind : uint8_t { Text = 0, Alarm = 1, Event = 2, Nothing = 3, Motion = 4 };
constexpr uint8_t kAlarmType = 1;
constexpr uint8_t kEventType = 3;

// Format bytes by what their block information holds.
bool TextFormat16(uint8_t format) {
    return format >= 16 && format <= 31;
}
bool Format32(uint8_t format) {
    return format >= 32 && format <= 47;
}
bool Format48(uint8_t format) {
    return format >= 48 && format <= 63;
}
bool HasTrailingRecord(uint8_t format) {
    return TextFormat16(format) || Format48(format);
}

// Where the field table starts and how long an entry is, by the table family of the format.
struct TableLayout {
    size_t start;
    size_t entryBytes;
};
// A format outside 32-63 falls to the last layout. In a format 48 block, entry 3 begins at 36 + 3
// * 4 = 48.
TableLayout LayoutOf(uint8_t format) {
    if (Format32(format)) {
        return {64, 6};
    }
    if (Format48(format)) {
        return {36, 4};
    }
    return {287, 5};
}

uint32_t Be16(const std::array<uint8_t, kInfoBytes>& info, size_t at) {
    // Bytes that cannot be read count as 0, which as a mask means no camera.
    return BigEndianAt(info, at, 2).value_or(0);
}

// The smaller time is taken from the larger, since an unsigned difference the other way would wrap
// to a huge distance.
uint32_t Distance(uint32_t a, uint32_t b) {
    return a > b ? a - b : b - a;
}

bool Within(uint32_t time, uint32_t start, uint32_t stop) {
    return time >= start && time <= stop;
}

bool ContainsIgnoringCase(const std::string& text, const std::string& word) {
    return UpperCase1252(text).find(UpperCase1252(word)) != std::string::npos;
}

// A block the scan skips, and why.
struct Damage {
    std::string why;
};

} // namespace

RecordedFileReader ReaderOfFile(std::shared_ptr<const win::ReadOnlyFile> file, int64_t blockCount) {
    RecordedFileReader reader;
    // The null test must come before the capture below moves the pointer out. The reader then
    // shares ownership, so the file lives as long as the reader or a copy of it.
    reader.blockCount = file ? blockCount : 0;
    reader.read = [file = std::move(file)](uint64_t offset,
                                           std::span<uint8_t> into) -> Result<void> {
        if (!file) {
            return MakeError("no file is open");
        }
        return file->ReadAt(offset, into);
    };
    return reader;
}

// Camera numbers start at 1 and the second mask continues at 17: masks 0x0005 and 0x0001 give
// "1,3,17".
std::string CameraListOf(uint32_t mask16, uint32_t mask32) {
    std::string list;
    const auto add = [&list](uint32_t mask, int offset) {
        for (int j = 0; j < 16; ++j) {
            if (mask & (1u << j)) {
                if (!list.empty()) {
                    list += ',';
                }
                list += std::to_string(j + 1 + offset);
            }
        }
    };
    add(mask16, 0);
    add(mask32, 16);
    return list;
}

// Bit k moves to bit 7 - k, so 0x06 becomes 0x60. MotionFieldMatches needs this because the search
// grid and the record number their cells from opposite ends of the byte.
uint8_t ReverseBits(uint8_t value) {
    uint8_t reversed = 0;
    for (int k = 0; k < 8; ++k) {
        if (value & (1u << k)) {
            reversed |= uint8_t(1u << (7 - k));
        }
    }
    return reversed;
}

// One run of SearchRecordedFile.
class RecordedFileSearch::Scan {
public:
    Scan(RecordedFileSearch& owner, const RecordedFileReader& file)
        : m_owner(owner), m_file(file), m_state(RawSearch()), m_search(Tables().Search),
          m_motion(MotionSearchTables()) {
        if (m_state.nearestFieldMode) {
            // With start and stop equal, the range test in ScanBlock asks whether a block covers
            // the target time.
            m_start = m_stop = m_state.nearestTarget;
        } else {
            // Times are unsigned UnitTime; a stop of -1 reads as the end of time.
            m_start = uint32_t(m_search.SearchStartTime);
            m_stop = uint32_t(m_search.SearchStopTime);
        }
        // Only the low 16 bits are cameras. A negative value fills the upper bits when widened:
        // -32768 becomes 0xFFFF8000 and is cut to 0x8000, camera 16.
        m_mask16 = uint32_t(m_search.SearchMask16) & 0xFFFF;
        m_mask32 = uint32_t(m_search.SearchMask32) & 0xFFFF;
        m_event16 = uint32_t(m_search.EventMask16) & 0xFFFF;
        m_event32 = uint32_t(m_search.EventMask32) & 0xFFFF;
        // The first criterion that is set wins. A text together with alarm cameras is a text
        // search, and the cameras then narrow it in CameraInSearch.
        m_kind = m_motion.MotionSearchFlag      ? SearchKind::Motion
                 : !m_search.SearchText.empty() ? SearchKind::Text
                 : (m_mask16 | m_mask32) != 0   ? SearchKind::Alarm
                 : (m_event16 | m_event32) != 0 ? SearchKind::Event
                                                : SearchKind::Nothing;
    }

    void Run();

private:
    // True when the scan is over (nearest field settled).
    bool ScanBlock(int64_t i);
    void ReadBlockInfo(int64_t i);
    bool BlockMatchesSearch(int64_t i);
    bool CameraInSearch(uint8_t camera) const;
    bool Qualifies(uint8_t type) const;
    // Returns true when the field loop of this block ends.
    bool ExamineField(int64_t i, uint8_t n, const kelvadi::FieldTables& tables);
    void ReadTrailingRecord(int64_t i, uint32_t p);
    void ListText(int64_t i, uint8_t n, uint8_t camera, uint32_t time);
    bool MotionFieldMatches(uint8_t camera) const;
    void ReportRun();
    FileSearchResultsWindow* Results() { return m_results; }

    RecordedFileSearch& m_owner;
    const RecordedFileReader& m_file;
    RawSearchState& m_state;
    const SearchParameters& m_search;
    const MotionSearch& m_motion;
    SearchKind m_kind = SearchKind::Nothing;
    uint32_t m_start = 0, m_stop = 0;
    uint32_t m_mask16 = 0, m_mask32 = 0, m_event16 = 0, m_event32 = 0;
    bool m_textCriteria = false;
    // Null during a nearest-field lookup. ExamineField returns before it would list anything then,
    // and ReportRun tests the pointer.
    FileSearchResultsWindow* m_results = nullptr;
    std::array<uint8_t, kInfoBytes> m_info{};
    std::array<uint8_t, kTrailingRecordBytes> m_record{};
};

void RecordedFileSearch::Scan::Run() {
    SearchWindows& windows = m_owner.m_windows;
    windows.UnloadRetailSearch();
    m_owner.m_events.GenericCommand(ContainerCommand::SearchStarted);
    // Whatever ends the scan (the last block, Cancel, the nearest field, a failure), the
    // progress window goes with it.
    struct ProgressCloser {
        SearchWindows& windows;
        ~ProgressCloser() { windows.CloseSearchProgress60D(); }
    } closer{windows};
    SearchProgressWindow& progress = windows.OpenSearchProgress60D();
    progress.ShowQuick(kProgressShowDelayMs);
    if (!m_state.nearestFieldMode) {
        bool created = false;
        FileSearchResultsWindow& results = windows.OpenFileSearch60D(created);
        // A list that was just made is not cleared; one left from an earlier search is.
        if (!created) {
            results.ClearList();
        }
        if (!results.Visible()) {
            results.Init60D();
        }
        results.SetParent(m_state.retailMode ? "RetailSearch" : "AdSearch");
        results.Show();
        // Holds back the list's updates until the FreeUpdate at the end of the scan.
        results.BlockUpdate();
        m_results = &results;
    }
    windows.Yield();

    m_textCriteria = std::any_of(m_search.SearchStrings.begin(), m_search.SearchStrings.end(),
                                 [](const SearchString& s) { return s.Active; }) ||
                     std::any_of(m_search.Conditions.begin(), m_search.Conditions.end(),
                                 [](const SearchCondition& c) { return c.Active; });
    if (m_textCriteria) {
        LibraryRetailMatcher().BeginSearch();
    }
    m_state.run = RawSearchRun{};
    m_state.damagedBlocks = 0;
    // A request left over from an earlier scan would stop this one at its first block.
    SearchStopRequested() = false;

    const int64_t count = std::max<int64_t>(m_file.blockCount, 0);
    bool settled = false;
    for (int64_t i = 0; i < count && !settled; ++i) {
        if (SearchStopRequested()) {
            SearchStopRequested() = false;
            break;
        }
        // Counts the block about to be read: 1 of 8 gives 12.5, shown as 12, since nearbyint by
        // default rounds a half to the even number. Without blocks the loop is not entered, so
        // there is no division by zero.
        progress.UpdateProgressbar(int16_t(std::nearbyint(double(i + 1) / double(count) * 100.0)));
        windows.Yield();
        try {
            // If this throws, settled stays false and the scan goes on with the next block, in a
            // lookup too. Fields of the block already listed stay in the list.
            settled = ScanBlock(i);
        } catch (const Damage& damage) {
            ++m_state.damagedBlocks;
            win::ReportWarning("SearchRecordedFile: block " + std::to_string(i) +
                               " skipped: " + damage.why);
        }
    }
    if (m_state.damagedBlocks > 0) {
        win::ReportWarning("SearchRecordedFile: " + std::to_string(m_state.damagedBlocks) +
                           " damaged block(s) skipped");
    }
    // Only a lookup settles, so there is no run to report and no list to release; the closer still
    // closes the progress window.
    if (settled) {
        return;
    }
    // A run is otherwise reported by the next block that does not match, and after the last block
    // or a stop there is none.
    if (m_state.run.open) {
        ReportRun();
    }
    // The progress window goes before the first item is selected. The closer makes the same call
    // again on return, so it must bear being called twice.
    windows.CloseSearchProgress60D();
    // The lookup of a nearest field lists nothing: an earlier list is not played again.
    if (!m_state.nearestFieldMode) {
        if (FileSearchResultsWindow* results = windows.FindFileSearch60D()) {
            results->FreeUpdate();
            results->SelectFirstItem();
        }
    }
}

void RecordedFileSearch::Scan::ReadBlockInfo(int64_t i) {
    // The offset is worked out in 64 bits, as a large recording passes what 32 bits can hold.
    const uint64_t at = uint64_t(i) * kBlockBytes + kBlockInfoAt;
    if (Result<void> read = m_file.read(at, m_info); !read) {
        throw Damage{"block information: " + read.error().message};
    }
}

bool RecordedFileSearch::Scan::ScanBlock(int64_t i) {
    ReadBlockInfo(i);
    kelvadi::BlockInfo info;
    if (const auto s = kelvadi::read_block_info(m_info, info); s != kelvadi::Status::Ok) {
        throw Damage{std::string("block information: ") + kelvadi::status_name(s)};
    }
    const uint8_t format = info.blockKind;
    RawSearchBlock& block = m_state.current;
    block = RawSearchBlock{};
    block.format = format;
    block.fieldCount = info.fieldCount;
    block.startTime = info.baseTime;
    block.endTime = info.endTime;

    if (m_state.nearestFieldMode) {
        // Until a block covers the target, the candidate is the block whose start lies nearest. On
        // a tie the earlier one stays: for target 1000, a block starting at 900 is not replaced by
        // one starting at 1100.
        const uint32_t d = Distance(m_start, block.startTime);
        if (d < m_state.nearest.distance) {
            m_state.nearest = {int32_t(i), 0, 0, d};
        }
    }
    // A block counts if it starts in the range, ends in it or spans it. For 100-200 these are
    // blocks such as 150-250, 50-120 and 50-300. A block out of range returns early and leaves an
    // open run as it is.
    const bool inRange = Within(block.startTime, m_start, m_stop) ||
                         Within(block.endTime, m_start, m_stop) ||
                         (block.endTime >= m_stop && block.startTime <= m_start);
    if (!inRange) {
        return false;
    }
    // The block's start may lie at distance 0, which no field could beat in the strict comparison
    // of ExamineField, so that distance is dropped.
    if (m_state.nearestFieldMode) {
        // The fields of the covering block compete afresh, with the block as the candidate.
        m_state.nearest = {int32_t(i), 0, 0, kNoNearestField};
    }

    // The masks the block's format holds; a format above 63 holds none.
    if (format <= 63) {
        // Formats 32-47 keep their upper cameras first, and their event, motion and text masks
        // stay 0, so only an alarm search can match them.
        if (Format32(format)) {
            block.alarm16 = Be16(m_info, 26);
            block.alarm32 = Be16(m_info, 24);
        } else {
            block.alarm16 = Be16(m_info, 20);
            block.event16 = Be16(m_info, 22);
        }
        if (Format48(format)) {
            block.motion = Be16(m_info, 28);
            block.text = Be16(m_info, 30);
        } else if (TextFormat16(format)) {
            // This format has no text mask by camera here: either of the two top bits lets the
            // block pass for all 16, and the fields decide later.
            block.text = (m_info[285] & 0xC0) != 0 ? 0xFFFF : 0;
        }
    }
    if (!m_state.nearestFieldMode) {
        // The match runs first because it also keeps the alarm or event run up to date. A search
        // without any criterion ends here and lists nothing.
        if (!BlockMatchesSearch(i) || m_kind == SearchKind::Nothing) {
            return false;
        }
    }

    kelvadi::FieldTables tables;
    // One entry more than there are fields, because ExamineField finds a field's trailing record
    // from the start of the entry after it.
    const size_t entries = size_t(block.fieldCount) + 1;
    if (const auto s = kelvadi::get_field_offsets(m_info, entries, tables);
        s != kelvadi::Status::Ok) {
        throw Damage{std::string("field table: ") + kelvadi::status_name(s)};
    }
    for (uint8_t n = 0; n < block.fieldCount; ++n) {
        if (ExamineField(i, n, tables)) {
            break;
        }
        if (m_state.nearestFound) {
            return true;
        }
    }
    // A lookup ends with the first block that covers its time.
    return m_state.nearestFieldMode;
}

// Follows the same order of criteria as m_kind. Cameras count from 0, so camera 20 is bit 4 of the
// upper mask. A motion search leaves the upper mask empty and so takes in the first 16 cameras
// only.
bool RecordedFileSearch::Scan::CameraInSearch(uint8_t camera) const {
    uint32_t low = 0, high = 0;
    if (m_motion.MotionSearchFlag) {
        low = uint32_t(m_motion.MotionSearchCameraMask) & 0xFFFF;
    } else if (!m_search.SearchText.empty() && (m_mask16 | m_mask32) == 0) {
        // A text search without cameras covers every camera, as it does in a database.
        return camera < 32;
    } else if (!m_search.SearchText.empty() || (m_mask16 | m_mask32) != 0) {
        low = m_mask16;
        high = m_mask32;
    } else if ((m_event16 | m_event32) != 0) {
        low = m_event16;
        high = m_event32;
    } else {
        return true;
    }
    if (camera < 16) {
        return (low & (1u << camera)) != 0;
    }
    if (camera < 32) {
        return (high & (1u << (camera - 16))) != 0;
    }
    return false;
}

bool RecordedFileSearch::Scan::Qualifies(uint8_t type) const {
    switch (m_kind) {
    case SearchKind::Alarm:
        return type == kAlarmType;
    case SearchKind::Event:
        return type == kEventType;
    default:
        return true;
    }
}

// Besides answering, this opens, extends and closes the run of an alarm or event search, so it
// must be called once for each block in range, in order. True means that the block's fields are to
// be examined.
bool RecordedFileSearch::Scan::BlockMatchesSearch(int64_t i) {
    const RawSearchBlock& block = m_state.current;
    switch (m_kind) {
    case SearchKind::Motion:
        return (block.motion & uint32_t(m_motion.MotionSearchCameraMask)) != 0;
    case SearchKind::Text:
        // Without cameras every camera's text counts.
        return (block.text & (m_mask16 == 0 && m_mask32 == 0 ? 0xFFFF : m_mask16)) != 0;
    case SearchKind::Nothing:
        return true;
    case SearchKind::Alarm:
    case SearchKind::Event:
        break;
    }
    const bool alarm = m_kind == SearchKind::Alarm;
    const uint32_t shared16 =
        (alarm ? block.alarm16 : block.event16) & (alarm ? m_mask16 : m_event16);
    // No format holds an event mask of cameras 17-32.
    const uint32_t shared32 = alarm ? block.alarm32 & m_mask32 : 0;
    RawSearchRun& run = m_state.run;
    if (shared16 == 0 && shared32 == 0) {
        // A block without a shared camera ends the run, which is listed with the end time of the
        // last block that had one. The masks are emptied so that the next run does not inherit its
        // cameras.
        if (run.open) {
            ReportRun();
            run.open = false;
            run.cameras16 = run.cameras32 = 0;
        }
        return false;
    }
    // The cameras add up over the run: one block with camera 1 and the next with camera 3 are
    // listed as "1,3".
    run.cameras16 |= shared16;
    run.cameras32 |= shared32;
    run.endTime = block.endTime;
    if (run.open) {
        return false; // the block only extends the run
    }
    // A new run starts at the block itself until one of its fields tells better, so that a
    // block without a qualifying field never reports the run before.
    run.open = true;
    run.startTime = block.startTime;
    run.block = int32_t(i);
    run.field = 0;
    // Cameras 17-32 move up 16 bits so that the lowest set bit is the camera number from 0: an
    // upper mask of 0x0004 gives 18, shown as camera 19. One of the masks is not 0 here, so a set
    // bit is always found.
    const uint32_t lowest = shared16 != 0 ? shared16 : shared32 << 16;
    run.camera = uint8_t(std::countr_zero(lowest));
    run.typeText = GetResText(alarm ? TextId::Alarm : TextId::Event);
    return true;
}

void RecordedFileSearch::Scan::ReadTrailingRecord(int64_t i, uint32_t p) {
    // A position below 56 would wrap in the unsigned subtraction below and point far outside the
    // block.
    if (p < kTrailingRecordLead || p > kLastTextPosition) {
        throw Damage{"text record position " + std::to_string(p) + " outside the block"};
    }
    const uint64_t at = uint64_t(i) * kBlockBytes + (p - kTrailingRecordLead);
    if (Result<void> read = m_file.read(at, m_record); !read) {
        throw Damage{"trailing record: " + read.error().message};
    }
}

bool RecordedFileSearch::Scan::ExamineField(int64_t i, uint8_t n,
                                            const kelvadi::FieldTables& tables) {
    const RawSearchBlock& block = m_state.current;
    const bool nearest = m_state.nearestFieldMode;
    const uint8_t format = block.format;
    const TableLayout layout = LayoutOf(format);
    const uint8_t* entry = m_info.data() + layout.start + size_t(n) * layout.entryBytes;

    const uint8_t camera = tables.camera[n];
    // A lookup passes over this test and the one for the type, since it wants the nearest field of
    // any camera and type.
    if (!CameraInSearch(camera) && !nearest) {
        return false;
    }
    // Bits 4 and 5 hold the type: flags 0x10 give 1, an alarm, and 0x30 give 3, an event.
    const uint8_t type = uint8_t((tables.flags[n] >> 4) & 0x03);
    if (!Qualifies(type) && !nearest) {
        return false;
    }
    // The text record flag, from the field's own entry (a copy: the info stays as read).
    bool flag = false;
    uint32_t stepBack = 0;
    if (Format32(format)) {
        flag = (entry[4] & 0x03) != 0;
    } else if (Format48(format)) {
        flag = (entry[2] & 0x03) != 0;
        stepBack = format == 48 ? uint32_t(entry[2] >> 3) : 0;
    } else {
        flag = (entry[4] & 0x80) != 0;
    }
    bool haveRecord = false;
    // Formats 48-63 read the record even without the text flag, because their field time is in it.
    if (HasTrailingRecord(format) && (flag || Format48(format))) {
        // The record is found backwards from the next field's start, in sectors. With that start
        // at 100 and a step back of 2, the sector is 95 and P is 48640; a format 48-63 field
        // without the flag uses the sector after it, 49152. The sum is signed, so a start too
        // small gives a negative P that is caught below.
        const int64_t sector = int64_t(tables.start[size_t(n) + 1]) - int64_t(stepBack) - 3;
        int64_t p = sector * int64_t(kSectorBytes);
        if (Format48(format) && !flag) {
            p += kSectorBytes;
        }
        if (p < 0 || p > int64_t(kLastTextPosition)) {
            throw Damage{"text record position " + std::to_string(p) + " outside the block"};
        }
        ReadTrailingRecord(i, uint32_t(p));
        haveRecord = true;
    }
    const uint32_t time = Format48(format)
                              ? (haveRecord ? uint32_t(kelvadi::be32(&m_record[kFieldTimeAt])) : 0)
                              : block.startTime + tables.time[n];

    if (nearest) {
        const uint32_t d = Distance(m_state.nearestTarget, time);
        // Strictly nearer, so of two fields equally far from the target the earlier one stays.
        if (d < m_state.nearest.distance) {
            m_state.nearest = {int32_t(i), n, camera, d};
            if (d == 0) {
                m_state.nearestFound = true;
            }
        }
        // False even on an exact hit: ScanBlock looks at nearestFound after each field and ends
        // the scan there.
        return false;
    }
    if (!Within(time, m_start, m_stop)) {
        return false;
    }
    switch (m_kind) {
    case SearchKind::Alarm:
    case SearchKind::Event: {
        // The first field that qualifies replaces the block's own start as the place and time of
        // the run. True ends the field loop, so a later field cannot move it.
        RawSearchRun& run = m_state.run;
        run.block = int32_t(i);
        run.field = n;
        run.startTime = time;
        run.camera = camera;
        run.typeText = GetResText(m_kind == SearchKind::Alarm ? TextId::Alarm : TextId::Event);
        return true;
    }
    case SearchKind::Text:
        // The flag alone is not enough: the marker must also stand at P before the bytes after it
        // are read as text.
        if (haveRecord && flag && kelvadi::be32(&m_record[kTextTagAt]) == kelvadi::kTextMarker) {
            ListText(i, n, camera, time);
        }
        return false;
    case SearchKind::Motion:
        // Blocks without a trailing record have no motion bytes to compare. The item keeps the
        // camera from 0, while its text shows it from 1.
        if (haveRecord && MotionFieldMatches(camera)) {
            Results()->Add60DItem({time, time, int32_t(i), n, camera, "",
                                   GetResText(TextId::Motion), std::to_string(camera + 1)});
        }
        return false;
    case SearchKind::Nothing:
        break;
    }
    return false;
}

void RecordedFileSearch::Scan::ListText(int64_t i, uint8_t n, uint8_t camera, uint32_t time) {
    const uint32_t length = kelvadi::be32(&m_record[kTextLengthAt]);
    if (length > kLongestTextLength) {
        throw Damage{"text length " + std::to_string(length)};
    }
    std::string text;
    if (!TextFromBytes(m_record, kTextAt, length, text)) {
        throw Damage{"text past its record"};
    }
    // A lone asterisk lists every text; anything else must occur in the whole text before it is
    // split below.
    if (m_search.SearchText != "*" && !ContainsIgnoringCase(text, m_search.SearchText)) {
        return;
    }
    const std::string typeText = GetResText(TextId::Text);
    const std::string cameraText = std::to_string(camera + 1);
    if (m_state.retailMode && m_textCriteria) {
        size_t from = 0;
        for (;;) {
            // Each piece between carriage returns is matched and listed by itself, so "COLA
            // 2\rCHIPS 1" can give two items at the same time and field. On the last piece the
            // length runs past the end and substr cuts it; a text ending in a carriage return
            // leaves an empty piece, which is passed over.
            const size_t cr = text.find('\r', from);
            const std::string piece =
                TrimSpaces(FirstLineOf(std::string_view(text).substr(from, cr - from)));
            if (!piece.empty() && MatchRetailText(piece).value_or(0) == 1) {
                Results()->Add60DItem(
                    {time, time, int32_t(i), n, camera, piece, typeText, cameraText});
            }
            if (cr == std::string::npos) {
                break;
            }
            from = cr + 1;
        }
        return;
    }
    Results()->Add60DItem({time, time, int32_t(i), n, camera, text, typeText, cameraText});
}

bool RecordedFileSearch::Scan::MotionFieldMatches(uint8_t camera) const {
    // Must come before the grids are indexed by camera.
    if (camera >= kMotionGridCameras) {
        return false;
    }
    const MotionGrid& grid = m_motion.MotionSearchGrids[camera];
    for (size_t k = 0; k < grid.size(); ++k) {
        // One cell set on both sides is enough. Grid byte 0x01 meets record byte 0x80.
        if ((ReverseBits(grid[k]) & m_record[kMotionBytesAt + k]) != 0) {
            return true;
        }
    }
    return false;
}

void RecordedFileSearch::Scan::ReportRun() {
    const RawSearchRun& run = m_state.run;
    if (m_results) {
        m_results->Add60DItem({run.startTime, run.endTime, run.block, run.field, run.camera, "  ",
                               run.typeText, CameraListOf(run.cameras16, run.cameras32)});
    }
}

RecordedFileSearch::RecordedFileSearch(VidmoraEvents& events, SearchWindows& windows,
                                       RecordedFilePlay play)
    : m_events(events), m_windows(windows), m_play(std::move(play)) {}

void RecordedFileSearch::SearchRecordedFile() {
    std::optional<RecordedFileReader> file = m_play.openFile ? m_play.openFile() : std::nullopt;
    if (!file || !file->read) {
        win::ReportWarning("SearchRecordedFile: no raw recording is open");
        return;
    }
    Scan scan(*this, *file);
    scan.Run();
}

Result<void> RecordedFileSearch::GoToFilePosition(uint32_t unitTime) {
    // A second request during a lookup is dropped with Ok, as both would write to the same thread
    // state.
    if (m_positioning) {
        return Ok();
    }
    m_positioning = true;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_positioning};

    std::optional<RecordedFileReader> file = m_play.openFile ? m_play.openFile() : std::nullopt;
    if (!file || !file->read) {
        return MakeError("no raw recording is open");
    }
    RawSearchState& state = RawSearch();
    // The mode and target must be set before the Scan is built, because its constructor reads
    // them. The old candidate is reset as well, or its distance would shut out the new ones.
    state.nearestFieldMode = true;
    state.nearestTarget = unitTime;
    state.nearestFound = false;
    state.nearest = NearestFieldCandidate{};
    {
        struct ModeGuard {
            RawSearchState& state;
            // The mode ends with this block, also when the scan throws, so the play callbacks
            // below already run outside it and a later search lists its results again.
            ~ModeGuard() { state.nearestFieldMode = false; }
        } mode{state};
        Scan scan(*this, *file);
        scan.Run();
    }
    // A copy, so that a callback that starts another scan cannot change the place being played.
    const NearestFieldCandidate found = state.nearest;
    if (state.nearestFound) {
        if (m_play.playFoundField) {
            m_play.playFoundField(found.block, found.field, found.camera);
        }
        return Ok();
    }
    // No field lay exactly at the time. The candidate is then the nearest field of the covering
    // block, or field 0 of a block if none covers the time.
    if (m_play.playNearest) {
        m_play.playNearest(found.block, found.field);
    }
    return Ok();
}

void RecordedFileSearch::ClearSearchResults() {
    m_windows.ClearEventSearchResults();
}

RawSearchState& RawSearch() {
    // Each thread has its own state, made on first use and gone when the thread ends, so the
    // reference must not be handed to another thread.
    thread_local RawSearchState state;
    return state;
}

void ResetRawSearch() {
    RawSearch() = RawSearchState{};
}

} // namespace mor::readerctl
