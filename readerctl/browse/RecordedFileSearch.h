#pragma once
// The search of the raw recording open in the control (a file of 2 MiB recorder blocks). Per
// block it reads the 1 KiB block information and, per field that matters, the 568-byte record
// that trails the field; it never reads a picture. One scan answers one question of the search
// parameters: which fields carry ATM/POS text, where alarm or event runs of given cameras begin
// and end, which fields show motion in a camera's active cells, or (for GoToFilePosition)
// which field lies nearest a time. Hits go to the file search results window.
//
// Outside bytes are checked: a block that cannot be read, or whose information, field table or
// trailing records do not hold together, is skipped, logged and counted; the scan goes on.

#include "readerctl/browse/RawSearchState.h"

#include "platform/base/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace mor::win {
class ReadOnlyFile;
}

namespace mor::readerctl {

class SearchWindows;
class VidmoraEvents;

// The open raw recording as the scan reads it: exact reads at a file offset (a short read is
// an error) and its number of whole blocks.
struct RecordedFileReader {
    std::function<Result<void>(uint64_t offset, std::span<uint8_t> into)> read;
    int64_t blockCount = 0;
};
RecordedFileReader ReaderOfFile(std::shared_ptr<const win::ReadOnlyFile> file, int64_t blockCount);

// What the search needs of playback.
struct RecordedFilePlay {
    // The open raw recording; none when no raw recording is open.
    std::function<std::optional<RecordedFileReader>()> openFile;
    // Plays from a field found exactly, as a chosen search result does (camera 0-based).
    std::function<void(int32_t block, uint8_t field, uint8_t camera)> playFoundField;
    // Moves play to the nearest field found.
    std::function<void(int32_t block, int32_t field)> playNearest;
};

// The camera list of two masks, cameras 1-16 and 17-32 ("1,2,17"); "" for none.
std::string CameraListOf(uint32_t mask16, uint32_t mask32);
// Bit k moves to bit 7 - k.
uint8_t ReverseBits(uint8_t value);

class RecordedFileSearch {
public:
    // `events` are the control's: a scan raises GenericCommand 31 as it begins.
    RecordedFileSearch(VidmoraEvents& events, SearchWindows& windows, RecordedFilePlay play);

    // Scans the open raw recording with this thread's search parameters and RawSearch().
    void SearchRecordedFile();
    // Plays from the field nearest a UnitTime: exactly at a field of that time when there is
    // one. A call while one runs does nothing.
    Result<void> GoToFilePosition(uint32_t unitTime);
    // Empties the event search results grid when that window exists.
    void ClearSearchResults();

private:
    class Scan;
    VidmoraEvents& m_events;
    SearchWindows& m_windows;
    RecordedFilePlay m_play;
    bool m_positioning = false;
};

} // namespace mor::readerctl
