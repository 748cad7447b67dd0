#pragma once
// The datagrams of unit discovery and of mobile-unit announcements: the discovery question, a
// recorder's 65-byte answer, and a mobile unit's "address TAB vehicle id" announcement. Every
// reader takes the datagram's own bytes and says why it refuses one.

#include "platform/base/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mor::readerctl {

inline constexpr size_t kDiscoveryReplyBytes = 65;
// The most units a list of heard units keeps; the rest are logged once.
inline constexpr size_t kMostHeardUnits = 256;

struct DiscoveredUnit {
    std::string Address;
    std::string SerialNumber; // 32 characters, zero bytes kept
    std::string UnitName;     // 20 characters, zero bytes kept
    uint8_t UnitType = 0;
};

struct AnnouncedUnit {
    std::string Address;
    std::string VehicleId;
};

// FF FF, class 5, type 2, no payload.
std::vector<uint8_t> DiscoveryRequestBytes();
Result<DiscoveredUnit> ReadDiscoveryReply(std::span<const uint8_t> datagram);
// The text before the first TAB must be an IPv4 address of four decimal parts 0 to 255 (leading
// zeros allowed); it comes out written canonically. The vehicle id is all after the TAB.
Result<AnnouncedUnit> ReadAnnouncement(std::span<const uint8_t> datagram);

// The four bytes of an address, the most significant first, in decimal joined by ".".
std::string Long2IP(int32_t address);

} // namespace mor::readerctl
