/*
 * Drives the file reading and writing functions against real files in a temporary folder, while
 * chosen system calls are made to fail, stop short or be interrupted. Most tests take the same
 * path: lay down the old contents, install the faults in an inner scope, make one call, leave the
 * scope, then compare the result, the bytes on disk and the folder's entries. The faults must be
 * gone before those checks, and the calls are counted from the moment the scope is entered, so
 * where a scope begins decides which call a fault strikes. Listing the folder is what shows that
 * no temporary file was left.
 */
#include "platform/win/FileIo.h"

#include "platform/win/HandleReleaser.h"
#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

using mor::win::AppendToFile;
using mor::win::ReadFileIfExists;
using mor::win::ReplacingFile;
using mor::win::ScopedSysCallFaults;
using mor::win::SysCall;
using mor::win::SysCallFault;
using mor::win::WriteFileAtomically;

namespace {

TEST(SysCallSeam, TheNthCallFailsAndTheTableIsRestoredAfterwards) {
    ScopedTempDir dir;
    const auto file = dir / "f.txt";
    {
        // The fault lets write 1 ("a") through, fails write 2 ("b") and lets write 3 ("c")
        // through, because a fault fires once unless told otherwise.
        ScopedSysCallFaults faults({SysCallFault{.call = SysCall::Write, .nth = 2, .error = EIO}});
        EXPECT_TRUE(AppendToFile(file, "a").ok());
        const auto second = AppendToFile(file, "b");
        ASSERT_FALSE(second.ok());
        EXPECT_NE(second.error().message.find("Input/output error"), std::string::npos);
        EXPECT_TRUE(AppendToFile(file, "c").ok());
        // The failed call is counted too. Three calls for three appends also shows that EIO is not
        // retried, unlike EINTR in the cases further down.
        EXPECT_EQ(faults.Calls(SysCall::Write), 3);
        EXPECT_EQ(faults.Fired(), 1);
    }
    // The scope has ended, so this write meets no fault. The file then reads "acd": only the
    // failed "b" is absent.
    EXPECT_TRUE(AppendToFile(file, "d").ok());
    EXPECT_EQ(ReadBytes(file), "acd");
}

TEST(SysCallSeam, AFaultCanRepeat) {
    ScopedTempDir dir;
    // With times = 0 the fault does not stop after one hit: open 1 succeeds, and opens 2 and 3
    // both fail, which gives Fired() == 2. This also relies on each append opening the file anew.
    ScopedSysCallFaults faults(
        {SysCallFault{.call = SysCall::Open, .nth = 2, .error = ENOSPC, .times = 0}});
    EXPECT_TRUE(AppendToFile(dir / "f.txt", "a").ok());
    EXPECT_FALSE(AppendToFile(dir / "f.txt", "b").ok());
    EXPECT_FALSE(AppendToFile(dir / "f.txt", "c").ok());
    EXPECT_EQ(faults.Fired(), 2);
}

// One save under up to two faults. An empty SysCallFault stands for no fault, and saved decides
// both the expected result and which contents must be on disk afterwards.
struct SaveCase {
    const char* name;
    SysCallFault first;
    SysCallFault second;
    bool saved;
};

TEST(WriteFileAtomically, EndsInTheNewFileOrLeavesTheOldOneUntouched) {
    // A fault without nth strikes the first call of its kind, so "short write, then I/O error"
    // lets 3 of the 34 new bytes out on write 1 and fails write 2, the one for the rest. In "a
    // write that takes nothing" each write reports 0 bytes; the save has to give up with an error
    // there, since retrying as after an ordinary short write would never end.
    const SaveCase cases[] = {
        {"no fault", {}, {}, true},
        {"interrupted write is retried", {.call = SysCall::Write, .error = EINTR}, {}, true},
        {"short write is completed", {.call = SysCall::Write, .shortBytes = 3}, {}, true},
        {"interrupted flush is retried", {.call = SysCall::Fsync, .error = EINTR}, {}, true},
        {"a write that takes nothing",
         {.call = SysCall::Write, .shortBytes = 0, .times = 0},
         {},
         false},
        {"disk full", {.call = SysCall::Write, .error = ENOSPC}, {}, false},
        {"short write, then I/O error",
         {.call = SysCall::Write, .shortBytes = 3},
         {.call = SysCall::Write, .nth = 2, .error = EIO},
         false},
        {"flush fails", {.call = SysCall::Fsync, .error = EIO}, {}, false},
        {"close fails", {.call = SysCall::Close, .error = EIO}, {}, false},
        {"rename fails", {.call = SysCall::Rename, .error = EXDEV}, {}, false},
        {"temporary file cannot be made", {.call = SysCall::Open, .error = EACCES}, {}, false},
    };
    const std::string newBytes = "new contents, longer than the old\n";
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        WriteBytes(dir / "kor.2nd", "old contents\n");
        // The result is declared outside the block so that it outlives the faults. A fault with
        // times = 0 would otherwise still be active while the checks below run.
        mor::Result<void> result = mor::Ok();
        {
            ScopedSysCallFaults faults({c.first, c.second});
            result = WriteFileAtomically(dir / "kor.2nd", newBytes);
        }
        EXPECT_EQ(result.ok(), c.saved);
        if (!result.ok()) {
            // The message has to name the file being saved, whichever system call failed, and not
            // just give the system's reason.
            EXPECT_NE(result.error().message.find("kor.2nd"), std::string::npos);
        }
        // Comparing the whole contents catches a mixture as well: a save that wrote over the old
        // file in place and stopped after 3 bytes would leave neither of the two strings.
        EXPECT_EQ(ReadBytes(dir / "kor.2nd"), c.saved ? newBytes : "old contents\n");
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"kor.2nd"}); // no temporary left
    }
}

