/*
 * Frames a payload as one unit packet in a buffer sized up front, so the copy needs no further
 * room.
 */
#include "UnitPacket.h"

#include <algorithm>
#include <cstddef>

namespace unitsim {

std::vector<uint8_t> Packet(uint8_t messageClass, uint8_t messageType,
                            const std::vector<uint8_t>& payload) {
    constexpr size_t kHeaderBytes = 8;
    const uint32_t n = uint32_t(payload.size());
    std::vector<uint8_t> out(kHeaderBytes + payload.size());
    out[0] = 0xFF;
    out[1] = 0xFF;
    out[2] = messageClass;
    out[3] = messageType;
    // Highest byte first: a payload of 300 bytes gives 00 00 01 2C.
    for (size_t i = 0; i < 4; ++i) {
        out[4 + i] = uint8_t(n >> (24 - 8 * i));
    }
    std::copy(payload.begin(), payload.end(), out.begin() + kHeaderBytes);
    return out;
}

} // namespace unitsim
