// What a mobile unit's call uploads, read from bodies written by hand from the reply and image
// layouts, and the images stored into a real call database read back with the sqlite3 tool.
#include "DaoTestSupport.h"
#include "support/HexFixture.h"

#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "readerctl/calls/RQ9Upload.h"
#include "readerctl/database/clsrqdbaccess.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace mor::readerctl;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Body(const std::string& hex) {
    const std::vector<std::byte> bytes = fixture::Hex(hex);
    std::vector<uint8_t> body(bytes.size());
    std::ranges::transform(bytes, body.begin(), [](std::byte b) { return uint8_t(b); });
    return body;
}

// `count` zero bytes as fixture text.
std::string Zeros(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += "00 ";
    }
    return text;
}

std::string HexOf(const std::vector<uint8_t>& bytes) {
    std::vector<std::byte> raw(bytes.size());
    std::ranges::transform(bytes, raw.begin(), [](uint8_t b) { return std::byte(b); });
    return fixture::ToHex(raw);
}

// A whole status reply of a unit with software 3.05, a 40.0 GB disk, model SV9, serial AB12,
// MAC 00-A0-C9-01-02-FF, vehicle id " V12 ", PAL and audio, FPGA 300, IO code 7, IO menu 9.
std::string StatusReply() {
    return Zeros(28) + // 0-27: status not read by the call
           "03 05"     // 28-29: software 3.05
           "28 00 " +  // 30-31: disk 40.0 GB
           Zeros(8) +  // 32-39
           "'SV9' " +
           Zeros(17) +             // 40-59: model name, zero-ended
           "'AB12' " + Zeros(16) + // 60-79: serial, zero-ended
           "00 A0 C9 01 02 FF"     // 80-85: MAC
           "' V12 ' " +
           Zeros(11) +          // 86-101: vehicle id with blanks
           "81"                 // 102: PAL (bit 7), audio (bit 0)
           "01 2C 00 07 00 09"; // 103-108: FPGA 300, IO 7, menu 9
}

} // namespace

TEST(RQ9Upload, DateNamesOnAFixedClockAndTheCallFileName) {
    struct Case {
        const char* name;
        std::tm local;
        const char* expected;
    };
    const Case cases[] = {
        {"evening", mor::win::MakeLocalTime(2004, 12, 13, 22, 41, 5), "12-13-2004-10-41-05-PM---"},
        {"morning", mor::win::MakeLocalTime(2026, 1, 2, 9, 3, 0), "1-2-2026-9-03-00-AM---"},
        {"midnight shows the date alone", mor::win::MakeLocalTime(2004, 12, 13, 0, 0, 0),
         "12-13-2004---"},
        {"noon", mor::win::MakeLocalTime(2004, 12, 13, 12, 0, 0), "12-13-2004-12-00-00-PM---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mor::win::FakeClock clock(c.local);
        mor::win::ScopedClock scoped(clock);
        EXPECT_EQ(MakeDateName(), c.expected);
    }
    const std::string date = MakeDateName(mor::win::MakeLocalTime(2004, 12, 13, 22, 41, 5));
    EXPECT_EQ(CallFileName(date, 3), "12-13-2004-10-41-05-PM---3.rqb");
    EXPECT_EQ(CallFileName(date, 3, "V12"), "V12-12-13-2004-10-41-05-PM---3.rqb");
}

TEST(RQ9Upload, VehicleIdsEnterTheFileNameAsTheyAreButForWhatANameCannotHold) {
    // The id as the status reply's bytes 86-101 carry it (1252), then the name of slot 3's file.
    struct Case {
        const char* name;
        std::string field; // bytes 86 on, fixture text
        const char* expected;
    };
    const Case cases[] = {
        {"plain id", "'V12' " + Zeros(13), "V12-D---3.rqb"},
        {"letters of 1252 and blanks stay", "'Bus 7 Zo' EB " + Zeros(7), "Bus 7 Zo\xEB-D---3.rqb"},
        {"euro sign and right quote stay", "80 '5' 92 " + Zeros(13),
         "\x80"
         "5\x92-D---3.rqb"},
        {"parent folder climbs nowhere", "'../x' " + Zeros(12), "x-D---3.rqb"},
        {"both separators dropped", "'a/b\\c' " + Zeros(11), "abc-D---3.rqb"},
        {"a leading dot would hide it", "'.hidden' " + Zeros(9), "hidden-D---3.rqb"},
        {"inner dots stay", "'a..b' " + Zeros(12), "a..b-D---3.rqb"},
        {"control characters dropped", "'A' 01 09 '-' 7F 'B' 81 9D " + Zeros(8), "A-B-D---3.rqb"},
        {"what Windows forbids in a name", "'c:1*2?3\"4<5>6|7' ", "c1234567-D---3.rqb"},
        {"twenty letters: the field holds sixteen", "'ABCDEFGHIJKLMNOPQRST' ",
         "ABCDEFGHIJKLMNOP-D---3.rqb"},
        {"empty id: no prefix", Zeros(16), "D---3.rqb"},
        {"nothing left: no prefix", "'../..' " + Zeros(11), "D---3.rqb"},
        {"blanks around trimmed, inner kept", "' V 1_2-x ' " + Zeros(6), "V 1_2-x-D---3.rqb"},
        {"blank after a leading dot", "'. x' " + Zeros(13), "x-D---3.rqb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> body = Body(Zeros(86) + c.field);
        body.resize(std::max<size_t>(body.size(), kStatusReplyBytes), 0);
        const std::string id = ReadFixedText(body, kVehicleIdStart, kVehicleIdBytes);
        EXPECT_EQ(CallFileName("D---", 3, id), c.expected);
    }
}

TEST(RQ9Upload, TheCallFileNeverReplacesOneAndStaysInTheDataFolder) {
    ScopedTempDir folder;
    const std::string dataFolder = folder.path().string();
    const std::string name = CallFileName("D---", 3, "V12");

    const auto first = CallFilePath(dataFolder, name);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(fs::path(first.value()).filename(), "V12-D---3.rqb");
    std::ofstream(folder / "V12-D---3.rqb") << "an earlier call";
    const auto second = CallFilePath(dataFolder, name);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(fs::path(second.value()).filename(), "V12-D---3_2.rqb");
    std::ofstream(folder / "V12-D---3_2.rqb") << "and another";
    EXPECT_EQ(fs::path(CallFilePath(dataFolder + "/", name).value()).filename(), "V12-D---3_3.rqb");

    // Without a working folder there is no file; a name that climbs out is refused.
    EXPECT_FALSE(CallFilePath("", name).ok());
    EXPECT_FALSE(CallFilePath(dataFolder, "../outside.rqb").ok());
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "outside.rqb"));
}

