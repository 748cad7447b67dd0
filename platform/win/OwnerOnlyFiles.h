#pragma once
// Files that hold a secret or a password hash (the settings store, key files, the console's
// users file) are their owner's alone: mode 0600, in folders of mode 0700 where the program
// makes them. A file found open to others is narrowed, with a warning, so a store written by
// an older release stops being readable by every local user the first time it is seen.

#include "platform/base/Result.h"

#include <filesystem>

namespace mor::win {

// Makes `folder` and every missing folder above it, each of mode 0700 (less the umask).
// Folders already there are left as they are: they may be the user's or shared on purpose.
Result<void> MakeOwnerOnlyFolders(const std::filesystem::path& folder);

// When `file` (or the file a link names) can be read or written by anybody but its owner,
// takes those rights away and reports a warning naming the file and its old mode. True when
// it narrowed; false when the file was the owner's alone or is missing.
Result<bool> NarrowToOwner(const std::filesystem::path& file);

// The folder of the user's runtime files (XDG_RUNTIME_DIR). Where a login session set none
// (a service, a container, ssh without a session), a folder of the user's own under the
// temporary folder ("morvest-runtime-<uid>", mode 0700, made when missing) is set in its place,
// so that the toolkit finds one and says nothing. One found there that is not the user's own
// folder is refused: the variable stays unset.
Result<std::filesystem::path> SetRuntimeFolderWhereUnset();

} // namespace mor::win
