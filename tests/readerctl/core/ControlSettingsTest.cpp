// The control's settings from hand-written "bwval.dat" and "defstr.dat" files and registry
// values: every key's range, the edge cases of the line format, damaged records.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbSettings.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlSettings.h"

#include <gtest/gtest.h>

using namespace mor::readerctl;

namespace {

// Checks how the settings are filled from two files and the registry, and what is reported, shown
// to the user or written back. The tests put files into a drive tree under root, call Load and
// compare the public fields, while onReport collects the commands sent and prompts the messages
// shown. One settings object lives through a whole test, so a second Load runs over the values of
// the first and reports pile up until cleared. A refused string record does not stop Load, but a
// registry value that is not a number does.
class ControlSettingsTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        mor::afx::test::EnsureQtApp();
        settings.DataFolder = "c:\\data";
        settings.onReport = [this](int16_t command, const std::string& str, int32_t v1, int32_t v2,
                                   int32_t v3) {
            reports.push_back({command, str, v1, v2, v3});
        };
    }
    // Loads again into the same object, so a key missing from the new text must fall back to its
    // default and not keep the value of the previous load. The result is a copy.
    BandwidthSettings LoadFrom(const std::string& bwval) {
        WriteBytes(DataFolder() / "bwval.dat", bwval);
        settings.Load();
        return settings.Bandwidth;
    }
    struct Report {
        int16_t command;
        std::string str;
        int32_t v1, v2, v3;
        // Lets EXPECT_EQ compare whole lists of reports, order included. The lambda in SetUp fills
        // the members by position, so their order has to match it.
        bool operator==(const Report&) const = default;
    };
    ControlSettings settings;
    std::vector<Report> reports;
    mor::afx::ScriptedPrompts prompts;
};