TEST(RQ9Upload, StatusReplyIdentity) {
    RQ9VersionInfo info;
    const std::vector<uint8_t> body = Body(StatusReply());
    ASSERT_EQ(body.size(), kStatusReplyBytes);
    GetRQ9VersionInfo(body, info);
    info.identity.VehicleID = ReadFixedText(body, kVehicleIdStart, kVehicleIdBytes);
    EXPECT_EQ(info.identity.PPCVersion, "3.05");
    EXPECT_EQ(info.identity.DiskCapacity, "40.0 GB");
    EXPECT_EQ(info.identity.SerialNo, "AB12");
    EXPECT_EQ(info.identity.MACAddr, "0-A0-C9-1-2-FF");
    EXPECT_EQ(info.identity.VehicleID, "V12");
    EXPECT_EQ(info.identity.PAL, -1);
    EXPECT_EQ(info.identity.Audio, -1);
    EXPECT_EQ(info.identity.FPGAVersion, 300);
    EXPECT_EQ(info.identity.IO_CodeVersion, 7);
    EXPECT_EQ(info.identity.IO_MenuVersion, 9);
    EXPECT_EQ(VideoFormatText(info), "0") << "PAL";

    // A second reply builds each text afresh: nothing doubles.
    GetRQ9VersionInfo(body, info);
    EXPECT_EQ(info.identity.SerialNo, "AB12");
    EXPECT_EQ(info.identity.MACAddr, "0-A0-C9-1-2-FF");
    EXPECT_EQ(info.identity.VehicleID, "V12");
}

