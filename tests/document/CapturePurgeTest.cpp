// Deleting the oldest stills: month order from the month after the current one, only the
// console's own still names, empty folders removed, and a still that will not go passed over
// so that a purge loop always ends.

#include "console/document/CapturePurge.h"

#include "console/document/UserFolders.h"
#include "platform/win/SysCalls.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr const char* kRoot = "c:\\korvan32\\capture";

class CapturePurgeTest : public ::testing::Test {
protected:
    CapturePurgeTest() { setenv("MOR_DRIVE_ROOT", m_drives.path().c_str(), 1); }
    ~CapturePurgeTest() override { unsetenv("MOR_DRIVE_ROOT"); }

    fs::path Native(const std::string& relative) const {
        return m_drives / ("c/korvan32/capture/" + relative);
    }
    // A file of `size` bytes (sparse: the disk keeps none of them).
    fs::path Put(const std::string& relative, uintmax_t size = 1000) const {
        const fs::path path = Native(relative);
        fs::create_directories(path.parent_path());
        std::ofstream(path).put('x');
        fs::resize_file(path, size);
        return path;
    }
    void Folder(const std::string& relative) const { fs::create_directories(Native(relative)); }
    bool Exists(const std::string& relative) const { return fs::exists(Native(relative)); }
    int StillsLeft() const {
        int count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(Native(""))) {
            count += entry.is_regular_file() ? 1 : 0;
        }
        return count;
    }

    ScopedTempDir m_drives;
    std::set<std::string> m_undeletable;
};

TEST_F(CapturePurgeTest, TheMonthAfterTheCurrentOneGoesFirstAndTheCurrentMonthLast) {
    struct Case {
        const char* name;
        int currentMonth;
        std::vector<const char*> months; // one still in each
        const char* first;               // the still deleted by the first call
    };
    const Case cases[] = {
        {"December: January first", 12, {"12", "06", "01"}, "01"},
        {"March: wraps round to February", 3, {"03", "02"}, "02"},
        {"only the current month left", 5, {"05"}, "05"},
        {"the next month itself", 7, {"08", "09", "07"}, "08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Native(""));
        for (const char* month : c.months) {
            Put(std::string("oper/") + month + "/01020304.tga", 4321);
        }
        CapturePurge purge(kRoot, c.currentMonth, m_undeletable);
        int counter = 100;
        EXPECT_EQ(purge.PurgeOldestCaptureMonth(&counter), 4321u);
        EXPECT_EQ(counter, 101);
        EXPECT_FALSE(Exists(std::string("oper/") + c.first + "/01020304.tga"));
        EXPECT_EQ(StillsLeft(), static_cast<int>(c.months.size()) - 1);
    }
}

TEST_F(CapturePurgeTest, OnlyTheConsolesWritableStillsGoAndEmptyFoldersWithThem) {
    // Current month 03; the purge of month 07 finds the stills of two users.
    Folder("ann/03");                // empty, the current month: kept
    Folder("ann/07");                // empty, another month, before any still: removed
    Folder("gone");                  // a user without months: removed
    Put("oper/07/notes.txt");        // a foreign file
    Put("oper/07/31235959.TGA", 10); // the console's name, any case
    Put("oper/07/01000000.tga", 20); // the oldest: taken first
    const fs::path kept = Put("zed/07/02000000.tga", 30);
    fs::permissions(kept, fs::perms::owner_write, fs::perm_options::remove); // read-only
    CapturePurge purge(kRoot, 3, m_undeletable);
    int counter = 0;
    EXPECT_EQ(purge.PurgeOldCaptureFiles(&counter, 7), 20u);
    EXPECT_EQ(counter, 1);
    EXPECT_TRUE(Exists("ann/03"));
    EXPECT_FALSE(Exists("ann/07"));
    EXPECT_FALSE(Exists("gone"));
    EXPECT_EQ(purge.PurgeOldCaptureFiles(&counter, 7), 10u);
    // Nothing of the console's is left: the foreign file, the read-only still and their
    // folders stay.
    EXPECT_EQ(purge.PurgeOldCaptureFiles(&counter, 7), 0u);
    EXPECT_TRUE(Exists("oper/07/notes.txt"));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(counter, 2);
}

TEST_F(CapturePurgeTest, OnlyTwoDigitMonthFoldersAreSearchedAndOtherFoldersKeepTheirUser) {
    Folder("kim/misc");           // not a month: keeps kim
    Put("kim/7/01000000.tga", 5); // "7" is not month 07's folder
    Put("lee/13/01000000.tga", 5);
    CapturePurge purge(kRoot, 3, m_undeletable);
    int counter = 0;
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(purge.PurgeOldCaptureFiles(&counter, month), 0u) << month;
    }
    EXPECT_EQ(purge.PurgeOldCaptureFiles(&counter, 13), 0u);
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(Exists("kim/misc"));
    EXPECT_TRUE(Exists("kim/7/01000000.tga"));
    EXPECT_TRUE(Exists("lee/13/01000000.tga"));
}

TEST_F(CapturePurgeTest, AMissingRootFreesNothing) {
    CapturePurge purge("c:\\nowhere\\capture", 1, m_undeletable);
    int counter = 100;
    EXPECT_EQ(purge.FreeSpace(20'000'000).freed, 0u);
    EXPECT_EQ(counter, 100);
}

