#pragma once
// The three records a calling recorder sends about its alarm (the alarm information 106/0, the
// unit actions 106/1 and the connection history 106/2), read by plain functions over a
// bounds-checked reader. The alarm information becomes the list of image sets a download
// fetches; the unit actions and the history become lines of the alarm system log.
//
// A malformed record (cut short, a record size too small to hold an alarm record, a count that
// runs past the end) is refused with an error that names the field; the download logs it and
// ends, so a hostile caller cannot steer it with lengths of its own.

#include "platform/base/Result.h"
#include "readerctl/core/UnitTimeText.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mor::readerctl {

class clsAlmDBAccess;

// What kind of images an entry fetches; video-loss records add kVideoLossKind.
enum AlarmKind : uint8_t {
    kMainAlarm = 0,
    kPreAlarm = 1,
    kPostAlarm = 2,
    kVideoLossKind = 100,
};

// One planned image set, in the order the download fetches them.
struct AlarmCameraEntry {
    uint8_t recordNumber = 0; // index of the alarm record (0 to 19)
    uint16_t cameraNumber = 0;
    std::string cameraTitle;
    uint32_t blockNumber = 0; // where the unit's read pointer goes before the first image
    uint8_t fieldNumber = 0;
    uint8_t alarmType = 0;   // AlarmKind, plus kVideoLossKind for a video-loss record
    bool backward = false;   // images fetched backward from the read pointer
    uint16_t imageCount = 0; // images to fetch
    UnitTime time = 0;       // start of the set (the alarm time for the main alarm)
    bool operator==(const AlarmCameraEntry&) const = default;
};

// The alarm information as planned: what the download fetches and what its rows carry.
struct AlarmInfoPlan {
    static constexpr size_t kMostRecords = 20;
    static constexpr size_t kMostEntries = 3 * kMostRecords;
    static constexpr uint8_t kSmallestRecord = 49;

    uint8_t connectionKind = 0; // 0 network, 1 telephone line
    uint8_t videoFormat = 0;    // 1 NTSC, else PAL
    uint8_t recordSize = 0;
    std::vector<AlarmCameraEntry> entries; // at most kMostEntries
    uint32_t totalImages = 0;
    // Records past the first kMostRecords: not planned, and told in the log.
    size_t recordsLeftOut = 0;
};

// Images a download fetches per entry: pre-alarm, main alarm, post-alarm.
using AlarmImageCounts = std::array<uint8_t, 3>;

// Plans the image sets of an alarm-information payload. An error for a payload under 4 bytes,
// a record size under 49 bytes (0 included) or a last record cut short.
Result<AlarmInfoPlan> ParseAlarmInfo(std::span<const uint8_t> payload,
                                     const AlarmImageCounts& counts);

// What the unit actions say, and where the download goes next.
struct UnitActionResult {
    std::vector<std::string> logLines; // in the order they are written
    std::string statusLabel;           // empty: the label stays as it is
    bool alarmPending = false;
    bool historyWanted = false;
    // 15 connection history wanted, else 5 an alarm pending, else 11 done.
    int16_t nextState = 11;
};
// An error for a payload under 8 bytes.
Result<UnitActionResult> ProcessUnitAction(std::span<const uint8_t> payload);

// One log line per record of the connection history. A count running past the end gives the
// lines of the whole records read and the error.
struct ConnectionHistoryLines {
    std::vector<std::string> lines;
    std::string error; // empty when the payload was whole
};
ConnectionHistoryLines ProcessConnectionHistory(std::span<const uint8_t> payload);

// One recorded field of an image reply (101/0, 101/100 or 101/102), its image in the byte order
// the database keeps images in.
struct AlarmImageReply {
    uint8_t videoFormat = 0;
    uint8_t fieldNumber = 0;
    uint32_t blockNumber = 0;
    UnitTime time = 0;
    // The flags byte (101/0, 101/100) or the field's 2-bit event code (101/102), as stored.
    uint8_t flagsValue = 0;
    // The field was recorded as part of the alarm: flag 0x04, or event code 1.
    bool alarmField = false;
    std::vector<uint8_t> image;
};
// An error for a type other than 0, 100 and 102, a payload cut short, an image header that
// cannot be read or an image length that runs past the payload.
Result<AlarmImageReply> ReadAlarmImage(uint8_t messageType, std::span<const uint8_t> payload);
// Whether a main-alarm entry keeps the image: a field of the alarm, not older than the alarm.
bool BelongsToMainAlarm(const AlarmImageReply& reply, UnitTime alarmTime);

// Up to 16 bytes from start, ended by the first zero byte (or the end of the payload).
std::string TitleFromBytes(std::span<const uint8_t> payload, size_t start);
// The four bytes from start as "10.0.0.25"; empty when they are not all there.
std::string DottedAddress(std::span<const uint8_t> payload, size_t start);
// Sixteen characters, bit 15 first: "1" set, "0" clear.
std::string MaskToBits(uint16_t mask);

// A failed change of the alarm database told to the operator: what was being done (the
// writer's name and ": "), then why.
void ShowAlarmDatabaseFailure(const std::string& doing, const mor::Error& error);

// One line of the alarm system log, stamped with the download's log time; a failure is shown.
void AddTextToLog(clsAlmDBAccess& database, const std::string& callerAddress,
                  const std::string& text, UnitTime logTime);

} // namespace mor::readerctl
