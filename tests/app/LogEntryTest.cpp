/*
 * Checks, byte for byte, what building a CLogEntry leaves in the log file. A fixture points
 * LogFile at a file in a temporary folder, turns the long log on and fixes the clock, so that the
 * expected text can be written out in full, stamp included. The tests then make entries as
 * temporaries and read the file back: the forms of a line, its cut, the flag, two threads, a
 * changing current folder and failing system calls. Path, flag and current folder belong to the
 * process and not to a test object, so whatever a test changes there has to be put back.
 */
#include "console/services/CLogEntry.h"

#include "console/services/AppFlags.h"
#include "console/services/LogFile.h"
#include "platform/win/Clock.h"
#include "platform/win/SysCalls.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <regex>
#include <thread>

using mor::win::FakeClock;
using mor::win::MakeLocalTime;
using mor::win::ScopedClock;
using mor::win::ScopedSysCallFaults;
using mor::win::SysCall;
using mor::win::SysCallFault;

namespace {

// Splits the file at CR LF; a last piece without one is returned as it is.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        // Steps over both characters of the CR LF. Bytes that end in one leave start at the size,
        // so no empty last piece is added: "a\r\n" gives just "a".
        start = end + 2;
    }
    return lines;
}

// The log path and the flag outlive the test object, so TearDown resets both. It runs before the
// members are destroyed, which means the path is emptied while the folder still exists.
class LogEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogFile::SetPath(m_dir / "logfile.txt");
        SetAppFlags(AppFlag::LongLog);
    }
    void TearDown() override {
        ClearAppFlags(AppFlag::LongLog);
        LogFile::SetPath({});
    }
    std::string File() const { return ReadBytes(m_dir / "logfile.txt"); }

    ScopedTempDir m_dir;
    // Has to stand before m_scope, which is built from it. Members are destroyed in reverse order,
    // so the scope ends while the clock is still there.
    FakeClock m_clock{MakeLocalTime(2024, 4, 18, 14, 5, 9)};
    ScopedClock m_scope{m_clock};
};

