/*
 * Decodes three kinds of unit reply from raw bytes and turns a local time into a dash-separated
 * stamp. Each reader walks its reply in order through a ByteReader and checks for errors after a
 * group of reads, so a reply too short for its required fields gives an error and no partly filled
 * result. The functions share no state and can be called in any order.
 */
#include "readerctl/unitlink/UnitIdentity.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace mor::readerctl {

namespace {

constexpr uint8_t kSlowLinkBit = 0x10;
constexpr size_t kModelLastByte = 16;

Error ShortReply(const ByteReader& reader) {
    return MakeError(reader.error());
}

// Bytes up to the first zero, each one character.
std::string TextUpToZero(std::span<const std::byte> bytes) {
    std::string text;
    for (std::byte b : bytes) {
        if (b == std::byte{0}) {
            break;
        }
        text.push_back(char(b));
    }
    return text;
}

} // namespace

Result<ConnectionReplyFields> ReadConnectionReply(std::span<const uint8_t> data) {
    ByteReader reader(data.data(), data.size());
    ConnectionReplyFields fields;
    fields.result = reader.u8("connection reply result");
    fields.reason = reader.u8("connection reply reason");
    fields.thirdByte = reader.u8("connection reply third byte");
    if (!reader.ok()) {
        return ShortReply(reader);
    }
    // The fourth byte is optional: a three-byte reply is valid and reads as kind 0.
    fields.unitKind = reader.atEnd() ? 0 : reader.u8("unit kind");
    // Either byte may carry the bit: reason 0x00 with third byte 0x10 marks the link slow.
    fields.slowLink = ((fields.reason | fields.thirdByte) & kSlowLinkBit) != 0;
    return fields;
}

Result<UnitIdentity> ParseUnitIdentity(std::span<const uint8_t> data) {
    ByteReader reader(data.data(), data.size());
    reader.skip(2, "identity block number and spare byte");
    UnitIdentity identity;
    identity.typeByte = reader.u8("identity type byte");
    const uint8_t first = reader.u8("identity model code");
    if (!reader.ok()) {
        return ShortReply(reader);
    }
    // The model code starts at byte 3, already read, so at most 13 more bytes follow, 4 to 16. A
    // shorter reply just gives a shorter name.
    const size_t rest = std::min(reader.remaining(), kModelLastByte - 3);
    const std::string model =
        std::string(1, char(first)) + TextUpToZero(reader.bytes(rest, "model"));
    identity.model = UpperCase1252(TrimSpaces(model));
    constexpr std::array<uint8_t, 8> kFlagTypes{4, 5, 8, 9, 10, 11, 12, 13};
    identity.typeFlag = std::ranges::find(kFlagTypes, identity.typeByte) != kFlagTypes.end();
    constexpr std::array<std::string_view, 4> kFirstGroup{"PXKMTA", "PXKMTN2A", "JR16WSA",
                                                          "JR10WSA"};
    constexpr std::array<std::string_view, 3> kSecondGroup{"JR16QA", "JR10QA", "JR4QA"};
    // The match is exact on the trimmed, upper-case name; an unlisted model keeps the group's
    // default.
    if (std::ranges::find(kFirstGroup, identity.model) != kFirstGroup.end()) {
        identity.group = ModelGroup::First;
    } else if (std::ranges::find(kSecondGroup, identity.model) != kSecondGroup.end()) {
        identity.group = ModelGroup::Second;
    }
    return identity;
}

Result<ConnectionRecordData> ReadCallInformation(std::span<const uint8_t> data) {
    ByteReader reader(data.data(), data.size());
    // The whole layout first: a short reply changes nothing.
    if (!reader.need(kCallInformationBytes, "call information")) {
        return ShortReply(reader);
    }
    ConnectionRecordData record;
    reader.skip(28, "status before the call information");
    const uint8_t major = reader.u8("software version");
    const uint8_t minor = reader.u8("software version minor");
    // The minor number is padded to two digits: bytes 3 and 5 give "3.05".
    record.PPCVersion = Format("%u.%02u", unsigned(major), unsigned(minor));
    const uint8_t whole = reader.u8("disk capacity");
    const uint8_t tenths = reader.u8("disk capacity fraction");
    record.DiskCapacity = Format("%u.%u GB", unsigned(whole), unsigned(tenths));
    // The unit's model name stands at 40 and its serial number at 60: the record keeps the
    // serial number, which its field names.
    reader.skip(28, "status before the serial number");
    // The reads so far end at byte 32 and the skip of 28 leads to byte 60, so the serial number
    // takes bytes 60 to 79.
    record.SerialNo = TextUpToZero(reader.bytes(20, "serial number"));
    std::string mac;
    for (int i = 0; i < 6; ++i) {
        // Bytes are written without leading zeros: 0x00, 0x0A, 0xFF start the text as "0-A-FF".
        mac += Format(i ? "-%X" : "%X", unsigned(reader.u8("network address")));
    }
    record.MACAddr = mac;
    record.VehicleID = TextUpToZero(reader.bytes(16, "vehicle identity"));
    const uint8_t flags = reader.u8("video and audio flags");
    // Flags are stored as -1 for true, not 1.
    record.PAL = (flags & 0x80) ? -1 : 0;
    record.Audio = (flags & 0x01) ? -1 : 0;
    record.FPGAVersion = reader.u16be("FPGA version");
    record.IO_CodeVersion = reader.u16be("input/output code version");
    record.IO_MenuVersion = reader.u16be("input/output menu version");
    if (!reader.ok()) {
        return ShortReply(reader);
    }
    return record;
}

std::string DateStampText(const std::tm& local) {
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    std::string text =
        Format("%d/%d/%d %d:%02d:%02d %s", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
               hour12, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
    // Each pass also adds a dash after the last piece, so the three passes leave three at the end:
    // "3/5/2024 1:02:03 PM" becomes "3-5-2024-1-02-03-PM---".
    for (char separator : {':', '/', ' '}) {
        std::string joined;
        size_t from = 0;
        for (;;) {
            const size_t at = text.find(separator, from);
            joined += text.substr(from, at == std::string::npos ? std::string::npos : at - from);
            joined += '-';
            if (at == std::string::npos) {
                break;
            }
            from = at + 1;
        }
        text = std::move(joined);
    }
    return text;
}

} // namespace mor::readerctl
