// Profile settings of the application in the registry store.

#include "AfxTestSupport.h"

#include "platform/afx/WinApp.h"
#include "platform/win/RegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ProfileTest, ValuesRoundTripUnderTheRegistryKey) {
    mor::afx::test::EnsureQtApp();
    auto dir = std::filesystem::temp_directory_path() /
               ("afx_profile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    mor::win::RegistryStore::SetInstancePath(dir / "registry.txt");
    {
        CWinApp app("Mor3");
        app.SetRegistryKey("Morvest - 32-bit Korvane");
        EXPECT_EQ(app.GetProfileInt("Settings", "macrodelay", 3), 3);
        EXPECT_EQ(app.GetProfileString("datafile", "datafile", "c:\\korvan32\\data\\kor.2nd"),
                  "c:\\korvan32\\data\\kor.2nd");
        EXPECT_TRUE(app.WriteProfileInt("Settings", "macrodelay", 5));
        EXPECT_TRUE(app.WriteProfileString("datafile", "fullogfile", "Yes"));
        // Section names compare without regard to case.
        EXPECT_EQ(app.GetProfileInt("settings", "macrodelay", 3), 5);
        EXPECT_EQ(app.GetProfileString("DATAFILE", "fullogfile"), "Yes");
        EXPECT_EQ(mor::win::RegistryStore::Instance().GetInt("Morvest - 32-bit Korvane\\Mor3",
                                                             "Settings", "macrodelay", 0),
                  5);
    }
    {
        // Another application key sees none of it.
        CWinApp other("Other");
        other.SetRegistryKey("Morvest - Korvane - Slave");
        EXPECT_EQ(other.GetProfileInt("Settings", "macrodelay", 3), 3);
    }
    mor::win::RegistryStore::SetInstancePath(mor::win::RegistryStore::DefaultStorePath());
    std::filesystem::remove_all(dir);
}

} // namespace
