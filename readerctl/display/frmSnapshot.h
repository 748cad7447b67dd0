#pragma once
// The snapshot object of the library, which has no window: the number of the last snapshot, the
// search of a folder for the greatest number in use, the deletion of all snapshots, and the
// room left on a folder's disk. Snapshots are "snap" + the number with at least four digits +
// ".bmp".
//
// The number is the greatest of all snapshot names in the folder, whatever order the folder
// lists them in, and counts in 32 bits; a snapshot is only ever written to a name that did not
// exist, so none is written over.

#include "platform/base/Result.h"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mor::readerctl {

class frmSnapshot {
public:
    // Snapshots the library numbers: one more than this cannot be taken.
    static constexpr int32_t kLastNumber = INT32_MAX;

    // Made with sIndex 0 and the numbers of `saveFolder` read.
    explicit frmSnapshot(const std::string& saveFolder = "");

    // The number of the last snapshot found or taken.
    int32_t sIndex = 0;
    // The full path of the snapshot last written.
    std::string snapshotfile;

    // sIndex becomes the greatest number among the folder's "snap" + digits + ".bmp" names
    // ("snap" in lower case, as the numbering has always read it); other names, and a folder
    // that cannot be listed, leave it as it is.
    void FindSnapShotIndex(const std::string& saveFolder);
    // Deletes every snap*.bmp of the folder (any case), then sIndex becomes 0. A file that
    // cannot be deleted stops it with an error: the later files stay and sIndex is kept.
    Result<void> DeleteSnapshots(const std::string& saveFolder);

    // The bytes free to this process on the disk of the path (a Windows or native path); 0
    // when they cannot be told.
    double FreeSpaceAvailable(const std::string& path) const;
    // Whether at least `megabytes` (of 1,048,576 bytes) are free to this process there.
    bool ThereIsEnoughSpace(const std::string& path, double megabytes) const;

    // Writes the next snapshot into the folder: the name after sIndex that does not exist yet
    // (a name taken meanwhile is passed over), which becomes sIndex and snapshotfile. Returns
    // the name without folder and extension ("snap0008").
    Result<std::string> TakeSnapshot(const std::string& saveFolder, std::string_view bitmapFile);

    // The snapshot name of a number, "snap" and at least four digits.
    static std::string SnapshotName(int32_t number);
    // The number of a snapshot file name; none for any other name.
    static std::optional<int32_t> NumberOfName(std::string_view name);

private:
    static Result<std::filesystem::path> NativeFolder(const std::string& saveFolder);
};

// The library's snapshot object, made on first use with the folder given then.
frmSnapshot& LibrarySnapshot(const std::string& saveFolder);
// Lets the library's snapshot object go; the next use makes it again.
void ReleaseLibrarySnapshot();

} // namespace mor::readerctl
