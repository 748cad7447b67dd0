/*
 * Checks the character strings built for a switcher download against records worked out by hand:
 * camera titles, flag bytes, tours, step masks and receiver commands. The single builders come
 * first, then BuildSwitcherRecords, whose list holds the flags, settings, masks and steps of one
 * monitor, and last BuildDownloadPlan, which picks cameras and monitors from the maps. Nothing
 * here goes to a port. LogCapture takes over the serial log hook while it lives, so a test can
 * also see what was cut or refused.
 */
#include "console/devices/SwitcherDownloadRecords.h"

#include "console/devices/SerialProtocolLog.h"
#include "console/devices/SwitcherDownloader.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CSwitcher.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace mor::devices;

std::string Repeat(const char* pair, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += pair;
    }
    return out;
}

// Steps are keyed by their number as decimal text, counted from 1: {"5", "6", "300"} becomes "1"
// to "5", "2" to "6" and "3" to "300".
CMapStringToString TourOf(const std::vector<std::string>& cameras) {
    CMapStringToString tour;
    for (size_t i = 0; i < cameras.size(); ++i) {
        tour.SetAt(std::to_string(i + 1), cameras[i]);
    }
    return tour;
}

// Collects what the builders log about what they cut or refuse.
class LogCapture {
public:
    LogCapture() {
        // The hook holds `this`, so a capture must stay where it was built. The hook set before is
        // kept for the destructor.
        m_previous = SetSerialLogHook([this](std::string_view line) { lines.emplace_back(line); });
    }
    // The destructor's body runs before `lines` is destroyed, so the hook is gone by the time its
    // target goes.
    ~LogCapture() { SetSerialLogHook(m_previous); }
    std::vector<std::string> lines;

private:
    SerialLogHook m_previous;
};

// A record is text: 3A, a four-digit address, a count one below the number of data bytes, the
// data, and the low byte of the data's sum. Address and count stay out of the sum, so the empty
// title's single byte A2 gives count 00 and checksum A2. A tour's data is its step count, then
// groups of nine bytes: eight low bytes and a ninth with their bits 8. 300 is 0x12C, so the third
// step sends 2C and sets 04 in the ninth.
TEST(SwitcherDownloadRecords, RecordsWrittenByHand) {
    std::vector<std::string> nine;
    for (int i = 1; i <= 9; ++i) {
        nine.push_back(std::to_string(i));
    }
    struct Case {
        const char* name;
        mor::Result<std::string> record;
        std::string expected;
        bool logged;
    };
    Case cases[] = {
        // camera 3 at 14 x 3 = 0x2A; A2 + "TOWER" + 8 blanks = 0x333
        {"title padded to 13", BuildTitleRecord(3, "TOWER"),
         "3A002A0DA2544F574552" + Repeat("20", 8) + "33", false},
        {"empty title is the flag byte alone", BuildTitleRecord(0, ""), "3A000000A2A2", false},
        // A2 + "ABCDEFGHIJKLM" = 0x43D; "NOPQRST" would reach camera 1's flag byte
        {"20-character title cut to 13", BuildTitleRecord(0, "ABCDEFGHIJKLMNOPQRST"),
         "3A00000DA24142434445464748494A4B4C4D3D", true},
        // 3 steps, one group; bit 2 of the ninth byte is 300's bit 8
        {"tour 5, 6, 300", BuildDownloadPacket(0x1EDC, TourOf({"5", "6", "300"})),
         "3A1EDC0903"
         "05062C0000000000"
         "04"
         "3E",
         false},
        {"nine steps take two groups", BuildDownloadPacket(0x1EDC, TourOf(nine)),
         "3A1EDC1209"
         "0102030405060708"
         "00"
         "0900000000000000"
         "00"
         "36",
         false},
        // count 0x40 and eight groups of zeros: the 65th-70th steps would run into tour 2
        {"70-step tour cut to 64",
         BuildDownloadPacket(0x1F25, TourOf(std::vector<std::string>(70, "0"))),
         "3A1F254840" + Repeat("00", 72) + "40", true},
        {"missing step counts as camera 0",
         BuildDownloadPacket(0x1EDC,
                             [] {
                                 CMapStringToString tour;
                                 // The count sent is the number of entries, not the highest key.
                                 // Two entries give 02, step 1 sends 07, step 2 finds no entry and
                                 // sends 00, and the 9 under key 3 falls outside the count.
                                 tour.SetAt("1", "7");
                                 tour.SetAt("3", "9");
                                 return tour;
                             }()),
         "3A1EDC0902"
         "0700000000000000"
         "00"
         "09",
         false},
        {"mask of ten steps", BuildAllOnMaskPacket(0x1EBC, 10),
         "3A1EBC07"
         "FF03000000000000"
         "02",
         false},
        {"mask of 64 steps", BuildAllOnMaskPacket(0x1ED4, 64), "3A1ED407" + Repeat("FF", 8) + "F8",
         false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.record.ok()) << c.record.error().message;
        EXPECT_EQ(c.record.value(), c.expected);
    }
    // Two groups make 19 data bytes: 2 + 4 + 2 + 38 + 2 characters. The index follows the order of
    // the array, so a case added further up shifts it.
    EXPECT_EQ(cases[4].expected.size(), 48u);
    // A mask has eight bytes even for ten steps, one bit a step from the lowest up: FF 03 and six
    // zeros, summing to 0x102, which leaves 02. That is 2 + 4 + 2 + 16 + 2 characters.
    EXPECT_EQ(cases[7].expected.size(), 26u);
}