TEST_F(ControlSettingsTest, NoFileGivesEveryDefault) {
    DataFolder();
    settings.Load();
    const BandwidthSettings& b = settings.Bandwidth;
    EXPECT_EQ(b.EngineBaseInterval, 5);
    EXPECT_EQ(b.ConnectionTimeout, 5);
    EXPECT_EQ(b.ConnectionRequestTimeout, 3);
    EXPECT_EQ(b.SendMenuBlockNumber60, 0);
    EXPECT_EQ(b.MenuBlockTimerInterval, 100);
    EXPECT_EQ(b.SecurityDbPath, "c:\\data\\VMSecurity.mdb");
    EXPECT_FALSE(b.ShowRq9Menus || b.EnableProductionMenus || b.ShowRq8 || b.GenericOem);
    EXPECT_EQ(b.RawAudioBytesMin, 4000);
    EXPECT_EQ(b.RawAudioBytesMax, 9000);
    EXPECT_EQ(b.AudioBuffersMin, 6);
    EXPECT_EQ(b.AudioBuffersMax, 10);
    EXPECT_EQ(b.AudioWindowWidth, 10000);
    EXPECT_EQ(b.AlarmListenPort, 1027);
    EXPECT_EQ(b.BandwidthChunkDelay, 0);
    EXPECT_EQ(b.BandwidthChunkSize, 50);
    EXPECT_EQ(settings.Strings.SaveFolder, "c:\\data");
    EXPECT_EQ(settings.Strings.SecondFolder, "c:\\data");
    EXPECT_EQ(settings.Registry.EventFileName, "rq9.rqb");
    EXPECT_EQ(settings.Registry.EventFilePath, "c:\\data");
    EXPECT_EQ(settings.Registry.ActionFileName, "c:\\data\\actions.txt");
    EXPECT_EQ(settings.Registry.AutoRecord, 1);
    EXPECT_EQ(settings.Registry.PageLayout, 1);
    EXPECT_EQ(settings.Registry.AddrBook, 0);
    // Both commands go out, in this order, even when there is no file to read.
    EXPECT_EQ(reports, (std::vector<Report>{{6, "", 0, 0, 0}, {7, "", 0, 0, 0}}));
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(ControlSettingsTest, LinesAndRangesOfBwval) {
    struct Case {
        const char* name;
        std::string file;
        std::function<int32_t(const BandwidthSettings&)> field;
        int32_t expected;
    };
    // Both accepted limits fit 25,000 / limit - 45: 250 gives 100 - 45 = 55, and 1 gives 24,955.
    auto engine = [](const BandwidthSettings& b) { return b.EngineBaseInterval; };
    auto port = [](const BandwidthSettings& b) { return b.AlarmListenPort; };
    // Also read by the 16-bit case, where the bad key is another one: 40000 is above 32,767, and
    // that failure undoes the 30 already read. A port of 40000 is kept, so the two keys differ in
    // width.
    auto timeout = [](const BandwidthSettings& b) { return b.ConnectionTimeout; };
    auto menu = [](const BandwidthSettings& b) { return b.MenuBlockTimerInterval; };
    auto rawMax = [](const BandwidthSettings& b) { return b.RawAudioBytesMax; };
    auto send60 = [](const BandwidthSettings& b) { return b.SendMenuBlockNumber60; };
    auto chunk = [](const BandwidthSettings& b) { return b.BandwidthChunkSize; };
    // A number outside its range gives the default and is not moved to the nearest bound: port
    // 70000 becomes 1027. A carriage return alone ends a line, a line feed alone does not, so
    // "X=1" and the key after it form one line with two equals signs, which is skipped.
    const Case cases[] = {
        {"lower-case key with spaces", "  bandwidthlimit  =250\r\n", engine, 55},
        {"limit 1", "BANDWIDTHLIMIT=1\r\n", engine, 24955},
        {"limit 0 is out of range", "BANDWIDTHLIMIT=0\r\n", engine, 5},
        {"limit 900 is out of range", "BANDWIDTHLIMIT=900\r\n", engine, 5},
        {"port 80 too low", "ALARM_LISTEN_PORT=80\r\n", port, 1027},
        {"port 40000 kept past 16 bits", "ALARM_LISTEN_PORT=40000\r\n", port, 40000},
        {"port 70000 too high", "ALARM_LISTEN_PORT=70000\r\n", port, 1027},
        {"letters give the default", "CONNECTIONTIMEOUT=abc\r\n", timeout, 5},
        {"in range", "CONNECTIONTIMEOUT=30\r\n", timeout, 30},
        {"first line wins", "CONNECTIONTIMEOUT=20\r\nCONNECTIONTIMEOUT=40\r\n", timeout, 20},
        {"cr-only lines", "CONNECTIONTIMEOUT=20\rMENUBLOCKTIMERINTERVAL=500\r", menu, 500},
        {"lone line feed joins lines", "X=1\nMENUBLOCKTIMERINTERVAL=500\r\n", menu, 100},
        {"half rounds to even", "MENUBLOCKTIMERINTERVAL=100.5\r\n", menu, 100},
        {"2.5 is 2, below the range", "CONNECTIONTIMEOUT=2.5\r\n", timeout, 5},
        {"two equals signs skip the line", "MENUBLOCKTIMERINTERVAL=5=0\r\n", menu, 100},
        {"maximum below the minimum", "RAW_AUDIO_BYTES_MIN=8000\r\nRAW_AUDIO_BYTES_MAX=7000\r\n",
         rawMax, 9000},
        {"negative flag stores 1", "SENDMENUBLOCKNUMBER60=-3\r\n", send60, 1},
        {"value spaces allowed", "BANDWIDTH_CHUNK_SIZE= 70 \r\n", chunk, 70},
        {"past 32 bits gives that key's default", "BANDWIDTH_CHUNK_SIZE=99999999999\r\n", chunk,
         50},
        {"past 16 bits resets every key", "CONNECTIONTIMEOUT=30\r\nBANDWIDTHLIMIT=40000\r\n",
         timeout, 5},
        {"empty file", "", timeout, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.field(LoadFrom(c.file)), c.expected);
    }
    // Bad values are replaced by defaults without a message to the user.
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(ControlSettingsTest, SecurityPathAndReports) {
    LoadFrom("SECURITY_DB_PATH_AND_FILENAME=d:\\sec\\vm.mdb\r\n");
    EXPECT_EQ(settings.Bandwidth.SecurityDbPath, "d:\\sec\\vm.mdb");
    // An empty value counts as no path, so the default inside the data folder comes back.
    LoadFrom("SECURITY_DB_PATH_AND_FILENAME=\r\n");
    EXPECT_EQ(settings.Bandwidth.SecurityDbPath, "c:\\data\\VMSecurity.mdb");
    // The second equals sign drops the whole line, so a path that contains one cannot be given
    // here.
    LoadFrom("SECURITY_DB_PATH_AND_FILENAME=d:\\a=b.mdb\r\n");
    EXPECT_EQ(settings.Bandwidth.SecurityDbPath, "c:\\data\\VMSecurity.mdb");

    // The recorders allowed to call the alarm monitor; none listed lets any call.
    LoadFrom("ALARM_CALLERS= 10.0.0.5, 10.0.0.6 10.0.0.7\r\n");
    // Commas, spaces or both together separate the entries, and a comma followed by a space leaves
    // no empty entry between them.
    EXPECT_EQ(settings.Bandwidth.AlarmCallers,
              (std::vector<std::string>{"10.0.0.5", "10.0.0.6", "10.0.0.7"}));
    LoadFrom("ALARM_LISTEN_PORT=2000\r\n");
    // The list follows the latest load: a file without the key empties it, and the three callers
    // from before are gone.
    EXPECT_TRUE(settings.Bandwidth.AlarmCallers.empty());
    EXPECT_TRUE(settings.Bandwidth.Rq9Callers.empty());
    // The mobile units allowed to call, in the same form.
    LoadFrom("RQ9_CALLERS=10.0.0.8,10.0.0.9\r\n");
    EXPECT_EQ(settings.Bandwidth.Rq9Callers, (std::vector<std::string>{"10.0.0.8", "10.0.0.9"}));

    int listeners = 0;
    // The two callbacks add 1 and 10, so a total of 11 means one call of each; a second call of
    // either would give 12 or 21.
    settings.createBroadcastListener = [&] { ++listeners; };
    settings.createCallListener = [&] { listeners += 10; };
    // Each load above sent its own reports, which would otherwise stand before the two compared
    // here.
    reports.clear();
    LoadFrom("SHOW_RQ9_MENUS=1\r\nSHOW_RQ8=5\r\nENABLE_PRODUCTION_MENUS=1\r\nGENERIC_OEM=1\r\n");
    // With the four flags set, the same two commands carry "RQ8" and nonzero values where a load
    // without files sends an empty string and zeros.
    EXPECT_EQ(reports, (std::vector<Report>{{6, "RQ8", -1, 1, -1}, {7, "", -1, 0, 0}}));
    EXPECT_EQ(listeners, 11);
}

TEST_F(ControlSettingsTest, DefaultStringsRoundTripAndDamagedRecordsAreRefused) {
    auto defstr = DataFolder() / "defstr.dat";
    settings.Load();
    // No file exists yet, so this writes the defaults, with the data folder in both folder
    // strings.
    settings.Save();
    // Two counted strings of "c:\data", then eleven empty ones, zero-filled to 2000 bytes.
    std::string expected = std::string("\x07\x00", 2) + "c:\\data" + std::string("\x07\x00", 2) +
                           "c:\\data" + std::string(22, '\0');
    // A string is a 16-bit count, low byte first, then its bytes without a terminator. Two of 2 +
    // 7 bytes and eleven bare counts take 18 + 22 = 40 bytes; zeros fill the rest.
    expected.resize(2000, '\0');
    EXPECT_EQ(ReadBytes(defstr), expected);

    // Written by hand: SaveFolder "e:\snaps", SecondFolder "x", Spare 0 "s0", the rest empty.
    std::string record = std::string("\x08\x00", 2) + "e:\\snaps" + std::string("\x01\x00", 2) +
                         "x" + std::string("\x02\x00", 2) + "s0" + std::string(20, '\0');
    // This record is only 37 bytes long (10 + 3 + 4 + 20). A file shorter than 2000 bytes is
    // accepted as long as the counted strings fit.
    WriteBytes(defstr, record);
    settings.Load();
    EXPECT_EQ(settings.Strings.SaveFolder, "e:\\snaps");
    EXPECT_EQ(settings.Strings.SecondFolder, "x");
    EXPECT_EQ(settings.Strings.Spare[0], "s0");

    // count 0x7FFF for SaveFolder, but the record holds 2000 bytes
    std::string damaged = std::string("\xFF\x7F", 2) + "e:\\other";
    damaged.resize(2000, '\0');
    // The text after byte 2000 lies outside the record; the comparison at the end shows that it is
    // still there after the failed load.
    WriteBytes(defstr, damaged + "BANDWIDTHLIMIT");
    WriteBytes(DataFolder() / "bwval.dat", "ALARM_LISTEN_PORT=2000\r\n");
    std::vector<std::string> warnings;
    // Collects warnings until the end of the test; the refused record must leave exactly one,
    // besides the message to the user.
    mor::win::ScopedWarningHandler collect([&](std::string_view w) { warnings.emplace_back(w); });
    // The two loads before this one have already reported, so the list is emptied to count this
    // load alone.
    reports.clear();
    settings.Load();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, "Error: 59 Bad record length");
    EXPECT_EQ(settings.Strings.SaveFolder, "c:\\data"); // as when the file is missing
    EXPECT_EQ(settings.Strings.Spare[0], "");
    // Loading went on past the record.
    EXPECT_EQ(settings.Bandwidth.AlarmListenPort, 2000);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(warnings.size(), 1u);
    // The damaged file is left as it was.
    EXPECT_EQ(ReadBytes(defstr), damaged + "BANDWIDTHLIMIT");
}

TEST_F(ControlSettingsTest, StringsTooLongForTheRecordAreNotSaved) {
    auto defstr = DataFolder() / "defstr.dat";
    settings.Load();
    settings.Save();
    std::string before = ReadBytes(defstr);
    // The long string takes 1,992 bytes with its count, the other twelve counts 24 and the two
    // folders 14: 2,030 in all, more than the 2,000 of the record.
    settings.Strings.Spare[3] = std::string(1990, 'x');
    settings.Save();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, "Error: 59 Bad record length");
    // The earlier file survives whole; no part of the oversized record reaches it.
    EXPECT_EQ(ReadBytes(defstr), before);
}