TEST(RQ9Upload, StatusReplyFieldEdges) {
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        const char* ppc;
        const char* serial;
        const char* mac;
        const char* vehicle;
        int16_t pal;
        uint16_t fpga;
    };
    std::vector<uint8_t> longSerial = Body(StatusReply());
    std::fill(longSerial.begin() + 60, longSerial.begin() + 80, uint8_t('S'));
    std::vector<uint8_t> highVersion = Body(StatusReply());
    highVersion[103] = 0x80; // FPGA 0x8000: kept as the unit sent it
    highVersion[104] = 0x00;
    highVersion[102] = 0x00; // NTSC, no audio
    highVersion[29] = 12;
    std::vector<uint8_t> zeroVehicle = Body(StatusReply());
    zeroVehicle[86] = 0;
    const std::vector<uint8_t> whole = Body(StatusReply());
    const Case cases[] = {
        {"twenty serial bytes", longSerial, "3.05", "SSSSSSSSSSSSSSSSSSSS", "0-A0-C9-1-2-FF", "V12",
         -1, 300},
        {"unsigned version, NTSC", highVersion, "3.12", "AB12", "0-A0-C9-1-2-FF", "V12", 0, 32768},
        {"vehicle id starting with zero", zeroVehicle, "3.05", "AB12", "0-A0-C9-1-2-FF", "", -1,
         300},
        // Short replies fill what they hold; the vehicle id needs 103 bytes.
        {"108 bytes",
         {whole.begin(), whole.begin() + 108},
         "3.05",
         "AB12",
         "0-A0-C9-1-2-FF",
         "V12",
         -1,
         300},
        {"102 bytes",
         {whole.begin(), whole.begin() + 102},
         "3.05",
         "AB12",
         "0-A0-C9-1-2-FF",
         "BAD STATUS",
         0,
         0},
        {"80 bytes", {whole.begin(), whole.begin() + 80}, "3.05", "AB12", "", "BAD STATUS", 0, 0},
        {"79 bytes: the serial cut",
         {whole.begin(), whole.begin() + 79},
         "3.05",
         "",
         "",
         "BAD STATUS",
         0,
         0},
        {"20 bytes", {whole.begin(), whole.begin() + 20}, "", "", "", "BAD STATUS", 0, 0},
        {"empty", {}, "", "", "", "BAD STATUS", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RQ9VersionInfo info;
        // What an earlier reply left is replaced, never appended to.
        GetRQ9VersionInfo(whole, info);
        GetRQ9VersionInfo(c.body, info);
        EXPECT_EQ(info.identity.PPCVersion, c.ppc);
        EXPECT_EQ(info.identity.SerialNo, c.serial);
        EXPECT_EQ(info.identity.MACAddr, c.mac);
        EXPECT_EQ(ReadFixedText(c.body, kVehicleIdStart, kVehicleIdBytes), c.vehicle);
        EXPECT_EQ(info.identity.PAL, c.pal);
        EXPECT_EQ(info.identity.FPGAVersion, c.fpga);
        EXPECT_EQ(VideoFormatText(info), c.pal ? "0" : "1");
    }
    EXPECT_EQ(ReadFixedText(whole, 86, 0), "");
    EXPECT_EQ(ReadFixedText(whole, -1, 4), "BAD STATUS");
}

TEST(RQ9Upload, ConnectionAndReasonReplies) {
    // The connection reply: result, reason, third byte, then the unit kind.
    EXPECT_FALSE(ReadCallUnitKind(Body("01 00")).ok());
    EXPECT_EQ(ReadCallUnitKind(Body("01 00 00")).value(), 0);
    EXPECT_EQ(ReadCallUnitKind(Body("01 00 00 40")).value(), 0x40);

    RQ9VersionInfo info;
    const auto alarm = Body("01"            // 0: an alarm
                            "07"            // 1: read pointer byte
                            "00 01 02 03"   // 2-5: read position
                            "80 01"         // 6-7: camera mask
                            "DE AD BE EF"   // 8-11: reason word
                            "5A 0B 1C 2D"); // 12-15: alarm time
    ASSERT_EQ(ReadCallReason(alarm, info).value(), 1);
    EXPECT_EQ(info.ReadPointerByte, 7);
    EXPECT_EQ(info.ReadPosition, 0x00010203u);
    EXPECT_EQ(info.CameraMask, 0x8001u);
    EXPECT_EQ(info.ReasonWord, 0xDEADBEEFu);
    EXPECT_EQ(info.AlarmTime, 0x5A0B1C2Du);

    // Another reason keeps the fields; a reply under 16 bytes ends the call, fields kept.
    auto other = alarm;
    other[0] = 2;
    other[1] = 9;
    EXPECT_EQ(ReadCallReason(other, info).value(), 2);
    EXPECT_EQ(info.ReadPointerByte, 7);
    const std::vector<uint8_t> shortReply(alarm.begin(), alarm.begin() + 15);
    EXPECT_FALSE(ReadCallReason(shortReply, info).ok());
    EXPECT_EQ(info.AlarmTime, 0x5A0B1C2Du);

    // Clearing the identity keeps the call's parameters.
    GetRQ9VersionInfo(Body(StatusReply()), info);
    info.identity.reserved = 5;
    ClearIdentityFields(info);
    EXPECT_EQ(info.identity.SerialNo, "");
    EXPECT_EQ(info.identity.FPGAVersion, 0);
    EXPECT_EQ(info.identity.reserved, 0);
    EXPECT_EQ(info.identity.PAL, 0);
    EXPECT_EQ(info.AlarmTime, 0x5A0B1C2Du);
    EXPECT_EQ(info.ReadPosition, 0x00010203u);
}

