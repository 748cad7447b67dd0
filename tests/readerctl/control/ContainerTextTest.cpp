// A container's text is UTF-8 and a unit's is code page 1252: the control made by its class
// factory, driven by control-host's script runner, against tools/recorder-unit as a process of
// its own. What the unit receives is checked byte by byte in its log, and what the container
// reads back as the script prints it.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/control/LiveUnit.h"
#include "readerctl/control/ScriptedControlTest.h"
#include "readerctl/unitlink/DiscoveryTestSupport.h"
#include "support/ProgramRunner.h"

#include "platform/afx/ControlContainer.h"
#include "platform/afx/qt/Controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using readerctltest::Hex;
using readerctltest::kCreateControl;
using readerctltest::LiveUnit;
using readerctltest::ReadAll;

std::string Repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// A text as the container writes it and as the unit must receive it.
struct Text {
    const char* name;
    std::string container;
    std::string wire;
};

const Text kTexts[] = {
    {"Café", "Caf\u00E9", "Caf\xE9"},
    {"Renée", "Ren\u00E9e",
     "Ren\xE9"
     "e"},
    {"euro", "\u20AC5",
     "\x80"
     "5"},
    {"right quote", "\u2019", "\x92"},
    {"the bytes 81 and 9D", "\u0081\u009D", "\x81\x9D"},
    {"fifty é", Repeated("\u00E9", 50), Repeated("\xE9", 50)},
};

// "Café €5" as the container has it and as it goes on the wire.
const std::string kCafe = "Caf\u00E9 \u20AC5";
const std::string kCafeOnTheWire = "43 61 66 E9 20 80 35";

// A till's text as the container reads it; the sample recording holds it in 1252.
const std::string kTill = "Caf\u00E9 \u20AC5 \u2019 \u0081\u009D";

constexpr const char* kOmegaRefused =
    "The character \"\u03A9\" (U+03A9) cannot be stored in code page 1252";

class ContainerTextTest : public readerctltest::ScriptedControlTest {
protected:
    // The unit with a sample recording live, one page of one search hit whose text is
    // "Café €5" in 1252, camera titles given in UTF-8 and a status with texts in 1252; the
    // control connected to it.
    std::unique_ptr<LiveUnit> StartUnitAndConnect() {
        const fs::path folder = root.path() / "unit";
        fs::create_directories(folder / "pages");
        EXPECT_EQ(programrunner::RunProgram(
                      SAMPLE_RECORDING_PATH,
                      {"--folder", folder.string(), "--seed", "1", "--till-text", kTill},
                      folder / "sample.txt"),
                  0)
            << ReadAll(folder / "sample.txt");
        // Reply 100/4 of one 518-byte entry: count, spare, block, field, type, cameras, begin,
        // end, the text's length and the text, zero padding.
        std::ofstream(folder / "pages" / "page-0.hex")
            << "FF FF 64 04 00 00 02 06 01 00 00 00 00 00 00 01 00 01 4B 3D B9 90 4B 3D B9 AE "
            << "00 07 " << kCafeOnTheWire << Repeated(" 00", 491) << "\n";
        // A mobile unit's status (105/1, type 4, 103 bytes): its model at 40, its serial number
        // "Renée ’" at 60, its MAC address at 80 and its vehicle id "Café €5" at 86, in 1252.
        std::ofstream(folder / "status.hex")
            << "FF FF 69 01 00 00 00 67 04" << Repeated(" 00", 39) << " 53 39"
            << Repeated(" 00", 18) << " 52 65 6E E9 65 20 92" << Repeated(" 00", 13)
            << " 00 A0 C9 01 02 FF " << kCafeOnTheWire << Repeated(" 00", 9) << " 01\n";
        const std::string sample = (folder / "sample.raw").string();
        auto unit = std::make_unique<LiveUnit>(
            folder,
            std::vector<std::string>{"--reply", "5/1=" + (folder / "status.hex").string(), "--live",
                                     sample, "--recording", sample, "--disk-map", "--search-pages",
                                     (folder / "pages").string(), "--camera-title", "1=Caf\u00E9",
                                     "--camera-title", "2=\u20AC5 \u2019", "--camera-title",
                                     "3=" + Repeated("\u00E9", 16)});
        EXPECT_NE(unit->Port(), 0);
        EXPECT_EQ(Run(std::string(kCreateControl) + "call v Connect \"127.0.0.1\" | " +
                      std::to_string(unit->Port()) +
                      "\n"
                      "call v Custom 125 | 1 | 0\n"
                      "call v Enter_Playback_Mode\n"
                      "call v Play\n"
                      "put v Search_Using_Time_And_Date_Range 1\n"
                      "call v Search_Begin_Time 0 | 0 | 0 | 1 | 1 | 2000\n"
                      "call v Search_End_Time 0 | 0 | 0 | 2 | 1 | 2000\n"),
                  0)
            << Joined();
        return unit;
    }