// A big file written over is let go of behind the caller: whether the rename succeeds or not,
// the right file stays and no descriptor of the old one is left open.
TEST(WriteFileAtomically, ABigFileWrittenOverLeavesNoDescriptorBehind) {
    auto openDescriptors = [] {
        // Waits for the closes still under way. Counting before they are done would include
        // descriptors that are about to go, and the number would vary from run to run.
        mor::win::FinishReleasing();
        // The iterator itself holds a descriptor on this folder while it counts. It is included in
        // the count before and in the count after, so it cancels out in the comparison.
        const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
        return std::distance(begin(entries), end(entries));
    };
    // The old file is 3 MiB and the new one 2 MiB, filled with different letters, so the
    // comparison of contents tells which of them is in place.
    const std::string oldBytes(3 << 20, 'o');
    const std::string newBytes(2 << 20, 'n');
    for (const bool renameFails : {false, true}) {
        SCOPED_TRACE(renameFails ? "the rename fails" : "replaced");
        ScopedTempDir dir;
        WriteBytes(dir / "export.60D", oldBytes);
        // Taken after the old file is written and before the save, so any difference at the end
        // comes from the save or from the release of the old file.
        const auto before = openDescriptors();
        mor::Result<void> result = mor::Ok();
        {
            ScopedSysCallFaults faults({renameFails
                                            ? SysCallFault{.call = SysCall::Rename, .error = EIO}
                                            : SysCallFault{}});
            result = WriteFileAtomically(dir / "export.60D", newBytes);
        }
        EXPECT_EQ(result.ok(), !renameFails);
        EXPECT_EQ(ReadBytes(dir / "export.60D"), renameFails ? oldBytes : newBytes);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"export.60D"});
        EXPECT_EQ(openDescriptors(), before);
    }
}

// The save can also pull its contents from a function, piece by piece. The failing case depends on
// the pieces reaching the disk in at least two writes: if all 14 bytes were gathered into one, the
// fault on write 2 would not fire and the save would succeed.
TEST(WriteFileAtomically, AFileMadeInPiecesIsWholeOrNotThereAtAll) {
    struct Case {
        const char* name;
        SysCallFault fault;
        bool saved;
    };
    const Case cases[] = {
        {"every piece goes out", {}, true},
        {"the second piece fails: the old file stays",
         {.call = SysCall::Write, .nth = 2, .error = EIO},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        WriteBytes(dir / "list.txt", "old contents\n");
        const std::vector<std::string> pieces = {"one\n", "two\n", "three\n"};
        size_t next = 0;
        mor::Result<void> result = mor::Ok();
        {
            ScopedSysCallFaults faults({c.fault});
            // The function fills chunk and returns true for each piece, and returns false once
            // there are no more. That false ends the contents normally; it is not an error, and
            // the save still goes on to replace the old file.
            result = WriteFileAtomically(dir / "list.txt", [&](std::string& chunk) {
                if (next == pieces.size()) {
                    return false;
                }
                chunk = pieces[next++];
                return true;
            });
        }
        EXPECT_EQ(result.ok(), c.saved);
        EXPECT_EQ(ReadBytes(dir / "list.txt"), c.saved ? "one\ntwo\nthree\n" : "old contents\n");
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"list.txt"});
    }
}

