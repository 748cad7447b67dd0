#pragma once
// The unit's list replies read into the control's tables: the disk map of a recorder (100/0,
// one 32-byte mini header a block) and of a mobile unit (109/1, 17-byte records), the disk list
// (110/0) and the search results (100/4, 100/104, 110/6). Counts are whole entries: a trailing
// partial entry is ignored and nothing is read past the payload. The functions fill tables and
// return what the caller needs to raise its events and show its windows.

#include "platform/codec/kelvadi.h"
#include "readerctl/core/SharedTables.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mor::readerctl {

inline constexpr size_t kRecorderMapEntryBytes = kelvadi::kMiniHeaderBytes;
inline constexpr size_t kMobileMapEntryBytes = 17;

struct DiskMap {
    // The reply's whole entries, as the disk view and the clip range read them later.
    std::vector<uint8_t> DiskMapBytes;
    int32_t DiskMapCount = 0;
    std::vector<kelvadi::DiskBlockRecord> DiskBlockTable;
};

struct DiskMapReply {
    // False: the disk holds no recordings; the caller stops play, raises GenericCommand 11 and
    // tells the operator (text 6386). The map is then empty.
    bool hasRecordings = false;
    DiskMap map;
    // The entry play starts from: the first for a recorder, the middle for a mobile unit.
    int32_t startEntry = 0;
    // The codec's complaints about a mobile unit's map, each for a message box of its own; the
    // map holds what the codec could read.
    std::vector<std::string> codecMessages;
};

// The codec's records as entries of the shared disk block table: the five 32-bit words of each
// 20-byte record, the times and the block number read as numbers.
DiskBlockEntry ToDiskBlockEntry(const kelvadi::DiskBlockRecord& record);
std::vector<DiskBlockEntry> ToDiskBlockTable(std::span<const kelvadi::DiskBlockRecord> records);
// A recorder's mini headers (32 bytes an entry) decoded for one camera: `count` entries, each
// whole in `bytes`; fewer when the bytes end first.
std::vector<DiskBlockEntry> DecodeMiniHeaders(std::span<const uint8_t> bytes, int32_t count,
                                              uint8_t camera);

// 100/0: the block table as camera 0 reads it, each entry with its times and block number (the
// disk view reads the mini headers again for the camera it shows).
DiskMapReply ReadRecorderDiskMap(std::span<const uint8_t> payload);
// 109/1: records the codec accepts become the block table.
DiskMapReply ReadMobileDiskMap(std::span<const uint8_t> payload);

inline constexpr size_t kDiskTableEntries = 64;
inline constexpr size_t kDiskListEntryBytes = 12;

struct DiskTableEntry {
    uint32_t used = 0; // not 0 when the disk holds recordings
    uint32_t begin = 0;
    uint32_t end = 0;
};

struct DiskListReply {
    uint8_t DiskCount = 1;
    // Disks 0 to DiskCount - 1 as the reply gave them; empty when its count was 0 or over 64
    // (DiskCount is then 1 and the caller's table stays as it was).
    std::vector<DiskTableEntry> disks;
    uint8_t SelectedDisk = 0;
    // The reply's last byte; none for an empty reply.
    std::optional<uint8_t> UnitVariant;
};

// 110/0. selectedDisk is the disk chosen so far; an empty selected disk gives way to the first
// disk that holds recordings.
DiskListReply ParseDiskList(std::span<const uint8_t> payload, uint8_t selectedDisk);

inline constexpr int16_t kSearchResultsHeld = 100;

// The entry size of a search result for a unit kind: 520 (with the cameras 17 to 32) for the
// 32-camera kinds, else 518.
size_t SearchResultEntryBytes(uint8_t unitKind);

struct SearchResultsReply {
    // False when the reply had not even its count byte.
    bool readable = false;
    uint8_t resultsInReply = 0;
    int16_t added = 0;
    // The reply ended inside an entry: the entries before it were kept.
    bool cutShort = false;
    // The results window (or Search_Get_Result) has something new to show.
    bool showResults() const { return readable && resultsInReply != 0; }
};

// 100/4, 100/104, 110/6: the results are added behind those the table holds, up to 100 in
// all; the table's counters follow. The caller sets Search_Results_Are_Available.
SearchResultsReply ParseSearchResults(std::span<const uint8_t> payload, uint8_t unitKind,
                                      uint8_t unitVariant, SharedTables& tables);

} // namespace mor::readerctl
