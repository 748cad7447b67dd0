// A folder read in one go against a real folder: each kind of entry, the facts of plain files,
// links never followed, and an unreadable folder; and the same reached from a folder held open.

#include "platform/win/FolderEntries.h"
#include "platform/win/HandleReleaser.h"

#include "platform/win/SysCalls.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using mor::win::FolderEntry;
using mor::win::OpenFolder;
using mor::win::ReadFolderEntries;

namespace {

std::map<std::string, FolderEntry> ByName(const std::vector<FolderEntry>& entries) {
    std::map<std::string, FolderEntry> byName;
    for (const FolderEntry& entry : entries) {
        byName[entry.name] = entry;
    }
    return byName;
}

TEST(FolderEntries, EachKindWithTheFactsOfPlainFilesAndLinksNotFollowed) {
    ScopedTempDir dir;
    std::ofstream(dir / "still.tga") << std::string(1234, 'x');
    std::ofstream(dir / "kept.tga") << "abc";
    fs::permissions(dir / "kept.tga", fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directory(dir / "07");
    fs::create_symlink(dir / "still.tga", dir / "link.tga");
    fs::create_directory_symlink(dir / "07", dir / "08");

    struct Expected {
        const char* name;
        FolderEntry::Kind kind;
        uint64_t size;
        bool writable;
    };
    const Expected table[] = {
        {"still.tga", FolderEntry::Kind::File, 1234, true},
        {"kept.tga", FolderEntry::Kind::File, 3, false},
        {"07", FolderEntry::Kind::Folder, 0, false},
        {"link.tga", FolderEntry::Kind::Other, 0, false},
        {"08", FolderEntry::Kind::Other, 0, false},
    };
    const auto withFacts = ByName(ReadFolderEntries(dir.path(), true));
    const auto namesOnly = ByName(ReadFolderEntries(dir.path(), false));
    ASSERT_EQ(withFacts.size(), std::size(table));
    ASSERT_EQ(namesOnly.size(), std::size(table));
    for (const Expected& each : table) {
        SCOPED_TRACE(each.name);
        ASSERT_EQ(withFacts.count(each.name), 1u);
        const FolderEntry& entry = withFacts.at(each.name);
        EXPECT_EQ(entry.kind, each.kind);
        EXPECT_EQ(entry.size, each.size);
        EXPECT_EQ(entry.ownerWritable, each.writable);
        // Without facts the kind is the same and nothing else is filled in.
        EXPECT_EQ(namesOnly.at(each.name).kind, each.kind);
        EXPECT_EQ(namesOnly.at(each.name).size, 0u);
    }
}

TEST(FolderEntries, AMissingFolderOrAFileGivesNone) {
    ScopedTempDir dir;
    std::ofstream(dir / "file") << "x";
    EXPECT_TRUE(ReadFolderEntries(dir / "missing", true).empty());
    EXPECT_TRUE(ReadFolderEntries(dir / "file", false).empty());
    EXPECT_TRUE(ReadFolderEntries(dir.path(), false).size() == 1);
}

TEST(FolderEntries, AnOpenFolderReadsAndRemovesWhatLiesBelowIt) {
    ScopedTempDir dir;
    fs::create_directories(dir / "oper/07");
    fs::create_directories(dir / "oper/08");
    fs::create_directories(dir / "empty");
    std::ofstream(dir / "oper/07/01000000.tga") << std::string(77, 'x');
    const OpenFolder root(dir.path());
    ASSERT_TRUE(root.IsOpen());

    EXPECT_EQ(ByName(root.ReadEntries("", false)).size(), 2u); // "oper" and "empty"
    const auto month = ByName(root.ReadEntries("oper/07", true));
    ASSERT_EQ(month.count("01000000.tga"), 1u);
    EXPECT_EQ(month.at("01000000.tga").size, 77u);
    EXPECT_TRUE(month.at("01000000.tga").ownerWritable);
    EXPECT_TRUE(root.ReadEntries("oper/09", true).empty());

    // Only empty folders go; a file is no folder.
    EXPECT_FALSE(root.RemoveEmptyFolder("oper/07"));
    EXPECT_FALSE(root.RemoveEmptyFolder("oper/07/01000000.tga"));
    EXPECT_TRUE(root.RemoveEmptyFolder("oper/08"));
    EXPECT_FALSE(fs::exists(dir / "oper/08"));

    // Files go through the system-call table: a refusal is reported and the file stays.
    {
        mor::win::ScopedSysCallFaults faults(
            {{.call = mor::win::SysCall::Unlink, .error = EACCES}});
        EXPECT_EQ(root.RemoveFile("oper/07/01000000.tga"), EACCES);
        EXPECT_EQ(faults.Calls(mor::win::SysCall::Unlink), 1);
    }
    EXPECT_TRUE(fs::exists(dir / "oper/07/01000000.tga"));
    EXPECT_EQ(root.RemoveFile("oper/07/01000000.tga"), 0);
    EXPECT_FALSE(fs::exists(dir / "oper/07/01000000.tga"));
    EXPECT_EQ(root.RemoveFile("oper/07/01000000.tga"), ENOENT);
    EXPECT_NE(root.RemoveFile("oper/07"), 0); // a folder is no file
    EXPECT_TRUE(fs::exists(dir / "oper/07"));
}

size_t OpenHandles() {
    return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

// The removed folders' handles are closed behind the caller: the names are gone at once, a link
// to a folder stays with its target, and no handle is left open once they are given back.
TEST(FolderEntries, RemovedFoldersAreGoneAtOnceAndTheirHandlesAreAllGivenBack) {
    ScopedTempDir dir;
    constexpr int kFolders = 40;
    for (int i = 0; i < kFolders; ++i) {
        fs::create_directories(dir / "oper" / std::to_string(i));
    }
    fs::create_directories(dir / "target");
    fs::create_directory_symlink(dir / "target", dir / "oper/link");
    mor::win::FinishReleasing();
    const size_t before = OpenHandles();
    {
        const OpenFolder root(dir.path());
        ASSERT_TRUE(root.IsOpen());
        for (int i = 0; i < kFolders; ++i) {
            const std::string name = "oper/" + std::to_string(i);
            ASSERT_TRUE(root.RemoveEmptyFolder(name)) << name;
            EXPECT_FALSE(fs::exists(dir / name)) << name;
        }
        EXPECT_FALSE(root.RemoveEmptyFolder("oper/link"));
        EXPECT_FALSE(root.RemoveEmptyFolder("oper")); // holds the link
        EXPECT_FALSE(root.RemoveEmptyFolder("oper/missing"));
    }
    EXPECT_TRUE(fs::is_symlink(dir / "oper/link"));
    EXPECT_TRUE(fs::is_directory(dir / "target"));
    mor::win::FinishReleasing();
    EXPECT_EQ(OpenHandles(), before);
}

TEST(FolderEntries, AFolderThatCannotBeOpenedReadsAndRemovesNothing) {
    ScopedTempDir dir;
    std::ofstream(dir / "file") << "x";
    for (const fs::path& path : {dir / "missing", dir / "file"}) {
        SCOPED_TRACE(path.string());
        const OpenFolder folder(path);
        EXPECT_FALSE(folder.IsOpen());
        EXPECT_TRUE(folder.ReadEntries("", false).empty());
        EXPECT_FALSE(folder.RemoveEmptyFolder("x"));
        EXPECT_NE(folder.RemoveFile("file"), 0);
    }
    EXPECT_TRUE(fs::exists(dir / "file"));
}

} // namespace
