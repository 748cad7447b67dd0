// The settings store is a file people edit: a value set by the program or by
// scripts/store-set.sh replaces its line where it stands, a new one goes after the last value
// of its section, and every other line stays byte for byte where it was written. What a save
// cut short by a crash left beside the store goes at the next start; a program saves the
// changes of one step once.
#include "platform/win/RegistryStore.h"

#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "win/ScopedTempDir.h"
#include "win/StoreFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using mor::win::RegistryStore;
using mor::win::ScopedSysCallFaults;
using mor::win::SysCall;

namespace {

// A store as a person keeps it: comments above what they describe, blank lines, sections in
// no order, a line of a Windows editor, a number written "+3" and a line the store cannot read.
const std::string kHandWritten = "#MORREG 1\n"
                                 "# The console's settings, kept by hand.\n"
                                 "K\tStillFiles\tLargeFile\tstr\t/srv/large\n"
                                 "\n"
                                 "# The ports: COM1 is the interface unit.\n"
                                 "K\tSerialPorts\tCOM1\tstr\t/dev/ttyS0\n"
                                 "K\tSerialPorts\tCOM2\tstr\t/dev/ttyS1\r\n"
                                 "\n"
                                 "K\tSettings\tTopbarheight\tint\t79\n"
                                 "# filler commands after a macro\n"
                                 "K\tSettings\tmacrodelay\tint\t+3\n"
                                 "an unknown line\n"
                                 "K\tdatafile\tuserlog\tstr\tc:\\\\korvan32\\\\users\n"
                                 "# end of the settings\n";

std::string RunStoreSet(const std::filesystem::path& file, const std::string& arguments) {
    const std::string command = "LC_ALL=C.UTF-8 '" + std::string(STORE_SET_SCRIPT) + "' '" +
                                file.string() + "' " + arguments;
    return std::system(command.c_str()) == 0 ? "" : "failed: " + command;
}

TEST(RegistryStoreEdit, ValuesSetByTheScriptAndTheStoreStandWhereTheirLinesStood) {
    ScopedTempDir dir;
    const auto file = dir / "registry.txt";
    WriteStore(file, kHandWritten);

    // The script: a value replaced in place, a new one after the last of its section.
    ASSERT_EQ(RunStoreSet(file, "K serialports com1 '/srv/jos\xC3\xA9/com1'"), "");
    ASSERT_EQ(RunStoreSet(file, "K SerialPorts COM3 /dev/ttyS2"), "");
    std::string expected = kHandWritten;
    expected.replace(expected.find("/dev/ttyS0"), 10, "/srv/jos\xC3\xA9/com1");
    const std::string com2 = "K\tSerialPorts\tCOM2\tstr\t/dev/ttyS1\r\n";
    expected.insert(expected.find(com2) + com2.size(), "K\tSerialPorts\tCOM3\tstr\t/dev/ttyS2\n");
    EXPECT_EQ(ReadBytes(file), expected);

    // The store: in place (names as the file has them, a Windows line end kept), new values
    // after their section, a new section at the end, a value removed and a section replaced.
    {
        RegistryStore store(file);
        EXPECT_EQ(store.GetString("K", "SerialPorts", "COM1", ""), "/srv/jos\xE9/com1");
        ASSERT_TRUE(store.WriteInt("k", "settings", "MacroDelay", 5).ok());
        ASSERT_TRUE(store.WriteString("K", "SerialPorts", "COM2", "/dev/ttyUSB0").ok());
        ASSERT_TRUE(store.WriteInt("K", "Settings", "pauseblink", 2).ok());
        ASSERT_TRUE(store.WriteString("K", "Sounds", "alarms", "c:\\sounds\\a.wav").ok());
        ASSERT_TRUE(store.DeleteValue("K", "datafile", "userlog").ok());
        ASSERT_TRUE(
            store.ReplaceSection("K", "StillFiles", {{"SmallFile", "s"}, {"LargeFile", "l"}}).ok());
    }
    EXPECT_EQ(ReadBytes(file), "#MORREG 1\n"
                               "# The console's settings, kept by hand.\n"
                               "K\tStillFiles\tSmallFile\tstr\ts\n"
                               "K\tStillFiles\tLargeFile\tstr\tl\n"
                               "\n"
                               "# The ports: COM1 is the interface unit.\n"
                               "K\tSerialPorts\tCOM1\tstr\t/srv/jos\xC3\xA9/com1\n"
                               "K\tSerialPorts\tCOM2\tstr\t/dev/ttyUSB0\r\n"
                               "K\tSerialPorts\tCOM3\tstr\t/dev/ttyS2\n"
                               "\n"
                               "K\tSettings\tTopbarheight\tint\t79\n"
                               "# filler commands after a macro\n"
                               "K\tSettings\tmacrodelay\tint\t5\n"
                               "K\tSettings\tpauseblink\tint\t2\n"
                               "an unknown line\n"
                               "# end of the settings\n"
                               "K\tSounds\talarms\tstr\tc:\\\\sounds\\\\a.wav\n");
}

// Every line a save does not set stays byte for byte, whatever it holds: a device and a value
// beyond 1252, an earlier build's 1252 bytes, escapes written other than the store writes them,
// a Windows line end, comments and lines the store cannot read. The save sets another value and
// writes every value back as it was read, as the console does with its start-up values.
TEST(RegistryStoreEdit, ASaveKeepsEveryLineItDoesNotSetByteForByte) {
    struct Line {
        const char* name;
        std::string bytes; // without the line feed
        const char* value; // the value name it holds, or nullptr
    };
    const Line lines[] = {
        {"header", "#MORREG 1", nullptr},
        {"comment", "# COM1 is the interface unit, in D\xC3\xBCsseldorf", nullptr},
        {"device beyond 1252",
         "K\tSerialPorts\tCOM1\tstr\t/home/\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80"
         "\xD0\xB8\xD0\xB9/pty",
         "COM1"},
        {"value beyond 1252", "K\tSite\tcity\tstr\t\xE6\x9D\xB1\xE4\xBA\xAC", "city"},
        {"blank", "", nullptr},
        {"Windows line end", "K\tSerialPorts\tCOM2\tstr\t/dev/ttyS1\r", "COM2"},
        {"earlier build's 1252", "K\tSite\tname\tstr\tZo\xEB \x80", "name"},
        {"escapes", "K\tSite\tfolder\tstr\tc:\\\\site\\x41\\tb", "folder"},
        {"a key starting with #", "\\x23K\tSite\tmark\tstr\tx", nullptr},
        {"number with a sign", "K\tSettings\tmacrodelay\tint\t+3", "macrodelay"},
        {"number as text", "K\tSettings\tsleep\tstr\t 7", "sleep"},
        {"not understood", "K\tSettings\tbroken\tint\tdouze", nullptr},
        {"not text", std::string("\x00\xFF junk", 7), nullptr},
        {"windows comment", "# the end\r", nullptr},
        {"value twice, the earlier", "K\tSettings\tpauseblink\tint\t1", nullptr},
        {"value twice, the later, no last line feed", "K\tSettings\tPauseBlink\tint\t2",
         "pauseblink"},
    };
    std::string before;
    for (const Line& line : lines) {
        before += (before.empty() ? "" : "\n") + line.bytes;
    }
    ScopedTempDir dir;
    const auto file = dir / "registry.txt";
    WriteStore(file, before);
    {
        RegistryStore store(file);
        for (const Line& line : lines) {
            if (line.value == nullptr) {
                continue;
            }
            SCOPED_TRACE(line.name);
            const std::string section = line.bytes.substr(2, line.bytes.find('\t', 2) - 2);
            const auto written =
                line.bytes.find("\tint\t") != std::string::npos
                    ? store.WriteInt("K", section, line.value,
                                     store.GetInt("K", section, line.value, 0))
                    : store.WriteString("K", section, line.value,
                                        store.GetString("K", section, line.value, ""));
            ASSERT_TRUE(written.ok());
        }
        ASSERT_TRUE(store.WriteString("K", "Site", "owner", "Soci\xE9t\xE9").ok());
        // As the file holds it: the device's own bytes, never read as 1252 in between.
        const std::string& device = lines[2].bytes;
        EXPECT_EQ(store.GetFileData("K", "SerialPorts", "COM1", ""),
                  device.substr(device.find("\tstr\t") + 5));
        EXPECT_EQ(store.GetFileData("K", "Site", "city", ""), "\xE6\x9D\xB1\xE4\xBA\xAC");
    }
    std::string expected = before;
    const std::string folder = lines[7].bytes + "\n";
    expected.insert(expected.find(folder) + folder.size(),
                    "K\tSite\towner\tstr\tSoci\xC3\xA9t\xC3\xA9\n");
    EXPECT_EQ(ReadBytes(file), expected);
}

// The edges of a file written by hand: no header, no line feed at the end, a value written
// twice (the later line is the one read, so the one replaced).
TEST(RegistryStoreEdit, AFileWithoutHeaderOrLastLineFeedOrWithAValueTwiceIsEditedInPlace) {
    struct Case {
        const char* name;
        std::string before;
        std::string after; // once "a" of section S is 7
    };
    const Case cases[] = {
        {"no header", "K\tS\ta\tint\t1\n# note\n", "#MORREG 1\nK\tS\ta\tint\t7\n# note\n"},
        {"no last line feed, the line kept", "#MORREG 1\nK\tS\ta\tint\t1\n# note",
         "#MORREG 1\nK\tS\ta\tint\t7\n# note"},
        {"no last line feed, the line replaced", "#MORREG 1\nK\tS\ta\tint\t1",
         "#MORREG 1\nK\tS\ta\tint\t7\n"},
        {"a value twice", "#MORREG 1\nK\tS\ta\tint\t1\n# x\nK\tS\tA\tint\t2\n",
         "#MORREG 1\nK\tS\ta\tint\t1\n# x\nK\tS\tA\tint\t7\n"},
        {"the value new, after its section", "#MORREG 1\nK\tS\tb\tint\t1\n\n# T\nK\tT\tc\tint\t2",
         "#MORREG 1\nK\tS\tb\tint\t1\nK\tS\ta\tint\t7\n\n# T\nK\tT\tc\tint\t2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        WriteStore(dir / "registry.txt", c.before);
        RegistryStore store(dir / "registry.txt");
        ASSERT_TRUE(store.WriteInt("K", "S", "a", 7).ok());
        EXPECT_EQ(ReadBytes(dir / "registry.txt"), c.after);
        EXPECT_EQ(RegistryStore(dir / "registry.txt").GetInt("K", "S", "a", 0), 7);
    }
}

// A process that wrote a temporary copy of the store and is gone, and one that is still
// writing its copy.
TEST(RegistryStoreEdit, TheNextStartRemovesTheCopiesOfDeadWritersAndKeepsALiveOnes) {
    ScopedTempDir dir;
    const auto file = dir / "registry.txt";
    WriteStore(file, "#MORREG 1\nK\tS\ta\tint\t1\n");
    const auto copyOf = [&](pid_t pid) {
        return ".registry.txt.tmp-" + std::to_string(pid) + "-0";
    };
    // A writer ended (killed) after its copy was whole.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) {
        std::ofstream(dir / copyOf(::getpid())) << "#MORREG 1\nK\tS\ta\tint\t2\n";
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(dead, &status, 0), dead);
    ASSERT_TRUE(WIFSIGNALED(status));
    // A writer that lives on while the store starts.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        std::ofstream(dir / copyOf(::getpid())) << "#MORREG 1\n";
        char byte = 0;
        ::close(ready[1]);
        static_cast<void>(::read(ready[0], &byte, 1)); // until the test ends it
        ::_exit(0);
    }
    ::close(ready[0]);
    while (!std::filesystem::exists(dir / copyOf(live))) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(std::filesystem::exists(dir / copyOf(dead)));

