#pragma once
// Whole-file reads, atomic saves and whole-line appends, all through the system-call seam
// (SysCalls.h), so every caller can be tested against failing and short calls.

#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mor::win {

// The file's bytes; an empty optional when the file does not exist. Any other failure
// (no permission, an I/O error) is an error, so the caller can tell "missing" from "unreadable".
Result<std::optional<std::string>> ReadFileIfExists(const std::filesystem::path& file);

// The file a save of `file` replaces: the final target when `file` is a symbolic link, so that
// the link stays a link and the temporary file lies in the target's folder (a rename cannot
// cross file systems). A link to a missing file gives that file, which the save then creates.
Result<std::filesystem::path> ResolveLinks(const std::filesystem::path& file);

// Who may read a file that a save makes.
enum class FileAccess {
    // The old file's permissions, or 0666 less the umask for a new one.
    AsBefore = 0,
    // The owner alone (0600), from the first byte written: for secrets and password hashes.
    // An old file open to others is replaced by one that is not, with a warning.
    OwnerOnly,
    // The owner alone (0600) for a file made anew, an old file keeping its permissions: for
    // an operator's records (stills), whose owner may have opened one to others on purpose.
    NewOwnerOnly,
};

// Saves without ever losing the old file: writes a temporary file in the same folder, flushes
// it, renames it over the old one and flushes the folder. On any failure the temporary file
// is removed and the old file is left untouched. A new file gets the permissions of the old
// one, or 0666 less the umask. A file that is a link is saved where the link points, so the
// link stays. A folder that cannot be flushed after the rename only gives a warning: the new
// file is already whole in its place.
Result<void> WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                 FileAccess access = FileAccess::AsBefore);
// The same for a file made piece by piece, so a large one never has to be held whole: nextChunk
// fills `chunk` with the next bytes and returns false when there are no more.
Result<void> WriteFileAtomically(const std::filesystem::path& file,
                                 const std::function<bool(std::string& chunk)>& nextChunk,
                                 FileAccess access = FileAccess::AsBefore);

// A file written piece by piece under a temporary name beside `file` (".<name>.tmp-<process
// id>-<n>", which RemoveStaleTempFiles knows; a name too long for that is cut and a digest of
// it added, so that any name the file system takes can be saved), that takes the place of `file`
// only when it is committed: until then an old file of that name stays as it was, and a file
// discarded (or never committed) leaves nothing behind.
class ReplacingFile {
public:
    // The temporary file, created empty. A name the file system cannot hold (over 255 bytes a
    // name, 4095 a path) is refused here, before anything is written; every error names `file`.
    static Result<std::unique_ptr<ReplacingFile>> Create(const std::filesystem::path& file,
                                                         FileAccess access = FileAccess::AsBefore);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Appends every byte, retrying interrupted and short writes. On failure the bytes of this
    // append are cut off again, so the file holds only whole appends, and the error carries
    // the system's text.
    Result<void> Append(std::string_view bytes);
    // Bytes appended so far.
    uint64_t Size() const { return m_size; }
    // Flushes and closes the file and renames it over `file`. On failure nothing replaced
    // `file` and the temporary file is gone.
    Result<void> Commit();
    // Closes and removes the temporary file; `file` stays as it was.
    void Discard();
    const std::filesystem::path& Target() const { return m_file; }

private:
    ReplacingFile(std::filesystem::path file, std::filesystem::path temp, int fd);
    std::filesystem::path m_file;
    std::filesystem::path m_temp;
    int m_fd = -1;
    uint64_t m_size = 0;
};

// Writes a new file that must not exist yet: the name is taken exclusively, so a file of that
// name made meanwhile by anyone is never written over. False when the name is taken; on any
// other failure the part written is removed again and an error says why.
Result<bool> WriteNewFile(const std::filesystem::path& file, std::string_view bytes);

// The bytes that this process may still write on the file system that holds `path`, or the
// nearest folder above it that exists (so a folder yet to be made is measured where it would
// be). Privileged reserves are not counted.
Result<uint64_t> BytesFreeToCaller(const std::filesystem::path& path);

// Removes what saves of `file` cut short by a crash left behind: the temporary files that
// WriteFileAtomically makes beside it (".<name>.tmp-<process id>-<n>", where a link points)
// that no running save can own. One is stale when no process of its id is alive, or when the
// process of that id started after the file was last written (the id was given again, after
// a restart of the machine or of this program). A file of a live process that may be writing
// it, a file of another user, a link and anything not named so are left alone. Returns the
// paths removed; a folder that cannot be read removes nothing.
std::vector<std::filesystem::path> RemoveStaleTempFiles(const std::filesystem::path& file);

// Appends `bytes` to the file (created when missing) with one write call, completing a short
// write. When a write fails after part of the bytes went out, the part is cut off again so the
// file ends where it did; if even that is impossible (the file grew by someone else meanwhile,
// or the cut fails), `*fragmentLeft` is set so that the caller can start its next record on a
// fresh line. A file made here with FileAccess::OwnerOnly (or NewOwnerOnly) is its owner's
// alone (0600); a file that is there already keeps its permissions.
Result<void> AppendToFile(const std::filesystem::path& file, std::string_view bytes,
                          bool* fragmentLeft = nullptr, FileAccess access = FileAccess::AsBefore);

} // namespace mor::win