    // The first line of the unit's log after `from` that holds `what`; empty when none came.
    std::string LoggedAfter(const LiveUnit& unit, size_t from, const std::string& what) {
        std::string line;
        WaitFor([&] {
            const std::string log = unit.Log();
            const size_t at = log.find(what, from);
            if (at == std::string::npos) {
                return false;
            }
            const size_t end = log.find('\n', at);
            line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
            return end != std::string::npos;
        });
        return line;
    }
    // Get_Status_Info's event line, once it came; empty when none came within the minute.
    std::string AskForStatus() {
        m_lines.clear();
        EXPECT_EQ(Run("call v Get_Status_Info\n"), 0);
        std::string status;
        WaitFor([&] {
            for (const std::string& line : m_lines) {
                if (line.starts_with("event v.StatusInfo(")) {
                    status = line;
                }
            }
            return !status.empty();
        });
        return status;
    }
};

constexpr const char* kSearchRequest = "request FF FF 00 04 00 00 00 40 ";

// Each text of the table goes out as the search text in 1252, its length in characters, and
// reads back as the container wrote it; "Ω" and 51 × "é" are refused and the text stays.
TEST_F(ContainerTextTest, SearchTextsGoOutIn1252AndReadBackAsTheContainerWroteThem) {
    std::unique_ptr<LiveUnit> unit = StartUnitAndConnect();
    for (const Text& text : kTexts) {
        SCOPED_TRACE(text.name);
        const size_t before = unit->Log().size();
        m_lines.clear();
        EXPECT_EQ(Run("put v Search_Text \"" + text.container +
                      "\"\nget v Search_Text\ncall v Start_Text_Search\n"),
                  0);
        EXPECT_TRUE(Heard("v.Search_Text = \"" + text.container + "\"")) << Joined();
        const std::string request = LoggedAfter(*unit, before, kSearchRequest);
        char length[8];
        std::snprintf(length, sizeof length, "00 %02X ", unsigned(text.wire.size()));
        EXPECT_NE(request.find(length + Hex(text.wire)), std::string::npos) << request << "\n"
                                                                            << Joined();
        // As a container does, the next search waits for this one's results.
        EXPECT_TRUE(WaitFor([&] {
            m_lines.clear();
            Run("get v Search_Results_Are_Available\n");
            return Heard("v.Search_Results_Are_Available = 1");
        })) << Joined();
    }
    // The unit's hit, "Café €5" in 1252, as the container reads it.
    m_lines.clear();
    EXPECT_EQ(Run("call v Search_Get_Result 1\n"), 0);
    ASSERT_FALSE(m_lines.empty());
    EXPECT_TRUE(m_lines.back().ends_with(" * " + kCafe + "\"")) << Joined();

    struct Refused {
        const char* name;
        std::string container;
        std::string error;
    };
    const Refused refused[] = {
        {"Omega", "\u03A9", std::string("error 380: ") + kOmegaRefused},
        {"fifty-one é", Repeated("\u00E9", 51), "error 380: Invalid property value"},
    };
    const std::string kept = kTexts[std::size(kTexts) - 1].container;
    for (const Refused& text : refused) {
        SCOPED_TRACE(text.name);
        m_lines.clear();
        Run("put v Search_Text \"" + text.container + "\"\nget v Search_Text\n");
        EXPECT_TRUE(Heard("v.Search_Text: " + text.error)) << Joined();
        EXPECT_TRUE(Heard("v.Search_Text = \"" + kept + "\"")) << Joined();
    }
}

// The ATM text goes out in 1252; a text 1252 cannot hold is refused at the container, named,
// and nothing goes out.
TEST_F(ContainerTextTest, AtmTextGoesOutIn1252AndACharacterBeyondItSendsNothing) {
    std::unique_ptr<LiveUnit> unit = StartUnitAndConnect();
    const std::string atm = "request FF FF 08 00 ";
    size_t before = unit->Log().size();
    m_lines.clear();
    EXPECT_EQ(Run("call v Send_ATM_Text 1 | 2 | \"" + kCafe + "\"\n"), 0);
    EXPECT_TRUE(Heard("v.Send_ATM_Text(1, 2, \"" + kCafe + "\") = Empty")) << Joined();
    const std::string sent = LoggedAfter(*unit, before, atm);
    EXPECT_TRUE(sent.ends_with(" 00 00 00 09 01 02 " + kCafeOnTheWire)) << sent;

    before = unit->Log().size();
    m_lines.clear();
    Run("call v Send_ATM_Text 1 | 2 | \"Caf\u00E9 \u03A9\"\n"
        "call v Send_ATM_Text 1 | 2 | \"after\"\n");
    EXPECT_TRUE(Heard("v.Send_ATM_Text(1, 2, \"Caf\u00E9 \u03A9\"): error 5: " +
                      std::string(kOmegaRefused)))
        << Joined();
    // The next text is the first to go out after the refused one.
    const std::string next = LoggedAfter(*unit, before, atm);
    EXPECT_TRUE(next.ends_with(" 01 02 " + Hex("after"))) << unit->Log().substr(before);
}

