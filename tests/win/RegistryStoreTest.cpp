/*
 * Checks that a settings store kept as a text file gives back what was written to it, keeps lines
 * it cannot read and loses nothing to failed or competing saves. A store reads its file when it is
 * made, so a test often writes through one object and makes another on the same path to see what
 * reached the disk. A save reads the file again, applies the change, writes a temporary file and
 * renames it over the old one; faults set on those system calls for one block show what a failure
 * there leaves behind.
 */
#include "platform/win/RegistryStore.h"

#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "win/ScopedTempDir.h"
#include "win/StoreFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

using mor::win::RegistryStore;
using mor::win::ScopedSysCallFaults;
using mor::win::SysCall;
using mor::win::SysCallFault;

namespace {

// The backslash is part of the key and is doubled on disk, so a save under this key goes through
// the escaping as well.
constexpr const char* kKey = "Morvest - 32-bit Korvane\\Mor3";

// Collects the warnings reported while it lives.
class WarningLog {
public:
    // The handler keeps `this`, so a log has to stay where it was built while it listens.
    WarningLog() : m_handler([this](std::string_view text) { m_texts.emplace_back(text); }) {}
    // A reference to the live list: a later call also shows the warnings reported since the first
    // one.
    const std::vector<std::string>& texts() const { return m_texts; }

private:
    // Declared before the handler: the list exists before a first warning can arrive, and the
    // handler is destroyed before the list it writes to.
    std::vector<std::string> m_texts;
    mor::win::ScopedWarningHandler m_handler;
};

TEST(RegistryStore, MissingFileGivesDefaultsQuietlyAndIsNotCreatedByReads) {
    ScopedTempDir dir;
    WarningLog warnings;
    RegistryStore store(dir / "registry.txt");
    EXPECT_EQ(store.GetInt(kKey, "Settings", "Topbarheight", 79), 79);
    // The default comes back as it was passed in: its backslash is one character here and is not
    // read as an escape.
    EXPECT_EQ(store.GetString(kKey, "datafile", "datafile", "c:\\x"), "c:\\x");
    EXPECT_FALSE(store.HasValue(kKey, "Settings", "Topbarheight"));
    // A store not made yet is the normal first start, not damage, so it must not be reported.
    EXPECT_TRUE(warnings.texts().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "registry.txt"));
}

