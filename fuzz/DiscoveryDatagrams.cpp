// Fuzz entry point for the datagrams of unit discovery and mobile-unit announcements: any bytes
// as a recorder's answer and as an announcement. An answer is taken only whole (65 bytes or
// more) and its address reads back as four parts; an announcement's address comes out as four
// canonical decimal parts and its vehicle id is the datagram's tail.
#include "readerctl/unitlink/DiscoveryDatagrams.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace mor::readerctl;

namespace {

bool Canonical(const std::string& address) {
    int parts = 0;
    size_t at = 0;
    for (;;) {
        const size_t dot = address.find('.', at);
        const std::string part = address.substr(at, dot == std::string::npos ? dot : dot - at);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0') ||
            part.find_first_not_of("0123456789") != std::string::npos || std::stoi(part) > 255) {
            return false;
        }
        ++parts;
        if (dot == std::string::npos) {
            return parts == 4;
        }
        at = dot + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> datagram(data, size);
    const auto reply = ReadDiscoveryReply(datagram);
    if (reply.ok()) {
        if (size < kDiscoveryReplyBytes || reply.value().SerialNumber.size() != 32 ||
            reply.value().UnitName.size() != 20 || !Canonical(reply.value().Address)) {
            fuzzcheck::Fail("a discovery reply read from a short datagram, with fields of the "
                            "wrong width or an odd address");
        }
    }
    const auto announced = ReadAnnouncement(datagram);
    if (announced.ok()) {
        const std::string text(datagram.begin(), datagram.end());
        const std::string& id = announced.value().VehicleId;
        if (!Canonical(announced.value().Address) || text.size() < id.size() ||
            text.compare(text.size() - id.size(), id.size(), id) != 0) {
            fuzzcheck::Fail("an announcement read with an odd address or a vehicle id not at the "
                            "datagram's end");
        }
    }
    return 0;
}