namespace {

// A wavelet field of 5 words as the unit sends it (camera 5, W = 5) and as it is stored, each
// word's bytes reversed.
constexpr const char* kFieldWire =
    "57 00 00 00  00 01 09 04  00 00 00 05  00 00 00 05  AA BB CC DD";
constexpr const char* kFieldStored = "00 00 00 57 04 09 01 00 05 00 00 00 05 00 00 00 DD CC BB AA";

// First layout of a unit of kind '@' (H = 2).
std::string FirstLayout(const char* flag) {
    return std::string("00 00 00 00 00 00" // 0-5: not read
                       "5A 00 00 01 ") +   // 6-9: time
           flag +                          // 10: flag byte
           " " +
           kFieldWire; // 11-30: the field; camera 22, W 23-26, E 12-15 = 0
}

// Second layout: E at 12-15 is the image's length in bytes, the trailer after the image.
std::string SecondLayout(const std::string& trailer, const char* words = "00 00 00 05") {
    return std::string("00 00 00 00 00 00" // 0-5: not read
                       "5A 00 00 02"       // 6-9: time
                       "40"                // 10: flag byte: flags 1
                       "00"                // 11
                       "00 00 00 14 ") +   // 12-15: E = 20
           Zeros(6) +                      // 16-21
           "57 00 00 00  00 01 09 04  00 00 00 07 " +
           words +           // 22-37: camera 33, W 34-37
           " AA BB CC DD " + // 38-41: end of the field
           trailer;          // 42 on: E + 22
}

std::string Trailer(const std::string& vehicle, const char* quality) {
    return "40 " + Zeros(97) + // 42: '@'; 43-139
           vehicle +           // 140-154: E + 120 to E + 134, vehicle id
           Zeros(5) + quality; // 155-159; 160: E + 140, image quality
}

} // namespace