TEST(WriteFileAtomically, CreatesANewFileAndKeepsTheOldFilesPermissions) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFileAtomically(dir / "new.txt", "abc").ok());
    EXPECT_EQ(ReadBytes(dir / "new.txt"), "abc");

    // The save puts a new file in the old one's place by a rename, so the old permissions survive
    // only if they are carried over to it. Here that is read and write for the owner alone;
    // without the carrying over, a private file could become readable by others after its first
    // save.
    WriteBytes(dir / "private.txt", "x");
    std::filesystem::permissions(dir / "private.txt", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_write);
    ASSERT_TRUE(WriteFileAtomically(dir / "private.txt", "y").ok());
    EXPECT_EQ(std::filesystem::status(dir / "private.txt").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Names of the entries of a folder, sorted.
std::vector<std::string> EntriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no set order, so the names are sorted to make them
    // comparable with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A data or settings file reached through a symbolic link: the link stays a link and the file
// it names gets the new bytes, with no temporary file left in either folder.
TEST(WriteFileAtomically, ALinkedFileIsWrittenWhereTheLinkPoints) {
    // The links are made in data/, the file lies in real/, and the save is always asked for
    // data/kor.2nd. With targetExists false the link dangles, and the save has to create the file
    // at its far end.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links; // in data/: name, link text
        bool targetExists;
    };
    const Case cases[] = {
        {"link to a file in another folder", {{"kor.2nd", "../real/kor.2nd"}}, true},
        {"link to a link to the file",
         {{"second", "../real/kor.2nd"}, {"kor.2nd", "second"}},
         true},
        {"link to a file not there yet", {{"kor.2nd", "../real/kor.2nd"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        std::filesystem::create_directories(dir / "real");
        std::filesystem::create_directories(dir / "data");
        const auto real = dir / "real" / "kor.2nd";
        if (c.targetExists) {
            WriteBytes(real, "old contents\n");
        }
        for (const auto& [name, text] : c.links) {
            // The link text is stored as it stands and resolved from the folder that holds the
            // link, so "../real/kor.2nd" leads from data/ to real/. The target need not exist when
            // the link is made.
            std::filesystem::create_symlink(text, dir / "data" / name);
        }
        // Noted after the links are made and before the save, because the number of links differs
        // by case: two for the link to a link, one for the others.
        const std::vector<std::string> dataEntries = EntriesOf(dir / "data");

        const auto result = WriteFileAtomically(dir / "data" / "kor.2nd", "new contents\n");

        ASSERT_TRUE(result.ok()) << result.error().message;
        // A rename onto the path as given would replace the link itself with a plain file and
        // leave real/ as it was. The link must therefore be followed to its end before the
        // temporary file is made and renamed.
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "data" / "kor.2nd"));
        EXPECT_EQ(ReadBytes(real), "new contents\n");
        EXPECT_EQ(EntriesOf(dir / "data"), dataEntries);
        EXPECT_EQ(EntriesOf(dir / "real"), std::vector<std::string>{"kor.2nd"});
    }
}

// A process id that no process has: the kernel gives out ids below its pid_max.
long UnusedProcessId() {
    std::ifstream in("/proc/sys/kernel/pid_max");
    // If the file cannot be read or holds no positive number, pidMax does not end up above zero
    // and the fixed value is returned instead. The limit itself is a usable answer, since the ids
    // given out stay below it.
    long pidMax = 0;
    in >> pidMax;
    return pidMax > 0 ? pidMax : 4194304;
}

std::string TempName(const char* file, long pid, int counter) {
    // For example, file "kor.2nd", pid 4194304 and counter 0 give ".kor.2nd.tmp-4194304-0". This
    // has to match the pattern that RemoveStaleTempFiles looks for, or the tests that expect a
    // removal fail. It holds for short names only, as long ones are cut.
    return "." + std::string(file) + ".tmp-" + std::to_string(pid) + "-" + std::to_string(counter);
}

// Temporary files of saves cut short by a crash go at the next load or save; a save that may
// still be writing its file, or anything else, stays.
// A file made across many appends (a clip, block by block): a failed append takes back what of
// it went out, so the file holds whole appends only; it takes the old file's place only when
// committed.
TEST(ReplacingFile, HoldsWholeAppendsAndReplacesOnlyWhenCommitted) {
    ScopedTempDir dir;
    WriteBytes(dir / "clip.60D", "old clip");
    {
        auto file = ReplacingFile::Create(dir / "clip.60D");
        ASSERT_TRUE(file.ok()) << file.error().message;
        // These 6 bytes are written before the faults are installed, so they do not count towards
        // the nth write below.
        ASSERT_TRUE(file.value()->Append("first ").ok());
        {
            // Part of the second append goes out, then the disk is full.
            ScopedSysCallFaults faults({{.call = SysCall::Write, .shortBytes = 2},
                                        {.call = SysCall::Write, .nth = 2, .error = ENOSPC}});
            // Write 1 takes "se", and write 2, for the remaining "cond ", fails with ENOSPC.
            // Append then has to remove "se" again before it returns the error.
            const mor::Result<void> second = file.value()->Append("second ");
            ASSERT_FALSE(second.ok());
            EXPECT_NE(second.error().message.find("No space left on device"), std::string::npos);
        }
        // Only "first " counts. Were "se" still in the file, the next append would follow it and
        // the clip would read "first sethird".
        EXPECT_EQ(file.value()->Size(), 6u);
        // A failed append does not spoil the file: the caller may go on appending and commit what
        // was taken whole.
        ASSERT_TRUE(file.value()->Append("third").ok());
        EXPECT_EQ(ReadBytes(dir / "clip.60D"), "old clip"); // not yet
        // The two entries are the old clip and the temporary file that takes the appends until the
        // commit.
        EXPECT_EQ(dir.Entries().size(), 2u);
        ASSERT_TRUE(file.value()->Commit().ok());
    }
    EXPECT_EQ(ReadBytes(dir / "clip.60D"), "first third");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"clip.60D"});

    // Never committed: the old file stays and nothing else is left.
    {
        // Letting the object go without Commit is the way to abandon a file: its end of life
        // removes the temporary one and leaves the old clip alone.
        auto file = ReplacingFile::Create(dir / "clip.60D");
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file.value()->Append("lost").ok());
    }
    EXPECT_EQ(ReadBytes(dir / "clip.60D"), "first third");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"clip.60D"});
}

