// The download sent to the simulated interface unit over a pseudo-terminal: what ends up in
// the unit's memory images, and what the operator is told when the unit answers wrong or not
// at all.
#include "InterfaceUnitProcess.h"
#include "win/ScopedTempDir.h"

#include "console/devices/SwitcherDownloadRecords.h"
#include "console/devices/SwitcherDownloader.h"
#include "console/site/CSwitcher.h"
#include "platform/win/Event.h"
#include "platform/win/SerialPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace mor::devices;
using mor::win::SerialPort;

class RecordingObserver : public DownloadObserver {
public:
    void OnStatus(const std::string& text) override {
        statuses.push_back(text);
        OnStatusCounted(text);
    }
    void OnProgress(int percent) override { progress.push_back(percent); }
    void OnError(const std::string& text) override { errors.push_back(text); }
    void OnKeepAlive() override { ++keepAlives; }
    // Each status with the keep-alives sent before it.
    void OnStatusCounted(const std::string& text) { counted.emplace_back(text, keepAlives); }
    int keepAlives = 0;
    std::vector<std::pair<std::string, int>> counted;
    std::vector<std::string> statuses;
    std::vector<int> progress;
    std::vector<std::string> errors;
};

std::vector<uint8_t> ReadImage(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets `bytes` from `address` on in a hand-written image.
void Put(std::vector<uint8_t>& image, size_t address, std::vector<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<long>(address));
}

CMapStringToString TourOf(const std::vector<std::string>& cameras) {
    CMapStringToString tour;
    for (size_t i = 0; i < cameras.size(); ++i) {
        tour.SetAt(std::to_string(i + 1), cameras[i]);
    }
    return tour;
}

// Monitor 1: cameras 2 and 5 have sites, camera 5 is number 7 and disarmed, one tour.
DownloadPlan::Monitor FirstMonitor() {
    CSwitcher sw;
    sw.SetWord1(0);
    sw.SetWord2(3);
    sw.SetWord3(4);
    sw.SetWord(1, 0);
    sw.SetWord(2, 2);
    sw.m_Map5.SetAt("5", "7\tDisarmed");
    sw.m_Map1 = TourOf({"5", "6", "300"});
    bool hasSite[6] = {false, false, true, false, false, true};
    return {0, BuildSwitcherRecords(sw, hasSite)};
}

class SwitcherDownloadUnit : public ::testing::Test {
protected:
    void TearDown() override { StopUnit(); }

    void StartUnit(const std::vector<std::string>& script = {}) {
        StopUnit();
        // A new name each time: the last unit's link may still be there.
        const std::string link = (m_dir / ("unit" + std::to_string(++m_starts))).string();
        std::vector<std::string> args = {"--pty",
                                         "--link",
                                         link,
                                         "--record",
                                         RecordPath(),
                                         "--memory",
                                         m_dir.path().string(),
                                         "--test-frames",
                                         "0"};
        // A script file runs before the unit answers, so a failure set for the Nth answer
        // cannot come late.
        if (!script.empty()) {
            const std::string scriptPath =
                (m_dir / ("script" + std::to_string(m_starts) + ".txt")).string();
            std::ofstream file(scriptPath);
            for (const std::string& line : script) {
                file << line << "\n";
            }
            file.close();
            args.push_back("--script");
            args.push_back(scriptPath);
        }
        std::string message;
        ASSERT_TRUE(m_unit.Start(args, message, (m_dir / "unit-output.txt").string())) << message;
        ASSERT_TRUE(WaitForPath(link, 10s));
        auto port = SerialPort::Open(link);
        ASSERT_TRUE(port.ok()) << port.error().message;
        m_port = std::move(port.value());
        ASSERT_TRUE(m_port.Configure({9600}).ok());
    }

    void StopUnit() {
        m_port.Close();
        m_unit.CloseInput();
        m_unit.Wait(5000ms);
    }

    mor::Result<void> Run(const DownloadPlan& plan,
                          DownloadWaits waits = DownloadWaits::WithoutPauses(3000)) {
        SwitcherDownloader downloader(
            m_port, m_stop, m_observer, [this](std::string_view bytes) { m_frameBytes += bytes; },
            waits);
        return downloader.SystemDownload(plan);
    }

