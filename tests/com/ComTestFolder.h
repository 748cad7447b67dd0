#pragma once
// A temporary folder with its own registry store for one test.

#include "platform/win/RegistryStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace mor::com::test {

class ComTestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "mor-com-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        win::RegistryStore::SetInstancePath(m_folder / "registry.txt");
        // The test libraries are built beside the test program.
        ::setenv("MOR_CONTROL_LIBRARY_DIR", MOR_COM_TEST_LIBRARY_DIR, 1);
    }
    void TearDown() override {
        ::unsetenv("MOR_CONTROL_LIBRARY_DIR");
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    std::filesystem::path m_folder;
};

} // namespace mor::com::test
