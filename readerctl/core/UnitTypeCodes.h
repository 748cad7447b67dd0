#pragma once
// The unit type codes of a unit's status reply (its first byte without the layout flag, bit 7).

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

} // namespace mor::readerctl
