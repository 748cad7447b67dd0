#pragma once
// Settings store files written by hand for the store's tests.

#include "win/ScopedTempDir.h"

#include <filesystem>
#include <string>

// A store written by hand, its owner's alone as the program leaves it (one open to others is
// narrowed with a warning: OwnerOnlyFilesTest.cpp).
inline void WriteStore(const std::filesystem::path& file, const std::string& bytes) {
    WriteBytes(file, bytes);
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace);
}
