/*
 * Checks what ConsoleSettings hands out for a given registry store, which here is a text file in a
 * temporary folder. The usual path is to write raw values through RegistryStore, build
 * ConsoleSettings over that store and key, then compare its getters with the expected results.
 * Where a test is about what was saved, a second RegistryStore is opened on the same file, so the
 * answer comes from disk. The store instance path, the log file path, the application flags and
 * the clock are shared by the whole process, so they must be set before the code that uses them
 * runs.
 */
#include "console/core/ConsoleSettings.h"

#include "console/core/AppFlags.h"
#include "console/core/CLogEntry.h"
#include "console/core/LogFile.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using mor::win::RegistryStore;

namespace {

// These programs link the standalone role.
constexpr const char* kKey = "Morvest - 32-bit Korvane\\Mor3";

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder
// and no store file.
class ConsoleSettingsTest : public ::testing::Test {
protected:
    std::filesystem::path StoreFile() const { return m_dir / "registry.txt"; }

    ScopedTempDir m_dir;
};

// The instance path has to be set before the default constructor runs, because that constructor
// binds to RegistryStore::Instance().
TEST_F(ConsoleSettingsTest, TheStandaloneBuildKeepsItsSettingsUnderItsRegistryKey) {
    EXPECT_EQ(ConsoleSettings::ProfileKey(), kKey);
    RegistryStore::SetInstancePath(StoreFile());
    ConsoleSettings settings;
    EXPECT_EQ(&settings.Store(), &RegistryStore::Instance());
    ASSERT_TRUE(settings.WriteBackStartupValues().ok());
    // The fallback of 0 differs from the default of 3, so a 3 here can only have come from the
    // file.
    EXPECT_EQ(RegistryStore(StoreFile()).GetInt(kKey, "Settings", "macrodelay", 0), 3);
}

TEST_F(ConsoleSettingsTest, AnEmptyStoreGivesTheDefaults) {
    RegistryStore store(StoreFile());
    const ConsoleSettings s(store, kKey);
    struct IntCase {
        const char* name;
        int (ConsoleSettings::*get)() const;
        int expected;
    };
    // The two sleep rows read one stored value but fall back differently, to 1 and to 1000, so the
    // default belongs to the getter and not to the stored name.
    const IntCase ints[] = {
        {"Topbarheight", &ConsoleSettings::TopbarHeight, 79},
        {"PTArrowKeysSpeedUpdate", &ConsoleSettings::PTArrowKeysSpeedUpdate, 1},
        {"macrodelay", &ConsoleSettings::MacroDelay, 3},
        {"sleep of the serial thread", &ConsoleSettings::SerialIdleSleepMs, 1},
        {"sleep of the master build", &ConsoleSettings::MasterSerialOpenDelayMs, 1000},
        {"datedelay", &ConsoleSettings::DateDelayMs, 1500},
        {"download", &ConsoleSettings::Download, 0},
        {"linkisfine", &ConsoleSettings::LinkIsFine, 0},
        {"alarmdiag", &ConsoleSettings::AlarmDiag, 0},
        {"ClearAlarmTime", &ConsoleSettings::ClearAlarmTime, -1},
        {"movevideoonalarm", &ConsoleSettings::MoveVideoOnAlarm, 0},
        {"pauseblink", &ConsoleSettings::PauseBlink, 2},
        {"BrightnessRange", &ConsoleSettings::BrightnessRange, 63},
        {"VornInputs", &ConsoleSettings::VornInputs, 16},
        {"gridwidth", &ConsoleSettings::GridWidth, 4},
        {"UseOutsideCaptureDisplay", &ConsoleSettings::UseOutsideCaptureDisplay, 0},
        {"MaskDelay", &ConsoleSettings::MaskDelay, 0},
        {"StatusAlarm", &ConsoleSettings::StatusAlarm, 0},
        {"TestSitesMaps", &ConsoleSettings::TestSitesMaps, 0},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((s.*c.get)(), c.expected);
    }
    struct TextCase {
        const char* name;
        std::string (ConsoleSettings::*get)() const;
        const char* expected;
    };
    const TextCase texts[] = {
        {"datafile", &ConsoleSettings::DataFilePath, "c:\\korvan32\\data\\kor.2nd"},
        {"userfile", &ConsoleSettings::UserFilePath, "c:\\korvan32\\data\\kor.1st"},
        {"3rdfile", &ConsoleSettings::ThirdFilePath, "c:\\korvan32\\data\\kor.3rd"},
        {"resourcerelease", &ConsoleSettings::ResourceRelease, "resdll.dll"},
        {"graphics", &ConsoleSettings::GraphicsFolder, "c:\\korvan32\\graphics\\"},
        {"userlog", &ConsoleSettings::UserLogFolder, "c:\\korvan32\\users"},
        {"fullogfile", &ConsoleSettings::FullLogFile, ""},
        {"LargeFile", &ConsoleSettings::LargeFile, ""},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((s.*c.get)(), c.expected);
    }
}

// Section and value names match whatever their case: three spellings of the section and an
// upper-case TOPBARHEIGHT all reach the same settings.
TEST_F(ConsoleSettingsTest, SettingsAndLowerCaseSettingsAreOneSection) {
    RegistryStore store(StoreFile());
    ASSERT_TRUE(store.WriteInt(kKey, "settings", "TOPBARHEIGHT", 90).ok());
    ASSERT_TRUE(store.WriteInt(kKey, "Settings", "sleep", 7).ok());
    ASSERT_TRUE(store.WriteInt(kKey, "SETTINGS", "PauseBlink", 5).ok());
    const ConsoleSettings settings(store, kKey);
    EXPECT_EQ(settings.TopbarHeight(), 90);
    EXPECT_EQ(settings.SerialIdleSleepMs(), 7);
    // The single stored 7 replaces both defaults, 1 for the serial thread and 1000 for the master
    // build.
    EXPECT_EQ(settings.MasterSerialOpenDelayMs(), 7);
    EXPECT_EQ(settings.PauseBlink(), 5);
}

// A value that is present but empty counts as absent for these six entries.
TEST_F(ConsoleSettingsTest, EmptyDataFileValuesTakeTheirDefaults) {
    struct Case {
        const char* entry;
        std::string (ConsoleSettings::*get)() const;
        const char* fallback;
    };
    const Case cases[] = {
        {"datafile", &ConsoleSettings::DataFilePath, "c:\\korvan32\\data\\kor.2nd"},
        {"userfile", &ConsoleSettings::UserFilePath, "c:\\korvan32\\data\\kor.1st"},
        {"3rdfile", &ConsoleSettings::ThirdFilePath, "c:\\korvan32\\data\\kor.3rd"},
        {"resourcerelease", &ConsoleSettings::ResourceRelease, "resdll.dll"},
        {"graphics", &ConsoleSettings::GraphicsFolder, "c:\\korvan32\\graphics\\"},
        {"userlog", &ConsoleSettings::UserLogFolder, "c:\\korvan32\\users"},
    };
    RegistryStore store(StoreFile());
    // Built before anything is written, so the checks below pass only if the getters look in the
    // store at each call and keep no copy from construction.
    const ConsoleSettings settings(store, kKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_TRUE(store.WriteString(kKey, "datafile", c.entry, "").ok());
        EXPECT_EQ((settings.*c.get)(), c.fallback);
        // The other spelling of the section must overwrite the empty value just stored, not add a
        // second one beside it.
        ASSERT_TRUE(store.WriteString(kKey, "DataFile", c.entry, "d:\\site\\x").ok());
        EXPECT_EQ((settings.*c.get)(), "d:\\site\\x");
    }
}

TEST_F(ConsoleSettingsTest, StartUpWritesBackTheTwoValues) {
    struct Case {
        const char* name;
        std::optional<int> speed;
        std::optional<int> delay;
        int speedAfter;
        int delayAfter;
    };
    // The second row stores a speed of 0 where the default is 1: it must stay 0, so write-back has
    // to go by whether the value exists, not by whether it is zero.
    const Case cases[] = {
        {"both absent", std::nullopt, std::nullopt, 1, 3},
        {"existing values stay", 0, 5, 0, 5},
        {"macrodelay absent", 2, std::nullopt, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        {
            // The inner scope ends this store before the file is opened again below.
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
        ASSERT_TRUE(again.HasValue(kKey, "Settings", "PTArrowKeysSpeedUpdate"));
        ASSERT_TRUE(again.HasValue(kKey, "Settings", "macrodelay"));
        // No row expects -9, so a value that could not be read as a number would show up as a
        // mismatch.
        EXPECT_EQ(again.GetInt(kKey, "Settings", "PTArrowKeysSpeedUpdate", -9), c.speedAfter);
        EXPECT_EQ(again.GetInt(kKey, "Settings", "macrodelay", -9), c.delayAfter);
    }
}

TEST_F(ConsoleSettingsTest, ADamagedStoreFileGivesTheDefaultsWithoutACrash) {
    // The explicit length keeps the embedded zero bytes, at which a plain C string would end. The
    // literal is split after \x7f because the E of ELF would otherwise be read as another hex
    // digit. The later lines look more like entries: one stops after its type with no value, one
    // is only tabs, and one holds \xZZ, which has no hex digits.
    const std::string junk = std::string("\x7f"
                                         "ELF\x02\x01\x01\x00\x00\x00 not a store",
                                         23) +
                             "\nMorvest - 32-bit Korvane\\Mor3\tSettings\tTopbarheight\tint\n" +
                             "\t\t\t\t\t\t\n\\x\tSettings\tmacrodelay\tstr\t\\xZZ\n";
    WriteBytes(StoreFile(), junk);
    std::vector<std::string> warnings;
    // Installed before the store is opened, so a warning raised while loading is caught too.
    mor::win::ScopedWarningHandler handler(
        [&](std::string_view text) { warnings.emplace_back(text); });
    RegistryStore store(StoreFile());
    const ConsoleSettings settings(store, kKey);
    EXPECT_EQ(settings.TopbarHeight(), 79);
    EXPECT_EQ(settings.MacroDelay(), 3);
    EXPECT_EQ(settings.DataFilePath(), "c:\\korvan32\\data\\kor.2nd");
    // Several lines are bad, yet one warning stands for the whole file.
    EXPECT_EQ(warnings.size(), 1u);
    // Opening and reading must leave the damaged file byte for byte as it was.
    EXPECT_EQ(ReadBytes(StoreFile()), junk);
}

TEST_F(ConsoleSettingsTest, TheLongLogSwitchFollowsFullogfileAtStart) {
    struct Case {
        const char* name;
        const char* fullogfile; // nullptr: absent
        const char* file;
        bool longLog;
    };
    // The switch line is logged in either state, but the later entry reaches the file only when
    // the switch is on. The match is exact: "yes" leaves it off.
    const Case cases[] = {
        {"absent", nullptr, "Apr 18 14:05:09 Disabling longlogfile\r\n", false},
        {"Yes", "Yes", "Apr 18 14:05:09 Enabling longlogfile\r\nApr 18 14:05:09 later\r\n", true},
        {"only Yes counts", "yes", "Apr 18 14:05:09 Disabling longlogfile\r\n", false},
        {"No", "No", "Apr 18 14:05:09 Disabling longlogfile\r\n", false},
    };
    // A fixed time lets the expected log text spell out its stamps: 18 April, 14:05:09 gives "Apr
    // 18 14:05:09".
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2024, 4, 18, 14, 5, 9));
    mor::win::ScopedClock scope(clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        LogFile::SetPath(dir / "logfile.txt");
        // The flag outlives a row, so it is cleared to keep the "Yes" row from deciding the next
        // one.
        ClearAppFlags(AppFlag::LongLog);
        RegistryStore store(dir / "registry.txt");
        if (c.fullogfile) {
            ASSERT_TRUE(store.WriteString(kKey, "datafile", "fullogfile", c.fullogfile).ok());
        }
        // The log path must already be set, since this call writes the first line of the log.
        InitLongLogSwitch(ConsoleSettings(store, kKey));
        CLogEntry("later");
        EXPECT_EQ(TestAppFlags(AppFlag::LongLog), c.longLog);
        EXPECT_EQ(ReadBytes(dir / "logfile.txt"), c.file);
    }
    // Puts the shared flag and log path back, as the last row's folder is gone by now.
    ClearAppFlags(AppFlag::LongLog);
    LogFile::SetPath({});
}

} // namespace
