// The disk check: a warning below 10 % free, the oldest stills deleted below 5 %, a long
// activity log continued in a new file, and the runner's check in every fifth minute.

#include "support/FakeConsoleServices.h"

#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CUserSetup.h"
#include "platform/win/SysCalls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr const char* kWarning = "Less Than 10% Of Disk Space Left";

// The free share the fake file system reports; -1: the query fails.
int g_freePercent = 50;

// Adds 9,999 blocks to the whole percentage, so each setting sits one block below the next
// percent. With 1,000,000 blocks in all, 9 gives 99,999 free, just under 10 %, 10 gives 109,999,
// and 4 gives 49,999, just under 5 %. The cases therefore test the edges of both limits. When the
// query fails, neither output is written.
int FakeStatvfs(const char*, unsigned long long* freeBlocks, unsigned long long* totalBlocks) {
    if (g_freePercent < 0) {
        return -1;
    }
    *totalBlocks = 1'000'000;
    *freeBlocks = 10'000 * static_cast<unsigned long long>(g_freePercent) + 9'999;
    return 0;
}

// Whether unlink is refused (as in a read-only folder), and the unlinks refused.
bool g_refuseUnlink = false;
int g_refusedUnlinks = 0;

// Shared by both fake unlink calls, so a refusal counts the same whichever of them the disk check
// uses. Only refused attempts are counted. errno is set because a caller of the system call would
// look there for the reason.
bool RefuseUnlink() {
    if (g_refuseUnlink) {
        ++g_refusedUnlinks;
        errno = EACCES;
    }
    return g_refuseUnlink;
}
int FakeUnlink(const char* path) {
    // When nothing is refused, the call goes to the real system function, so stills vanish from
    // the temporary folder and StillsLeft can count files on disk.
    return RefuseUnlink() ? -1 : mor::win::RealSysCalls().unlink(path);
}
int FakeUnlinkat(int folderFd, const char* path) {
    return RefuseUnlink() ? -1 : mor::win::RealSysCalls().unlinkat(folderFd, path);
}

mor::win::SysCallTable FakeTable() {
    // Starts from a copy of the real table and replaces three entries, which leaves the other file
    // operations working on the real temporary folder.
    mor::win::SysCallTable table = mor::win::RealSysCalls();
    table.statvfs = FakeStatvfs;
    table.unlink = FakeUnlink;
    table.unlinkat = FakeUnlinkat;
    return table;
}

class DiskSpaceCheckTest : public ::testing::Test {
protected:
    DiskSpaceCheckTest() {
        setenv("MOR_DRIVE_ROOT", m_drives.path().c_str(), 1);
        m_doc.m_strUserLogFolder = "c:\\korvan32\\users";
        m_doc.m_strUserName = "oper";
        m_services.document = &m_doc;
        // The fake clock stands in April: the stills of January go first.
        m_services.clock.SetLocal(mor::win::MakeLocalTime(2003, 4, 18, 10, 0, 0));
    }
    ~DiskSpaceCheckTest() override {
        unsetenv("MOR_DRIVE_ROOT");
        // These globals outlive the fixture object, so a test that changed them would pass its low
        // disk or its refusals on to the next test in the same process.
        g_freePercent = 50;
        g_refuseUnlink = false;
        g_refusedUnlinks = 0;
    }

    fs::path Capture(const std::string& relative) const {
        return m_drives / ("c/korvan32/capture/" + relative);
    }
    void PutStills(int count) const {
        for (int i = 0; i < count; ++i) {
            // Ten stills go to each month folder: 0 to 9 to "01", 10 to 19 to "02", 20 to 29 to
            // "03". The numbers rise with the folders, so the order of age is known. The folder
            // name keeps two digits for counts up to 90.
            const fs::path path = Capture("oper/0" + std::to_string(1 + i / 10) + "/" +
                                          std::to_string(10000000 + i) + ".tga");
            fs::create_directories(path.parent_path());
            // The temporary stream closes at the end of this statement, so the file exists and is
            // flushed before resize_file sets its length.
            std::ofstream(path).put('x');
            fs::resize_file(path, 1'000'000);
        }
    }
    int StillsLeft() const {
        int count = 0;
        // The error_code forms keep a missing capture folder from throwing. The case without
        // stills has no folder at all, and the count is then 0.
        std::error_code error;
        for (fs::recursive_directory_iterator it(Capture(""), error), end; !error && it != end;
             it.increment(error)) {
            count += it->is_regular_file() ? 1 : 0;
        }
        return count;
    }
    // An activity log of `size` bytes, the user's current one.
    void PutActivityLog(uintmax_t size) {
        const fs::path path = m_drives / "c/korvan32/users/oper/04180930.00";
        fs::create_directories(path.parent_path());
        std::ofstream(path).put('x');
        fs::resize_file(path, size);
        // Sets the document's log path again for each case, since a case that continued the log
        // has moved it to another file.
        m_doc.KeepActivityLog("c:\\korvan32\\users\\oper\\04180930.00", path);
    }