TEST_F(ControlSettingsTest, RegistryTextThatIsNoNumberStopsTheLoad) {
    DataFolder();
    // Settings are stored as text and turned into numbers when read, which is where "two" fails.
    ASSERT_TRUE(mor::vb::SaveSetting("Vidmora", "RQConfig", "PageLayout", "two"));
    ASSERT_TRUE(mor::vb::SaveSetting("Vidmora", "RQConfig", "EventFileName", "ev.rqb"));
    settings.Load();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, "Error: 13 Type mismatch");
    EXPECT_EQ(settings.Registry.EventFileName, "ev.rqb"); // read before the failure
    EXPECT_EQ(settings.Registry.AutoRecord, 1);
    EXPECT_TRUE(reports.empty()); // the remaining steps are skipped
}

TEST_F(ControlSettingsTest, WithoutADataFolderNothingIsReadOrWritten) {
    std::filesystem::create_directories(root / "c");
    // The file lies in the drive's root, where a path made from an empty folder name and
    // "\bwval.dat" would lead. Its 30 must not turn up in the settings.
    WriteBytes(root / "c" / "bwval.dat", "CONNECTIONTIMEOUT=30\r\n");
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler collect([&](std::string_view w) { warnings.emplace_back(w); });
    settings.DataFolder.clear();
    settings.Load();
    settings.Save();
    // Zero and not the default 5: Load gives up before it hands out defaults.
    EXPECT_EQ(settings.Bandwidth.ConnectionTimeout, 0);
    EXPECT_FALSE(std::filesystem::exists(root / "c" / "defstr.dat"));
    EXPECT_TRUE(reports.empty());
    // One warning from Load and one from Save.
    EXPECT_EQ(warnings.size(), 2u);
}

} // namespace
