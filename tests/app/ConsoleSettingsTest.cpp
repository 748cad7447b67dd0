/*
 * Reads the console's named settings through ConsoleSettings and checks what comes back against
 * values put into a RegistryStore by hand or written as raw file bytes. The usual path is a store
 * on a file in a temporary folder, settings laid over it with kKey, a write through the store,
 * then a read through the settings. A file written by hand has to exist before the store on it is
 * made. The log path, the LongLog flag, the clock, the warning handler and MOR_DRIVE_ROOT belong
 * to the whole process, so tests that change them put them back or hold them in scoped objects.
 */
#include "console/services/ConsoleSettings.h"

#include "console/services/AppFlags.h"
#include "console/services/CLogEntry.h"
#include "console/services/LogFile.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

using mor::win::RegistryStore;

namespace {

// These programs link the standalone role.
constexpr const char* kKey = "Morvest - 32-bit Korvane\\Mor3";

class ConsoleSettingsTest : public ::testing::Test {
protected:
    // A path inside m_dir, so a store opened on it begins without a file unless the test writes
    // one first.
    std::filesystem::path StoreFile() const { return m_dir / "registry.txt"; }

    // Built with the fixture object, which gtest makes anew for each test, so no stored value
    // passes from one test to the next.
    ScopedTempDir m_dir;
};

TEST_F(ConsoleSettingsTest, TheStandaloneBuildKeepsItsSettingsUnderItsRegistryKey) {
    EXPECT_EQ(ConsoleSettings::ProfileKey(), kKey);
    // The path has to be set before the settings are used: the default constructor takes the
    // shared RegistryStore::Instance(), and the write below must land in the temporary folder.
    RegistryStore::SetInstancePath(StoreFile());
    ConsoleSettings settings;
    EXPECT_EQ(&settings.Store(), &RegistryStore::Instance());
    ASSERT_TRUE(settings.WriteBackStartupValues().ok());
    // A second store on the same file shows that the value reached the disk. The fallback here is
    // 0, so the 3 can come only from the file.
    EXPECT_EQ(RegistryStore(StoreFile()).GetInt(kKey, "Settings", "macrodelay", 0), 3);
}

// Every profile value the console reads, written out by hand: its section and key as the
// system names them, its default, and another value in its range. An empty store must give
// the default, and the other value stored under exactly that section and key must come back,
// so a misspelt key or a wrong default fails.
TEST_F(ConsoleSettingsTest, EachSettingReadsItsOwnKeyAndDefault) {
    struct IntCase {
        const char* section;
        const char* key;
        Setting setting;
        int defaultValue;
        int stored;
    };
    // In each row the stored value differs from the default, so the second read cannot pass by
    // returning the default again. The two "sleep" rows share one key but expect 1 and 1000 from
    // an empty store: the default belongs to the Setting, not to the key.
    const IntCase ints[] = {
        {"Settings", "Topbarheight", Profile::TopbarHeight, 79, 90},
        {"Settings", "PTArrowKeysSpeedUpdate", Profile::PTArrowKeysSpeedUpdate, 1, 0},
        {"Settings", "macrodelay", Profile::MacroDelay, 3, 5},
        {"settings", "sleep", Profile::SerialIdleSleepMs, 1, 7},
        {"settings", "sleep", Profile::MasterSerialOpenDelayMs, 1000, 7},
        {"settings", "datedelay", Profile::DateDelayMs, 1500, 2000},
        {"settings", "download", Profile::Download, 0, 1},
        {"settings", "linkisfine", Profile::LinkIsFine, 0, 1},
        {"settings", "alarmdiag", Profile::AlarmDiag, 0, 1},
        {"Settings", "ClearAlarmTime", Profile::ClearAlarmTime, -1, 5},
        {"Settings", "movevideoonalarm", Profile::MoveVideoOnAlarm, 0, 1},
        {"settings", "pauseblink", Profile::PauseBlink, 2, 5},
        {"Settings", "BrightnessRange", Profile::BrightnessRange, 63, 40},
        {"Settings", "VornInputs", Profile::VornInputs, 16, 20},
        {"Settings", "gridwidth", Profile::GridWidth, 4, 10},
        {"Settings", "UseOutsideCaptureDisplay", Profile::UseOutsideCaptureDisplay, 0, 1},
        {"Settings", "MaskDelay", Profile::MaskDelay, 0, 12},
        {"Settings", "Contrast", Profile::Contrast, 0, 30},
        {"Settings", "Hue", Profile::Hue, 0, 31},
        {"Settings", "Saturation", Profile::Saturation, 0, 32},
        {"Settings", "Sharpness", Profile::Sharpness, 0, 33},
        {"StatusAlarm", "StatusAlarm", Profile::StatusAlarm, 0, 1},
        {"TestSitesMaps", "TestSitesMaps", Profile::TestSitesMaps, 0, 1},
        {"Settings", "NumberOfClients", Profile::NumberOfClients, 4, 7},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // A fresh folder per row is needed because rows share keys. With one store for all, the 7
        // written for SerialIdleSleepMs would still be under "sleep" when MasterSerialOpenDelayMs
        // expects its default of 1000.
        ScopedTempDir dir;
        RegistryStore store(dir / "registry.txt");
        // Made before the write below, so the second Get also proves that the settings look into
        // the store on each read and keep no copy from construction.
        const ConsoleSettings settings(store, kKey);
        EXPECT_EQ(settings.Get(c.setting), c.defaultValue);
        ASSERT_TRUE(store.WriteInt(kKey, c.section, c.key, c.stored).ok());
        EXPECT_EQ(settings.Get(c.setting), c.stored);
    }

    struct TextCase {
        const char* section;
        const char* key;
        TextSetting setting;
        const char* defaultValue;
        const char* stored;
    };
    // As with the numbers, stored and default text differ in each row. Section and key names hold
    // spaces, a leading digit and mixed case, and they are passed to the store exactly as written
    // here.
    const TextCase texts[] = {
        {"datafile", "datafile", Profile::DataFilePath, "c:\\korvan32\\data\\kor.2nd",
         "d:\\site\\kor.2nd"},
        {"datafile", "userfile", Profile::UserFilePath, "c:\\korvan32\\data\\kor.1st",
         "d:\\site\\kor.1st"},
        {"datafile", "3rdfile", Profile::ThirdFilePath, "c:\\korvan32\\data\\kor.3rd",
         "d:\\site\\kor.3rd"},
        {"datafile", "resourcerelease", Profile::ResourceRelease, "resdll.dll", "other.dll"},
        {"datafile", "graphics", Profile::GraphicsFolder, "c:\\korvan32\\graphics\\",
         "d:\\pictures\\"},
        {"datafile", "userlog", Profile::UserLogFolder, "c:\\korvan32\\users", "d:\\users"},
        {"datafile", "fullogfile", Profile::FullLogFile, "", "Yes"},
        {"StillFiles", "LargeFile", Profile::LargeFile, "", "c:\\still\\large.bmp"},
        {"StillFiles", "SmallFile", Profile::SmallFile, "", "c:\\still\\small.bmp"},
        {"Machine Name", "Own Name", Profile::MachineName, "", "Gatehouse"},
        {"Settings", "CaptureSource", Profile::CaptureSource, "auto", "/dev/video2"},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        ScopedTempDir dir;
        RegistryStore store(dir / "registry.txt");
        // Again laid over the store while it is still empty, so that one object has to return
        // first the default and then the stored text.
        const ConsoleSettings settings(store, kKey);
        EXPECT_EQ(settings.Get(c.setting), c.defaultValue);
        ASSERT_TRUE(store.WriteString(kKey, c.section, c.key, c.stored).ok());
        EXPECT_EQ(settings.Get(c.setting), c.stored);
    }
}

// A value that names a device or a file of this machine is its native path: the bytes the store
// file holds for it, a name beyond 1252 whether its folder is there or not (never turned into
// 1252 and back); a folder that lies on disk only as an earlier build's 1252 bytes is taken as
// it lies, and a Windows path is mapped.
TEST_F(ConsoleSettingsTest, AValueNamingADeviceIsItsNativePath) {
    ScopedTempDir dir;
    // The raw bytes of the folder's path. The cases build expected paths by joining bytes to it,
    // with no conversion that could change them.
    const std::string root = dir.path().native();
    // The octal escape 351 is the single byte E9, which is e with an acute accent in code page
    // 1252. On its own it is not valid UTF-8, so this folder can be found only by its 1252 bytes.
    std::filesystem::create_directory(dir / "s\351cu");
    // The same kind of folder with a UTF-8 name that 1252 cannot express.
    std::filesystem::create_directory(dir / "\xE6\x9D\xB1\xE4\xBA\xAC");
    struct Case {
        const char* name;
        std::string storeBytes; // the value as the store file holds it
        // The expected path, byte for byte. For "1252 folder on disk" the store holds C3 A9 but
        // the folder is named with E9, so E9 is expected; the "accented" row has no such folder on
        // disk, and there C3 A9 stays as it is.
        std::string native;
    } cases[] = {
        {"accented", root + "/jos\xC3\xA9-serial/com1", root + "/jos\xC3\xA9-serial/com1"},
        {"euro sign", root + "/caisse \xE2\x82\xAC/com1", root + "/caisse \xE2\x82\xAC/com1"},
        {"1252 folder on disk", root + "/s\303\251cu/com1", root + "/s\351cu/com1"},
        {"beyond 1252, its folder there", root + "/\xE6\x9D\xB1\xE4\xBA\xAC/com1",
         root + "/\xE6\x9D\xB1\xE4\xBA\xAC/com1"},
        {"beyond 1252, its folder not there", root + "/\xD0\x94\xD0\xBE\xD0\xBC/com1",
         root + "/\xD0\x94\xD0\xBE\xD0\xBC/com1"},
        {"a Windows path", "c:\\\\devices\\\\com1", root + "/drives/c/devices/com1"},
        {"empty", "", ""},
    };
    const char* previousRoot = std::getenv("MOR_DRIVE_ROOT");
    // Copied before setenv, because the text getenv points to may change or go once the variable
    // is set again. After this line previousRoot serves only to tell whether the variable was set
    // at all.
    const std::string saved = previousRoot ? previousRoot : "";
    ::setenv("MOR_DRIVE_ROOT", (root + "/drives").c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is written over in each pass, so a store from an earlier case must not be
        // used again; each pass makes its own below.
        const std::filesystem::path file = dir / "registry.txt";
        // The key's backslash as the store file escapes it.
        WriteBytes(file, "#MORREG 1\nMorvest - 32-bit Korvane\\\\Mor3\tSerialPorts\tCOM1\tstr\t" +
                             c.storeBytes + "\n");
        // Leaves the file to its owner alone, as the console keeps its store, since WriteBytes
        // creates it with whatever the process's mask allows.
        std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_write);
        // Made after the bytes are in place, so that it reads them from the file and not through
        // WriteString, whose escaping would hide what the file really holds.
        RegistryStore store(file);
        const ConsoleSettings settings(store, kKey);
        EXPECT_EQ(settings.GetNativePath(TextSetting{"SerialPorts", "COM1", ""}).native(),
                  c.native);
    }
    // A variable that was not set is removed and not set to an empty text, because getenv tells
    // the two apart.
    if (previousRoot) {
        ::setenv("MOR_DRIVE_ROOT", saved.c_str(), 1);
    } else {
        ::unsetenv("MOR_DRIVE_ROOT");
    }
}

