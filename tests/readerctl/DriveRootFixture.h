#pragma once
// Windows paths of the control ("c:\data\bwval.dat") mapped under a drive root of the test's
// own, and a registry store of its own, both gone with the test.

#include "platform/win/RegistryStore.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// MOR_DRIVE_ROOT names a folder for as long as this lives, then is as it was.
class ScopedDriveRoot {
public:
    explicit ScopedDriveRoot(const std::filesystem::path& folder) {
        const char* old = std::getenv("MOR_DRIVE_ROOT");
        m_old = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("MOR_DRIVE_ROOT", folder.c_str(), 1);
    }
    ~ScopedDriveRoot() {
        if (m_old) {
            setenv("MOR_DRIVE_ROOT", m_old->c_str(), 1);
        } else {
            unsetenv("MOR_DRIVE_ROOT");
        }
    }
    ScopedDriveRoot(const ScopedDriveRoot&) = delete;
    ScopedDriveRoot& operator=(const ScopedDriveRoot&) = delete;

private:
    std::optional<std::string> m_old;
};

class DriveRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("MOR_DRIVE_ROOT");
        m_old = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("MOR_DRIVE_ROOT", root.path().c_str(), 1);
        mor::win::RegistryStore::SetInstancePath(root / "registry.txt");
    }
    void TearDown() override {
        if (m_old) {
            setenv("MOR_DRIVE_ROOT", m_old->c_str(), 1);
        } else {
            unsetenv("MOR_DRIVE_ROOT");
        }
        mor::win::RegistryStore::SetInstancePath(mor::win::RegistryStore::DefaultStorePath());
    }
    // The native folder of c:\data, made.
    std::filesystem::path DataFolder() {
        auto folder = root.path() / "c" / "data";
        std::filesystem::create_directories(folder);
        return folder;
    }
    ScopedTempDir root;

private:
    std::optional<std::string> m_old;
};