// Any name the file system takes (255 bytes) can be saved, written whole or in pieces: the
// temporary name beside it is cut to fit. Two long names that start alike keep apart, and a
// save cut short is still found and removed.
TEST(WriteFileAtomically, ANameOfUpTo255BytesIsSavedAndLeavesNothingElse) {
    struct Case {
        const char* what;
        std::string name;
    };
    const std::string accents = "\xC3\xA9"; // é, two bytes
    // The lengths are 244 + 4 = 248, 251 + 4 = 255 and 2 + 124 * 2 + 5 = 255 bytes. The name of
    // 248 bytes fits by itself, but a dot before it and ".tmp-" after it already make 254, which
    // leaves one byte for process id, dash and counter. So its temporary name has to be cut as
    // well.
    const Case cases[] = {
        {"248 bytes", std::string(244, 'a') + ".60D"},
        {"255 bytes", std::string(251, 'b') + ".60D"},
        {"255 bytes of accents, the cut inside one", "xy" +
                                                         [&] {
                                                             std::string text;
                                                             for (int i = 0; i < 124; ++i) {
                                                                 text += accents;
                                                             }
                                                             return text;
                                                         }() +
                                                         "z.60D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir dir;
        const auto file = dir / c.name;
        // The twin has the same length and differs in its last byte only (".60E" for ".60D"), so
        // whatever is cut from the end of the name takes the difference with it.
        const auto twin = dir / (c.name.substr(0, c.name.size() - 1) + "E");
        const mor::Result<void> saved = WriteFileAtomically(file, "whole");
        ASSERT_TRUE(saved.ok()) << saved.error().message;
        EXPECT_EQ(ReadBytes(file), "whole");
        auto pieces = ReplacingFile::Create(twin);
        ASSERT_TRUE(pieces.ok()) << pieces.error().message;
        ASSERT_TRUE(pieces.value()->Append("in pieces").ok());
        {
            // Both files are now being made at once. The three entries are the saved file and the
            // two temporary ones; the twin itself appears only at its commit.
            auto other = ReplacingFile::Create(file);
            ASSERT_TRUE(other.ok()) << other.error().message;
            EXPECT_EQ(dir.Entries().size(), 3u) << "each its own temporary file";
        }
        ASSERT_TRUE(pieces.value()->Commit().ok());
        EXPECT_EQ(ReadBytes(twin), "in pieces");
        EXPECT_EQ(dir.Entries().size(), 2u);

        // A save cut short: only its own file's are removed.
        const long dead = UnusedProcessId();
        // Opened just to learn what a real temporary name for this file looks like after cutting.
        // It stays open to the end of the turn, so its own temporary file is present when the
        // stale ones are removed.
        auto left = ReplacingFile::Create(file);
        ASSERT_TRUE(left.ok());
        std::string temp;
        // The names in the cases start with a letter, so the entry with a leading dot is the
        // temporary one. There is just one by now: the twin's was renamed at its commit, and the
        // other's went with its object.
        for (const std::string& name : dir.Entries()) {
            temp = name.front() == '.' ? name : temp;
        }
        ASSERT_LE(temp.size(), 255u);
        const std::string dash = "-";
        // Keeps the real name up to and including ".tmp-" (5 characters) and puts a dead process's
        // id and counter 0 behind it. A name ending in ".tmp-4321-2" would become one ending in
        // ".tmp-4194304-0", with the cut part unchanged.
        const std::string stale =
            temp.substr(0, temp.rfind(".tmp-") + 5) + std::to_string(dead) + dash + "0";
        WriteBytes(dir / stale, "part of a save");
        // Asked on behalf of the twin, the removal must pass over this file. A cut name therefore
        // still has to tell two full names apart that differ in their last byte; a shared prefix
        // is not enough to claim a file.
        const auto removed = mor::win::RemoveStaleTempFiles(twin);
        EXPECT_TRUE(removed.empty()) << "another file's";
        // Only the dead process's file is returned. The one that belongs to left carries this
        // running process's id and was just written, so it stays.
        EXPECT_EQ(mor::win::RemoveStaleTempFiles(file),
                  std::vector<std::filesystem::path>{dir / stale});
    }
}

// A name the file system cannot hold is refused when the file is asked for, naming it, before a
// byte is written: a long download is never made to be lost at the rename.
TEST(ReplacingFile, ANameTheFileSystemCannotHoldIsRefusedAtOnce) {
    ScopedTempDir dir;
    struct Case {
        const char* what;
        std::filesystem::path file;
    };
    std::filesystem::path deep = dir.path();
    // Each turn adds 201 bytes, a separator and a name of 200, until the path is longer than the
    // 4095 bytes Linux accepts. Each name is within 255, so only the total length can be the
    // reason for the refusal.
    while (deep.native().size() <= 4095) {
        deep /= std::string(200, 'd');
    }
    // The first name is 252 + 4 = 256 bytes, one more than a name may have. None of the folders
    // below the temporary one is created.
    const Case cases[] = {
        {"a name of 256 bytes", dir / (std::string(252, 'a') + ".60D")},
        {"a folder's name of 256 bytes", dir / std::string(256, 'f') / "a.60D"},
        {"a path over 4095 bytes, each name short", deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto made = ReplacingFile::Create(c.file);
        ASSERT_FALSE(made.ok());
        // The whole message is compared. Although the folders do not exist either, the reason
        // given must be the length and not a missing folder.
        EXPECT_EQ(made.error().message,
                  "cannot create " + c.file.string() + ": File name too long");
        EXPECT_FALSE(WriteFileAtomically(c.file, "x").ok());
        EXPECT_TRUE(dir.Entries().empty());
    }
}

TEST(RemoveStaleTempFiles, RemovesOnlyTheSavesNoRunningProcessCanOwn) {
    const long dead = UnusedProcessId();
    const long self = long(::getpid());
    // 24 * 3650 hours is about ten years back, well before this process started.
    const auto longAgo =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 3650);
    struct Case {
        std::string name;
        enum { File, Folder, Link } kind;
        bool old; // last written long before this process started
        bool removed;
    };
    // The id decides first: a dead process's file goes whatever its age, and one with another id
    // that may be running stays. This process's own id needs the age as well, because ids are
    // reused: a file older than the process was left by an earlier holder of the id, a newer one
    // may be a save under way. The malformed names are all old, which shows that age alone does
    // not condemn a file: the leading dot, a positive id in digits and a counter must all be
    // there.
    const std::vector<Case> cases = {
        {TempName("kor.2nd", dead, 0), Case::File, false, true}, // its process is gone
        {TempName("kor.2nd", dead, 7), Case::File, true, true},
        {TempName("kor.2nd", self, 1), Case::File, true, true},   // from before this process
        {TempName("kor.2nd", self, 2), Case::File, false, false}, // a save of this process
        {TempName("kor.2nd", 1, 3), Case::File, false, false},    // a live process's, maybe
        {TempName("kor.1st", dead, 0), Case::File, false, false}, // another data file's
        {TempName("kor.2nd", dead, 8), Case::Folder, false, false},
        {TempName("kor.2nd", dead, 9), Case::Link, false, false},
        {".kor.2nd.tmp-12x-1", Case::File, true, false},
        {".kor.2nd.tmp-5-", Case::File, true, false},
        {".kor.2nd.tmp--1", Case::File, true, false},
        {".kor.2nd.tmp-0-1", Case::File, true, false},
        {"kor.2nd.tmp-" + std::to_string(dead) + "-0", Case::File, true, false},
        {"kor.2nd", Case::File, true, false},
    };
    ScopedTempDir dir;
    for (const Case& c : cases) {
        const auto path = dir / c.name;
        if (c.kind == Case::Folder) {
            std::filesystem::create_directory(path);
        } else if (c.kind == Case::Link) {
            // By the time of the removal the link leads to the plain file kor.2nd, the last case
            // of the table. The entry must be judged as a link, for looked at through the link it
            // would pass for a plain file of a dead process.
            std::filesystem::create_symlink("kor.2nd", path);
        } else {
            WriteBytes(path, "part of a save");
            // The time is set after the bytes are written, since writing would set it to now
            // again.
            if (c.old) {
                std::filesystem::last_write_time(path, longAgo);
            }
        }
    }

    const std::vector<std::filesystem::path> removed =
        mor::win::RemoveStaleTempFiles(dir / "kor.2nd");

    // Each case's name goes into one of the two lists, so a file wrongly removed and a file
    // wrongly kept both show up as a difference.
    std::vector<std::string> expectedRemoved;
    std::vector<std::string> expectedLeft;
    for (const Case& c : cases) {
        (c.removed ? expectedRemoved : expectedLeft).push_back(c.name);
    }
    std::sort(expectedRemoved.begin(), expectedRemoved.end());
    std::sort(expectedLeft.begin(), expectedLeft.end());
    std::vector<std::string> removedNames;
    for (const auto& path : removed) {
        EXPECT_EQ(path.parent_path(), dir.path());
        removedNames.push_back(path.filename().string());
    }
    std::sort(removedNames.begin(), removedNames.end());
    EXPECT_EQ(removedNames, expectedRemoved);
    // The expected names are sorted, so this comparison also needs Entries() to give its names in
    // that order.
    EXPECT_EQ(dir.Entries(), expectedLeft);
}

// The temporary files of a linked data file lie where the link points.
TEST(RemoveStaleTempFiles, LooksWhereALinkedFileLies) {
    ScopedTempDir dir;
    std::filesystem::create_directories(dir / "real");
    std::filesystem::create_directories(dir / "data");
    WriteBytes(dir / "real" / "kor.2nd", "site");
    std::filesystem::create_symlink("../real/kor.2nd", dir / "data" / "kor.2nd");
    const std::string stale = TempName("kor.2nd", UnusedProcessId(), 0);
    WriteBytes(dir / "real" / stale, "part");
    // It has the same name as the stale file in real/, but lies beside the link. It must stay,
    // because saves through the link put their temporary files in real/.
    WriteBytes(dir / "data" / stale, "not ours to judge");

    const auto removed = mor::win::RemoveStaleTempFiles(dir / "data" / "kor.2nd");

    ASSERT_EQ(removed.size(), 1u);
    // The path returned may still go through the link's "..", as in data/../real. Normalizing
    // folds that away, so both spellings compare equal.
    EXPECT_EQ(removed[0].lexically_normal(), dir / "real" / stale);
    EXPECT_EQ(EntriesOf(dir / "real"), std::vector<std::string>{"kor.2nd"});
    // The stale name comes first because a dot sorts before a letter. The parentheses keep the
    // preprocessor from taking the comma inside the braces as a separator of macro arguments.
    EXPECT_EQ(EntriesOf(dir / "data"), (std::vector<std::string>{stale, "kor.2nd"}));
}

TEST(WriteFileAtomically, ALinkThatLoopsIsRefusedAndNothingIsWritten) {
    ScopedTempDir dir;
    // a leads to b and b back to a, so following the links never reaches a file. The save has to
    // end with an error instead of following them for ever.
    std::filesystem::create_symlink("b", dir / "a");
    std::filesystem::create_symlink("a", dir / "b");
    const auto result = WriteFileAtomically(dir / "a", "x");
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find("links"), std::string::npos) << result.error().message;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a", "b"}));
}