// A number out of its range is used as the nearest bound, with one line naming the setting,
// the value read and the value used; the bounds themselves pass quietly.
TEST_F(ConsoleSettingsTest, NumbersOutOfRangeAreKeptInRangeWithALogLine) {
    struct Case {
        const char* section;
        const char* key;
        Setting setting;
        // The number put in the store, which the settings must not correct there; used is what Get
        // has to return for it.
        int stored;
        int used;
        const char* line; // nullptr: in range, nothing said
    };
    // The range belongs to the Setting and not to the key: a stored "sleep" of 0 becomes 1 for
    // SerialIdleSleepMs, whose range is 1 to 100, but stays 0 for MasterSerialOpenDelayMs, whose
    // range is 0 to 10000. The lowest int is written as -2147483647 - 1 because 2147483648 does
    // not fit an int, so putting a minus before it would not give an int constant.
    const Case cases[] = {
        {"Settings", "macrodelay", Profile::MacroDelay, 10000000, 100,
         "Profile value \"macrodelay\" 10000000 is outside 0 to 100; 100 is used"},
        {"Settings", "macrodelay", Profile::MacroDelay, -2, 0,
         "Profile value \"macrodelay\" -2 is outside 0 to 100; 0 is used"},
        {"Settings", "macrodelay", Profile::MacroDelay, 100, 100, nullptr},
        {"Settings", "macrodelay", Profile::MacroDelay, 0, 0, nullptr},
        {"settings", "sleep", Profile::SerialIdleSleepMs, 10000000, 100,
         "Profile value \"sleep\" 10000000 is outside 1 to 100; 100 is used"},
        {"settings", "sleep", Profile::SerialIdleSleepMs, 0, 1,
         "Profile value \"sleep\" 0 is outside 1 to 100; 1 is used"},
        {"settings", "sleep", Profile::MasterSerialOpenDelayMs, 0, 0, nullptr},
        {"settings", "sleep", Profile::MasterSerialOpenDelayMs, 10000000, 10000,
         "Profile value \"sleep\" 10000000 is outside 0 to 10000; 10000 is used"},
        {"settings", "datedelay", Profile::DateDelayMs, 2147483647, 10000,
         "Profile value \"datedelay\" 2147483647 is outside 100 to 10000; 10000 is used"},
        {"settings", "datedelay", Profile::DateDelayMs, -1, 100,
         "Profile value \"datedelay\" -1 is outside 100 to 10000; 100 is used"},
        {"Settings", "Topbarheight", Profile::TopbarHeight, -2147483647 - 1, 40,
         "Profile value \"Topbarheight\" -2147483648 is outside 40 to 600; 40 is used"},
        {"Settings", "Topbarheight", Profile::TopbarHeight, 600, 600, nullptr},
        {"settings", "pauseblink", Profile::PauseBlink, 1000, 30,
         "Profile value \"pauseblink\" 1000 is outside 0 to 30; 30 is used"},
        {"Settings", "BrightnessRange", Profile::BrightnessRange, 255, 63,
         "Profile value \"BrightnessRange\" 255 is outside 1 to 63; 63 is used"},
        {"Settings", "VornInputs", Profile::VornInputs, 10000000, 256,
         "Profile value \"VornInputs\" 10000000 is outside 1 to 256; 256 is used"},
        {"Settings", "gridwidth", Profile::GridWidth, -1, 0,
         "Profile value \"gridwidth\" -1 is outside 0 to 200; 0 is used"},
        {"Settings", "MaskDelay", Profile::MaskDelay, 40000, 32767,
         "Profile value \"MaskDelay\" 40000 is outside 0 to 32767; 32767 is used"},
        {"Settings", "Contrast", Profile::Contrast, 64, 63,
         "Profile value \"Contrast\" 64 is outside 0 to 63; 63 is used"},
        {"Settings", "Hue", Profile::Hue, -1, 0,
         "Profile value \"Hue\" -1 is outside 0 to 63; 0 is used"},
        {"Settings", "Saturation", Profile::Saturation, 100, 63,
         "Profile value \"Saturation\" 100 is outside 0 to 63; 63 is used"},
        {"Settings", "Sharpness", Profile::Sharpness, 1000, 63,
         "Profile value \"Sharpness\" 1000 is outside 0 to 63; 63 is used"},
        // Flags and the hour are compared, never used as a count: any value stands.
        {"settings", "download", Profile::Download, 10000000, 10000000, nullptr},
        {"Settings", "ClearAlarmTime", Profile::ClearAlarmTime, 99, 99, nullptr},
    };
    // Fixes the time, so that the stamp in the log file can be compared as the plain text "Apr 18
    // 14:05:09".
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2024, 4, 18, 14, 5, 9));
    mor::win::ScopedClock scope(clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        ScopedTempDir dir;
        // Each case logs into its own folder, so a file found there comes from this case alone and
        // its absence means that nothing was logged.
        LogFile::SetPath(dir / "logfile.txt");
        // The file is expected to receive the line, and the last test here shows an ordinary entry
        // reaching the file only while this flag is on.
        SetAppFlags(AppFlag::LongLog);
        // Declared before the handler, which refers to it, so that it is destroyed after the
        // handler is gone. Each text is copied into a string of its own, as a string_view does not
        // keep its characters alive.
        std::vector<std::string> warnings;
        mor::win::ScopedWarningHandler handler(
            [&](std::string_view text) { warnings.emplace_back(text); });
        RegistryStore store(dir / "registry.txt");
        ASSERT_TRUE(store.WriteInt(kKey, c.section, c.key, c.stored).ok());
        const ConsoleSettings settings(store, kKey);
        EXPECT_EQ(settings.Get(c.setting), c.used);
        // A value in range, a bound included, must leave no trace: no warning, and not even an
        // empty log file.
        if (c.line == nullptr) {
            EXPECT_TRUE(warnings.empty());
            EXPECT_FALSE(std::filesystem::exists(dir / "logfile.txt"));
        } else {
            // Compares the whole list, so a second warning for the same read would fail as well.
            // The log gets the same words behind the time stamp, ended with CR LF.
            EXPECT_EQ(warnings, std::vector<std::string>{c.line});
            EXPECT_EQ(ReadBytes(dir / "logfile.txt"),
                      std::string("Apr 18 14:05:09 ") + c.line + "\r\n");
        }
    }
    // The flag and the path outlive the test. Left alone, the path would name a folder that its
    // ScopedTempDir has already removed.
    ClearAppFlags(AppFlag::LongLog);
    LogFile::SetPath({});
}

