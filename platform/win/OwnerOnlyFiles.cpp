#include "OwnerOnlyFiles.h"

#include "SysCalls.h"
#include "Warning.h"

#include "platform/base/Format.h"

#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace mor::win {

namespace {

constexpr unsigned kOthersBits = 077;

} // namespace

Result<void> MakeOwnerOnlyFolders(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return Ok();
    }
    // The missing folders, innermost first.
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, error);
         at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path()) {
            break;
        }
    }
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        // A folder another process made meanwhile is as good as ours.
        if (::mkdir(made->c_str(), 0700) != 0 && errno != EEXIST) {
            return MakeError(
                Format("cannot make the folder %s: %s", made->c_str(), ErrnoText(errno).c_str()));
        }
    }
    if (!std::filesystem::is_directory(folder, error)) {
        return MakeError(Format("%s is not a folder", folder.c_str()));
    }
    return Ok();
}

Result<bool> NarrowToOwner(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            return false;
        }
        return MakeError(
            Format("cannot read the mode of %s: %s", file.c_str(), ErrnoText(errno).c_str()));
    }
    const unsigned mode = unsigned(status.st_mode) & 07777;
    if ((mode & kOthersBits) == 0) {
        return false;
    }
    const unsigned narrowed = mode & 0700;
    if (::chmod(file.c_str(), narrowed) != 0) {
        return MakeError(Format("%s is open to other users (mode %04o) and cannot be narrowed: %s",
                                file.c_str(), mode, ErrnoText(errno).c_str()));
    }
    ReportWarning(Format("%s was open to other users (mode %04o); it is now its owner's alone "
                         "(mode %04o)",
                         file.c_str(), mode, narrowed));
    return true;
}

} // namespace mor::win