TEST(RegistryStore, NamesCompareWithoutCaseAndKeepTheCaseFirstWritten) {
    ScopedTempDir dir;
    RegistryStore store(dir / "registry.txt");
    ASSERT_TRUE(store.WriteInt("Morvest - 32-bit Korvane\\Mor3", "Settings", "macrodelay", 5).ok());
    // Both the key and the two names differ in case from the first write, yet this must find the
    // same entry and turn 5 into 6, not add a second line.
    ASSERT_TRUE(store.WriteInt("MORVEST - 32-BIT KORVANE\\mor3", "settings", "MacroDelay", 6).ok());

    struct Case {
        const char* name;
        const char* key;
        const char* section;
        const char* value;
    };
    const Case cases[] = {
        {"as written", "Morvest - 32-bit Korvane\\Mor3", "Settings", "macrodelay"},
        {"section lower case", "Morvest - 32-bit Korvane\\Mor3", "settings", "macrodelay"},
        {"everything upper case", "MORVEST - 32-BIT KORVANE\\MOR3", "SETTINGS", "MACRODELAY"},
        {"mixed", "morvest - 32-BIT korvane\\mOR3", "sEtTiNgS", "MacroDelay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(store.HasValue(c.key, c.section, c.value));
        // The default of -1 is never written here, so a lookup that missed could not pass for a
        // hit.
        EXPECT_EQ(store.GetInt(c.key, c.section, c.value, -1), 6);
    }
    // One value on disk, under the names first written.
    EXPECT_EQ(ReadBytes(dir / "registry.txt"),
              "#MORREG 1\nMorvest - 32-bit Korvane\\\\Mor3\tSettings\tmacrodelay\tint\t6\n");
}

TEST(RegistryStore, ReadsAStoreFileWrittenByHand) {
    ScopedTempDir dir;
    WriteStore(dir / "registry.txt",
               "#MORREG 1\n"
               "# a comment line\n"
               "K\tSettings\tTopbarheight\tint\t90\n"              // plain int
               "K\tsettings\tClearAlarmTime\tint\t-1\n"            // negative int
               "K\tdatafile\tdatafile\tstr\tc:\\\\data\\\\a.2nd\n" // escaped backslashes
               "K\tdatafile\tnote\tstr\ttab\\there\\r\\nnext\\x01\n"
               "K\tdatafile\tempty\tstr\t\n"           // empty string
               "K\tSettings\tsleep\tstr\t 25 \n"       // a number kept as text
               "K\tSettings\tpauseblink\tint\t3\r\n"); // CR LF line end
    // Listening starts before the store is made, because the file is read, and its damage
    // reported, during construction.
    WarningLog warnings;
    RegistryStore store(dir / "registry.txt");
    EXPECT_TRUE(warnings.texts().empty());
    EXPECT_EQ(store.GetInt("K", "Settings", "Topbarheight", 79), 90);
    EXPECT_EQ(store.GetInt("K", "Settings", "ClearAlarmTime", 0), -1);
    EXPECT_EQ(store.GetString("K", "datafile", "datafile", ""), "c:\\data\\a.2nd");
    // The file holds `tab\there\r\nnext\x01` with its backslashes as plain characters; each escape
    // becomes one byte, giving "tab", a tab, "here", CR, LF, "next" and the byte 1.
    EXPECT_EQ(store.GetString("K", "datafile", "note", ""), std::string("tab\there\r\nnext\x01"));
    EXPECT_TRUE(store.HasValue("K", "datafile", "empty"));
    // An empty string is a value that is there, so the default must not take its place.
    EXPECT_EQ(store.GetString("K", "datafile", "empty", "default"), "");
    // The type on disk does not limit how a value is read: the text " 25 " gives 25 with its
    // blanks ignored, and the int 90 below gives the text "90".
    EXPECT_EQ(store.GetInt("K", "Settings", "sleep", 1), 25);
    EXPECT_EQ(store.GetString("K", "Settings", "Topbarheight", ""), "90");
    // The carriage return belongs to the line end; taken as part of the field, "3\r" would not be
    // a number and the default 2 would come back.
    EXPECT_EQ(store.GetInt("K", "Settings", "pauseblink", 2), 3);
}

TEST(RegistryStore, ValuesWithAwkwardBytesComeBackExactlyInANewStore) {
    ScopedTempDir dir;
    // The literal has 16 characters, so a length of 17 takes in its closing NUL as well: the value
    // ends in a zero byte, which must survive like the tab and the line breaks.
    const std::string awkward = std::string("a\\b\tc\nd\re\x01\x7f\xe9 end", 17);
    {
        RegistryStore store(dir / "registry.txt");
        ASSERT_TRUE(store.WriteString("Key\\With\\Slashes", "Sec\tTab", "Name", awkward).ok());
        // The smallest int is written as a difference because 2147483648 does not fit an int, so a
        // plain minus in front of it would not give an int constant.
        ASSERT_TRUE(store.WriteInt("Key\\With\\Slashes", "Sec\tTab", "Low", -2147483647 - 1).ok());
        ASSERT_TRUE(store.WriteInt("Key\\With\\Slashes", "Sec\tTab", "High", 2147483647).ok());
    }
    // The first store is gone by now, so these values can only come from the file. The text is
    // asked for in lower case, which shows that names with escapes still compare without case.
    RegistryStore again(dir / "registry.txt");
    EXPECT_EQ(again.GetString("key\\with\\slashes", "sec\ttab", "name", ""), awkward);
    EXPECT_EQ(again.GetInt("Key\\With\\Slashes", "Sec\tTab", "Low", 0), -2147483647 - 1);
    EXPECT_EQ(again.GetInt("Key\\With\\Slashes", "Sec\tTab", "High", 0), 2147483647);
}

// No name or value can make its line read as a comment, a header or two lines: every one
// comes back exactly, the store stays readable and writable, and the other values stay.
TEST(RegistryStore, NamesAndValuesThatLookLikeLayoutComeBackExactly) {
    // The names and the text are std::string, not C strings, because the last case holds NUL bytes
    // and needs its lengths given.
    struct Case {
        const char* name;
        std::string key;
        std::string section;
        std::string value;
        std::string text;
    };
    // Each case puts something with a meaning in the file format where a name or text goes. The
    // key `\x23` is the reverse risk: it is four real characters, and unless its backslash is
    // escaped it would come back as '#'.
    const Case cases[] = {
        {"key starts with #", "#hash", "Settings", "v", "x"},
        {"key is the header", "#MORREG 1", "Settings", "v", "x"},
        {"key is a later header", "#MORREG 2", "Settings", "v", "#MORREG 2"},
        {"section and value start with #", "K", "#sec", "#val", "#text"},
        {"ini-like names", "[K]", "[Settings]", "a=b", "=[x];"},
        {"line breaks everywhere", "k\nl", "s\r\n", "\nv", "\n#MORREG 9\n"},
        {"backslash before x23", "\\x23", "\\", "v\\", "\\x23"},
        {"blanks kept", " k ", "\ts\t", " ", "  "},
        {"NUL and high bytes", std::string("k\0\xff", 3), "s", "\x7f", std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        WarningLog warnings;
        {
            RegistryStore store(dir / "registry.txt");
            // An ordinary value saved first stands as the neighbour that an awkward line could
            // damage.
            ASSERT_TRUE(store.WriteInt(kKey, "Settings", "macrodelay", 5).ok());
            ASSERT_TRUE(store.WriteString(c.key, c.section, c.value, c.text).ok());
            // The added '#' makes a second name in the same section, so two awkward lines stand in
            // one file and must not be taken for each other.
            ASSERT_TRUE(store.WriteInt(c.key, c.section, c.value + "#", 9).ok());
        }
        RegistryStore again(dir / "registry.txt");
        EXPECT_TRUE(warnings.texts().empty());
        // No case uses "lost" as its text, so a value that vanished cannot be mistaken for one
        // that came back.
        EXPECT_EQ(again.GetString(c.key, c.section, c.value, "lost"), c.text);
        EXPECT_EQ(again.GetInt(c.key, c.section, c.value + "#", 0), 9);
        EXPECT_EQ(again.GetInt(kKey, "Settings", "macrodelay", 0), 5);
        // Still writable, and the next save keeps everything.
        ASSERT_TRUE(again.WriteInt(kKey, "Settings", "pauseblink", 3).ok());
        // By now the awkward lines have been read and the file saved once more, so this shows that
        // a further save does not escape them twice or drop them.
        RegistryStore third(dir / "registry.txt");
        EXPECT_EQ(third.GetString(c.key, c.section, c.value, "lost"), c.text);
        EXPECT_EQ(third.GetInt(kKey, "Settings", "pauseblink", 0), 3);
        EXPECT_TRUE(warnings.texts().empty());
    }
}

// Earlier versions wrote a key starting with '#' unescaped: its line read as a comment, and a
// key starting with "#MORREG " made the whole store foreign. Such lines are comments now,
// kept byte for byte, and the rest of the store reads and takes writes.
TEST(RegistryStore, LinesOfEarlierUnescapedHashKeysAreKeptAsComments) {
    ScopedTempDir dir;
    const std::string poisoned = "#MORREG 1\n"
                                 "#MORREG x\tSettings\tv\tint\t1\n"
                                 "#note\tSettings\tv\tstr\tkept\n"
                                 "K\tSettings\tmacrodelay\tint\t7\n";
    WriteStore(dir / "registry.txt", poisoned);
    WarningLog warnings;
    RegistryStore store(dir / "registry.txt");
    EXPECT_TRUE(warnings.texts().empty());
    EXPECT_EQ(store.GetInt("K", "Settings", "macrodelay", 3), 7);
    // The line looks like a value of this key, but its bare '#' makes it a comment; a key of that
    // name would be written with the escape.
    EXPECT_FALSE(store.HasValue("#MORREG x", "Settings", "v"));
    ASSERT_TRUE(store.WriteInt("K", "Settings", "pauseblink", 2).ok());
    // The new line follows the last value of its section, which here is also the end of the file,
    // so the old bytes plus one line is the whole result.
    EXPECT_EQ(ReadBytes(dir / "registry.txt"), poisoned + "K\tSettings\tpauseblink\tint\t2\n");
}

// The escape of a leading '#' is one the first store format reads already.
TEST(RegistryStore, AKeyStartingWithHashIsWrittenWithAnEscapeEveryVersionReads) {
    ScopedTempDir dir;
    RegistryStore store(dir / "registry.txt");
    ASSERT_TRUE(store.WriteInt("#K", "#S", "#v", 4).ok());
    // Only the '#' that would open the line is escaped. Those of the section and the value name
    // stand after a tab, where they cannot start a comment.
    EXPECT_EQ(ReadBytes(dir / "registry.txt"), "#MORREG 1\n\\x23K\t#S\t#v\tint\t4\n");
}

TEST(RegistryStore, DamagedLinesGiveDefaultsAndOneWarningAndTheFileIsLeftAlone) {
    ScopedTempDir dir;
    const std::string damagedA = "K\tSettings\tTopbarheight\tint\t12x";    // not a number
    const std::string damagedB = "K\tSettings\tgridwidth";                 // fields missing
    const std::string damagedC = "K\tSettings\tsleep\tstr\tbad\\q escape"; // unknown escape
    // The length is given because the first byte is NUL: without it the string would be empty and
    // the case would test nothing.
    const std::string damagedD = std::string("\x00\xff\xfe garbage", 11);  // binary junk
    const std::string damagedE = "K\tSettings\tx\tint\t99999999999";       // beyond an int
    // One good line stands between the damaged ones, to show that reading goes on after a bad
    // line.
    const std::string original = "#MORREG 1\n" + damagedA + "\nK\tSettings\tmacrodelay\tint\t7\n" +
                                 damagedB + "\n" + damagedC + "\n" + damagedD + "\n" + damagedE +
                                 "\n";
    WriteStore(dir / "registry.txt", original);

    WarningLog warnings;
    RegistryStore store(dir / "registry.txt");
    // The field "12x" must not be read as 12: a number counts as a whole or not at all.
    EXPECT_EQ(store.GetInt("K", "Settings", "Topbarheight", 79), 79);
    EXPECT_EQ(store.GetInt("K", "Settings", "gridwidth", 4), 4);
    EXPECT_EQ(store.GetString("K", "Settings", "sleep", "1"), "1");
    EXPECT_EQ(store.GetInt("K", "Settings", "macrodelay", 3), 7); // the good line still counts
    // Five damaged lines make one warning for the file, not one each.
    ASSERT_EQ(warnings.texts().size(), 1u);
    EXPECT_NE(warnings.texts()[0].find("registry.txt"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "registry.txt"), original);

    // A write keeps the readable values and every damaged line byte for byte.
    ASSERT_TRUE(store.WriteInt("K", "Settings", "pauseblink", 2).ok());
    const std::string saved = ReadBytes(dir / "registry.txt");
    for (const std::string& line : {damagedA, damagedB, damagedC, damagedD, damagedE}) {
        // The line feed is part of the search, so a damaged line with something added to its end
        // would not be found.
        EXPECT_NE(saved.find(line + "\n"), std::string::npos);
    }
    RegistryStore again(dir / "registry.txt");
    EXPECT_EQ(again.GetInt("K", "Settings", "macrodelay", 3), 7);
    EXPECT_EQ(again.GetInt("K", "Settings", "pauseblink", 0), 2);
    // The write in between reported nothing more, though the damaged lines were still in the file.
    EXPECT_EQ(warnings.texts().size(), 2u); // one for `store`, one for `again`
}

TEST(RegistryStore, AnUnreadableFileGivesDefaultsAndALaterWriteKeepsItsValues) {
    ScopedTempDir dir;
    const std::string original = "#MORREG 1\nK\tSettings\tmacrodelay\tint\t7\n";
    WriteStore(dir / "registry.txt", original);
    WarningLog warnings;
    // An optional lets the store be made inside the block where reading fails and still be used
    // after it.
    std::optional<RegistryStore> store;
    {
        ScopedSysCallFaults faults({SysCallFault{.call = SysCall::Read, .error = EIO}});
        store.emplace(dir / "registry.txt");
    }
    // The file holds 7; getting 3 shows that the failed read left the store without values and
    // that asking does not read the file again.
    EXPECT_EQ(store->GetInt("K", "Settings", "macrodelay", 3), 3);
    EXPECT_EQ(warnings.texts().size(), 1u);
    EXPECT_EQ(ReadBytes(dir / "registry.txt"), original);

    // By the time something is written the file reads again: its values are kept.
    ASSERT_TRUE(store->WriteInt("K", "Settings", "pauseblink", 2).ok());
    RegistryStore again(dir / "registry.txt");
    // The store never had this 7 in memory. It survives because a save starts from what the file
    // holds then; saving from memory alone would have wiped it.
    EXPECT_EQ(again.GetInt("K", "Settings", "macrodelay", 3), 7);
    EXPECT_EQ(again.GetInt("K", "Settings", "pauseblink", 0), 2);
}

TEST(RegistryStore, WritesAreRefusedWhileTheFileCannotBeRead) {
    ScopedTempDir dir;
    const std::string original = "#MORREG 1\nK\tSettings\tmacrodelay\tint\t7\n";
    WriteStore(dir / "registry.txt", original);
    RegistryStore store(dir / "registry.txt");
    WarningLog warnings;
    // Set only after the store has read its file, so the failure meets the write and not the
    // construction.
    ScopedSysCallFaults faults({SysCallFault{.call = SysCall::Open, .error = EACCES}});
    const auto written = store.WriteInt("K", "Settings", "pauseblink", 2);
    // Without reading the file back, the save cannot know what it would replace, so it must fail
    // and not write from memory.
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(ReadBytes(dir / "registry.txt"), original);
    // What was read earlier stays usable: 7 from memory, not the default 3.
    EXPECT_EQ(store.GetInt("K", "Settings", "macrodelay", 3), 7);
}

TEST(RegistryStore, AStoreOfALaterFormatIsNeitherReadNorOverwritten) {
    ScopedTempDir dir;
    const std::string original = "#MORREG 2\nK\tSettings\tmacrodelay\tnumber\t7\n";
    WriteStore(dir / "registry.txt", original);
    WarningLog warnings;
    RegistryStore store(dir / "registry.txt");
    EXPECT_EQ(store.GetInt("K", "Settings", "macrodelay", 3), 3);
    EXPECT_EQ(warnings.texts().size(), 1u);
    // Refused even for a name that stands in the file, since rewriting a format this store does
    // not know could destroy it.
    EXPECT_FALSE(store.WriteInt("K", "Settings", "macrodelay", 4).ok());
    EXPECT_EQ(ReadBytes(dir / "registry.txt"), original);
}

TEST(RegistryStore, AFailedSaveLeavesTheOldStoreIntact) {
    struct Case {
        const char* name;
        SysCallFault fault;
        // Needed only where one fault leads to the next: the first write takes 4 bytes, so a
        // second call has to write the rest, and that one fails. The other cases leave it empty.
        SysCallFault second;
    };
    // Open 1 reads the store back before the change; open 2 creates the temporary file.
    const Case cases[] = {
        {"disk full on write", {.call = SysCall::Write, .error = ENOSPC}, {}},
        {"short write, then I/O error",
         {.call = SysCall::Write, .shortBytes = 4},
         {.call = SysCall::Write, .nth = 2, .error = EIO}},
        {"flush fails", {.call = SysCall::Fsync, .error = EIO}, {}},
        {"rename fails", {.call = SysCall::Rename, .error = EIO}, {}},
        {"temporary file cannot be made", {.call = SysCall::Open, .nth = 2, .error = EACCES}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        RegistryStore store(dir / "registry.txt");
        ASSERT_TRUE(store.WriteInt(kKey, "Settings", "macrodelay", 3).ok());
        ASSERT_TRUE(store.WriteString(kKey, "datafile", "datafile", "c:\\a\\kor.2nd").ok());
        // Two good saves come first, so there is an old store to lose, and they are over before
        // the faults start counting calls.
        const std::string before = ReadBytes(dir / "registry.txt");
        {
            ScopedSysCallFaults faults({c.fault, c.second});
            EXPECT_FALSE(store.WriteInt(kKey, "Settings", "macrodelay", 9).ok());
        }
        EXPECT_EQ(ReadBytes(dir / "registry.txt"), before);
        // No temporary left; the lock file stays for the next writer.
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"registry.txt", "registry.txt.lock"}));
        // The value in memory must fall back as well: a 9 here would be a setting that is gone at
        // the next start.
        EXPECT_EQ(store.GetInt(kKey, "Settings", "macrodelay", 0), 3);
    }
}