TEST(RQ9Upload, ImageMessagesOfBothLayouts) {
    const std::string v12 = "'V12' " + Zeros(12);
    struct Case {
        const char* name;
        std::string body;
        ImageLayout layout;
        uint8_t unitKind;
        bool readable;
        // What a readable message gives; the refused ones leave them out.
        uint32_t time = 0;
        uint8_t flags = 0;
        uint8_t camera = 0;
        std::string vehicle = {};
        uint8_t quality = 0;
    };
    const std::string withTrailer = SecondLayout(Trailer(v12, "03"));
    const Case cases[] = {
        {"first layout, kind '@', flags 3", FirstLayout("C0"), ImageLayout::First, 0x40, true,
         0x5A000001, 3, 5, "", 0},
        {"first layout, flags 1", FirstLayout("40"), ImageLayout::First, 0x40, true, 0x5A000001, 1,
         5, "", 0},
        {"first layout, flags 0", FirstLayout("3F"), ImageLayout::First, 0x40, true, 0x5A000001, 0,
         5, "", 0},
        // Kind 0 puts the field at byte 9: bytes 23-26 are then the field's W and image
        // bytes, 00 05 AA BB, 0x0005AABB words far past the body, so the image is refused.
        {"first layout, kind 0: refused",
         "00 00 00 00"                // 0-3: not read
         "5A 00 00 03"                // 4-7: time
         "C0 " +                      // 8: flag byte
             std::string(kFieldWire), // 9-28: the field
         ImageLayout::First, 0, false},
        {"second layout with trailer", withTrailer, ImageLayout::Second, 0x40, true, 0x5A000002, 1,
         7, std::string("V12") + std::string(12, '\0'), 3},
        {"second layout without trailer", SecondLayout("41 " + Zeros(140)), ImageLayout::Second,
         0x40, true, 0x5A000002, 1, 7, "", 0},
        {"trailer marked but cut short", SecondLayout("40 " + Zeros(50)), ImageLayout::Second, 0x40,
         false},
        {"W one word past the body", SecondLayout("", "00 00 00 06"), ImageLayout::Second, 0x40,
         false},
        {"W of 2^32 - 1 words", SecondLayout("", "FF FF FF FF"), ImageLayout::Second, 0x40, false},
        {"W of none", SecondLayout("", "00 00 00 00"), ImageLayout::Second, 0x40, false},
        {"header cut before W", "00 00 00 00 00 00 5A 00 00 02 40 00 00 00 00 14 00 00",
         ImageLayout::Second, 0x40, false},
        {"empty body", "", ImageLayout::First, 0x40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = ReadCallImage(Body(c.body), c.layout, c.unitKind);
        ASSERT_EQ(image.ok(), c.readable) << (image.ok() ? "" : image.error().message);
        if (!c.readable) {
            continue;
        }
        EXPECT_EQ(image.value().time, c.time);
        EXPECT_EQ(image.value().flags, c.flags);
        EXPECT_EQ(image.value().camera, c.camera);
        EXPECT_EQ(image.value().trailer.vehicleId, c.vehicle);
        EXPECT_EQ(image.value().trailer.imageQuality, c.quality);
        if (c.layout == ImageLayout::First) {
            EXPECT_EQ(HexOf(image.value().image), kFieldStored);
        } else {
            EXPECT_EQ(HexOf(image.value().image),
                      "00 00 00 57 04 09 01 00 07 00 00 00 05 00 00 00 DD CC BB AA");
        }
    }
    const CallImageTrailer trailer = ReadImageTrailer(Body(withTrailer));
    EXPECT_EQ(trailer.vehicleId.size(), 15u);
    EXPECT_EQ(ReadImageTrailer(Body(FirstLayout("C0"))).vehicleId, "");
}

TEST(RQ9Upload, StoredImagesReadBackFromARealCallFile) {
    ScopedTempDir folder;
    const fs::path file = folder / "V12-D---3.rqb";
    clsrqdbaccess db;
    std::vector<std::string> messages;
    db.SetPrompt(
        [&](const std::string& text, unsigned, const std::string&) { messages.push_back(text); });
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler collect(
        [&](std::string_view text) { warnings.emplace_back(text); });

    RQ9VersionInfo info;
    info.UnitKind = 0x40;
    const auto first = Body(FirstLayout("C0"));
    EXPECT_EQ(StoreCallImage(first, ImageLayout::First, info, nullptr),
              StoreImageResult::NoDatabase);

    ASSERT_EQ(db.CreateNewDatabase(file.string()), 0);
    ASSERT_EQ(db.OpenDatabase(file.string(), "RecordStream", false), 0);
    EXPECT_EQ(StoreCallImage(first, ImageLayout::First, info, &db), StoreImageResult::Stored);
    EXPECT_EQ(StoreCallImage(Body(SecondLayout(Trailer("'V12' " + Zeros(12), "03"))),
                             ImageLayout::Second, info, &db),
              StoreImageResult::Stored);
    // W past the body: skipped and logged, nothing stored, the upload goes on.
    EXPECT_EQ(StoreCallImage(Body(SecondLayout("", "00 00 00 06")), ImageLayout::Second, info, &db),
              StoreImageResult::Skipped);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("skipped"), std::string::npos);
    // A full database refuses the row: the caller stops the upload.
    db.SetImageBudgetForTests(db.ImageBytesTotal());
    EXPECT_EQ(StoreCallImage(first, ImageLayout::First, info, &db), StoreImageResult::Refused);
    db.CloseDatabase();
    EXPECT_TRUE(messages.empty());

    EXPECT_EQ(daotest::Sqlite3(file, "SELECT Time, Flags, \"Camera Number\", hex(\"Image Data\"),"
                                     " hex(VehicleID), ImageQuality, hex(\"Serial Text\"),"
                                     " hex(AudioData) FROM RecordStream ORDER BY ID"),
              "1509949441|3|5|00000057040901000500000005000000DDCCBBAA||0|00|00\n"
              "1509949442|1|7|00000057040901000700000005000000DDCCBBAA|"
              "563132000000000000000000000000|3|00|00\n");
    EXPECT_EQ(daotest::IntegrityCheck(file), "ok\n");
}
