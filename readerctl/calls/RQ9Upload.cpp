#include "readerctl/calls/RQ9Upload.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"
#include "platform/codec/kelvadi.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/unitlink/UnitIdentity.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace mor::readerctl {

namespace {

constexpr uint8_t kTrailerMark = 0x40;
constexpr uint64_t kTrailerMarkOffset = 22;
constexpr uint64_t kTrailerVehicleOffset = 120;
constexpr size_t kTrailerVehicleBytes = 15;
constexpr uint64_t kTrailerQualityOffset = 140;
constexpr uint8_t kFlagBits = 0xC0;
constexpr int kFlagShift = 6;
// How many names CallFilePath tries before it gives up.
constexpr int kMaxNameCounter = 999;

// The bytes [start, start + count) of the body, or none when they do not all lie in it.
std::optional<std::span<const uint8_t>> Bytes(std::span<const uint8_t> body, uint64_t start,
                                              uint64_t count) {
    if (start > body.size() || count > body.size() - start) {
        return std::nullopt;
    }
    return body.subspan(size_t(start), size_t(count));
}

// A reader placed at `offset` of the body (past the end: every read fails, naming the field).
ByteReader ReaderAt(std::span<const uint8_t> body, size_t offset, std::string_view field) {
    ByteReader reader(body.data(), body.size());
    reader.skip(offset, field);
    return reader;
}

// The trailer when byte E + 22 holds its mark (E at bytes 12-15), empty without one; an error
// when the mark is there but the trailer is cut short, which makes the message a broken one.
Result<CallImageTrailer> ReadMarkedTrailer(std::span<const uint8_t> body) {
    CallImageTrailer trailer;
    ByteReader reader = ReaderAt(body, 12, "image trailer offset");
    const uint64_t end = reader.u32be("image trailer offset");
    const auto mark = Bytes(body, end + kTrailerMarkOffset, 1);
    if (!reader.ok() || !mark || (*mark)[0] != kTrailerMark) {
        return trailer;
    }
    const auto vehicle = Bytes(body, end + kTrailerVehicleOffset, kTrailerVehicleBytes);
    const auto quality = Bytes(body, end + kTrailerQualityOffset, 1);
    if (!vehicle || !quality) {
        return MakeError(Format("image trailer at %llu: cut short at %zu bytes",
                                static_cast<unsigned long long>(end), body.size()));
    }
    // Zero bytes stay: the stored id is always the trailer's 15 characters.
    trailer.vehicleId.assign(vehicle->begin(), vehicle->end());
    trailer.imageQuality = (*quality)[0];
    return trailer;
}

// What a name in a Windows path cannot hold: a separator, a control character (the C1 ones
// of the bytes 1252 leaves unassigned too) and the characters Windows forbids in names.
bool IsUnsafeInFileName(char c) {
    return Cp1252IsControl(static_cast<uint8_t>(c)) ||
           std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
}

bool NativeFileExists(const std::string& windowsPath) {
    const Result<std::filesystem::path> native = win::ToNativePath(windowsPath);
    if (!native) {
        return false;
    }
    std::error_code error;
    return std::filesystem::exists(native.value(), error);
}

} // namespace

Result<uint8_t> ReadCallUnitKind(std::span<const uint8_t> body) {
    const Result<ConnectionReplyFields> reply = ReadConnectionReply(body);
    if (!reply) {
        return reply.error();
    }
    return reply.value().unitKind;
}

Result<uint8_t> ReadCallReason(std::span<const uint8_t> body, RQ9VersionInfo& info) {
    ByteReader reader(body.data(), body.size());
    if (!reader.need(kReasonReplyBytes, "reason reply")) {
        return MakeError(reader.error());
    }
    const uint8_t reason = reader.u8("call reason");
    if (reason != kCallReasonAlarm) {
        return reason;
    }
    info.ReadPointerByte = reader.u8("read pointer byte");
    info.ReadPosition = reader.u32be("read position");
    info.CameraMask = reader.u16be("camera mask");
    info.ReasonWord = reader.u32be("reason word");
    info.AlarmTime = reader.u32be("alarm time");
    return reason;
}

