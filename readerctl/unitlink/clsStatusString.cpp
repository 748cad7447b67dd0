#include "readerctl/unitlink/clsStatusString.h"

namespace mor::readerctl {

Result<std::string> clsStatusString::CreatStatusString(std::span<const uint8_t> data,
                                                       const std::string& address) const {
    (void)address;
    if (data.empty()) {
        return MakeError("status reply: empty");
    }
    return MakeError("status reply: unit type " + std::to_string(data[0] & 0x7F) +
                     " has no layout yet");
}

} // namespace mor::readerctl
