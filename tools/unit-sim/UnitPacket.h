#pragma once
// A unit packet as recorder-unit sends it: FF FF, the class, the type, the payload's length as a
// 32-bit big-endian number, and the payload.

#include <cstdint>
#include <vector>

namespace unitsim {

// Out of line: inlined where a caller's payload is a constant, g++ 12 warns (wrongly, with
// -Warray-bounds) on the copy after the eight header bytes in an optimised build.
std::vector<uint8_t> Packet(uint8_t messageClass, uint8_t messageType,
                            const std::vector<uint8_t>& payload);

} // namespace unitsim