TEST(RegistryStore, AnInterruptedWriteIsRetried) {
    ScopedTempDir dir;
    RegistryStore store(dir / "registry.txt");
    {
        ScopedSysCallFaults faults({SysCallFault{.call = SysCall::Write, .error = EINTR}});
        ASSERT_TRUE(store.WriteInt(kKey, "Settings", "macrodelay", 3).ok());
        // Shows that the interruption really happened; without this check the test would also pass
        // if the fault had never been met.
        EXPECT_EQ(faults.Fired(), 1);
    }
    EXPECT_EQ(RegistryStore(dir / "registry.txt").GetInt(kKey, "Settings", "macrodelay", 0), 3);
}

TEST(RegistryStore, ConcurrentWritersLoseNoValue) {
    ScopedTempDir dir;
    RegistryStore store(dir / "sub" / "registry.txt"); // the folder is made on the first write
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied because the loop changes it while the threads run; the store
        // is shared by reference, being what they compete for.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 20; ++i) {
                EXPECT_TRUE(
                    store.WriteInt(kKey, "T" + std::to_string(t), "v" + std::to_string(i), i).ok());
                // A thread must see its own value at once, whatever the other three are saving at
                // that moment.
                EXPECT_EQ(store.GetInt(kKey, "T" + std::to_string(t), "v" + std::to_string(i), -1),
                          i);
            }
        });
    }
    for (auto& thread : threads) {
        // A std::thread destroyed before it is joined ends the process, and the file is complete
        // only when all four are done.
        thread.join();
    }
    // All 80 values, 20 in each of four sections, must be in the one file.
    RegistryStore again(dir / "sub" / "registry.txt");
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(again.GetInt(kKey, "T" + std::to_string(t), "v" + std::to_string(i), -1), i);
        }
    }
}

