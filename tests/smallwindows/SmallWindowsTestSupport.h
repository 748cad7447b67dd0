#pragma once
// What the small-window tests share: a working folder of their own for the duration of a test.

#include "win/ScopedTempDir.h"

#include <cstdlib>
#include <filesystem>

// Makes a fresh temporary folder the working folder, and restores the old one at the end.
class ScopedWorkingFolder {
public:
    ScopedWorkingFolder() : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(m_dir.path());
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(m_previous); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    const std::filesystem::path& path() const { return m_dir.path(); }
    std::filesystem::path operator/(const std::string& name) const { return m_dir / name; }

private:
    std::filesystem::path m_previous;
    ScopedTempDir m_dir;
};

// Points the drive root (MOR_DRIVE_ROOT) at a folder for the duration of a test.
class ScopedDriveRoot {
public:
    explicit ScopedDriveRoot(const std::filesystem::path& root) {
        setenv("MOR_DRIVE_ROOT", root.c_str(), 1);
    }
    ~ScopedDriveRoot() { unsetenv("MOR_DRIVE_ROOT"); }
    ScopedDriveRoot(const ScopedDriveRoot&) = delete;
    ScopedDriveRoot& operator=(const ScopedDriveRoot&) = delete;
};