// A setting is read again wherever it is used: a value out of range is reported once, and
// again only when another value is read.
TEST_F(ConsoleSettingsTest, AValueOutOfRangeIsReportedOncePerValue) {
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler handler(
        [&](std::string_view text) { warnings.emplace_back(text); });
    RegistryStore store(StoreFile());
    const ConsoleSettings settings(store, kKey);
    ASSERT_TRUE(store.WriteInt(kKey, "Settings", "macrodelay", 500).ok());
    // Three reads of 500 give 100 each time but only one warning between them.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(settings.Get(Profile::MacroDelay), 100);
    }
    EXPECT_EQ(warnings.size(), 1u);
    // Both 500 and 600 are used as 100, so the second warning shows that the reports are told
    // apart by the value read and not by the value used.
    ASSERT_TRUE(store.WriteInt(kKey, "Settings", "macrodelay", 600).ok());
    EXPECT_EQ(settings.Get(Profile::MacroDelay), 100);
    EXPECT_EQ(settings.Get(Profile::MacroDelay), 100);
    // The handler's list is never cleared, so 2 is the first report for 500 plus one for 600; the
    // repeated read of 600 adds none.
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(ConsoleSettingsTest, SettingsAndLowerCaseSettingsAreOneSection) {
    RegistryStore store(StoreFile());
    // The three writes spell the section in three ways, and two of them spell the key unlike the
    // table in the defaults test. The reads still find them, so neither name depends on case.
    ASSERT_TRUE(store.WriteInt(kKey, "settings", "TOPBARHEIGHT", 90).ok());
    ASSERT_TRUE(store.WriteInt(kKey, "Settings", "sleep", 7).ok());
    ASSERT_TRUE(store.WriteInt(kKey, "SETTINGS", "PauseBlink", 5).ok());
    const ConsoleSettings settings(store, kKey);
    EXPECT_EQ(settings.Get(Profile::TopbarHeight), 90);
    EXPECT_EQ(settings.Get(Profile::SerialIdleSleepMs), 7);
    // One stored "sleep" serves both settings, since 7 lies within the range of each.
    EXPECT_EQ(settings.Get(Profile::MasterSerialOpenDelayMs), 7);
    EXPECT_EQ(settings.Get(Profile::PauseBlink), 5);
}

