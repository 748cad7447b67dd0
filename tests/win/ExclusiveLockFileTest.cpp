// The lock file a process holds while it runs: a second hold is refused and told who holds it,
// in this process or another; closing the file or the holder's death, even by SIGKILL, lets
// the next one take it.

#include "win/ScopedTempDir.h"

#include "platform/win/ExclusiveLockFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using mor::win::ExclusiveLockFile;

std::string OwnProgramName() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

TEST(ExclusiveLockFile, ASecondHoldIsRefusedAndNamesTheHolderUntilTheFirstLetsGo) {
    ScopedTempDir dir;
    const std::filesystem::path file = dir / "site.lock";
    EXPECT_EQ(ExclusiveLockFile::HolderOf(file), std::nullopt);

    auto first = ExclusiveLockFile::TryTake(file);
    ASSERT_TRUE(first.ok()) << first.error().message;
    ASSERT_TRUE(first.value().lock.Held());
    EXPECT_EQ(first.value().heldBy, std::nullopt);
    EXPECT_EQ(ReadBytes(file), std::to_string(::getpid()) + "\n");

    // Two holds of one process conflict as two processes' do.
    auto second = ExclusiveLockFile::TryTake(file);
    ASSERT_TRUE(second.ok()) << second.error().message;
    EXPECT_FALSE(second.value().lock.Held());
    ASSERT_TRUE(second.value().heldBy);
    EXPECT_EQ(second.value().heldBy->pid, ::getpid());
    EXPECT_EQ(second.value().heldBy->program, OwnProgramName());
    const auto asked = ExclusiveLockFile::HolderOf(file);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->pid, ::getpid());

    // Moved, the hold goes with it; released, it is free.
    ExclusiveLockFile kept = std::move(first.value().lock);
    EXPECT_TRUE(ExclusiveLockFile::HolderOf(file));
    kept.Release();
    EXPECT_FALSE(kept.Held());
    EXPECT_EQ(ExclusiveLockFile::HolderOf(file), std::nullopt);
    auto third = ExclusiveLockFile::TryTake(file);
    ASSERT_TRUE(third.ok()) << third.error().message;
    EXPECT_TRUE(third.value().lock.Held());
}

TEST(ExclusiveLockFile, TheHolderKilledLetsTheNextProcessTakeIt) {
    ScopedTempDir dir;
    const std::filesystem::path file = dir / "site.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        auto taken = ExclusiveLockFile::TryTake(file);
        const char said = taken.ok() && taken.value().lock.Held() ? 'y' : 'n';
        if (::write(ready[1], &said, 1) != 1) {
            ::_exit(1);
        }
        // Holds it until it is killed.
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(said, 'y');

    auto refused = ExclusiveLockFile::TryTake(file);
    ASSERT_TRUE(refused.ok()) << refused.error().message;
    EXPECT_FALSE(refused.value().lock.Held());
    ASSERT_TRUE(refused.value().heldBy);
    EXPECT_EQ(refused.value().heldBy->pid, child);

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The dead holder's pid is still written in the file: the kernel's hold is what counts.
    EXPECT_EQ(ReadBytes(file), std::to_string(child) + "\n");
    auto taken = ExclusiveLockFile::TryTake(file);
    ASSERT_TRUE(taken.ok()) << taken.error().message;
    EXPECT_TRUE(taken.value().lock.Held());
    EXPECT_EQ(ReadBytes(file), std::to_string(::getpid()) + "\n");
}

TEST(ExclusiveLockFile, ALockFileThatCannotBeMadeIsAClearError) {
    ScopedTempDir dir;
    const std::filesystem::path file = dir / "no-such-folder" / "site.lock";
    auto attempt = ExclusiveLockFile::TryTake(file);
    ASSERT_FALSE(attempt.ok());
    EXPECT_EQ(attempt.error().message,
              "cannot open the lock file " + file.string() + ": No such file or directory");
    EXPECT_EQ(ExclusiveLockFile::HolderOf(file), std::nullopt);
}

} // namespace
