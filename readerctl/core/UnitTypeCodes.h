#pragma once
// The unit type codes of a unit's status reply (its first byte without the layout flag, bit 7),
// and what a unit's kind (the kind byte of its connection reply) says of it.

#include <cstdint>

namespace mor::readerctl {

enum UnitTypeCode : uint8_t {
    kVorne = 0,
    kOstrel = 1,
    kOstrelPlay = 2,
    kVorneTriplex = 3,
    kSarovane9 = 4,
    kMarnox = 80,
    kPelquin = 96,
};

// A unit that records on several disks: it has a volume list and says which disk an image is on.
constexpr bool IsSeveralDiskUnit(uint8_t kind) {
    return kind == 'p' || kind == 'P' || kind == '!';
}

} // namespace mor::readerctl
