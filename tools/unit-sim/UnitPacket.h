#pragma once
// A unit packet as recorder-unit sends it: FF FF, the class, the type, the payload's length as a
// 32-bit big-endian number, and the payload.

#include <cstdint>
#include <vector>

namespace unitsim {

inline std::vector<uint8_t> Packet(uint8_t messageClass, uint8_t messageType,
                                   const std::vector<uint8_t>& payload) {
    const uint32_t n = uint32_t(payload.size());
    std::vector<uint8_t> out{0xFF,
                             0xFF,
                             messageClass,
                             messageType,
                             uint8_t(n >> 24),
                             uint8_t(n >> 16),
                             uint8_t(n >> 8),
                             uint8_t(n)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

} // namespace unitsim
