/*
 * Builds a small, repeatable recording from a seed and puts it in place of the target only once it
 * is complete. WriteMobileRecording creates a temporary database beside the target, has Fill write
 * the rows into it, closes it and then swaps it in. Fill goes second by second: a title block
 * where one is due, the sound row, then one picture for each camera, with the alarm record last.
 * Failures travel back as false plus an error text, which is joined with the notices the database
 * gave.
 */
#include "tools/sample-recording/SampleMobileRecording.h"

#include "platform/base/Cp1252.h"
#include "platform/codec/kelvadi.h"
#include "platform/dao/Dao.h"
#include "platform/win/WinPath.h"
#include "readerctl/database/clsrqdbaccess.h"
#include "tools/sample-recording/SampleRecording.h"

#include <array>
#include <cstdio>

namespace samplerecording {

namespace {

using mor::readerctl::clsrqdbaccess;
using mor::readerctl::MobileUnitRow;

// Indexed by camera number. Cameras past the end of this list keep their CameraTitle in the later
// block too.
constexpr const char* kLaterTitles[] = {"Cab", "Kerb side", "Rear doors", "Road ahead"};
constexpr size_t kTitleBytes = 16, kTitlesPerBlock = 16;

// The block starts as all spaces, so copying a title leaves its padding in place. Camera 3, for
// example, starts at byte 48. The copy does not clip, so a title must not exceed 16 bytes or it
// runs into the next slot, or past the end for the last camera.
std::vector<uint8_t> TitleBlock(bool second) {
    std::vector<uint8_t> block(kTitleBytes * kTitlesPerBlock, ' ');
    for (size_t camera = 0; camera < kTitlesPerBlock; ++camera) {
        const std::string title = MobileTitle(int(camera), second);
        std::copy(title.begin(), title.end(), block.begin() + camera * kTitleBytes);
    }
    return block;
}

// The picture of the sample recording in the form the databases keep.
std::vector<uint8_t> StoredField(int camera, uint32_t time, uint32_t seed, std::string& error) {
    const std::vector<uint8_t> wire = SampleField(camera, time, seed, error);
    // An empty result means failure to the caller, so the error must be set here if SampleField
    // left it blank. The swap below counts 4-byte words, hence the size check.
    if (wire.empty() || wire.size() % 4 != 0) {
        if (error.empty()) {
            error = "a field of camera " + std::to_string(camera) + " is not whole words";
        }
        return {};
    }
    std::vector<uint8_t> stored(wire.size());
    if (kelvadi::swap_word(wire, stored, wire.size() / 4) != kelvadi::Status::Ok) {
        error = "cannot turn a field of camera " + std::to_string(camera) + " to stored form";
        return {};
    }
    return stored;
}

bool Fill(clsrqdbaccess& db, uint32_t seed, std::string& error) {
    static constexpr uint8_t kNoText[1] = {0};
    static constexpr uint8_t kNoSound[1] = {0};
    const std::vector<uint8_t> tone = MobileToneSamples();
    const uint32_t start = MobileStartTime(seed);
    db.SetDatabaseProperty("Video Format", "1");
    for (int second = 0; second < kMobileSeconds; ++second) {
        // With six seconds this holds at seconds 0 and 3, and the block goes in before that
        // second's rows.
        if (second == 0 || second == kMobileSeconds / 2) {
            if (db.StoreCameraTitles(TitleBlock(second != 0)) != 0) {
                error = "cannot store a title block";
                return false;
            }
        }
        const uint32_t time = start + uint32_t(second);
        MobileUnitRow sound;
        sound.time = time;
        sound.camera = clsrqdbaccess::kAudioCamera;
        sound.serialText = kNoText;
        sound.imageData = kNoText;
        sound.vehicleId = " ";
        sound.audioData = tone;
        // AddToDatabase reports failure as -1, unlike the calls here that return 0 for success.
        if (db.AddToDatabase(sound) == -1) {
            error = "cannot add a sound row";
            return false;
        }
        for (int camera = 0; camera < kMobileCameras; ++camera) {
            const std::vector<uint8_t> field = StoredField(camera, time, seed, error);
            if (field.empty()) {
                return false;
            }
            // Kept in a named variable because the row's span points into its bytes, which must
            // live until AddToDatabase returns.
            const std::string till = TillText(time);
            MobileUnitRow row;
            row.time = time;
            // Flags exactly one picture of the 24: camera 1 in second 1.
            row.flags = uint8_t(camera == 1 && second == 1 ? 1 : 0);
            row.camera = uint8_t(camera);
            row.serialText = camera == 1
                                 ? std::span<const uint8_t>(
                                       reinterpret_cast<const uint8_t*>(till.data()), till.size())
                                 : std::span<const uint8_t>(kNoText);
            row.imageData = field;
            row.vehicleId = kMobileVehicle;
            row.imageQuality = 1;
            row.audioData = kNoSound;
            if (db.AddToDatabase(row) == -1) {
                error = "cannot add a picture of camera " + std::to_string(camera);
                return false;
            }
        }
    }
    mor::readerctl::RqAlarmRecord alarm;
    alarm.timeTriggered = start;
    alarm.timeReceived = TimeLabel(start + 2);
    alarm.timeAck = TimeLabel(start + 40);
    alarm.badgeId = kMobileBadge;
    alarm.irNumber = "IR-77";
    alarm.comment = "Panic button pressed on the route";
    alarm.alarmType = 1;
    mor::readerctl::ConnectionRecordData unit;
    unit.PPCVersion = "3.02";
    unit.DiskCapacity = "40 GB";
    unit.SerialNo = "MU-000412";
    unit.MACAddr = "00:50:C2:12:34:56";
    unit.VehicleID = kMobileVehicle;
    unit.FPGAVersion = 261;
    unit.IO_CodeVersion = 17;
    unit.IO_MenuVersion = 9;
    unit.PAL = 1;
    unit.Audio = 1;
    // Element 0 of the lists is not stored.
    std::vector<std::string> actions = {""}, times = {""};
    for (size_t i = 0; i < std::size(kMobileActions); ++i) {
        actions.push_back(kMobileActions[i]);
        // Action i is timed i + 1 minutes after the start, so the three fall at 60, 120 and 180
        // seconds. Both lists must grow together to stay paired by index.
        times.push_back(TimeLabel(start + 60 * uint32_t(i + 1)));
    }
    if (db.AddAlarmSettings(alarm, actions, times, unit) != 0) {
        error = "cannot store the call record and its actions";
        return false;
    }
    return true;
}

} // namespace

std::string MobileTitle(int camera, bool second) {
    if (second && camera < int(std::size(kLaterTitles))) {
        return kLaterTitles[camera];
    }
    return CameraTitle(camera);
}

std::vector<uint8_t> MobileToneSamples() {
    std::vector<uint8_t> samples;
    for (const uint8_t u : Tone()) {
        // The unsigned 16-bit form keeps the sign bits intact for the split, low byte first: -2
        // becomes 0xFFFE and is stored as FE FF.
        const uint16_t v = uint16_t(kelvadi::ulaw_to_linear(u));
        samples.push_back(uint8_t(v & 0xFF));
        samples.push_back(uint8_t(v >> 8));
    }
    return samples;
}

uint32_t MobileStartTime(uint32_t seed) {
    // Five hours, 18000 seconds, after the base time of the plan's first entry. The plan must not
    // be empty.
    return RawPlan(seed).front().baseTime + 5 * 3600;
}

bool WriteMobileRecording(const std::filesystem::path& path, uint32_t seed, std::string& error) {
    // A name the database cannot be told is refused before anything is made.
    if (const auto named = mor::win::SystemTextOfNativePath(path); !named) {
        error = named.error().message;
        return false;
    }
    const std::string built = path.string() + ".tmp.rqb";
    // Declared before the database because both callbacks hold a reference to it and must not
    // outlive it.
    std::vector<std::string> notices;
    bool filled = false;
    {
        clsrqdbaccess db;
        db.SetPrompt([&](const std::string& text, unsigned, const std::string&) {
            notices.push_back(text);
        });
        db.SetLog([&](const std::string& line) { notices.push_back(line); });
        // Made in the folder named, whatever other spelling of its name lies beside it.
        if (db.CreateNewDatabaseFile(built) == 0 &&
            db.OpenDatabaseFile(built, "RecordStream", false) == 0) {
            // If creating or opening fails, this is skipped and error stays empty, so the final
            // message relies on the notices for its detail.
            filled = Fill(db, seed, error);
        }
        // Closed on failure as well, and before the block ends, so that the file is released
        // before it is replaced or deleted below.
        db.CloseDatabase();
    }
    if (filled) {
        const auto replaced =
            dao::ReplaceDatabaseFile(built, path.string(), dao::ReadOnlyFinal::Replace);
        if (replaced.ok()) {
            return true;
        }
        error = replaced.error().message;
    }
    (void)dao::DeleteDatabaseFile(built);
    // The error names the file asked for, never the temporary one it is built in. It is the
    // system's text, as the database's notices are, until it is told on a terminal.
    const std::string asked = mor::win::MessageNameOf(path);
    std::string told = "cannot make " + asked + (error.empty() ? "" : ": " + error);
    for (const std::string& notice : notices) {
        told += "; " + notice;
    }
    // Converting to UTF-8 comes last, once the names and notices have been joined in the system's
    // encoding.
    error = mor::Cp1252ToUtf8(mor::win::NamedAsGiven(told, asked, built));
    return false;
}

} // namespace samplerecording