// The folder is flushed after the rename. When that fails the new file is already in place,
// whole: the save succeeds and the failure is reported as a warning.
TEST(WriteFileAtomically, AFolderThatCannotBeFlushedIsReportedAndTheSaveStands) {
    ScopedTempDir dir;
    WriteBytes(dir / "kor.2nd", "old contents\n");
    std::vector<std::string> warnings;
    // The handler copies each text into a string, since a string_view does not own its characters.
    // The vector is declared first so that it outlives the handler that refers to it.
    mor::win::ScopedWarningHandler handler(
        [&warnings](std::string_view text) { warnings.emplace_back(text); });
    mor::Result<void> result = mor::Ok();
    {
        // Fsync 1 flushes the file, fsync 2 the folder.
        ScopedSysCallFaults faults({SysCallFault{.call = SysCall::Fsync, .nth = 2, .error = EIO}});
        result = WriteFileAtomically(dir / "kor.2nd", "new contents\n");
        // Shows that a second flush was really made. A save that flushed only the file would
        // succeed as well, but the folder would not have been flushed.
        EXPECT_EQ(faults.Fired(), 1);
    }
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(ReadBytes(dir / "kor.2nd"), "new contents\n");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("kor.2nd"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("Input/output error"), std::string::npos) << warnings[0];
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"kor.2nd"});
}

