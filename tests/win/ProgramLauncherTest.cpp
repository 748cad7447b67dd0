// Starting another program by argument vector: every argument reaches it as one word, whatever
// it holds, because no shell reads it; a program that is not there is a clear error.

#include "win/ScopedTempDir.h"

#include "platform/win/ProgramLauncher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using mor::win::StartProgram;

TEST(ProgramLauncher, ArgumentsReachTheProgramAsTheyAre) {
    ScopedTempDir dir;
    // A name a shell would split and run in part.
    const std::filesystem::path file = dir / "a b; touch pwned $(id).txt";
    ASSERT_TRUE(StartProgram("touch", {file.string()}).ok());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(dir.Entries().size(), 1u);
}

TEST(ProgramLauncher, AMissingProgramIsAClearError) {
    const mor::Result<void> started = StartProgram("/no/such/viewer", {"x"});
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().message, "cannot start /no/such/viewer: No such file or directory");
    EXPECT_FALSE(StartProgram("", {}).ok());
}

TEST(ProgramLauncher, ATestCanTakeTheStartsItself) {
    std::vector<std::string> seen;
    {
        mor::win::ScopedProgramStarter starter(
            [&](const std::string& program, const std::vector<std::string>& args) {
                seen.push_back(program + " " + args.at(0));
                return mor::Ok();
            });
        ASSERT_TRUE(mor::win::OpenInViewer("/data/rq9log.dat").ok());
    }
    EXPECT_EQ(seen, std::vector<std::string>{"xdg-open /data/rq9log.dat"});
    EXPECT_FALSE(StartProgram("/no/such/viewer", {}).ok()); // the real starter again
}

} // namespace