// Two stores on one file stand for two console processes: each reads the file, changes its
// value and renames the new file over it. Without a lock between them one would save over the
// other's value.
TEST(RegistryStore, TwoStoresOnOneFileLoseNoValue) {
    ScopedTempDir dir;
    RegistryStore first(dir / "registry.txt");
    // Both stores are made before anything is written, so neither has the other's values in
    // memory; it must take them from the file at each save.
    RegistryStore second(dir / "registry.txt");
    constexpr int kWrites = 40;
    // The lambda uses kWrites without capturing it, which works because it is a compile-time
    // constant.
    auto writer = [](RegistryStore& store, const char* section) {
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_TRUE(store.WriteInt(kKey, section, "v" + std::to_string(i), i).ok());
        }
    };
    // A thread copies its arguments, so std::ref is needed to hand over the store itself.
    std::thread a(writer, std::ref(first), "First");
    std::thread b(writer, std::ref(second), "Second");
    a.join();
    b.join();

    RegistryStore again(dir / "registry.txt");
    for (const char* section : {"First", "Second"}) {
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(again.GetInt(kKey, section, "v" + std::to_string(i), -1), i)
                << section << " v" << i;
        }
    }
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied before the variable is changed, because a later setenv may
        // invalidate the pointer from getenv.
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object, as a string literal does.
    const char* m_name;
    // Empty optional means the variable was not set, which differs from set to an empty string.
    std::optional<std::string> m_old;
};

