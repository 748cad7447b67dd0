#pragma once
// The state that many windows and procedures of the control library share: the image
// adjustments of the 32 cameras, the identity of the connected mobile unit, the results of unit
// searches, and the conversions between text and byte arrays. One copy exists per thread that
// creates controls; every control of that thread sees the same tables.

#include "readerctl/core/UnitTimeText.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mor::readerctl {

enum AdjustFlag : int16_t {
    kAdjustIntensity = 0x01,
    kAdjustContrast = 0x02,
    kAdjustZoom = 0x04,
    kAdjustSharpen = 0x08,
    kAdjustBlur = 0x10,
    kAdjustEnhance = 0x20,
};

struct CameraRecord {
    std::array<int32_t, 8> reserved{};
    int32_t ContrastLevel = 0;
    int32_t IntensityLevel = 0;
    int16_t AdjustFlags = 0;
    int16_t ZoomState = 0;
    int16_t reservedAfterZoom = 0;
    int32_t SharpenLevel = 0;
    int32_t BlurLevel = 0;
    int16_t reservedLast = 0;
};

struct ConnectionRecordData {
    std::string PPCVersion;
    std::string DiskCapacity;
    std::string SerialNo;
    std::string MACAddr;
    std::string VehicleID;
    uint8_t reserved = 0;
    // Read unsigned: a unit may report 32768 or more.
    uint16_t FPGAVersion = 0;
    uint16_t IO_CodeVersion = 0;
    uint16_t IO_MenuVersion = 0;
    int16_t PAL = 0;
    int16_t Audio = 0;
};

struct SearchResult {
    int16_t InUse = 0;
    UnitTime BeginTime = 0;
    UnitTime EndTime = 0;
    int16_t CameraMask16 = 0;
    int16_t CameraMask32 = 0;
    int32_t ResultBlock = 0;
    uint8_t ResultField = 0;
    uint8_t EventType = 0;
    std::string Text;
};

struct SearchString {
    std::string SearchString;
    bool Active = false;
};
struct SearchCondition {
    std::string LeftOp;
    std::string Operator;
    std::string RightOp;
    std::string AddText;
    bool Active = false;
};
struct SearchParameters {
    UnitTime SearchStartTime = 0;
    UnitTime SearchStopTime = 0;
    // The first pair of masks (alarm and text searches), then the second (event search).
    int32_t SearchMask16 = 0;
    int32_t EventMask16 = 0;
    int32_t SearchMask32 = 0;
    int32_t EventMask32 = 0;
    std::string SearchText = {};
    bool UseStringList = false;
    std::array<SearchString, 25> SearchStrings{};
    std::array<SearchCondition, 5> Conditions{};
};

// One entry of a unit's disk map, one per 2 MiB block of its disk.
struct DiskBlockEntry {
    uint32_t head = 0;
    UnitTime beginTime = 0;
    UnitTime endTime = 0;
    // The unit's own number of the block: what protect, unprotect and erase name.
    uint32_t blockNumber = 0;
    uint32_t tail = 0;
};

// One disk of a unit with several disks (the disk list).
struct UnitDiskEntry {
    uint32_t used = 0; // not 0: the disk holds recordings
    UnitTime beginTime = 0;
    UnitTime endTime = 0;
};

constexpr int kCameraCount = 32;
constexpr int kSearchResultEntries = 101;
constexpr int kUnitDiskEntries = 64;

struct SharedTables {
    std::array<CameraRecord, kCameraCount> CameraTable{};
    int32_t SelectedCamera = -1;
    ConnectionRecordData ConnectionRecord;
    std::array<SearchResult, kSearchResultEntries> SearchResultTable{};
    int16_t ResultCount = 0;
    int16_t ResultsAvailable = 0;
    int16_t NoMoreResults = 0;
    SearchParameters Search;
    // The connected unit's disk map: the reply's whole entries as they came (a recorder's
    // mini headers), their count, and the table the disk view and playback positions use.
    std::vector<uint8_t> DiskMapBytes;
    int32_t DiskMapCount = 0;
    std::vector<DiskBlockEntry> DiskBlockTable;
    // Which link's unit sent the map above (0: none). Protect, unprotect and erase name the
    // blocks of a map their own link read, never a map of an earlier link or of another control.
    uint64_t DiskMapLink = 0;
    // Links made on this thread, so that each has a number of its own.
    uint64_t LinksMade = 0;
    // For a block number present in the disk view, its position there, as the view's analysis
    // fills it; a number that is not in the map has none. A map of the numbers present, so one
    // wild block number costs one entry.
    std::unordered_map<uint32_t, int32_t> BlockPositionTable;
    // The disks of a unit with several disks.
    std::array<UnitDiskEntry, kUnitDiskEntries> DiskTable{};
    uint8_t DiskCount = 0;
};

// This thread's tables.
SharedTables& Tables();

// The begin and end of the container's time range (Search_Begin_Time, Search_End_Time,
// CustomWithManyStrings 100): the container's searches and clip recording by time read it.
// Both 0 when a control is initialised.
struct ContainerSearchTimes {
    UnitTime begin = 0;
    UnitTime end = 0;
};
ContainerSearchTimes& SearchTimeRange();

// One record as "Restore" clears it, and all 32 as "Restore All" does.
void ResetCameraRecord(CameraRecord& record);
void ResetCameraTable();
void ResetConnectionRecord();
// Frees every entry (their other fields stay) and clears the three counters.
void ResetSearchResults();

// The file system of the volume that holds a drive letter's folder, as the system names it:
// "NTFS", "FAT32" or "FAT". A volume without the FAT size limits counts as "NTFS"; a letter
// without a volume, or any error, gives "FAT".
std::string FileSystemOf(std::string_view driveLetter);
// The same from a mount table's text (the format of /proc/self/mounts) and a drive root.
std::string FileSystemOf(std::string_view driveLetter, std::string_view mountTable,
                         const std::filesystem::path& driveRoot);
// The name the volume of the letter reports; "" when there is none.
std::string VolumeFileSystem(std::string_view driveLetter, std::string_view mountTable,
                             const std::filesystem::path& driveRoot);

// The text (single-byte, Windows-1252) as UTF-16 code units, low byte first.
std::vector<uint8_t> StringToBytes(std::string_view text);
// The inverse; a code unit without a Windows-1252 character becomes "?", an odd last byte is
// dropped.
std::string BytesToString(std::span<const uint8_t> bytes);

// Upper case of one Windows-1252 character ("é" -> "É").
uint8_t UpperCase1252(uint8_t c);
std::string UpperCase1252(std::string_view text);

} // namespace mor::readerctl
