/*
 * Holds one set of shared tables and one search time range per thread, along with the resets that
 * return parts of them to a starting state. It also finds the file system behind a drive letter:
 * the letter's folder is resolved to a real path, the mount table is searched for the deepest
 * mount point above it, and the type found there is mapped to a Windows name. The text conversions
 * work one character at a time through the Windows-1252 tables.
 */
#include "readerctl/core/SharedTables.h"

#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

#include <sstream>

namespace mor::readerctl {

// Built at a thread's first call and destroyed when that thread ends, so a reference must not
// outlive the thread or be handed to another one.
SharedTables& Tables() {
    thread_local SharedTables tables;
    return tables;
}

ContainerSearchTimes& SearchTimeRange() {
    thread_local ContainerSearchTimes times;
    return times;
}

void ResetCameraRecord(CameraRecord& record) {
    record = CameraRecord{};
    // A newly made record holds 0 here, so a table that was never reset differs from a reset one
    // in this field.
    record.reservedAfterZoom = -1;
}

void ResetCameraTable() {
    for (CameraRecord& record : Tables().CameraTable) {
        ResetCameraRecord(record);
    }
}

void ResetConnectionRecord() {
    Tables().ConnectionRecord = ConnectionRecordData{};
}

void ResetSearchResults() {
    SharedTables& t = Tables();
    for (SearchResult& entry : t.SearchResultTable) {
        entry.InUse = 0;
    }
    t.ResultCount = 0;
    t.ResultsAvailable = 0;
    t.NoMoreResults = 0;
}

namespace {

// Mount tables escape blanks and a few other bytes as \ooo.
std::string UnescapeMountField(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash counts as an escape only with three octal digits after it; otherwise it is
        // copied as it stands. In "my\040disk" the digits 0, 4, 0 build 0, 4 and 32, which is a
        // blank.
        if (field[i] == '\\' && i + 3 < field.size()) {
            int value = 0;
            bool octal = true;
            for (size_t k = 1; k <= 3; ++k) {
                char c = field[i + k];
                if (c < '0' || c > '7') {
                    octal = false;
                    break;
                }
                value = value * 8 + (c - '0');
            }
            if (octal) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// Compares whole components rather than characters, so "/mnt/disk2" is not under "/mnt/disk".
bool IsUnder(const std::filesystem::path& path, const std::filesystem::path& mountPoint) {
    auto p = path.begin();
    for (auto m = mountPoint.begin(); m != mountPoint.end(); ++m, ++p) {
        if (m->empty()) {
            continue; // a trailing separator
        }
        if (p == path.end() || *p != *m) {
            return false;
        }
    }
    return true;
}

// The system's name for a volume of this type.
std::string WindowsFileSystemName(const std::string& type) {
    std::string lower = ToLowerAscii(type);
    if (lower == "vfat") {
        return "FAT32";
    }
    if (lower == "msdos" || lower == "fat" || lower == "umsdos") {
        return "FAT";
    }
    if (lower == "exfat") {
        return "exFAT";
    }
    // Every other volume holds files past 4 GB, as NTFS does.
    return "NTFS";
}

} // namespace

std::string VolumeFileSystem(std::string_view driveLetter, std::string_view mountTable,
                             const std::filesystem::path& driveRoot) {
    if (driveLetter.empty()) {
        return "";
    }
    std::string root = std::string(1, driveLetter[0]) + ":\\";
    auto native = win::ToNativePath(root, driveRoot);
    if (!native.ok()) {
        return "";
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(native.value(), ec)) {
        return "";
    }
    // Links are resolved first, so a drive folder that is a link is matched by where it leads and
    // not by where the link lies.
    std::filesystem::path folder = std::filesystem::weakly_canonical(native.value(), ec);
    if (ec) {
        return "";
    }
    std::istringstream lines{std::string(mountTable)};
    std::string line;
    size_t bestLength = 0;
    std::string bestType;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        if (!(fields >> device >> mountPoint >> type)) {
            continue;
        }
        std::filesystem::path point = UnescapeMountField(mountPoint);
        size_t length = point.native().size();
        // The last of equally long mount points is the one on top.
        if (point.is_absolute() && IsUnder(folder, point) && length >= bestLength) {
            // For the folder "/media/usb/clips", the row "/" gives length 1 and the row
            // "/media/usb" gives 10, so the second one's type is kept whatever their order.
            bestLength = length;
            bestType = type;
        }
    }
    return bestType.empty() ? "" : WindowsFileSystemName(bestType);
}

std::string FileSystemOf(std::string_view driveLetter, std::string_view mountTable,
                         const std::filesystem::path& driveRoot) {
    // A "vfat" volume arrives as "fat32" and gives "FAT32"; an "ext4" volume arrives as "ntfs" and
    // gives "NTFS".
    std::string name = ToLowerAscii(VolumeFileSystem(driveLetter, mountTable, driveRoot));
    if (name.find("ntfs") != std::string::npos) {
        return "NTFS";
    }
    if (name.find("fat32") != std::string::npos) {
        return "FAT32";
    }
    return "FAT";
}

std::string FileSystemOf(std::string_view driveLetter) {
    auto table = win::ReadFileIfExists("/proc/self/mounts");
    if (!table.ok() || !table.value()) {
        return "FAT";
    }
    return FileSystemOf(driveLetter, *table.value(), win::DriveRoot());
}

uint8_t UpperCase1252(uint8_t c) {
    return Cp1252UpperCase(c);
}

// Each byte yields one byte, so the length stays and a position found in the result also fits the
// original text; MatchCondition relies on this.
std::string UpperCase1252(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(UpperCase1252(static_cast<uint8_t>(c)));
    }
    return out;
}

std::vector<uint8_t> StringToBytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char c : text) {
        // "A" becomes 41 00, and the euro sign, byte 80 in Windows-1252, becomes AC 20.
        const auto unit = static_cast<uint16_t>(Cp1252CodePoint(static_cast<uint8_t>(c)));
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

std::string BytesToString(std::span<const uint8_t> bytes) {
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The bytes AC 20 join to 20AC, the euro sign. A character stored as a surrogate pair is
        // two units here and gives two question marks.
        uint16_t unit = static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8));
        out.push_back(static_cast<char>(Cp1252Byte(unit).value_or('?')));
    }
    return out;
}

} // namespace mor::readerctl