// Three faults are needed for the worst case: a short write, a failure of the write for the rest,
// and a failure to cut off what went out.
struct AppendCase {
    const char* name;
    SysCallFault first;
    SysCallFault second;
    SysCallFault third;
    bool ok;
    const char* file; // after appending "line two\n" to "line one\n"
    bool fragmentLeft;
};

TEST(AppendToFile, AppendsWholeOrTakesItsPartBack) {
    // The old line is 9 bytes long. With shortBytes = 4 the part that goes out is "line"; if write
    // 2 then fails, the file has to be cut back to 9 bytes. Only when that fails too does the file
    // end in "line one\nline", and fragmentLeft tells the caller so. A short write that is
    // completed and a write that fails at once leave no fragment.
    const AppendCase cases[] = {
        {"no fault", {}, {}, {}, true, "line one\nline two\n", false},
        {"short write is completed",
         {.call = SysCall::Write, .shortBytes = 4},
         {},
         {},
         true,
         "line one\nline two\n",
         false},
        {"interrupted write is retried",
         {.call = SysCall::Write, .error = EINTR},
         {},
         {},
         true,
         "line one\nline two\n",
         false},
        {"write fails at once",
         {.call = SysCall::Write, .error = EIO},
         {},
         {},
         false,
         "line one\n",
         false},
        {"open fails",
         {.call = SysCall::Open, .error = EACCES},
         {},
         {},
         false,
         "line one\n",
         false},
        {"short write, then disk full: the part is cut off",
         {.call = SysCall::Write, .shortBytes = 4},
         {.call = SysCall::Write, .nth = 2, .error = ENOSPC},
         {},
         false,
         "line one\n",
         false},
        {"the part cannot be cut off",
         {.call = SysCall::Write, .shortBytes = 4},
         {.call = SysCall::Write, .nth = 2, .error = EIO},
         {.call = SysCall::Ftruncate, .error = EIO},
         false,
         "line one\nline",
         true},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        WriteBytes(dir / "log.txt", "line one\n");
        // Starts as the opposite of the expected value, so a case passes only if AppendToFile sets
        // it itself, even when the file cannot be opened.
        bool fragmentLeft = !c.fragmentLeft;
        mor::Result<void> result = mor::Ok();
        {
            ScopedSysCallFaults faults({c.first, c.second, c.third});
            result = AppendToFile(dir / "log.txt", "line two\n", &fragmentLeft);
        }
        EXPECT_EQ(result.ok(), c.ok);
        EXPECT_EQ(ReadBytes(dir / "log.txt"), c.file);
        EXPECT_EQ(fragmentLeft, c.fragmentLeft);
    }
}