TEST_F(ConsoleSettingsTest, EmptyDataFileValuesTakeTheirDefaults) {
    struct Case {
        const char* entry;
        TextSetting setting;
        const char* fallback;
    };
    const Case cases[] = {
        {"datafile", Profile::DataFilePath, "c:\\korvan32\\data\\kor.2nd"},
        {"userfile", Profile::UserFilePath, "c:\\korvan32\\data\\kor.1st"},
        {"3rdfile", Profile::ThirdFilePath, "c:\\korvan32\\data\\kor.3rd"},
        {"resourcerelease", Profile::ResourceRelease, "resdll.dll"},
        {"graphics", Profile::GraphicsFolder, "c:\\korvan32\\graphics\\"},
        {"userlog", Profile::UserLogFolder, "c:\\korvan32\\users"},
    };
    // One store is enough for all rows here, because each row has an entry name of its own.
    RegistryStore store(StoreFile());
    const ConsoleSettings settings(store, kKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The entry is present but empty, which must count the same as absent for these settings.
        ASSERT_TRUE(store.WriteString(kKey, "datafile", c.entry, "").ok());
        EXPECT_EQ(settings.Get(c.setting), c.fallback);
        // The other spelling of the section has to replace the empty value written just above; if
        // it made a second section, the read below would still give the fallback.
        ASSERT_TRUE(store.WriteString(kKey, "DataFile", c.entry, "d:\\site\\x").ok());
        EXPECT_EQ(settings.Get(c.setting), "d:\\site\\x");
    }
}