    RegistryStore store(file);
    EXPECT_EQ(store.GetInt("K", "S", "a", 0), 1);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{copyOf(live), "registry.txt"}));
    ::close(ready[1]);
    ASSERT_EQ(::waitpid(live, &status, 0), live);
}

// The changes of one step are saved together: read back at once, saved once when the last
// batch ends, in the order made. Another thread's change saves at once.
TEST(RegistryStoreEdit, ABatchSavesItsChangesOnceAndAnotherThreadsAtOnce) {
    ScopedTempDir dir;
    const auto file = dir / "registry.txt";
    const std::string before = "#MORREG 1\n# kept\nK\tS\ta\tint\t1\n";
    WriteStore(file, before);
    RegistryStore::SetInstancePath(file);
    RegistryStore& store = RegistryStore::Instance();
    ScopedSysCallFaults counted({});
    {
        const RegistryStore::SaveBatch batch;
        {
            const RegistryStore::SaveBatch inner;
            ASSERT_TRUE(store.WriteInt("K", "S", "a", 2).ok());
            ASSERT_TRUE(store.WriteInt("K", "S", "b", 3).ok());
        }
        ASSERT_TRUE(store.DeleteValue("K", "S", "b").ok());
        ASSERT_TRUE(store.WriteString("K", "T", "c", "four").ok());
        EXPECT_EQ(store.GetInt("K", "S", "a", 0), 2) << "read back at once";
        EXPECT_FALSE(store.HasValue("K", "S", "b"));
        EXPECT_EQ(counted.Calls(SysCall::Rename), 0);
        EXPECT_EQ(ReadBytes(file), before);
    }
    EXPECT_EQ(counted.Calls(SysCall::Rename), 1);
    const std::string after = "#MORREG 1\n# kept\nK\tS\ta\tint\t2\nK\tT\tc\tstr\tfour\n";
    EXPECT_EQ(ReadBytes(file), after);

    const RegistryStore::SaveBatch batch;
    std::thread([&] { ASSERT_TRUE(store.WriteInt("K", "T", "d", 5).ok()); }).join();
    EXPECT_EQ(counted.Calls(SysCall::Rename), 2);
    EXPECT_EQ(ReadBytes(file), after + "K\tT\td\tint\t5\n");
}

// A held change whose save fails is reported, and the store reads the file again.
TEST(RegistryStoreEdit, AHeldChangeThatCannotBeSavedIsReported) {
    ScopedTempDir dir;
    const auto file = dir / "registry.txt";
    WriteStore(file, "#MORREG 1\nK\tS\ta\tint\t1\n");
    RegistryStore::SetInstancePath(file);
    RegistryStore& store = RegistryStore::Instance();
    std::vector<std::string> warnings;
    const mor::win::ScopedWarningHandler warned(
        [&](std::string_view text) { warnings.emplace_back(text); });
    const RegistryStore::SaveBatch batch;
    ASSERT_TRUE(store.WriteInt("K", "S", "a", 2).ok());
    {
        ScopedSysCallFaults noRename({{SysCall::Rename, 1, EIO}});
        RegistryStore::FlushInstance();
        EXPECT_EQ(noRename.Fired(), 1);
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("not written"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("1 change(s) are lost"), std::string::npos) << warnings[0];
    EXPECT_EQ(store.GetInt("K", "S", "a", 0), 1) << "what the file holds";
    EXPECT_EQ(ReadBytes(file), "#MORREG 1\nK\tS\ta\tint\t1\n");
}

} // namespace
