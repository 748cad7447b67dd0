/*
 * Numbers and writes bitmap files into a save folder, and finds or deletes those already there.
 * The constructor scans the folder so that sIndex starts from the greatest number in use,
 * TakeSnapshot counts on from sIndex and stores the number it managed to write, and
 * DeleteSnapshots puts it back to 0. There is one sIndex and not one per folder, so a scan of
 * another folder moves the numbering of later calls. LibrarySnapshot hands out an object made on
 * first use and kept per thread.
 */
#include "readerctl/display/frmSnapshot.h"

#include "platform/base/Format.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <system_error>
#include <vector>

namespace mor::readerctl {

namespace {

constexpr double kBytesPerMegabyte = 1'048'576.0;
// Names passed over at most for one snapshot before it gives up.
constexpr int32_t kNamesTried = 100'000;

// The sizes are compared first because std::equal takes no end for b and would read past it. The
// casts keep a negative char from reaching tolower, where it is undefined.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

frmSnapshot::frmSnapshot(const std::string& saveFolder) {
    FindSnapShotIndex(saveFolder);
}

std::string frmSnapshot::SnapshotName(int32_t number) {
    return Format("snap%04d", number);
}

std::optional<int32_t> frmSnapshot::NumberOfName(std::string_view name) {
    constexpr std::string_view kPrefix = "snap";
    constexpr std::string_view kExtension = ".bmp";
    // More than 8 characters are needed, so at least one is left for the number and prefix and
    // extension cannot overlap: "snap.bmp" is refused, "snap0012.bmp" goes on with "0012" and
    // gives 12.
    if (name.size() <= kPrefix.size() + kExtension.size() ||
        name.substr(0, kPrefix.size()) != kPrefix ||
        !EqualNoCase(name.substr(name.size() - kExtension.size()), kExtension)) {
        return std::nullopt;
    }
    const std::string_view digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kExtension.size());
    int64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // The limit is checked after each digit, so the value is at most INT32_MAX before it is
        // multiplied and cannot overflow 64 bits, however long the name is.
        number = number * 10 + (c - '0');
        if (number > kLastNumber) {
            return std::nullopt;
        }
    }
    return static_cast<int32_t>(number);
}

Result<std::filesystem::path> frmSnapshot::NativeFolder(const std::string& saveFolder) {
    if (saveFolder.empty()) {
        return std::filesystem::path(".");
    }
    return win::ToNativePath(saveFolder);
}

void frmSnapshot::FindSnapShotIndex(const std::string& saveFolder) {
    const Result<std::filesystem::path> folder = NativeFolder(saveFolder);
    if (!folder) {
        return;
    }
    std::error_code error;
    std::optional<int32_t> greatest;
    // The error_code forms report a failure without throwing. An error in mid-listing ends the
    // loop, and the numbers seen until then still count.
    for (auto it = std::filesystem::directory_iterator(folder.value(), error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (const std::optional<int32_t> number = NumberOfName(it->path().filename().string())) {
            greatest = std::max(greatest.value_or(0), *number);
        }
    }
    if (greatest) {
        sIndex = *greatest;
    }
}

Result<void> frmSnapshot::DeleteSnapshots(const std::string& saveFolder) {
    const Result<std::filesystem::path> folder = NativeFolder(saveFolder);
    if (!folder) {
        return folder.error();
    }
    std::error_code error;
    std::vector<std::filesystem::path> snapshots;
    for (auto it = std::filesystem::directory_iterator(folder.value(), error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Wider than NumberOfName: "SNAPold.BMP" is deleted too, though it never counts for the
        // numbering. The length test keeps "snap" and ".bmp" from overlapping.
        if (name.size() >= 8 && EqualNoCase(std::string_view(name).substr(0, 4), "snap") &&
            EqualNoCase(std::string_view(name).substr(name.size() - 4), ".bmp")) {
            snapshots.push_back(it->path());
        }
    }
    if (error) {
        return MakeError("cannot list " + win::MessageNameOf(folder.value()) + ": " +
                         error.message());
    }
    // Deletion starts only after the listing is complete, so the folder does not change under the
    // iterator. Sorting fixes which files are already gone when one fails.
    std::sort(snapshots.begin(), snapshots.end());
    for (const std::filesystem::path& file : snapshots) {
        // remove returns false without an error when the file no longer exists, and that counts as
        // deleted.
        if (!std::filesystem::remove(file, error) && error) {
            return MakeError("cannot delete " + win::MessageNameOf(file) + ": " + error.message());
        }
    }
    sIndex = 0;
    return Ok();
}

double frmSnapshot::FreeSpaceAvailable(const std::string& path) const {
    const Result<std::filesystem::path> native = NativeFolder(path);
    if (!native) {
        return 0;
    }
    const Result<uint64_t> free = win::BytesFreeToCaller(native.value());
    return free ? static_cast<double>(free.value()) : 0.0;
}

// 52,428,800 free bytes give 50.0, enough for 50 but not for 50.5. An unknown free space reads as
// 0, so any positive need is refused.
bool frmSnapshot::ThereIsEnoughSpace(const std::string& path, double megabytes) const {
    return FreeSpaceAvailable(path) / kBytesPerMegabyte >= megabytes;
}

Result<std::string> frmSnapshot::TakeSnapshot(const std::string& saveFolder,
                                              std::string_view bitmapFile) {
    const Result<std::filesystem::path> folder = NativeFolder(saveFolder);
    if (!folder) {
        return folder.error();
    }
    int32_t tried = 0;
    // The bound is tested before the increment, so the number cannot overflow. With sIndex 7 the
    // first name tried is snap0008.
    for (int32_t number = sIndex; number < kLastNumber && tried < kNamesTried; ++tried) {
        ++number;
        const std::string name = SnapshotName(number);
        const Result<bool> written =
            win::WriteNewFile(folder.value() / (name + ".bmp"), bitmapFile);
        // An error ends the search at once, while a false value only means that the name is taken
        // and the next number is tried. Either way sIndex stays as it was until a file is written.
        if (!written) {
            return written.error();
        }
        if (written.value()) {
            sIndex = number;
            snapshotfile = saveFolder + "\\" + name + ".bmp";
            return name;
        }
    }
    return MakeError("no free snapshot name after snap" + std::to_string(sIndex) + " in " +
                     win::MessageNameOf(folder.value()));
}

namespace {
// Each thread has its own slot, so objects and their numbering are not shared between threads.
std::unique_ptr<frmSnapshot>& LibrarySnapshotSlot() {
    thread_local std::unique_ptr<frmSnapshot> snapshot;
    return snapshot;
}
} // namespace

// The folder matters only while the slot is empty; a later call with another folder gets the same
// object with its numbering unchanged. The reference is valid until this thread calls
// ReleaseLibrarySnapshot.
frmSnapshot& LibrarySnapshot(const std::string& saveFolder) {
    std::unique_ptr<frmSnapshot>& slot = LibrarySnapshotSlot();
    if (!slot) {
        slot = std::make_unique<frmSnapshot>(saveFolder);
    }
    return *slot;
}

void ReleaseLibrarySnapshot() {
    LibrarySnapshotSlot().reset();
}

} // namespace mor::readerctl
