#pragma once
// The records the console loads into the matrix switcher and the dome receivers, built on the
// GUI thread from the site-map document's data as plain text, so the serial thread only sends
// them. A download record is "3A", a 4-digit address, LL (data bytes - 1), the data bytes and
// their checksum, all upper-case hexadecimal.
//
// What would be written past its area of the switcher's memory (a long title, a long tour, a
// camera number above 511, a flag number that reaches the flag bits) is cut or refused here,
// with a line to the serial log hook, so it never overwrites another camera's slot.

#include "console/devices/SerialCommand.h"
#include "platform/base/Result.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CMapStringToString;
class CMapWordToOb;
class CSwitcher;

namespace mor::devices {

inline constexpr std::string_view DownloadEndRecord = "3AFFFF000000";
inline constexpr int SwitcherCameraCount = 512; // camera slots 0-511
inline constexpr int SwitcherTitleLength = 13;
inline constexpr int MaxTourSteps = 64;
inline constexpr int TourCount = 4;
inline constexpr uint16_t TourMaskAddress[TourCount] = {0x1EBC, 0x1EC4, 0x1ECC, 0x1ED4};
inline constexpr uint16_t TourStepsAddress[TourCount] = {0x1EDC, 0x1F25, 0x1F6E, 0x1FB7};

// Address of a camera's 14-byte slot: the flag byte, then the 13 title characters.
constexpr uint16_t CameraSlotAddress(int camera) {
    return static_cast<uint16_t>(14 * camera);
}

// One record; 1 to 256 data bytes.
std::string BuildDownloadRecord(uint16_t address, std::span<const uint8_t> data);

// The title record of camera `camera` (0-511): 0xA2 and the title padded to 13; a longer
// title is cut to 13 (logged), an empty one gives the flag byte alone.
Result<std::string> BuildTitleRecord(int camera, std::string_view title);

// A camera's flag for one monitor, from the switcher's m_Map5 entry: "n\tArmed" or
// "n\tDisarmed"; without an entry the camera counts as 2 and armed.
struct CameraFlag {
    enum class Kind { None = 0, Flag, Skip };
    Kind kind = Kind::None;
    uint8_t byte = 0;
};
inline constexpr int MaxFlagNumber = 0x1F; // above, the number would reach the armed bit
// Skip for an entry without a TAB (as always); an error for a number that does not fit.
Result<CameraFlag> CameraFlagFor(int camera, const CMapStringToString& map5);

// The tour step list: n, then per group of 8 steps the 8 low bytes and one byte of the 9th
// bits. Keys "1".."n" in step order (a missing key counts as 0); more than 64 steps are cut to
// 64 (logged); a step camera outside 0-511 refuses the tour.
Result<std::string> BuildDownloadPacket(uint16_t address, const CMapStringToString& tour);
// The tour step mask: the first `bitCount` (0-64) bits of 8 bytes set.
std::string BuildAllOnMaskPacket(uint16_t address, int bitCount);

// Everything a one-monitor download sends after its handshake, the end record excluded:
// the flag record of each camera for which `hasSite` is true, the six layout records, the
// tour masks and then the tour step lists. A refused camera or tour is left out (logged).
std::vector<std::string> BuildSwitcherRecords(const CSwitcher& sw, std::span<const bool> hasSite);

// The nine option commands of a plain dome's receiver, from its words (the dome's m_Word4
// and m_Words 0-9), addressed to camera `camera` (0-999).
struct ReceiverWords {
    uint16_t word4 = 0;
    std::array<uint16_t, 10> words{};
};
Result<std::vector<SerialCommand>> BuildReceiverCommands(int camera, const ReceiverWords& dome);

// What one download sends, from the document's camera sites (m_Cameras), switcher records
// (m_Switchers) and titles of cameras without a site; see SwitcherDownloader.h.
struct DownloadPlan;
struct DownloadChoice {
    bool titles = false;
    bool switchers = false;
    bool receivers = false;
    int cameraCount = 0;   // the system's camera count
    int monitorCount = 0;  // the system's monitor count
    std::vector<int> only; // switchers: these monitor indexes; empty: all below the count
};
DownloadPlan BuildDownloadPlan(const DownloadChoice& choice, const CMapWordToOb& cameras,
                               const CMapWordToOb& switchers);

} // namespace mor::devices