TEST(ReadFileIfExists, TellsMissingFromUnreadable) {
    ScopedTempDir dir;
    // A missing file is a success without a value, so a caller can tell "nothing there" from
    // "there, but not readable", which is an error.
    const auto missing = ReadFileIfExists(dir / "none");
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing.value().has_value());

    // The length is given because the bytes hold a zero: built from the literal alone, the string
    // would end after "a". The read must return all 3 bytes.
    WriteBytes(dir / "f", std::string("a\0b", 3));
    {
        // An interrupted read is tried again and the caller sees nothing of it, while EIO below is
        // reported as an error.
        ScopedSysCallFaults faults({SysCallFault{.call = SysCall::Read, .error = EINTR}});
        const auto read = ReadFileIfExists(dir / "f");
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(*read.value(), std::string("a\0b", 3));
    }
    {
        ScopedSysCallFaults faults({SysCallFault{.call = SysCall::Read, .error = EIO}});
        EXPECT_FALSE(ReadFileIfExists(dir / "f").ok());
    }
    EXPECT_FALSE(ReadFileIfExists(dir.path()).ok()); // a folder is no file
}

TEST(WriteNewFile, NeverWritesOverAndLeavesNoPartBehind) {
    ScopedTempDir dir;
    const auto file = dir / "snap0001.bmp";
    // There are three outcomes: true when the file was written, false when the name is taken, and
    // an error when the writing failed. A taken name is no error, so a caller can go on to another
    // one.
    auto first = mor::win::WriteNewFile(file, "first");
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(first.value());
    auto again = mor::win::WriteNewFile(file, "second");
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value()) << "the name is taken";
    EXPECT_EQ(ReadFileIfExists(file).value().value(), "first");

    const auto other = dir / "snap0002.bmp";
    {
        // The fault hits the write, not the making of the file, so the name already exists when
        // the disk turns out to be full. The file has to be removed again, or the name would count
        // as taken at the next try.
        ScopedSysCallFaults faults({SysCallFault{.call = SysCall::Write, .error = ENOSPC}});
        EXPECT_FALSE(mor::win::WriteNewFile(other, "picture").ok());
    }
    EXPECT_FALSE(ReadFileIfExists(other).value().has_value()) << "no part of it is left";
}