TEST_F(CapturePurgeTest, FreeSpaceStopsAtTheTargetOrAfterNinetyEmptyCalls) {
    struct Case {
        const char* name;
        int stills;
        int users;
        uint64_t freed;
        int calls;
        int left;
    };
    const Case cases[] = {
        {"30 stills of 1,000,000 bytes: 20 go", 30, 3, 20'000'000, 20, 10},
        // Each call that finds a still allows one more.
        {"10 stills of one user: all go, then the calls run out", 10, 1, 10'000'000, 100, 0},
        {"no stills at all", 0, 1, 0, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Native(""));
        fs::create_directories(Native(""));
        // Five a month from January on, over three users; the current month is June.
        for (int i = 0; i < c.stills; ++i) {
            Put("u" + std::to_string(i % c.users) + "/0" + std::to_string(1 + i / 5) + "/" +
                    std::to_string(10000000 + i) + ".tga",
                1'000'000);
        }
        CapturePurge purge(kRoot, 6, m_undeletable);
        const CapturePurge::Outcome outcome = purge.FreeSpace(20'000'000);
        EXPECT_EQ(outcome.freed, c.freed);
        EXPECT_EQ(outcome.calls, c.calls);
        EXPECT_EQ(StillsLeft(), c.left);
        if (c.stills == 30) {
            // Oldest month first: January to April are gone, May and June keep theirs.
            for (int i = 0; i < c.stills; ++i) {
                const std::string still = "u" + std::to_string(i % 3) + "/0" +
                                          std::to_string(1 + i / 5) + "/" +
                                          std::to_string(10000000 + i) + ".tga";
                EXPECT_EQ(Exists(still), i >= 20) << still;
            }
        }
    }
}

TEST_F(CapturePurgeTest, AStillThatWillNotGoStaysUncountedAndIsPassedOver) {
    struct Case {
        const char* name;
        int error; // of the first unlink
        bool listed;
    };
    const Case cases[] = {
        {"refused, as in a read-only folder: kept on the list", EACCES, true},
        {"gone behind the purge's back since the folder was listed", ENOENT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Native(""));
        m_undeletable.clear();
        Put("oper/01/01000000.tga", 1'000'000);
        Put("oper/01/02000000.tga", 1'000'000);
        {
            mor::win::ScopedSysCallFaults faults(
                {{.call = mor::win::SysCall::Unlink, .error = c.error}});
            CapturePurge purge(kRoot, 6, m_undeletable);
            const CapturePurge::Outcome outcome = purge.FreeSpace(20'000'000);
            EXPECT_EQ(outcome.freed, 1'000'000u);
            // 90 calls and one more for each still found.
            EXPECT_EQ(outcome.calls, 92);
            EXPECT_EQ(faults.Calls(mor::win::SysCall::Unlink), 2);
        }
        EXPECT_FALSE(Exists("oper/01/02000000.tga"));
        if (!c.listed) {
            EXPECT_TRUE(m_undeletable.empty());
            continue;
        }
        EXPECT_TRUE(Exists("oper/01/01000000.tga"));
        EXPECT_EQ(m_undeletable,
                  std::set<std::string>{std::string(kRoot) + "\\oper\\01\\01000000.tga"});
        // A later purge with the same list does not try it again.
        CapturePurge again(kRoot, 6, m_undeletable);
        EXPECT_EQ(again.FreeSpace(20'000'000).freed, 0u);
        EXPECT_TRUE(Exists("oper/01/01000000.tga"));
    }
}

TEST_F(CapturePurgeTest, AFolderOfMoreStillsThanOneReadBringsGivesUpEveryOneOldestFirst) {
    // 700 names need several reads of the folder; the purge must see them all to take the
    // oldest 200, whatever order the file system lists them in.
    constexpr int kStills = 700;
    for (int i = kStills - 1; i >= 0; --i) {
        Put("oper/01/" + std::to_string(10000000 + i) + ".tga", 100'000);
    }
    CapturePurge purge(kRoot, 6, m_undeletable);
    const CapturePurge::Outcome outcome = purge.FreeSpace(20'000'000);
    EXPECT_EQ(outcome.freed, 20'000'000u);
    EXPECT_EQ(outcome.calls, 200);
    for (int i = 0; i < kStills; ++i) {
        ASSERT_EQ(Exists("oper/01/" + std::to_string(10000000 + i) + ".tga"), i >= 200) << i;
    }
}

TEST_F(CapturePurgeTest, SubfoldersAreListedWithTheirFullPaths) {
    Folder("b");
    Folder("a");
    Put("file.tga");
    std::vector<std::string> folders{"kept"};
    EXPECT_TRUE(ListSubfolders(std::string(kRoot) + "\\", folders));
    EXPECT_EQ(folders, (std::vector<std::string>{"kept", std::string(kRoot) + "\\a",
                                                 std::string(kRoot) + "\\b"}));
    EXPECT_FALSE(ListSubfolders(std::string(kRoot) + "\\a\\", folders));
    EXPECT_EQ(folders.size(), 3u);
}

} // namespace