TEST_F(ConsoleSettingsTest, StartUpWritesBackTheTwoValues) {
    struct Case {
        const char* name;
        // std::nullopt leaves the value out of the store, which differs from storing the default:
        // the test is about what gets written when nothing was there.
        std::optional<int> speed;
        std::optional<int> delay;
        int speedAfter;
        int delayAfter;
    };
    // An absent value is written with its default, so "both absent" ends as 1 and 3, while a
    // stored one keeps its number, even the speed of 0.
    const Case cases[] = {
        {"both absent", std::nullopt, std::nullopt, 1, 3},
        {"existing values stay", 0, 5, 0, 5},
        {"macrodelay absent", 2, std::nullopt, 2, 3},
        // Used within its range, but written back as it was read.
        {"macrodelay out of range", 1, 10000000, 1, 10000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        {
            // This store lives only inside the block, so the check below reads the file and not
            // what this object remembers.
            RegistryStore store(dir / "registry.txt");
            if (c.speed) {
                ASSERT_TRUE(
                    store.WriteInt(kKey, "Settings", "PTArrowKeysSpeedUpdate", *c.speed).ok());
            }
            if (c.delay) {
                ASSERT_TRUE(store.WriteInt(kKey, "settings", "macrodelay", *c.delay).ok());
            }
            ConsoleSettings settings(store, kKey);
            ASSERT_TRUE(settings.WriteBackStartupValues().ok());
        }
        RegistryStore again(dir / "registry.txt"); // what reached the file
        // HasValue is asked first because GetInt cannot tell a missing value from a stored one
        // that equals its fallback. The fallback of -9 below is no row's expected number.
        ASSERT_TRUE(again.HasValue(kKey, "Settings", "PTArrowKeysSpeedUpdate"));
        ASSERT_TRUE(again.HasValue(kKey, "Settings", "macrodelay"));
        EXPECT_EQ(again.GetInt(kKey, "Settings", "PTArrowKeysSpeedUpdate", -9), c.speedAfter);
        EXPECT_EQ(again.GetInt(kKey, "Settings", "macrodelay", -9), c.delayAfter);
    }
}

TEST_F(ConsoleSettingsTest, ADamagedStoreFileGivesTheDefaultsWithoutACrash) {
    // The length is given because the text holds zero bytes, at which a plain C string would end;
    // 23 is the 22 characters plus the literal's own closing zero. "\x7f" stands apart from "ELF"
    // because E is a hex digit and would be taken into the escape. After it come a row without its
    // value, a row of tabs alone and a row with a broken escape.
    const std::string junk = std::string("\x7f"
                                         "ELF\x02\x01\x01\x00\x00\x00 not a store",
                                         23) +
                             "\nMorvest - 32-bit Korvane\\Mor3\tSettings\tTopbarheight\tint\n" +
                             "\t\t\t\t\t\t\n\\x\tSettings\tmacrodelay\tstr\t\\xZZ\n";
    WriteBytes(StoreFile(), junk);
    // Owner-only, as the console leaves its store: the one warning is the damage's.
    std::filesystem::permissions(
        StoreFile(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace);
    std::vector<std::string> warnings;
    // In place before the store is made, so a warning given while the file is loaded is counted
    // too.
    mor::win::ScopedWarningHandler handler(
        [&](std::string_view text) { warnings.emplace_back(text); });
    RegistryStore store(StoreFile());
    const ConsoleSettings settings(store, kKey);
    EXPECT_EQ(settings.Get(Profile::TopbarHeight), 79);
    EXPECT_EQ(settings.Get(Profile::MacroDelay), 3);
    EXPECT_EQ(settings.Get(Profile::DataFilePath), "c:\\korvan32\\data\\kor.2nd");
    // One warning covers the file as a whole, however many of its rows are damaged.
    EXPECT_EQ(warnings.size(), 1u);
    // Reading must not rewrite the file: the damaged bytes stay as they were found.
    EXPECT_EQ(ReadBytes(StoreFile()), junk);
}

TEST_F(ConsoleSettingsTest, TheLongLogSwitchFollowsFullogfileAtStart) {
    struct Case {
        const char* name;
        const char* fullogfile; // nullptr: absent
        const char* file;
        bool longLog;
    };
    // The switch's own line is written whichever way it goes. The entry "later" follows it only
    // when the value is exactly "Yes", so each expected file shows both the decision and its
    // effect.
    const Case cases[] = {
        {"absent", nullptr, "Apr 18 14:05:09 Disabling longlogfile\r\n", false},
        {"Yes", "Yes", "Apr 18 14:05:09 Enabling longlogfile\r\nApr 18 14:05:09 later\r\n", true},
        {"only Yes counts", "yes", "Apr 18 14:05:09 Disabling longlogfile\r\n", false},
        {"No", "No", "Apr 18 14:05:09 Disabling longlogfile\r\n", false},
    };
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2024, 4, 18, 14, 5, 9));
    mor::win::ScopedClock scope(clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        LogFile::SetPath(dir / "logfile.txt");
        // The "Yes" case leaves the flag on, so it is cleared for each case; otherwise the next
        // one would not start from the same state.
        ClearAppFlags(AppFlag::LongLog);
        RegistryStore store(dir / "registry.txt");
        if (c.fullogfile) {
            ASSERT_TRUE(store.WriteString(kKey, "datafile", "fullogfile", c.fullogfile).ok());
        }
        // Runs after the value is stored, since it reads the setting once here and sets the flag
        // from it.
        InitLongLogSwitch(ConsoleSettings(store, kKey));
        CLogEntry("later");
        EXPECT_EQ(TestAppFlags(AppFlag::LongLog), c.longLog);
        EXPECT_EQ(ReadBytes(dir / "logfile.txt"), c.file);
    }
    // Both are process-wide and would otherwise carry over into tests that run later.
    ClearAppFlags(AppFlag::LongLog);
    LogFile::SetPath({});
}

} // namespace