TEST_F(LogEntryTest, WritesEachFormByteForByte) {
    struct Case {
        const char* name;
        std::tm time;
        // A callable and not a text, because the cases use different constructors: one text, two
        // texts, or a text with a number.
        std::function<void()> log;
        std::string bytes;
    };
    const std::tm april = MakeLocalTime(2024, 4, 18, 14, 5, 9);
    const Case cases[] = {
        {"text", april, [] { CLogEntry("Serial Deleted"); }, "Apr 18 14:05:09 Serial Deleted\r\n"},
        {"two texts", april, [] { CLogEntry("Capture File Name", "c:\\cap\\a.tga"); },
         "Apr 18 14:05:09 Capture File Name c:\\cap\\a.tga\r\n"},
        {"number in place of %u", april, [] { CLogEntry("OnIdle, Real Number%u", 5); },
         "Apr 18 14:05:09 OnIdle, Real Number5\r\n"},
        {"number after a text without %u", april,
         [] { CLogEntry("DoBlink, invalidating view, pView = ", 5); },
         "Apr 18 14:05:09 DoBlink, invalidating view, pView =  5\r\n"},
        {"number is unsigned", april, [] { CLogEntry("Error %u", unsigned(-1)); },
         "Apr 18 14:05:09 Error 4294967295\r\n"},
        {"%u in the middle", april, [] { CLogEntry("OnIdle, NoOfActiveAlarms %u, ", 12); },
         "Apr 18 14:05:09 OnIdle, NoOfActiveAlarms 12, \r\n"},
        {"other percent codes are not formats", april, [] { CLogEntry("%s at 10% %u %d", 3); },
         "Apr 18 14:05:09 %s at 10% 3 %d\r\n"},
        {"a text with percent codes", april, [] { CLogEntry("100% %s %n"); },
         "Apr 18 14:05:09 100% %s %n\r\n"},
        {"tabs are kept", april, [] { CLogEntry("Log In\tbob"); },
         "Apr 18 14:05:09 Log In\tbob\r\n"},
        {"a line feed in a text ends in CR LF", april, [] { CLogEntry("first\nsecond"); },
         "Apr 18 14:05:09 first\r\nsecond\r\n"},
        {"empty second text", april, [] { CLogEntry("Deleted File", ""); },
         "Apr 18 14:05:09 Deleted File \r\n"},
        {"day and hour below 10 keep two digits", MakeLocalTime(2024, 1, 5, 3, 4, 5),
         [] { CLogEntry("Serial Deleted"); }, "Jan 05 03:04:05 Serial Deleted\r\n"},
        {"December, end of day", MakeLocalTime(2023, 12, 31, 23, 59, 59), [] { CLogEntry("x"); },
         "Dec 31 23:59:59 x\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries are appended, so the file of the case before must go for the comparison to see
        // one entry alone.
        std::filesystem::remove(m_dir / "logfile.txt");
        m_clock.SetLocal(c.time);
        c.log();
        EXPECT_EQ(File(), c.bytes);
    }
}

// The limit counts the stamp and the text but not the line end: 16 + 1008 = 1024 characters, then
// CR LF, which makes 1026 bytes in the file for a full line.
TEST_F(LogEntryTest, CutsALongLineAt1024CharactersAndKeepsItsLineEnd) {
    struct Case {
        const char* name;
        size_t textLength;
        size_t written; // characters of the text that reach the file
    };
    // The stamp takes 16 of the 1024 characters.
    const Case cases[] = {
        {"just fits", 1008, 1008},
        {"one too many", 1009, 1008},
        {"1100 characters", 1100, 1008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_dir / "logfile.txt");
        CLogEntry(std::string(c.textLength, 'x'));
        // A second entry shows that the cut part is dropped and not carried over, and that the
        // next stamp starts on a line of its own.
        CLogEntry("next");
        EXPECT_EQ(File(), "Apr 18 14:05:09 " + std::string(c.written, 'x') +
                              "\r\nApr 18 14:05:09 next\r\n");
    }
}

TEST_F(LogEntryTest, WritesNothingWhileTheLongLogIsOff) {
    ClearAppFlags(AppFlag::LongLog);
    CLogEntry("text");
    CLogEntry("text", "more");
    CLogEntry("number %u", 1);
    // With the flag off not even an empty file may appear, whichever constructor is used.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "logfile.txt"));
    // The flag counts at the moment of each entry: the three made before stay lost, and the next
    // one is written without any other set-up.
    SetAppFlags(AppFlag::LongLog);
    CLogEntry("on again");
    EXPECT_EQ(File(), "Apr 18 14:05:09 on again\r\n");
}

// The two threads may interleave in any way, but only by whole lines, and each thread's numbers
// must come out from 0 to 999 without a gap.
TEST_F(LogEntryTest, TwoThreadsLeaveOnlyWholeLines) {
    constexpr unsigned kLines = 1000;
    auto writer = [](const char* text) {
        for (unsigned i = 0; i < kLines; ++i) {
            CLogEntry(text, i);
        }
    };
    std::thread a(writer, "thread A line %u");
    std::thread b(writer, "thread B line %u");
    a.join();
    b.join();
    const std::string bytes = File();
    // Checked apart because Lines also accepts a last piece without a line end and would hide a
    // torn last line.
    ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    const std::vector<std::string> lines = Lines(bytes);
    ASSERT_EQ(lines.size(), 2 * kLines);
    const std::regex whole("Apr 18 14:05:09 thread ([AB]) line ([0-9]+)");
    // The number expected next from thread A and from thread B. A lost, doubled or swapped line
    // breaks the count of its thread.
    unsigned next[2] = {0, 0};
    for (const std::string& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        const int thread = match[1] == "A" ? 0 : 1;
        EXPECT_EQ(std::stoul(match[2]), next[thread]++); // each thread's lines in its order
    }
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}

TEST_F(LogEntryTest, TheLogStaysWhereItWasWhenTheCurrentFolderChanges) {
    // The current folder is shared by the whole process, so it is kept here and set back before
    // the checks run.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::create_directory(m_dir / "start");
    std::filesystem::create_directory(m_dir / "dialog");
    // Drops the path given by SetUp, so that InitPath has to take one from the current folder.
    LogFile::SetPath({});
    std::filesystem::current_path(m_dir / "start");
    LogFile::InitPath();
    CLogEntry("before");
    std::filesystem::current_path(m_dir / "dialog"); // as a file dialog does
    CLogEntry("after");
    LogFile::InitPath(); // a second call changes nothing
    CLogEntry("again");
    std::filesystem::current_path(saved);

    EXPECT_EQ(LogFile::Path(), m_dir / "start" / "logfile.txt");
    EXPECT_EQ(ReadBytes(m_dir / "start" / "logfile.txt"),
              "Apr 18 14:05:09 before\r\nApr 18 14:05:09 after\r\nApr 18 14:05:09 again\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "dialog" / "logfile.txt"));
}

// Here InitPath is not called: the entry itself must settle the path, and as an absolute one,
// since the current folder changes back right after it.
TEST_F(LogEntryTest, TheFirstLineFixesThePathWhenStartUpDidNot) {
    const std::filesystem::path saved = std::filesystem::current_path();
    LogFile::SetPath({});
    std::filesystem::current_path(m_dir.path());
    CLogEntry("first");
    std::filesystem::current_path(saved);
    EXPECT_TRUE(LogFile::Path().is_absolute());
    EXPECT_EQ(File(), "Apr 18 14:05:09 first\r\n");
}

// The first line is gone with the removed file. The second must not end up in a handle still open
// on that file, but in a new one under the same name.
TEST_F(LogEntryTest, ADeletedFileIsMadeAgainByTheNextLine) {
    CLogEntry("one");
    std::filesystem::remove(m_dir / "logfile.txt");
    CLogEntry("two");
    EXPECT_EQ(File(), "Apr 18 14:05:09 two\r\n");
}

TEST_F(LogEntryTest, AFailedWriteCostsAtMostThatLine) {
    struct Case {
        const char* name;
        // Up to three faults make one plan. The last two cases need more than one: the first write
        // takes 5 bytes, "Apr 1", the second fails, and in the last case the truncation that would
        // take those bytes back fails too.
        SysCallFault first;
        SysCallFault second;
        SysCallFault third;
        const char* file;
    };
    // The faults apply to the second line only: the plan is put in place after the first.
    const Case cases[] = {
        {"I/O error",
         {.call = SysCall::Write, .error = EIO},
         {},
         {},
         "Apr 18 14:05:09 one\r\nApr 18 14:05:09 three\r\n"},
        {"disk full",
         {.call = SysCall::Write, .error = ENOSPC},
         {},
         {},
         "Apr 18 14:05:09 one\r\nApr 18 14:05:09 three\r\n"},
        {"file cannot be opened",
         {.call = SysCall::Open, .error = EACCES},
         {},
         {},
         "Apr 18 14:05:09 one\r\nApr 18 14:05:09 three\r\n"},
        {"short write is completed",
         {.call = SysCall::Write, .shortBytes = 5},
         {},
         {},
         "Apr 18 14:05:09 one\r\nApr 18 14:05:09 two\r\nApr 18 14:05:09 three\r\n"},
        {"interrupted write is retried",
         {.call = SysCall::Write, .error = EINTR},
         {},
         {},
         "Apr 18 14:05:09 one\r\nApr 18 14:05:09 two\r\nApr 18 14:05:09 three\r\n"},
        {"short write, then I/O error: the part is taken back",
         {.call = SysCall::Write, .shortBytes = 5},
         {.call = SysCall::Write, .nth = 2, .error = EIO},
         {},
         "Apr 18 14:05:09 one\r\nApr 18 14:05:09 three\r\n"},
        {"the part cannot be taken back: the next line starts on a fresh one",
         {.call = SysCall::Write, .shortBytes = 5},
         {.call = SysCall::Write, .nth = 2, .error = EIO},
         {.call = SysCall::Ftruncate, .error = EIO},
         "Apr 18 14:05:09 one\r\nApr 1\r\nApr 18 14:05:09 three\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_dir / "logfile.txt");
        CLogEntry("one");
        {
            // The plan lasts only for this block, so "three" meets working calls again and shows
            // what state the failure left behind. After a part that stayed, it has to put a CR LF
            // before its own stamp.
            ScopedSysCallFaults faults({c.first, c.second, c.third});
            CLogEntry("two");
        }
        CLogEntry("three");
        EXPECT_EQ(File(), c.file);
    }
}

} // namespace