    ScopedTempDir m_drives;
    // Must stay above m_fakeDisk, which is initialised from it; members are built in the order of
    // their declaration.
    mor::win::SysCallTable m_table = FakeTable();
    mor::win::ScopedSysCallTable m_fakeDisk{m_table};
    CLocatorDoc m_doc;
    CUserSetup m_user;
    FakeConsoleServices m_services;
    CTimeScheduleRunner m_runner{m_services, nullptr, 0};
};

TEST_F(DiskSpaceCheckTest, LowSpaceWarnsAndVeryLowSpaceDeletesTheOldestStills) {
    struct Case {
        const char* name;
        int freePercent;
        int stills;
        bool warns;
        int left;
    };
    const Case cases[] = {
        {"plenty of space", 50, 30, false, 30},
        {"10 %: no warning yet", 10, 30, false, 30},
        {"9 %: a warning only", 9, 30, true, 30},
        {"4 %: 20 stills of 1,000,000 bytes go", 4, 30, true, 10},
        {"4 % without stills", 4, 0, true, 0},
        {"the free space cannot be asked", -1, 30, false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty capture folder, so stills left by the case before do not
        // count.
        fs::remove_all(Capture(""));
        PutStills(c.stills);
        g_freePercent = c.freePercent;
        m_services.statusTexts.clear();
        // The faked free share does not rise as files go. The 20 stills deleted at 4 %, 20,000,000
        // bytes together, thus show a limit on one check's deletions, not the point where space is
        // back.
        m_runner.CheckDiskSpace();
        EXPECT_EQ(m_services.statusTexts,
                  c.warns ? std::vector<std::string>{kWarning} : std::vector<std::string>{});
        EXPECT_EQ(StillsLeft(), c.left);
        // Only the case at 4 % with 30 stills leaves 10. The three files looked at are the last of
        // January, the last of February and the first of March, the two sides of the cut.
        if (c.left == 10) {
            // January and February are gone, March is whole.
            EXPECT_FALSE(fs::exists(Capture("oper/01/10000009.tga")));
            EXPECT_FALSE(fs::exists(Capture("oper/02/10000019.tga")));
            EXPECT_TRUE(fs::exists(Capture("oper/03/10000020.tga")));
        }
    }
}

TEST_F(DiskSpaceCheckTest, AStillThatWillNotGoEndsTheCheckAndStays) {
    PutStills(1);
    g_freePercent = 4;
    g_refuseUnlink = true;
    m_runner.CheckDiskSpace();
    // The second check meets the same 4 % and the same single still. The count below covers both
    // calls, so a second attempt on the file would make it 2.
    m_runner.CheckDiskSpace();
    // Tried once, then passed over.
    EXPECT_EQ(g_refusedUnlinks, 1);
    EXPECT_EQ(StillsLeft(), 1);
}

TEST_F(DiskSpaceCheckTest, ALongActivityLogOfTheUserLoggedInIsContinuedInANewFile) {
    struct Case {
        const char* name;
        uintmax_t size;
        bool loggedIn;
        bool continued;
    };
    const Case cases[] = {
        {"27,001 bytes", 27'001, true, true},
        {"27,000 bytes", 27'000, true, false},
        {"27,001 bytes, nobody logged in", 27'001, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The free share stays at its default of 50 % here, so the disk limits play no part.
        // 27,000 bytes is the largest size shown that stays in its file; one byte more is
        // continued.
        PutActivityLog(c.size);
        m_services.currentUser = c.loggedIn ? &m_user : nullptr;
        const size_t eventsBefore = m_services.Events().size();
        m_runner.CheckDiskSpace();
        const std::vector<std::string> events = m_services.Events();
        if (c.continued) {
            ASSERT_EQ(events.size(), eventsBefore + 1);
            EXPECT_EQ(events.back(), "Log In/Ctd.\toper");
            EXPECT_NE(m_doc.m_strActivityLogPath, "c:\\korvan32\\users\\oper\\04180930.00");
            EXPECT_FALSE(m_doc.m_strActivityLogPath.empty());
        } else {
            EXPECT_EQ(events.size(), eventsBefore);
            EXPECT_EQ(m_doc.m_strActivityLogPath, "c:\\korvan32\\users\\oper\\04180930.00");
        }
    }
}

TEST_F(DiskSpaceCheckTest, TheRunnerChecksOnceInEveryFifthMinute) {
    // At 9 % each check leaves one warning and deletes nothing, so the number of status texts is
    // the number of checks.
    g_freePercent = 9;
    m_runner.ForgetLastPass();
    struct Step {
        int minute;
        int second;
        size_t warnings; // so far
    };
    // Minutes 4 and 9 are the ones that check. 10:04:00 does, 10:04:30 and 10:04:59 fall in the
    // same minute and do not, and 10:09:10 shows that the check need not come at second 0. The
    // texts are not cleared between steps, so the counts add up.
    const Step steps[] = {
        {3, 0, 0}, {4, 0, 1}, {4, 30, 1}, {4, 59, 1}, {5, 0, 1}, {8, 0, 1}, {9, 10, 2}, {9, 40, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "10:" << step.minute << ":" << step.second);
        m_services.clock.SetLocal(
            mor::win::MakeLocalTime(2003, 4, 18, 10, step.minute, step.second));
        m_runner.CheckTimeSchedules();
        EXPECT_EQ(m_services.statusTexts.size(), step.warnings);
    }
}

} // namespace
