#pragma once
// The unit's status reply (105/1) turned into the status text the control hands its container
// with StatusInfo. The reply's layout depends on the unit type in its first byte.

#include "platform/base/Result.h"

#include <cstdint>
#include <span>
#include <string>

namespace mor::readerctl {

class clsStatusString {
public:
    // The status text of a reply from the unit at address (the current link's address text).
    // A reply shorter than its type's layout is an error that names the type and the lengths.
    Result<std::string> CreatStatusString(std::span<const uint8_t> data,
                                          const std::string& address) const;
};

} // namespace mor::readerctl
