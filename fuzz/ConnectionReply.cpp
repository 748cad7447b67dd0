// Fuzz entry point for what a unit tells about itself: the first input byte picks the reply
// (0 the connection reply, 1 the identity block 185, 2 a mobile unit's status with its call
// information), the rest is its payload. Checks that each is read exactly when it is long
// enough for its layout and that what is read stays within its fields.
#include "fuzz/FuzzChecks.h"
#include "readerctl/unitlink/UnitIdentity.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using namespace mor::readerctl;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const uint8_t> payload(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        const auto reply = ReadConnectionReply(payload);
        FUZZ_CHECK(reply.ok() == (payload.size() >= 3));
        if (reply.ok()) {
            FUZZ_CHECK(reply.value().unitKind == (payload.size() == 3 ? 0 : payload[3]));
        }
        break;
    }
    case 1: {
        const auto identity = ParseUnitIdentity(payload);
        FUZZ_CHECK(identity.ok() == (payload.size() >= 4));
        if (identity.ok()) {
            FUZZ_CHECK(identity.value().model.size() <= 14);
            FUZZ_CHECK(identity.value().typeByte == payload[2]);
        }
        break;
    }
    default: {
        const auto record = ReadCallInformation(payload);
        FUZZ_CHECK(record.ok() == (payload.size() >= kCallInformationBytes));
        if (record.ok()) {
            FUZZ_CHECK(record.value().SerialNo.size() <= 20);
            FUZZ_CHECK(record.value().VehicleID.size() <= 16);
            FUZZ_CHECK(record.value().MACAddr.size() <= 17);
        }
        break;
    }
    }
    return 0;
}