TEST(BytesFreeToCaller, MeasuresTheNearestFolderThatExists) {
    ScopedTempDir dir;
    const auto here = mor::win::BytesFreeToCaller(dir.path());
    ASSERT_TRUE(here.ok());
    EXPECT_GT(here.value(), 0u);
    // None of these three folders exists, so the answer comes from the nearest one above them, the
    // temporary folder. Space can thus be checked before a destination is made.
    EXPECT_TRUE(mor::win::BytesFreeToCaller(dir / "not" / "yet" / "made").ok());
    {
        ScopedSysCallFaults faults({SysCallFault{.call = SysCall::FreeBytes, .error = EIO}});
        EXPECT_FALSE(mor::win::BytesFreeToCaller(dir.path()).ok());
    }
}

} // namespace

// An error names its file as it lies on disk, in the system's text (1252) like every message:
// printed in UTF-8, it gives the file's own bytes back. A character 1252 cannot hold is named by
// its code point, which no name on disk can be mistaken for.
TEST(FileIoMessages, NameTheFileAsItLiesOnDisk) {
    ScopedTempDir dir;
    // Only small/ exists. The cases that expect "No such file or directory" rely on their other
    // folders not being made.
    std::filesystem::create_directories(dir / "small");
    struct Case {
        const char* what;
        std::string onDisk; // the name below the folder, as the file system holds it
        // Returns the error's message, or an empty string if the operation succeeded. An empty
        // string cannot end in the expected text, so an unexpected success fails the check too.
        std::function<std::string(const std::filesystem::path&)> fail;
        std::string said; // the message's end after the folder, in 1252
    };
    const auto create = [](const std::filesystem::path& file) {
        auto made = ReplacingFile::Create(file);
        return made ? std::string() : made.error().message;
    };
    const auto fullDisk = [](const std::filesystem::path& file) {
        auto made = ReplacingFile::Create(file);
        if (!made) {
            return made.error().message;
        }
        // Installed after the file is made, so that the full disk is met by Append and not by
        // Create.
        ScopedSysCallFaults faults({SysCallFault{.call = SysCall::Write, .error = ENOSPC}});
        auto appended = made.value()->Append("block");
        return appended ? std::string() : appended.error().message;
    };
    const auto save = [](const std::filesystem::path& file) {
        auto saved = WriteFileAtomically(file, "x");
        return saved ? std::string() : saved.error().message;
    };
    // The names on disk are UTF-8 and the messages 1252: C3 AB becomes EB, E2 82 AC becomes 80 and
    // E2 80 99 becomes 92. A lone E9 is not valid UTF-8 and is passed on as the byte it is. CE A9
    // is U+03A9, which 1252 lacks, so it is written out as <U+03A9>.
    const Case cases[] = {
        {"a clip in a folder that is not there",
         "absent-dossier/Zo\xC3\xAB \xE2\x82\xAC\xE2\x80\x99.60D", create,
         "/absent-dossier/Zo\xEB \x80\x92.60D: No such file or directory"},
        {"a full disk", "small/Zo\xC3\xAB plein \xE2\x82\xAC.60D", fullDisk,
         "/small/Zo\xEB plein \x80.60D: No space left on device"},
        {"a save in a folder that is not there", "caf\xC3\xA9/a.txt", save,
         "/caf\xE9/a.txt: No such file or directory"},
        {"an earlier build's 1252 name", "small/caf\xE9/a.txt", save,
         "/small/caf\xE9/a.txt: No such file or directory"},
        {"beyond 1252", "\xCE\xA9mega/a.60D", create,
         "/<U+03A9>mega/a.60D: No such file or directory"},
        {"a name of 256 bytes", "small/" + std::string(252, 'z') + ".60D", create,
         "/small/" + std::string(252, 'z') + ".60D: File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the end is compared, since the words before the path depend on the operation. The
        // folder's path is expected byte for byte as on disk, which holds when it reads the same
        // in both encodings, as plain ASCII does.
        const std::string message = c.fail(dir / c.onDisk);
        EXPECT_TRUE(message.ends_with(dir.path().string() + c.said)) << message;
    }
}