    // For a download meant to fail: each answer still has the whole wait, as a slow run can
    // make any answer late and end the download before the point a case means; a silent
    // handshake costs two waits instead of six.
    static DownloadWaits FailingWaits() {
        DownloadWaits waits = DownloadWaits::WithoutPauses(3000);
        waits.handshakeTries = 2;
        return waits;
    }

    std::string RecordPath() const { return (m_dir / "record.txt").string(); }
    std::string Record() const {
        std::ifstream in(RecordPath());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    ScopedTempDir m_dir;
    InterfaceUnitProcess m_unit;
    SerialPort m_port;
    mor::win::CEvent m_stop{mor::win::EventReset::Manual};
    RecordingObserver m_observer;
    std::string m_frameBytes;
    int m_starts = 0;
};

TEST_F(SwitcherDownloadUnit, CameraTitlesOnlyFillTheirSlotsAndNoMore) {
    StartUnit();
    DownloadPlan plan;
    plan.titles = true;
    plan.cameraCount = 4;
    // Camera 2 has no site: its slot must stay as it was although camera 1's title is long.
    plan.titleRecords = {{0, BuildTitleRecord(0, "TOWER").value()},
                         {1, BuildTitleRecord(1, "ABCDEFGHIJKLMNOPQRST").value()},
                         {3, BuildTitleRecord(3, "").value()}};
    ASSERT_TRUE(Run(plan).ok());

    std::vector<uint8_t> expected(0x2000, 0);
    Put(expected, 0, {0xA2, 'T', 'O', 'W', 'E', 'R', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
    Put(expected, 14, {0xA2, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'});
    Put(expected, 42, {0xA2});
    EXPECT_EQ(ReadImage(m_dir / "titles.bin"), expected);
    EXPECT_TRUE(m_observer.errors.empty());
    EXPECT_EQ(m_observer.statuses.front(), "Downloading universal data...");
    EXPECT_EQ(m_observer.statuses.back(), "Done");
    EXPECT_NE(std::find(m_observer.statuses.begin(), m_observer.statuses.end(),
                        "Downloading Camera 3. Please wait."),
              m_observer.statuses.end());
    EXPECT_EQ(Record().find("bad-checksum"), std::string::npos);
}

TEST_F(SwitcherDownloadUnit, SwitchersOnlyForTwoMonitors) {
    StartUnit();
    CSwitcher other;
    other.SetWord1(2); // number display off: 3
    other.SetWord4(1);
    bool hasSite[6] = {false, false, true, false, false, true};
    DownloadPlan plan;
    plan.switchers = true;
    plan.monitorCount = 4;
    plan.monitors = {FirstMonitor(), {3, BuildSwitcherRecords(other, hasSite)}};
    ASSERT_TRUE(Run(plan).ok());

    std::vector<uint8_t> first(0x2000, 0);
    first[14 * 2] = 0xA2;
    first[14 * 5] = 0x87; // number 7, disarmed
    Put(first, 0x1C40, {3, 1, 0, 0x80, 1, 3, 2});
    Put(first, 0x1EBC, {0x07, 0, 0, 0, 0, 0, 0, 0});
    Put(first, 0x1EDC, {3, 5, 6, 0x2C, 0, 0, 0, 0, 0, 0x04});
    EXPECT_EQ(ReadImage(m_dir / "monitor-00.bin"), first);

    std::vector<uint8_t> fourth(0x2000, 0);
    fourth[14 * 2] = 0xA2;
    fourth[14 * 5] = 0xA2;
    Put(fourth, 0x1C40, {0, 3, 0, 0x82, 0, 10, 0});
    EXPECT_EQ(ReadImage(m_dir / "monitor-03.bin"), fourth);

    EXPECT_TRUE(m_observer.errors.empty());
    const std::vector<std::string> statuses = {
        "Downloading switcher(s)...",
        "Downloading data for switcher 01. Please wait.",
        "Downloading data for switcher 04. Please wait.",
        "Done with the addressed switcher download.",
        "Done",
    };
    EXPECT_EQ(m_observer.statuses, statuses);
}

TEST_F(SwitcherDownloadUnit, WrongAnswersAndSilenceEndTheDownload) {
    // Monitor 1 sends 152 record characters, then the 12 of the end record (answers
    // 153-164) and the extra answer 165. The title of TOWER is 38 characters: its end record
    // takes answers 39-50 and 51.
    struct Case {
        const char* name;
        bool titles;
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"wrong answer in a record", false, "fail wrong 10", "Error 51"},
        {"silence in a record", false, "fail silent 152", "Error 51"},
        {"wrong answer in the end record", false, "fail wrong 153", "Error 51a"},
        {"silence in the end record", false, "fail silent 164", "Error 51a"},
        {"no extra answer after the end record", false, "fail silent 165", "Error 51b"},
        {"wrong extra answer", false, "fail wrong 165", "Error 51b"},
        {"wrong answer in the titles' end", true, "fail wrong 39",
         "Error 51c, SystemDownLoad, Wrong Return"},
        {"no extra answer after the titles' end", true, "fail silent 51", "Error 51d"},
        {"silent unit at the handshake", true, "silence on", "Error 55, Unsuccesful IniDownLoad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartUnit({c.script});
        m_observer = {};
        DownloadPlan plan;
        plan.cameraCount = 1;
        plan.monitorCount = 1;
        if (c.titles) {
            plan.titles = true;
            plan.titleRecords = {{0, BuildTitleRecord(0, "TOWER").value()}};
        } else {
            plan.switchers = true;
            plan.monitors = {FirstMonitor()};
        }
        auto done = Run(plan, FailingWaits());
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error().message, c.error);
        EXPECT_EQ(m_observer.errors, std::vector<std::string>{c.error});
        EXPECT_EQ(std::find(m_observer.statuses.begin(), m_observer.statuses.end(), "Done"),
                  m_observer.statuses.end());
    }
}

// A slave's master hears from it at the end of each handshake, after the twelve characters of
// each end record and after each receiver command, so a long download does not get the slave
// dropped.
TEST_F(SwitcherDownloadUnit, KeepAlivesGoOutAtTheEndOfEachHandshakeEndRecordAndReceiverCommand) {
    StartUnit();
    CSwitcher other;
    bool hasSite[6] = {false, false, true, false, false, true};
    DownloadPlan plan;
    plan.titles = plan.switchers = plan.receivers = true;
    plan.cameraCount = 6;
    plan.monitorCount = 2;
    plan.titleRecords = {{2, BuildTitleRecord(2, "TOWER").value()}};
    plan.monitors = {FirstMonitor(), {1, BuildSwitcherRecords(other, hasSite)}};
    for (int camera : {3, 5}) {
        plan.receiverCommands.push_back({camera, BuildReceiverCommands(camera, {}).value()});
    }
    ASSERT_TRUE(Run(plan).ok());
    EXPECT_TRUE(m_observer.errors.empty());

    const std::vector<std::pair<std::string, int>> expected = {
        {"Downloading universal data...", 1}, // the titles' handshake
        {"Downloading Camera 2. Please wait.", 1},
        {"Done with the universal data download.", 1},
        {"Downloading switcher(s)...", 2}, // the titles' end record
        {"Downloading data for switcher 01. Please wait.", 2},
        {"Downloading data for switcher 02. Please wait.", 4}, // handshake and end record
        {"Done with the addressed switcher download.", 6},
        {"Downloading receiver data...", 6},
        {"Downloading data for receiver 003. Please wait.", 6},
        {"Downloading data for receiver 005. Please wait.", 15}, // nine commands
        {"Done", 24},
    };
    EXPECT_EQ(m_observer.counted, expected);
}

TEST_F(SwitcherDownloadUnit, AFailedDownloadStillTellsTheMasterAtEachHandshakeEnd) {
    struct Case {
        const char* name;
        const char* script;
        const char* error; // where the download ended
        int keepAlives;
    };
    // Monitor 1's end record takes answers 153-164.
    const Case cases[] = {
        {"silent unit at the handshake", "silence on", "Error 55, Unsuccesful IniDownLoad", 1},
        {"wrong answer in a record", "fail wrong 10", "Error 51", 1},
        {"wrong answer in the end record", "fail wrong 160", "Error 51a", 1},
        {"no extra answer after the end record", "fail silent 165", "Error 51b", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartUnit({c.script});
        m_observer = {};
        DownloadPlan plan;
        plan.switchers = true;
        plan.monitorCount = 1;
        plan.monitors = {FirstMonitor()};
        auto done = Run(plan, FailingWaits());
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error().message, c.error);
        EXPECT_EQ(m_observer.keepAlives, c.keepAlives);
    }
}

} // namespace