// The unit's camera titles, given to it in UTF-8 and sent in 1252 (16 characters at most),
// reach the container as UTF-8.
TEST_F(ContainerTextTest, CameraTitlesFromTheUnitReadBackAsUtf8) {
    std::unique_ptr<LiveUnit> unit = StartUnitAndConnect();
    ASSERT_FALSE(LoggedAfter(*unit, 0, "request FF FF 00 01 ").empty()) << unit->Log();
    const std::string titles[] = {"Caf\u00E9", "\u20AC5 \u2019", Repeated("\u00E9", 16), "CAM 04"};
    for (int camera = 0; camera < 4; ++camera) {
        const std::string line =
            "v.Get_Camera_Title(" + std::to_string(camera) + ") = \"" + titles[camera] + "\"";
        EXPECT_TRUE(WaitFor([&] {
            m_lines.clear();
            Run("call v Get_Camera_Title " + std::to_string(camera) + "\n");
            return Heard(line);
        })) << line
            << "\n"
            << Joined();
    }
}

// The unit's identity in its status, texts in 1252, reaches the container as UTF-8.
TEST_F(ContainerTextTest, TheUnitsSerialNumberAndVehicleIdReadBackAsUtf8) {
    std::unique_ptr<LiveUnit> unit = StartUnitAndConnect();
    const std::string status = AskForStatus();
    EXPECT_FALSE(status.empty()) << Joined();
    const std::string told[] = {"Unit Type:  Sarovane 9  ",
                                "Unit Serial Number:  Ren\u00E9e \u2019",
                                "RQ9 Vehicle ID:  " + kCafe};
    for (const std::string& line : told) {
        EXPECT_NE(status.find(line + "\r\n"), std::string::npos) << line << "\n" << status;
    }
}

// tools/mobile-unit as a mobile unit sends its status (type 4), its serial number and vehicle id
// given to it in UTF-8 and sent in 1252: the container reads the unit's type, identity and
// clock, and no alarm or video loss, for the unit reported none.
TEST_F(ContainerTextTest, AMobileUnitsStatusNamesItsSerialNumberAndNoAlarmItDidNotSend) {
    const fs::path folder = root.path() / "mobile";
    fs::create_directories(folder);
    ASSERT_EQ(programrunner::RunProgram(SAMPLE_RECORDING_PATH, {"--folder", folder.string()},
                                        folder / "sample.txt"),
              0)
        << ReadAll(folder / "sample.txt");
    const std::string serial = "Série €7";
    const std::string vehicle = "Bus 7 Zoë";
    LiveUnit unit(folder, MOBILE_UNIT_PATH,
                  {"--recording", (folder / "sample.raw").string(), "--serial", serial, "--vehicle",
                   vehicle});
    ASSERT_NE(unit.Port(), 0);
    ASSERT_EQ(Run(std::string(kCreateControl) + "call v Connect \"127.0.0.1\" | " +
                  std::to_string(unit.Port()) + "\ncall v Play\n"),
              0)
        << Joined();
    const std::string status = AskForStatus();
    ASSERT_FALSE(status.empty()) << Joined() << unit.Log();
    const std::string told[] = {
        "Unit Type:  Sarovane 9  ",         "Unit Serial Number:  " + serial,
        "Model Name:  SAROVANE 9",          "RQ9 Vehicle ID:  " + vehicle,
        "Audio Card Present:  Yes",         "Alarm Status:  None",
        "Alarms Since Last Polling:  None", "Videoloss Status:  None"};
    for (const std::string& line : told) {
        EXPECT_NE(status.find(line + "\r\n"), std::string::npos) << line << "\n" << status;
    }
    EXPECT_NE(status.find("Videoloss Since Last Polling:  None\""), std::string::npos) << status;
    // The unit's clock is this machine's: this year (month/day/year), not one of 1960.
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    ::localtime_r(&now, &today);
    const std::string clock = "Unit's Current Time:  ";
    const size_t at = status.find(clock);
    ASSERT_NE(at, std::string::npos) << status;
    EXPECT_NE(
        status.substr(at + clock.size(), 11).find("/" + std::to_string(today.tm_year + 1900) + " "),
        std::string::npos)
        << status;
}