std::string ReadFixedText(std::span<const uint8_t> body, int32_t start, int16_t count) {
    if (start < 0 || count < 0 || body.empty() ||
        int64_t(body.size()) - 1 < int64_t(start) + count) {
        return kBadStatusText;
    }
    std::string text;
    for (uint8_t b : body.subspan(size_t(start), size_t(count))) {
        if (b == 0) {
            break;
        }
        text.push_back(char(b));
    }
    return TrimSpaces(text);
}

void GetRQ9VersionInfo(std::span<const uint8_t> body, RQ9VersionInfo& info) {
    // A short reply is read as the whole layout with zeros after its end; then each field whose
    // bytes did not all come is emptied, so nothing is made up from bytes the unit never sent.
    std::array<uint8_t, kStatusReplyBytes> whole{};
    std::copy_n(body.begin(), std::min(body.size(), whole.size()), whole.begin());
    const Result<ConnectionRecordData> read = ReadCallInformation(whole);
    ConnectionRecordData fields = read ? read.value() : ConnectionRecordData{};
    const auto holds = [&body](size_t lastByte) { return body.size() > lastByte; };
    if (!holds(29)) {
        fields.PPCVersion.clear();
    }
    if (!holds(31)) {
        fields.DiskCapacity.clear();
    }
    if (!holds(79)) {
        fields.SerialNo.clear();
    }
    if (!holds(85)) {
        fields.MACAddr.clear();
    }
    if (!holds(102)) {
        fields.PAL = 0;
        fields.Audio = 0;
    }
    if (!holds(104)) {
        fields.FPGAVersion = 0;
    }
    if (!holds(106)) {
        fields.IO_CodeVersion = 0;
    }
    if (!holds(108)) {
        fields.IO_MenuVersion = 0;
    }
    // The vehicle id is the session's (ReadFixedText); the spare byte is never filled.
    fields.VehicleID = info.identity.VehicleID;
    fields.reserved = info.identity.reserved;
    info.identity = std::move(fields);
}

std::string VideoFormatText(const RQ9VersionInfo& info) {
    return info.identity.PAL != 0 ? "0" : "1";
}

void ClearIdentityFields(RQ9VersionInfo& info) {
    info.identity = ConnectionRecordData{};
}

std::string MakeDateName(const std::tm& local) {
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0) {
        // The general date form leaves the time out at exactly midnight.
        return Format("%d-%d-%d---", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    }
    return DateStampText(local);
}

std::string MakeDateName() {
    return MakeDateName(win::CurrentClock().LocalTime());
}

std::string VehicleIdForFileName(const std::string& vehicleId) {
    std::string safe;
    std::ranges::remove_copy_if(vehicleId, std::back_inserter(safe), IsUnsafeInFileName);
    // A leading dot would hide the file ("..": climb); blanks around the name are no part of it.
    const size_t first = safe.find_first_not_of(". ");
    const size_t last = safe.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : safe.substr(first, last - first + 1);
}

std::string CallFileName(const std::string& dateName, int32_t slot, const std::string& vehicleId) {
    const std::string prefix = VehicleIdForFileName(vehicleId);
    return (prefix.empty() ? std::string() : prefix + "-") + dateName + std::to_string(slot) +
           ".rqb";
}

