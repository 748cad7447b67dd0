#pragma once
// Whole-file reads, atomic saves and whole-line appends, all through the system-call seam
// (SysCalls.h), so every caller can be tested against failing and short calls.

#include "platform/base/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mor::win {

// The file's bytes; an empty optional when the file does not exist. Any other failure
// (no permission, an I/O error) is an error, so the caller can tell "missing" from "unreadable".
Result<std::optional<std::string>> ReadFileIfExists(const std::filesystem::path& file);

// Saves without ever losing the old file: writes a temporary file in the same folder, flushes
// it, renames it over the old one and flushes the folder. On any failure the temporary file
// is removed and the old file is left untouched. A new file gets the permissions of the old
// one, or 0666 less the umask. A file that is a link is saved where the link points, so the
// link stays. A folder that cannot be flushed after the rename only gives a warning: the new
// file is already whole in its place.
Result<void> WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Appends `bytes` to the file (created when missing) with one write call, completing a short
// write. When a write fails after part of the bytes went out, the part is cut off again so the
// file ends where it did; if even that is impossible (the file grew by someone else meanwhile,
// or the cut fails), `*fragmentLeft` is set so that the caller can start its next record on a
// fresh line.
Result<void> AppendToFile(const std::filesystem::path& file, std::string_view bytes,
                          bool* fragmentLeft = nullptr);

} // namespace mor::win