TEST(SwitcherDownloadRecords, CutsAreLogged) {
    LogCapture log;
    (void)BuildTitleRecord(0, "ABCDEFGHIJKLMNOPQRST");
    (void)BuildDownloadPacket(0x1EDC, TourOf(std::vector<std::string>(70, "1")));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("cut to 13"), std::string::npos);
    EXPECT_NE(log.lines[1].find("cut to 64"), std::string::npos);
}

// A step has nine bits for its camera, so 511 is the largest that fits. An overlong title or tour
// is cut and still sent, but a bad camera number refuses the whole tour, even when the step before
// it is good.
TEST(SwitcherDownloadRecords, StepCamerasThatDoNotFitAreRefused) {
    for (const char* value : {"512", "-1", "4x", "", "99999999999"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(BuildDownloadPacket(0x1EDC, TourOf({"1", value})).ok());
    }
    EXPECT_TRUE(BuildDownloadPacket(0x1EDC, TourOf({"511"})).ok());
    EXPECT_FALSE(BuildTitleRecord(512, "X").ok());
}

// The flag byte is 0x80, plus 0x20 when armed, plus the number in the low five bits: 5 disarmed is
// 0x85, 2 armed is 0xA2, and 31 disarmed is 0x9F, the most the five bits hold.
TEST(SwitcherDownloadRecords, CameraFlags) {
    struct Case {
        const char* name;
        const char* entry; // nullptr: no entry for the camera
        CameraFlag::Kind kind;
        int byte;
    };
    const Case cases[] = {
        {"no entry counts as 2 armed", nullptr, CameraFlag::Kind::Flag, 0xA2},
        {"number 5 disarmed", "5\tDisarmed", CameraFlag::Kind::Flag, 0x85},
        {"number 0 armed", "0\tArmed", CameraFlag::Kind::Flag, 0xA0},
        {"largest number below the flag bits", "31\tDisarmed", CameraFlag::Kind::Flag, 0x9F},
        {"entry without a TAB skips the camera", "5 Armed", CameraFlag::Kind::Skip, 0},
        // 32 would set the armed bit of a disarmed camera, 128 nothing at all
        {"number reaching the armed bit", "32\tDisarmed", CameraFlag::Kind::None, 0},
        {"number reaching the top bit", "128\tArmed", CameraFlag::Kind::None, 0},
        {"not a number", "x\tArmed", CameraFlag::Kind::None, 0},
        {"negative", "-1\tArmed", CameraFlag::Kind::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMapStringToString map5;
        map5.SetAt("8", "9\tArmed"); // another camera's entry
        if (c.entry != nullptr) {
            map5.SetAt("2", c.entry);
        }
        auto flag = CameraFlagFor(2, map5);
        // In this table None stands for a refusal, which has no value to read. Skip is a
        // successful result that tells the caller to send nothing.
        if (c.kind == CameraFlag::Kind::None) {
            EXPECT_FALSE(flag.ok());
            continue;
        }
        ASSERT_TRUE(flag.ok()) << flag.error().message;
        EXPECT_EQ(flag.value().kind, c.kind);
        EXPECT_EQ(flag.value().byte, c.byte);
    }
}

TEST(SwitcherDownloadRecords, OneMonitorInOrder) {
    CSwitcher sw;
    sw.SetWord1(1);   // number at the right: 2
    sw.SetWord2(3);   // title row 3
    sw.SetWord3(0);   // time off: 10
    sw.SetWord4(1);   // 0x82
    sw.SetWord(7, 0); // series type 7 is not one of 0-2: 0
    sw.SetWord(2, 2);
    sw.m_Map5.SetAt("1", "40\tArmed"); // refused, left out
    sw.m_Map5.SetAt("3", "no tab");    // skipped
    sw.m_Map3 = TourOf({"5", "6", "300"});
    sw.m_Map1 = TourOf({"2"});
    LogCapture log;
    // Indexed by camera number. Index 0 has no site, so the flag records can come from cameras 1
    // to 3.
    const bool hasSite[] = {false, true, true, true};
    // The order is flags, settings, masks, then steps, and empty tours 2 and 4 add nothing. A mask
    // takes 8 bytes, so tour 3's lies at 0x1EBC + 2 x 8 = 0x1ECC. A tour's steps take up to 1 + 8
    // x 9 = 73 bytes, so tour 3's start at 0x1EDC + 2 x 73 = 0x1F6E.
    const std::vector<std::string> expected = {
        "3A001C00A2A2", // camera 2, no entry
        "3A1C40000303",
        "3A1C41000202",
        "3A1C43008282",
        "3A1C44000000",
        "3A1C45000A0A",
        "3A1C46000202",
        "3A1EBC07"
        "0100000000000000"
        "01", // tour 1 mask
        "3A1ECC07"
        "0700000000000000"
        "07", // tour 3 mask
        "3A1EDC0901"
        "0200000000000000"
        "00"
        "03", // tour 1 steps
        "3A1F6E0903"
        "05062C0000000000"
        "04"
        "3E", // tour 3 steps
    };
    EXPECT_EQ(BuildSwitcherRecords(sw, hasSite), expected);
    // The one line is for the refused number 40. Camera 3, whose entry lacks a TAB, is passed over
    // without a log line.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("camera 1"), std::string::npos);
}

TEST(SwitcherDownloadRecords, ReceiverCodesForEachWord9) {
    struct Case {
        uint16_t word9;
        const char* last2;
    };
    // The last two of the nine codes depend on words[9]. A value outside 0-3, such as 7, gets the
    // same pair as 0.
    const Case cases[] = {{0, "0304"}, {1, "0303"}, {2, "1920"}, {3, "1904"}, {7, "0304"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word9);
        ReceiverWords dome;
        dome.words[9] = c.word9;
        auto commands = BuildReceiverCommands(42, dome);
        ASSERT_TRUE(commands.ok());
        std::string codes;
        for (const SerialCommand& command : commands.value()) {
            EXPECT_EQ(command.address(), "042");
            EXPECT_EQ(command.letter(), 'G');
            codes += command.parameter();
        }
        EXPECT_EQ(codes, std::string("23180522242526") + c.last2);
    }
    ReceiverWords allOn;
    allOn.word4 = 1;
    allOn.words = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    auto commands = BuildReceiverCommands(7, allOn);
    ASSERT_TRUE(commands.ok());
    std::string text;
    for (const SerialCommand& command : commands.value()) {
        text += command.text();
    }
    // Each command is a three-digit address, G, a two-digit code and a closing ~. Both 03 at the
    // end come from words[9] being 1.
    EXPECT_EQ(text, "007G07~007G02~007G21~007G06~007G08~007G09~007G10~007G03~007G03~");
    // 1000 needs a fourth digit, which the address has no room for.
    EXPECT_FALSE(BuildReceiverCommands(1000, allOn).ok());
}

TEST(SwitcherDownloadRecords, PlanFromTheDocumentsCollections) {
    CFixedCmraSite fixed;
    fixed.SetString4("TOWER");
    CPTZCmraSite dome;
    dome.SetString4("YARD");
    CPTZCmraSite helix;
    helix.SetWord1(CPTZCmraSite::kHelixDomeIcon);
    CFixedCmraSite beyondCount;
    // The maps are given addresses of locals. Those are declared before the maps and so outlive
    // them.
    CMapWordToOb cameras;
    cameras.SetAt(1, &fixed);
    cameras.SetAt(2, &dome);
    cameras.SetAt(3, &helix);
    cameras.SetAt(9, &beyondCount);
    CSwitcher monitor2;
    CMapWordToOb switchers;
    switchers.SetAt(2, &monitor2);

    DownloadChoice choice;
    choice.titles = choice.switchers = choice.receivers = true;
    choice.cameraCount = 4;
    choice.monitorCount = 4;
    const DownloadPlan plan = BuildDownloadPlan(choice, cameras, switchers);
    ASSERT_EQ(plan.titleRecords.size(), 3u); // cameras 1-3; 9 is beyond the count
    EXPECT_EQ(plan.titleRecords[0].camera, 1);
    EXPECT_EQ(plan.titleRecords[0].record, BuildTitleRecord(1, "TOWER").value());
    // Only monitor 2 has a record; its flag records cover every camera with a site.
    ASSERT_EQ(plan.monitors.size(), 1u);
    EXPECT_EQ(plan.monitors[0].index, 2);
    EXPECT_EQ(plan.monitors[0].records.front(), "3A000E00A2A2");
    // Four flag records, for cameras 1, 2, 3 and 9, and six settings records. The camera count
    // that drops the title of camera 9 does not drop its flag, and without tours there are no
    // masks or steps.
    EXPECT_EQ(plan.monitors[0].records.size(), 4u + 6u);
    // The HelixDome takes no receiver commands.
    ASSERT_EQ(plan.receiverCommands.size(), 1u);
    EXPECT_EQ(plan.receiverCommands[0].camera, 2);
    EXPECT_EQ(plan.receiverCommands[0].commands.size(), 9u);

    // `only` narrows the monitors to those it lists. Monitor 2 is the one in the map, so asking
    // for 3 leaves none.
    choice.only = {3};
    EXPECT_TRUE(BuildDownloadPlan(choice, cameras, switchers).monitors.empty());
}

} // namespace
