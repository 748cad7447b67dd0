/*
 * Keeps files and folders private to one user through POSIX mode bits. One function creates a
 * missing chain of folders, one strips the rights of group and others from an existing file, and
 * one settles on a runtime folder and publishes it in the process environment. They share no
 * state, and a successful narrowing also reports a warning.
 */
#include "OwnerOnlyFiles.h"

#include "SysCalls.h"
#include "Warning.h"
#include "WinPath.h"

#include "platform/base/Format.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mor::win {

namespace {

// Group bits count as well as those for others: 0640 & 077 is 040, so a group-readable file is
// open.
constexpr unsigned kOthersBits = 077;

// A message is the system's text: it names a file as it lies on disk, read back name by name.
std::string Shown(const std::filesystem::path& file) {
    return MessageNameOf(file);
}

} // namespace

Result<void> MakeOwnerOnlyFolders(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return Ok();
    }
    // The missing folders, innermost first.
    std::vector<std::filesystem::path> missing;
    // With an error code, exists() does not throw; a folder it cannot examine counts as missing
    // and is left to the mkdir below.
    std::error_code error;
    for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, error);
         at = at.parent_path()) {
        missing.push_back(at);
        // The root is its own parent, so without this the walk would never end; a relative path
        // ends at the empty parent instead.
        if (at == at.parent_path()) {
            break;
        }
    }
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        // A folder another process made meanwhile is as good as ours.
        if (::mkdir(made->c_str(), 0700) != 0 && errno != EEXIST) {
            return MakeError(Format("cannot make the folder %s: %s", Shown(*made).c_str(),
                                    ErrnoText(errno).c_str()));
        }
    }
    // EEXIST is also what mkdir gives for a plain file of that name, which only this check tells
    // apart.
    if (!std::filesystem::is_directory(folder, error)) {
        return MakeError(Format("%s is not a folder", Shown(folder).c_str()));
    }
    return Ok();
}

Result<bool> NarrowToOwner(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            return false;
        }
        return MakeError(Format("cannot read the mode of %s: %s", Shown(file).c_str(),
                                ErrnoText(errno).c_str()));
    }
    const unsigned mode = unsigned(status.st_mode) & 07777;
    if ((mode & kOthersBits) == 0) {
        return false;
    }
    // Only the owner's bits survive: 0644 becomes 0600, and 04755 becomes 0700, losing set-user-ID
    // too.
    const unsigned narrowed = mode & 0700;
    if (::chmod(file.c_str(), narrowed) != 0) {
        return MakeError(Format("%s is open to other users (mode %04o) and cannot be narrowed: %s",
                                Shown(file).c_str(), mode, ErrnoText(errno).c_str()));
    }
    ReportWarning(Format("%s was open to other users (mode %04o); it is now its owner's alone "
                         "(mode %04o)",
                         Shown(file).c_str(), mode, narrowed));
    return true;
}

Result<std::filesystem::path> SetRuntimeFolderWhereUnset() {
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set != nullptr && *set != '\0') {
        return std::filesystem::path(set);
    }
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        base = "/tmp";
    }
    const uid_t user = ::getuid();
    const std::filesystem::path folder =
        base / Format("morvest-runtime-%u", static_cast<unsigned>(user));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return MakeError(Format("cannot make the folder %s: %s", Shown(folder).c_str(),
                                ErrnoText(errno).c_str()));
    }
    // Another user may have made the name first in a shared temporary folder: only a real
    // folder of our own, closed to others, will do.
    struct stat status {};
    // lstat does not follow a link, so a link under this name fails the folder test even if it
    // leads to a real folder.
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != user) {
        return MakeError(Format("%s is not a folder of this user's own", Shown(folder).c_str()));
    }
    if ((status.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        return MakeError(Format("cannot close %s to others: %s", Shown(folder).c_str(),
                                ErrnoText(errno).c_str()));
    }
    // The final 1 overwrites a variable that is set but empty; a later call then returns at the
    // first check.
    if (::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) != 0) {
        return MakeError("cannot set XDG_RUNTIME_DIR");
    }
    return folder;
}

} // namespace mor::win