Result<std::string> CallFilePath(const std::string& dataFolder, const std::string& fileName) {
    if (dataFolder.empty()) {
        return MakeError("no working folder for the call's database");
    }
    const bool endsInSeparator = dataFolder.back() == '\\' || dataFolder.back() == '/';
    // A native folder (as tests and a container on this system may give) takes "/".
    const char separator = dataFolder.front() == '/' ? '/' : '\\';
    const std::string folder = endsInSeparator ? dataFolder : dataFolder + separator;
    const std::string extension = ".rqb";
    const bool hasExtension =
        fileName.size() >= extension.size() &&
        fileName.compare(fileName.size() - extension.size(), extension.size(), extension) == 0;
    const std::string stem =
        hasExtension ? fileName.substr(0, fileName.size() - extension.size()) : fileName;
    for (int counter = 1; counter <= kMaxNameCounter; ++counter) {
        const std::string path =
            folder + stem + (counter == 1 ? std::string() : Format("_%d", counter)) + extension;
        if (!win::IsInsideFolder(path, dataFolder)) {
            return MakeError("the call's database \"" + path + "\" would lie outside \"" +
                             dataFolder + "\"");
        }
        if (!NativeFileExists(path)) {
            return path;
        }
    }
    return MakeError("every name for the call's database \"" + folder + fileName + "\" is taken");
}

CallImageTrailer ReadImageTrailer(std::span<const uint8_t> body) {
    const Result<CallImageTrailer> trailer = ReadMarkedTrailer(body);
    return trailer ? trailer.value() : CallImageTrailer{};
}

Result<CallImage> ReadCallImage(std::span<const uint8_t> body, ImageLayout layout,
                                uint8_t unitKind) {
    struct Places {
        size_t time, flag, camera, words, start;
    };
    Places at{};
    if (layout == ImageLayout::Second) {
        at = {6, 10, 33, 34, 22};
    } else {
        const size_t h = unitKind != 0 ? 2 : 0;
        at = {h + 4, h + 8, 22, 23, h + 9};
    }
    const Result<CallImageTrailer> trailer = ReadMarkedTrailer(body);
    if (!trailer) {
        return trailer.error();
    }
    CallImage image;
    ByteReader time = ReaderAt(body, at.time, "image time");
    image.time = time.u32be("image time");
    ByteReader flag = ReaderAt(body, at.flag, "image flag byte");
    image.flags = uint8_t((flag.u8("image flag byte") & kFlagBits) >> kFlagShift);
    ByteReader camera = ReaderAt(body, at.camera, "image camera");
    image.camera = camera.u8("image camera");
    ByteReader length = ReaderAt(body, at.words, "image length");
    const uint64_t words = length.u32be("image length");
    for (const ByteReader* reader : {&time, &flag, &camera, &length}) {
        if (!reader->ok()) {
            return MakeError(reader->error());
        }
    }
    const auto field = Bytes(body, at.start, words * 4);
    if (words == 0 || !field) {
        return MakeError(Format("image of %llu words from byte %zu: past the end at %zu bytes",
                                static_cast<unsigned long long>(words), at.start, body.size()));
    }
    image.image.resize(field->size());
    if (kelvadi::swap_word(*field, image.image, size_t(words)) != kelvadi::Status::Ok) {
        return MakeError("image could not be converted");
    }
    image.trailer = trailer.value();
    return image;
}

StoreImageResult StoreCallImage(std::span<const uint8_t> body, ImageLayout layout,
                                const RQ9VersionInfo& info, MobileUnitDatabase* database) {
    const Result<CallImage> image = ReadCallImage(body, layout, info.UnitKind);
    if (!image) {
        win::ReportWarning("mobile-unit image skipped: " + image.error().message);
        return StoreImageResult::Skipped;
    }
    if (database == nullptr) {
        return StoreImageResult::NoDatabase;
    }
    static constexpr std::array<uint8_t, 1> kZeroByte{0};
    MobileUnitRow row;
    row.time = image.value().time;
    row.flags = image.value().flags;
    row.camera = image.value().camera;
    row.serialText = kZeroByte;
    row.imageData = image.value().image;
    row.vehicleId = image.value().trailer.vehicleId;
    row.imageQuality = image.value().trailer.imageQuality;
    row.audioData = kZeroByte;
    if (database->AddToDatabase(row) < 0) {
        return StoreImageResult::Refused;
    }
    return StoreImageResult::Stored;
}

} // namespace mor::readerctl
