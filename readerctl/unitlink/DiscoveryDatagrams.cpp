/*
 * Builds the discovery question and reads the two kinds of datagram that come back, holding no
 * state between calls. A binary reply is read front to back through one ByteReader, so the order
 * of the reads is the order of the fields on the wire. An announcement is split as text at its
 * TAB. Either reader gives a whole unit or an error with the reason, never a half-filled one.
 */
#include "readerctl/unitlink/DiscoveryDatagrams.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Format.h"
#include "readerctl/unitlink/UnitPacketReader.h"

#include <algorithm>
#include <optional>

namespace mor::readerctl {

namespace {

constexpr uint8_t kDiscoveryClass = 5;
constexpr uint8_t kDiscoveryReplyClass = 105;
constexpr uint8_t kDiscoveryType = 2;
// One byte of unit type, 4 of address, 32 of serial number and 20 of name; with the 8 header bytes
// that makes the 65 of kDiscoveryReplyBytes.
constexpr uint32_t kDiscoveryPayloadBytes = 57;

// One part of a dotted address: 1 to 3 digits, at most 255.
std::optional<int> AddressPart(std::string_view part) {
    // Three digits at most keep the sum below at 999 or less, so it cannot overflow; signs and
    // spaces are refused.
    if (part.empty() || part.size() > 3 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : part) {
        value = value * 10 + (c - '0');
    }
    return value <= 255 ? std::optional<int>(value) : std::nullopt;
}

} // namespace

std::vector<uint8_t> DiscoveryRequestBytes() {
    return UnitPacketHeader(kDiscoveryClass, kDiscoveryType, 0);
}

Result<DiscoveredUnit> ReadDiscoveryReply(std::span<const uint8_t> datagram) {
    ByteReader reader(datagram.data(), datagram.size());
    if (reader.u16be("marker") != 0xFFFF) {
        return MakeError(reader.ok() ? "it does not start with FF FF" : reader.error());
    }
    const uint8_t messageClass = reader.u8("message class");
    const uint8_t messageType = reader.u8("message type");
    const uint32_t length = reader.u32be("payload length");
    // Checked before the values are compared, so that a cut header is told as such and not as a
    // wrong message.
    if (!reader.ok()) {
        return MakeError(reader.error());
    }
    if (messageClass != kDiscoveryReplyClass || messageType != kDiscoveryType ||
        length != kDiscoveryPayloadBytes) {
        return MakeError(Format("it is message %u/%u of %u bytes, no discovery reply",
                                unsigned(messageClass), unsigned(messageType), length));
    }
    DiscoveredUnit unit;
    unit.UnitType = reader.u8("unit type");
    unit.Address = Long2IP(int32_t(reader.u32be("address")));
    unit.SerialNumber = reader.text(32, "serial number");
    unit.UnitName = reader.text(20, "unit name");
    if (!reader.ok()) {
        return MakeError(reader.error());
    }
    return unit;
}

Result<AnnouncedUnit> ReadAnnouncement(std::span<const uint8_t> datagram) {
    const std::string text(datagram.begin(), datagram.end());
    const size_t tab = text.find('\t');
    if (tab == std::string::npos) {
        return MakeError("it holds no TAB");
    }
    const std::string_view address = std::string_view(text).substr(0, tab);
    std::string canonical;
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        // The fourth part runs to the TAB, so "1.2.3.4.5" leaves "4.5" for it, which AddressPart
        // refuses for its dot.
        const size_t dot = part < 3 ? address.find('.', at) : address.size();
        if (dot == std::string_view::npos) {
            return MakeError("its address has not four parts");
        }
        const std::optional<int> value = AddressPart(address.substr(at, dot - at));
        if (!value) {
            return MakeError("its address has a part that is no number from 0 to 255");
        }
        canonical += (part > 0 ? "." : "") + std::to_string(*value);
        at = dot + 1;
    }
    return AnnouncedUnit{canonical, text.substr(tab + 1)};
}

std::string Long2IP(int32_t address) {
    // Unsigned, so that the shift brings in zeros: -1062731775 is 0xC0A80001 and gives
    // 192.168.0.1.
    const uint32_t bits = uint32_t(address);
    return Format("%u.%u.%u.%u", bits >> 24, (bits >> 16) & 0xFF, (bits >> 8) & 0xFF, bits & 0xFF);
}

} // namespace mor::readerctl
