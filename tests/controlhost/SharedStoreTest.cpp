// control-host and a console on one settings store, one through the store's own path and the
// other through a link to it: one store under one lock, so neither's save loses the other's.
#include "com/ComTestFolder.h"
#include "platform/base/Format.h"
#include "platform/win/FileIo.h"
#include "platform/win/RegistryStore.h"
#include "support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace mor::com::test {
namespace {

class SharedStore : public ComTestFolder {};

// control-host registers classes through the store's path while a console (this process)
// saves value after value through a link to it, until the host is done.
TEST_F(SharedStore, RegistrationsAndSavesThroughALinkAreAllKept) {
    const std::filesystem::path real = m_folder / "kept" / "registry.txt";
    const std::filesystem::path link = m_folder / "sym-registry.txt";
    std::filesystem::create_directories(real.parent_path());
    std::filesystem::create_symlink(real, link);
    constexpr int kClasses = 25;
    std::string script;
    for (int i = 0; i < kClasses; ++i) {
        script += Format("register {7D3A1F20-4B6C-4E11-8A55-1020304051%02d} Shared.Class%d "
                         "Shared%d.dll\n",
                         i, i, i);
    }
    const std::filesystem::path scriptFile = m_folder / "register.txt";
    ASSERT_TRUE(win::WriteFileAtomically(scriptFile, script).ok());

    constexpr int kMostSaves = 400;
    std::atomic<bool> hostDone{false};
    int saves = 0;
    std::thread console([&] {
        win::RegistryStore store(link);
        while (saves < kMostSaves && (!hostDone || saves < 20)) {
            EXPECT_TRUE(
                store.WriteInt("Console", "Saves", "v" + std::to_string(saves), saves).ok());
            ++saves;
        }
    });
    const int exitCode = programrunner::RunProgram(
        MOR_CONTROL_HOST_PROGRAM, {"--registry", real.string(), scriptFile.string()},
        m_folder / "out.txt", programrunner::StandardError::WithOutput);
    hostDone = true;
    console.join();
    EXPECT_EQ(exitCode, 0) << win::ReadFileIfExists(m_folder / "out.txt").value().value_or("");

    const win::RegistryStore again(real);
    for (int i = 0; i < kClasses; ++i) {
        const std::string clsid = Format("{7D3A1F20-4B6C-4E11-8A55-1020304051%02d}", i);
        EXPECT_EQ(again.GetString("Classes", Format("Shared.Class%d", i), "CLSID", ""), clsid);
        EXPECT_EQ(again.GetString("Classes", "CLSID\\" + clsid, "InprocServer32", ""),
                  Format("Shared%d.dll", i));
    }
    for (int i = 0; i < saves; ++i) {
        EXPECT_EQ(again.GetInt("Console", "Saves", "v" + std::to_string(i), -1), i) << i;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_FALSE(std::filesystem::exists(link.string() + ".lock"));
}

} // namespace
} // namespace mor::com::test