TEST(RegistryStore, DefaultStorePathFollowsTheEnvironment) {
    struct Case {
        const char* name;
        const char* file;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // In the three middle columns nullptr means the variable is unset, while "" sets it to
    // nothing. The order is the explicit file, then an absolute XDG folder, then the home folder.
    const Case cases[] = {
        {"explicit file wins", "/srv/reg.txt", "/x", "/h", "/srv/reg.txt"},
        {"XDG config folder", nullptr, "/x", "/h", "/x/morvest/registry.txt"},
        {"relative XDG folder is ignored", nullptr, "rel", "/h", "/h/.config/morvest/registry.txt"},
        {"home folder", nullptr, nullptr, "/h", "/h/.config/morvest/registry.txt"},
        {"empty file variable is ignored", "", nullptr, "/h", "/h/.config/morvest/registry.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv file("MOR_REGISTRY_FILE", c.file);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        // The rows expect different paths within one process, so the path has to be worked out
        // from the environment on each call.
        EXPECT_EQ(RegistryStore::DefaultStorePath(), std::filesystem::path(c.expected));
    }
}

TEST(RegistryStore, TheProcessWideStoreCanBePointedElsewhere) {
    ScopedTempDir dir;
    // The setting holds for the whole process, so a test that uses the shared store chooses its
    // file first.
    RegistryStore::SetInstancePath(dir / "first.txt");
    RegistryStore& store = RegistryStore::Instance();
    ASSERT_TRUE(store.WriteInt(kKey, "Settings", "macrodelay", 4).ok());
    RegistryStore::SetInstancePath(dir / "second.txt");
    EXPECT_EQ(&RegistryStore::Instance(), &store); // references stay valid
    // Nothing from the first file may carry over: after the change the store shows only what the
    // second one holds, which is nothing yet.
    EXPECT_FALSE(store.HasValue(kKey, "Settings", "macrodelay"));
    RegistryStore::SetInstancePath(dir / "first.txt");
    // The 4 comes back from the first file, which shows that the value had been saved before the
    // path changed.
    EXPECT_EQ(store.GetInt(kKey, "Settings", "macrodelay", 0), 4);
}

} // namespace

namespace {

TEST(RegistryStore, ASectionIsReplacedWholeInOneSaveOrNotAtAll) {
    ScopedTempDir dir;
    RegistryStore store(dir / "registry.txt");
    ASSERT_TRUE(store.WriteString(kKey, "DataComSets", "TotalKey", "3").ok());
    ASSERT_TRUE(store.WriteString(kKey, "DataComSets", "ComType2", "1").ok());
    ASSERT_TRUE(store.WriteString(kKey, "Settings", "kept", "yes").ok());

    {
        // The rename is the step that puts the new file in place, so failing it leaves the whole
        // new section written but not in force.
        ScopedSysCallFaults faults({{SysCall::Rename, 1, EIO}});
        EXPECT_FALSE(store.ReplaceSection(kKey, "datacomsets", {{"TotalKey", "1"}}).ok());
        EXPECT_EQ(faults.Fired(), 1);
    }
    // A fresh store shows what the disk holds, not what the failed call left in memory.
    RegistryStore reread(dir / "registry.txt");
    EXPECT_EQ(reread.GetString(kKey, "DataComSets", "ComType2", ""), "1") << "the old section";

    // The section is named in lower case and must still replace "DataComSets", not stand beside it
    // as a second section.
    ASSERT_TRUE(store.ReplaceSection(kKey, "datacomsets", {{"TotalKey", "1"}, {"PW0", ""}}).ok());
    RegistryStore after(dir / "registry.txt");
    EXPECT_EQ(after.GetString(kKey, "DataComSets", "TotalKey", ""), "1");
    // HasValue is asked because the value is empty: reading it with an empty default would give
    // the same result if it were missing.
    EXPECT_TRUE(after.HasValue(kKey, "DataComSets", "PW0"));
    EXPECT_FALSE(after.HasValue(kKey, "DataComSets", "ComType2")) << "stale values go";
    EXPECT_EQ(after.GetString(kKey, "Settings", "kept", ""), "yes") << "other sections stay";
}

} // namespace
