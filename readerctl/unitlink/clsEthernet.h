#pragma once
// One entry of the address book: how the unit is reached, what the list shows, where it is and
// its password (plain in memory only).

#include <cstdint>
#include <string>

namespace mor::readerctl {

class clsEthernet {
public:
    // 0 network ("Ethernet"), 1 telephone ("POTS"); another value read from a store is kept and
    // counts as a network entry.
    uint8_t ComType = 0;
    std::string Descript;
    // IP address or telephone number.
    std::string DataStr;
    std::string Password;
};

} // namespace mor::readerctl
