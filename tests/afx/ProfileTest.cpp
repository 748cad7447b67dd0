// Profile settings of the application in the registry store.

#include "AfxTestSupport.h"

#include "platform/afx/WinApp.h"
#include "platform/afx/Wnd.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/SysCalls.h"
#include "win/ScopedTempDir.h"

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

// A window whose one message is a user's action that changes three settings; then it waits
// a moment for a timer, and ends the program.
class CActionWnd : public CWnd {
public:
    explicit CActionWnd(const mor::win::ScopedSysCallFaults& counted) : m_counted(counted) {
        MapMessage(WM_USER + 5, &CActionWnd::OnAction);
    }
    LRESULT OnAction(WPARAM, LPARAM) {
        CWinApp* app = AfxGetApp();
        app->WriteProfileInt("Settings", "macrodelay", 5);
        app->WriteProfileString("datafile", "fullogfile", "Yes");
        app->WriteProfileInt("settings", "pinout", 2);
        savesInAction = m_counted.Calls(mor::win::SysCall::Rename);
        SetTimer(7, 1);
        return 0;
    }
    void OnTimer(UINT_PTR id) override {
        KillTimer(id);
        savesAfterWaiting = m_counted.Calls(mor::win::SysCall::Rename);
        AfxPostQuitMessage(0);
    }
    int savesInAction = -1;
    int savesAfterWaiting = -1;

private:
    const mor::win::ScopedSysCallFaults& m_counted;
};

// The settings that one action changes are saved together, once, before the program waits for
// what comes next.
TEST(ProfileTest, AnActionsSettingsAreSavedOnceBeforeTheProgramWaits) {
    mor::afx::test::EnsureQtApp();
    ScopedTempDir dir;
    mor::win::RegistryStore::SetInstancePath(dir / "registry.txt");
    {
        const mor::win::ScopedSysCallFaults counted({});
        const mor::win::RegistryStore::SaveBatch batch; // as the program's entry holds one
        CWinApp app("Mor3");
        app.SetRegistryKey("Morvest - 32-bit Korvane");
        CActionWnd wnd(counted);
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "action", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
        wnd.PostMessage(WM_USER + 5, 0, 0);
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(wnd.savesInAction, 0);
        EXPECT_EQ(wnd.savesAfterWaiting, 1);
        const mor::win::RegistryStore saved(dir / "registry.txt");
        EXPECT_EQ(saved.GetInt("Morvest - 32-bit Korvane\\Mor3", "Settings", "pinout", 0), 2);
        wnd.DestroyWindow();
    }
    mor::win::RegistryStore::SetInstancePath(mor::win::RegistryStore::DefaultStorePath());
}

} // namespace
