// One store whatever path names it: a link to the store and the store's own path save under one
// lock (beside the file the link leads to), and a save through the link replaces that file and
// keeps the link; scripts/store-set.sh takes the same lock and writes through the link too.
#include "platform/win/RegistryStore.h"

#include "win/ScopedTempDir.h"
#include "win/StoreFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using mor::win::RegistryStore;

namespace {

using namespace std::chrono_literals;

// A store in its own folder and a link to it in another, as a user keeps a store in a synced
// folder and links it where the console looks.
struct LinkedStore {
    ScopedTempDir dir;
    std::filesystem::path target = dir / "kept" / "store.txt";
    std::filesystem::path link = dir / "config" / "sym-store.txt";

    LinkedStore() {
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::create_directories(link.parent_path());
        WriteStore(target, "#MORREG 1\n# kept by hand\nK\tS\ta\tint\t1\n");
        std::filesystem::create_symlink("../kept/store.txt", link);
    }

    void ExpectStillALink() const {
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(std::filesystem::canonical(link), std::filesystem::canonical(target));
        // No second lock named after the link.
        EXPECT_FALSE(std::filesystem::exists(link.string() + ".lock"));
    }
};

std::string StoreSet(const std::filesystem::path& file, const std::string& arguments) {
    return "LC_ALL=C.UTF-8 '" + std::string(STORE_SET_SCRIPT) + "' '" + file.string() + "' " +
           arguments;
}

// Writes `count` values of `section` through `path` in a process of its own; its pid.
pid_t WriterProcess(const std::filesystem::path& path, const std::string& section, int count) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int failed = 0;
        {
            RegistryStore store(path);
            for (int i = 0; i < count; ++i) {
                failed += store.WriteInt("K", section, "v" + std::to_string(i), i).ok() ? 0 : 1;
            }
        }
        ::_exit(failed == 0 ? 0 : 1);
    }
    return pid;
}

bool ExitedWell(pid_t pid) {
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A console saving through the link, another program through the store's own path and the
// script through the link, all at once: every value of each reaches the one store.
TEST(RegistryStoreLink, ALinkAndTheRealPathSavingAtOnceLoseNothing) {
    const LinkedStore store;
    constexpr int kWrites = 40;
    constexpr int kScriptWrites = 8;
    const pid_t throughLink = WriterProcess(store.link, "Console", kWrites);
    const pid_t throughTarget = WriterProcess(store.target, "Host", kWrites);
    for (int i = 0; i < kScriptWrites; ++i) {
        const std::string command = StoreSet(store.link, "K Script v" + std::to_string(i) + " s");
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    EXPECT_TRUE(ExitedWell(throughLink));
    EXPECT_TRUE(ExitedWell(throughTarget));

    const RegistryStore again(store.target);
    for (const char* section : {"Console", "Host"}) {
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(again.GetInt("K", section, "v" + std::to_string(i), -1), i)
                << section << " v" << i;
        }
    }
    for (int i = 0; i < kScriptWrites; ++i) {
        EXPECT_EQ(again.GetString("K", "Script", "v" + std::to_string(i), ""), "s") << i;
    }
    EXPECT_EQ(again.GetInt("K", "S", "a", 0), 1);
    store.ExpectStillALink();
}

// Whether a process waits for the whole-file lock (flock) on `file`, as the system's lock table
// shows a waiter: "<n>: -> FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> ...".
bool SomeoneWaitsFor(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return false;
    }
    std::ifstream table("/proc/locks");
    std::string line;
    while (std::getline(table, line)) {
        char kind[16] = {};
        long pid = 0;
        unsigned major = 0;
        unsigned minor = 0;
        unsigned long inode = 0;
        if (std::sscanf(line.c_str(), "%*d: -> %15s %*s %*s %ld %x:%x:%lu", kind, &pid, &major,
                        &minor, &inode) == 5 &&
            std::string(kind) == "FLOCK" && inode == status.st_ino &&
            ::makedev(major, minor) == status.st_dev) {
            return true;
        }
    }
    return false;
}

// The script on a link: it waits while the console's lock is held, then its value reaches the
// file the link leads to, every other line as it was, and the link stays a link.
TEST(RegistryStoreLink, TheStoreScriptTakesTheConsolesLockAndWritesThroughTheLink) {
    const LinkedStore store;
    const std::filesystem::path lockFile = store.target.string() + ".lock";
    const int held = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const std::string command = StoreSet(store.link, "K S b '/dev/tty\xC3\xA9'");
    const pid_t script = ::fork();
    ASSERT_GE(script, 0);
    if (script == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until it waits for the lock, or has ended without waiting.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    bool waits = false;
    int status = 0;
    bool ended = false;
    while (!waits && !ended && std::chrono::steady_clock::now() < deadline) {
        waits = SomeoneWaitsFor(lockFile);
        ended = !waits && ::waitpid(script, &status, WNOHANG) == script;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(waits) << (ended ? "the script ended without waiting for the lock" : "timeout");
    EXPECT_EQ(ReadBytes(store.target), "#MORREG 1\n# kept by hand\nK\tS\ta\tint\t1\n");
    ::close(held);
    if (!ended) {
        ASSERT_EQ(::waitpid(script, &status, 0), script);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    EXPECT_EQ(ReadBytes(store.target),
              "#MORREG 1\n# kept by hand\nK\tS\ta\tint\t1\nK\tS\tb\tstr\t/dev/tty\xC3\xA9\n");
    EXPECT_EQ(std::filesystem::status(store.target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    store.ExpectStillALink();
    EXPECT_EQ(RegistryStore(store.link).GetString("K", "S", "b", ""), "/dev/tty\xE9");
}

// A save through a link to a store not made yet makes the file the link leads to.
TEST(RegistryStoreLink, ASaveThroughALinkToAMissingStoreMakesItsTarget) {
    ScopedTempDir dir;
    const std::filesystem::path target = dir / "kept" / "store.txt";
    const std::filesystem::path link = dir / "sym-store.txt";
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(RegistryStore(link).WriteInt("K", "S", "a", 2).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "#MORREG 1\nK\tS\ta\tint\t2\n");
    EXPECT_TRUE(std::filesystem::exists(target.string() + ".lock"));
    EXPECT_FALSE(std::filesystem::exists(link.string() + ".lock"));
}

} // namespace
