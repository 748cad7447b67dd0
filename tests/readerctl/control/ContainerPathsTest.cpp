// A container's file names hold accented letters, and names on disk are UTF-8: the control made
// by its class factory, driven by control-host's script runner, opens and plays the recordings
// other programs named (and an earlier build named in 1252), writes its clip and its data
// folder's files under their UTF-8 names. Each is checked against the folder's own listing.

#include "readerctl/control/LiveUnit.h"
#include "readerctl/control/ScriptedControlTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using readerctltest::Hex;
using readerctltest::kCreateControl;
using readerctltest::LiveUnit;

// The sample recording's first till text, shown as it plays.
constexpr const char* kPlayed = "event v.GenericStringCommand(4, \"Cam 2:> TILL 1  SALE 0.00";

class ContainerPathsTest : public readerctltest::ScriptedControlTest {};

// OpenFile of a recording named by cp (UTF-8), by an earlier build (1252 bytes), with the
// unassigned byte 81 and in other case: the very file the listing holds opens and plays.
TEST_F(ContainerPathsTest, OpenFilePlaysARecordingWhoeverNamedIt) {
    struct Case {
        const char* what;
        std::string onDisk;  // below the drive c:, as the file system holds it
        std::string written; // the container's UTF-8
    };
    const Case cases[] = {
        {"named by cp", "rec/caf\xC3\xA9.raw", "c:\\rec\\caf\u00E9.raw"},
        {"in capitals", "rec/caf\xC3\xA9.raw", "C:\\REC\\CAF\u00C9.RAW"},
        {"an earlier build's 1252 name", "old/Zo\xEB.raw", "c:\\old\\Zo\u00EB.raw"},
        {"an earlier build's folder",
         "s\xE9"
         "cu/users/a.raw",
         "c:\\S\u00C9CU\\users\\a.raw"},
        {"the byte 81", "rec/a\xC2\x81.raw", "c:\\rec\\a\u0081.raw"},
    };
    const fs::path sample = readerctltest::WriteSampleRecording(root.path() / "sample");
    ASSERT_EQ(Run(kCreateControl), 0) << Joined();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = root.path() / "c" / c.onDisk;
        fs::create_directories(file.parent_path());
        fs::copy_file(sample, file, fs::copy_options::overwrite_existing);
        const std::vector<std::string> listed = NamesOnDisk(file.parent_path());
        ASSERT_NE(std::find(listed.begin(), listed.end(), file.filename().string()), listed.end());
        m_lines.clear();
        EXPECT_EQ(Run("call v OpenFile \"" + c.written + "\"\ncall v Play\n"), 0) << Joined();
        EXPECT_TRUE(Heard("v.OpenFile(\"" + c.written + "\") = 0")) << Joined();
        EXPECT_TRUE(WaitFor([&] { return HeardStart(kPlayed); })) << Joined();
        EXPECT_EQ(Run("call v Stop_Play\n"), 0);
    }
}

// The data folder named with accented letters: the settings the control saves there lie in the
// folder of its UTF-8 name, or in the folder an earlier build made in 1252.
TEST_F(ContainerPathsTest, TheDataFolderIsTheOneOnDiskUnderItsUtf8Name) {
    struct Case {
        const char* what;
        std::string written;
        std::string onDisk; // made before, as the file system holds it
    };
    const Case cases[] = {
        {"sécu", "c:\\s\u00E9cu\\data",
         "s\xC3\xA9"
         "cu/data"},
        {"an earlier build's Zoë", "c:\\ZO\u00CB\\data", "Zo\xEB/data"},
        {"the bytes 81 and 9D", "c:\\a\u0081b\u009D",
         "a\xC2\x81"
         "b\xC2\x9D"},
    };
    ASSERT_EQ(Run(kCreateControl), 0) << Joined();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root.path() / "c" / c.onDisk;
        fs::create_directories(folder);
        m_lines.clear();
        EXPECT_EQ(Run("call v CustomWithString 0 | 0 | 0 | \"" + c.written +
                      "\"\n"
                      "call v Custom 112 | 0 | 0\n"),
                  0)
            << Joined();
        EXPECT_EQ(NamesOnDisk(folder), std::vector<std::string>{"defstr.dat"}) << Joined();
    }
    EXPECT_EQ(NamesOnDisk(root.path() / "c").size(), std::size(cases)) << "no folder made beside";
}

// A clip of a live unit exported to "c:\rec\Zoë.60D" lies on disk as 5A 6F C3 AB 2E 36 30 44,
// and opens again by its name in capitals.
TEST_F(ContainerPathsTest, AClipIsWrittenUnderItsUtf8NameAndOpensAgain) {
    const fs::path folder = root.path() / "unit";
    const std::string sample = readerctltest::WriteSampleRecording(folder).string();
    LiveUnit unit(folder, {"--live", sample, "--recording", sample, "--disk-map", "--connect-reply",
                           "01 00 00 41"});
    ASSERT_NE(unit.Port(), 0);
    fs::create_directories(root.path() / "c" / "rec");
    ASSERT_EQ(Run(std::string(kCreateControl) + "call v Connect \"127.0.0.1\" | " +
                  std::to_string(unit.Port()) +
                  "\ncall v Custom 125 | 1 | 0\n"
                  "call v Enter_Playback_Mode\n"),
              0)
        << Joined();
    ASSERT_TRUE(WaitFor([&] { return Heard("event v.New2MBBlockLoaded(0, 0, 2)"); }))
        << Joined() << unit.Log().substr(0, 4000);
    EXPECT_EQ(Run("call v Open_Record_File_60D \"c:\\rec\\Zo\u00EB.60D\" | False\n"
                  "call v Start_Recording_60D 1 | False\n"),
              0)
        << Joined();
    EXPECT_TRUE(Heard("v.Open_Record_File_60D(\"c:\\rec\\Zo\u00EB.60D\", False) = 0")) << Joined();
    ASSERT_TRUE(WaitFor([&] { return HeardStart("event v.RecordingStopped60D("); })) << Joined();

    const std::vector<std::string> listed = NamesOnDisk(root.path() / "c" / "rec");
    ASSERT_EQ(listed.size(), 1u) << Joined();
    EXPECT_EQ(Hex(listed[0]), "5A 6F C3 AB 2E 36 30 44");

    m_lines.clear();
    EXPECT_EQ(Run("call v Disconnect\n"
                  "call v OpenFile \"C:\\REC\\ZO\u00CB.60D\"\n"),
              0)
        << Joined();
    EXPECT_TRUE(Heard("v.OpenFile(\"C:\\REC\\ZO\u00CB.60D\") = 0")) << Joined();
}

} // namespace