// A custom command's text goes out in 1252 too: the search text of CustomWithString 127, which
// Custom 127 sends. Its 50 characters are counted in 1252: 51 × "é" is not sent.
TEST_F(ContainerTextTest, ACustomCommandsTextGoesOutIn1252) {
    std::unique_ptr<LiveUnit> unit = StartUnitAndConnect();
    const size_t before = unit->Log().size();
    m_lines.clear();
    EXPECT_EQ(Run("call v CustomWithString 127 | 1 | 0 | \"\u03A9\"\n"), 1);
    EXPECT_TRUE(
        Heard("v.CustomWithString(127, 1, 0, \"\u03A9\"): error 5: " + std::string(kOmegaRefused)))
        << Joined();
    EXPECT_EQ(Run("call v CustomWithString 127 | 1 | 0 | \"" + Repeated("\u00E9", 51) +
                  "\"\ncall v Custom 127 | 0 | -1\n"),
              0);
    EXPECT_TRUE(WaitFor([&] {
        return Heard("event v.DisplayMessage(\"unit request 126: a search text of 51 characters "
                     "is longer than 50: not sent\")");
    })) << Joined();
    EXPECT_EQ(Run("call v CustomWithString 127 | 1 | 0 | \"" + kCafe +
                  "\"\ncall v Custom 127 | 0 | -1\n"),
              0);
    const std::string request = LoggedAfter(*unit, before, kSearchRequest);
    EXPECT_NE(request.find("00 07 " + kCafeOnTheWire), std::string::npos)
        << unit->Log().substr(before) << Joined();
    // The first search to go out is this one.
    EXPECT_EQ(unit->Log().find(kSearchRequest, before), unit->Log().find(request, before));
}

// The till's text of the unit's recording, 1252 in each image that carries it, reaches the
// container as UTF-8 with the image, and the control's text log shows it as characters.
TEST_F(ContainerTextTest, TillTextFromTheUnitsRecordingReachesTheContainerAsUtf8) {
    std::unique_ptr<LiveUnit> unit = StartUnitAndConnect();
    const std::string fieldText = "event v.GenericStringCommand(4, \"";
    std::vector<std::string> told;
    EXPECT_TRUE(WaitFor([&] {
        told.clear();
        for (const std::string& line : m_lines) {
            if (line.starts_with(fieldText)) {
                told.push_back(line);
            }
        }
        return !told.empty();
    })) << Joined();
    for (const std::string& line : told) {
        EXPECT_TRUE(line.ends_with("> " + kTill + "\")")) << line;
    }
    // The text log lists the texts that come while it is open, as the host reads its rows.
    EXPECT_EQ(Run("call v Custom 153 | 0 | 0\n"), 0) << Joined();
    EXPECT_TRUE(WaitFor([&] {
        m_lines.clear();
        Run("rows ATM or POS Text Log\n");
        return std::any_of(m_lines.begin(), m_lines.end(), [](const std::string& line) {
            return line.starts_with("row ") && line.ends_with(kTill);
        });
    })) << Joined();
}

// A unit that answers the discovery question with its serial number and name in 1252, zero
// padded, is named to the container in UTF-8, its padding dropped, in the "Unit detected" box.
TEST_F(ContainerTextTest, ADiscoveredUnitsSerialNumberAndNameReachTheContainerAsUtf8) {
    const discoverytest::ScopedDiscoveryPorts ports;
    // The question goes to the loopback's broadcast address, not the network's.
    struct LoopbackBroadcast {
        LoopbackBroadcast() {
            ::setenv(mor::readerctl::kDiscoveryBroadcastVariable, "127.255.255.255", 1);
        }
        ~LoopbackBroadcast() { ::unsetenv(mor::readerctl::kDiscoveryBroadcastVariable); }
    } broadcast;
    std::ofstream(DataFolder() / "bwval.dat") << "SHOW_RQ9_MENUS=1\r\n";
    const std::string serial = kCafe;
    const std::string name = "\u2019 \u0081\u009D";
    const fs::path folder = root.path() / "unit";
    fs::create_directories(folder);
    LiveUnit unit(folder, {"--discovery", std::to_string(ports.unitPort), "--serial", serial,
                           "--unit-name", name});
    EXPECT_EQ(Run(std::string(kCreateControl) + "answer box OK\n"
                                                "call v CustomWithString 0 | 0 | 0 | \"c:\\data\"\n"
                                                "call v Custom 111 | 0 | 0\n"),
              0)
        << Joined();
    const std::string box =
        "box answered OK: Unit detected\r\nIP Addr:  127.0.0.1\r\nSerial No:" + serial +
        "\r\nUnit Name: " + name;
    EXPECT_TRUE(WaitFor([&] { return Heard(box); })) << Joined() << unit.Log();
}

} // namespace
