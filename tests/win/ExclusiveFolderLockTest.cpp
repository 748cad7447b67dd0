// The folder a process holds while it runs: a second hold is refused and told who holds it, in
// this process or another, whatever happens to the folder's files meanwhile; closing the hold
// or the holder's death, even by SIGKILL, lets the next one take it. Nothing is written into
// the folder.

#include "win/ScopedTempDir.h"

#include "platform/win/ExclusiveFolderLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using mor::win::ExclusiveFolderLock;

// The kernel keeps this name cut to 15 characters, so a longer program name would not match
// argv[0]. Reading the same source gives the form the holder's name is compared with; getline
// drops the line's end.
std::string OwnProgramName() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

TEST(ExclusiveFolderLock, ASecondHoldIsRefusedAndNamesTheHolderUntilTheFirstLetsGo) {
    ScopedTempDir dir;
    const std::filesystem::path site = dir / "site";
    std::filesystem::create_directory(site);
    // Asking about a free folder gives no holder and does not take it, as the successful take
    // below shows.
    EXPECT_EQ(ExclusiveFolderLock::HolderOf(site), std::nullopt);

    auto first = ExclusiveFolderLock::TryTake(site);
    // ok() says only that the attempt could be made. Whether the folder was gained is told by
    // lock.Held(): a refusal is also ok, with the lock not held and heldBy filled in.
    ASSERT_TRUE(first.ok()) << first.error().message;
    ASSERT_TRUE(first.value().lock.Held());
    EXPECT_EQ(first.value().heldBy, std::nullopt);
    EXPECT_TRUE(std::filesystem::is_empty(site));

    // Two holds of one process conflict as two processes' do.
    auto second = ExclusiveFolderLock::TryTake(site);
    ASSERT_TRUE(second.ok()) << second.error().message;
    EXPECT_FALSE(second.value().lock.Held());
    ASSERT_TRUE(second.value().heldBy);
    EXPECT_EQ(second.value().heldBy->pid, ::getpid());
    EXPECT_EQ(second.value().heldBy->program, OwnProgramName());
    const auto asked = ExclusiveFolderLock::HolderOf(site);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->pid, ::getpid());

    // Moved, the hold goes with it; released, it is free.
    ExclusiveFolderLock kept = std::move(first.value().lock);
    EXPECT_TRUE(ExclusiveFolderLock::HolderOf(site));
    kept.Release();
    EXPECT_FALSE(kept.Held());
    EXPECT_EQ(ExclusiveFolderLock::HolderOf(site), std::nullopt);
    auto third = ExclusiveFolderLock::TryTake(site);
    ASSERT_TRUE(third.ok()) << third.error().message;
    EXPECT_TRUE(third.value().lock.Held());
}

TEST(ExclusiveFolderLock, TheFolderStaysHeldWhateverBecomesOfItsFiles) {
    ScopedTempDir dir;
    const std::filesystem::path site = dir / "site";
    std::filesystem::create_directories(site / "data");
    // The number is a decoy: the holder reported below must be this process, not whatever pid a
    // file in the folder names.
    std::ofstream(site / "console.lock") << "4242\n";
    auto held = ExclusiveFolderLock::TryTake(site);
    ASSERT_TRUE(held.ok()) << held.error().message;
    ASSERT_TRUE(held.value().lock.Held());

    // Files and subfolders are removed and made anew while the folder itself stays in place, so a
    // hold that depended on any of them would be lost here.
    std::filesystem::remove(site / "console.lock");
    std::filesystem::remove_all(site / "data");
    std::ofstream(site / "console.lock") << "1\n";
    std::filesystem::create_directory(site / "data");

    auto refused = ExclusiveFolderLock::TryTake(site);
    ASSERT_TRUE(refused.ok()) << refused.error().message;
    EXPECT_FALSE(refused.value().lock.Held());
    ASSERT_TRUE(refused.value().heldBy);
    EXPECT_EQ(refused.value().heldBy->pid, ::getpid());
}

TEST(ExclusiveFolderLock, TheHolderKilledLetsTheNextProcessTakeIt) {
    ScopedTempDir dir;
    const std::filesystem::path site = dir.path();
    // The pipe tells the parent when the child has made its attempt, so the checks that follow
    // need no sleep or retry.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        auto taken = ExclusiveFolderLock::TryTake(site);
        // The child reports its result as one byte and leaves the judging to the parent, because a
        // failed expectation in the forked copy would not reach the parent's test results.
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
    // Blocks until the child has spoken. The parent has already closed its own write end, so a
    // child that dies first ends the read with 0 and fails the test, where an open end would leave
    // it waiting forever.
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(said, 'y');

    auto refused = ExclusiveFolderLock::TryTake(site);
    ASSERT_TRUE(refused.ok()) << refused.error().message;
    EXPECT_FALSE(refused.value().lock.Held());
    ASSERT_TRUE(refused.value().heldBy);
    // The holder must be the child and not getpid(), which shows that the pid comes from the
    // process that holds the folder, not from the one that asks.
    EXPECT_EQ(refused.value().heldBy->pid, child);
    const auto asked = ExclusiveFolderLock::HolderOf(site);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->pid, child);

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // kill only sends the signal. Waiting until the child has ended makes sure that the kernel has
    // closed its descriptors before the folder is asked about again.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Confirms death by a signal: a child that had left through _exit would not test the case of a
    // killed holder.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Nothing of the dead holder is left behind.
    EXPECT_EQ(ExclusiveFolderLock::HolderOf(site), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_empty(site));
    auto taken = ExclusiveFolderLock::TryTake(site);
    ASSERT_TRUE(taken.ok()) << taken.error().message;
    EXPECT_TRUE(taken.value().lock.Held());
}

TEST(ExclusiveFolderLock, WhatIsNoFolderIsAClearError) {
    ScopedTempDir dir;
    std::ofstream(dir / "file") << "x";
    // cause is the system's own text for the failure, which the message carries after the path.
    struct Case {
        const char* name;
        std::filesystem::path path;
        const char* cause;
    };
    const Case cases[] = {
        {"missing", dir / "no-such-folder", "No such file or directory"},
        {"a file", dir / "file", "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto attempt = ExclusiveFolderLock::TryTake(c.path);
        // Unlike a folder held by another, a path that cannot be opened as a folder makes the
        // attempt itself fail, so there is no value to look into.
        ASSERT_FALSE(attempt.ok());
        EXPECT_EQ(attempt.error().message,
                  "cannot open the folder " + c.path.string() + ": " + c.cause);
        // HolderOf gives the same empty answer for such a path as for a free folder, so an empty
        // answer does not show that the folder exists. TryTake is the call that tells the two
        // apart.
        EXPECT_EQ(ExclusiveFolderLock::HolderOf(c.path), std::nullopt);
    }
}

} // namespace
