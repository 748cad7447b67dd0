#pragma once
// What a mobile unit's call uploads, turned into stored records: the call's version record
// (the call's parameters from the connection and reason replies, the unit's identity from its
// status reply), the image messages of both layouts as rows of the call's database, and the
// name of that database's file. Plain functions over outside bytes: every read is checked
// against the body's end, and a body too short for what it must hold is said, never read past.

#include "platform/base/Result.h"
#include "readerctl/core/MobileUnitDatabase.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTimeText.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mor::readerctl {

// One call's parameters and the calling unit's identity. A new record holds empty texts, zero
// numbers and clear flags.
struct RQ9VersionInfo {
    // From the connection reply (105/0), byte 3: decides the header offset of first-layout
    // images.
    uint8_t UnitKind = 0;
    // From the reason reply (109/9).
    uint32_t ReadPosition = 0;
    uint8_t ReadPointerByte = 0;
    uint32_t CameraMask = 0; // a 16-bit value
    uint32_t ReasonWord = 0;
    UnitTime AlarmTime = 0;
    // From the status reply (105/1): the same identity fields the control keeps for a connected
    // unit. `reserved` is the record's spare byte.
    ConnectionRecordData identity;
};

// The reason reply's byte 0 for an alarm.
inline constexpr uint8_t kCallReasonAlarm = 1;
inline constexpr size_t kReasonReplyBytes = 16;
inline constexpr size_t kConnectionReplyMinBytes = 3;
inline constexpr size_t kStatusReplyBytes = 109;
// The vehicle id of the status reply.
inline constexpr int32_t kVehicleIdStart = 86;
inline constexpr int16_t kVehicleIdBytes = 16;
inline constexpr const char* kBadStatusText = "BAD STATUS";

// The unit kind of a connection reply (105/0): byte 3, or 0 when the reply holds 3 bytes only.
// An error for a reply under 3 bytes: the call cannot go on.
Result<uint8_t> ReadCallUnitKind(std::span<const uint8_t> body);

// The reason reply (109/9): the reason byte, and, when it is an alarm (1), the alarm fields into
// `info`. An error for a reply under 16 bytes, `info` as it was: the call cannot go on.
Result<uint8_t> ReadCallReason(std::span<const uint8_t> body, RQ9VersionInfo& info);

// Up to `count` bytes from `start`, ending before a zero byte, blanks at both ends removed.
// "BAD STATUS" when the body's last index is under start + count.
std::string ReadFixedText(std::span<const uint8_t> body, int32_t start, int16_t count);

// Fills the identity fields of `info` (all but the vehicle id) from a status reply, each built
// afresh so that a second reply replaces, never appends. A reply under 109 bytes fills the
// fields whose bytes it holds whole; the others become empty or 0.
void GetRQ9VersionInfo(std::span<const uint8_t> body, RQ9VersionInfo& info);

// The call database's "Video Format" for the unit: "0" for PAL video, "1" for any other.
std::string VideoFormatText(const RQ9VersionInfo& info);

// Empties the identity fields; the call's parameters keep their values.
void ClearIdentityFields(RQ9VersionInfo& info);

// The moment as a file-name stem: the general date text with ":", "/" and " " each turned into
// "-", each pass adding one "-" at the end ("12-13-2004-10-41-05-PM---"; the date alone, and so
// "12-13-2004---", at exactly midnight).
std::string MakeDateName(const std::tm& local);
// The same for now, by the suite's clock.
std::string MakeDateName();

// The vehicle id as it may stand in a file name: as the unit sent it, without what a name in a
// Windows path cannot hold (separators, control characters, : * ? " < > |), leading dots and
// the blanks around it. Letters of 1252 and inner blanks stay.
std::string VehicleIdForFileName(const std::string& vehicleId);
// The call's database file name: the date name and the slot, and, once the vehicle id is known,
// the id as a file name holds it and "-" in front (no prefix when nothing is left).
std::string CallFileName(const std::string& dateName, int32_t slot,
                         const std::string& vehicleId = {});
// DataFolder, "\" (a native folder: "/") and the name, with a counter before ".rqb"
// ("name_2.rqb", "name_3.rqb", ...) while a file of that name exists, so that no earlier call's
// file is ever replaced. An error when there is no DataFolder or the path would not lie in it.
Result<std::string> CallFilePath(const std::string& dataFolder, const std::string& fileName);

// What an image message's trailer says: empty and 0 when the message has none.
struct CallImageTrailer {
    std::string vehicleId; // 15 characters, zero bytes kept
    uint8_t imageQuality = 0;
};
CallImageTrailer ReadImageTrailer(std::span<const uint8_t> body);

enum class ImageLayout : int16_t {
    First = 0,  // 101/100
    Second = 1, // 101/102
};

// One image message read as a row: the image converted to the stored byte order.
struct CallImage {
    UnitTime time = 0;
    uint8_t flags = 0; // bits 7 and 6 of the flag byte, 0 to 3
    uint8_t camera = 0;
    std::vector<uint8_t> image; // W x 4 bytes
    CallImageTrailer trailer;
};
// An error naming the field when the body cannot hold what the layout places in it, or the
// image (its start plus 4W bytes) would reach past the body's end.
Result<CallImage> ReadCallImage(std::span<const uint8_t> body, ImageLayout layout,
                                uint8_t unitKind);

enum class StoreImageResult : uint8_t {
    None = 0,
    Stored,
    // The message could not be read; logged, nothing stored, the upload goes on.
    Skipped,
    // The call has no open database (not accepted yet, or it could not be made).
    NoDatabase,
    // The database refused the row (it is full, or the write failed): stop the upload.
    Refused,
};
// Appends one image message to the call's database: a row with the image, its time, flags and
// camera, the trailer's vehicle id and quality, and a single zero byte as serial text and as
// audio. `database` may be null.
StoreImageResult StoreCallImage(std::span<const uint8_t> body, ImageLayout layout,
                                const RQ9VersionInfo& info, MobileUnitDatabase* database);

} // namespace mor::readerctl
