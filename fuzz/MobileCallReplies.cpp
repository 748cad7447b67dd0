// Fuzz entry point for what a mobile unit's call sends back: the first input byte picks the
// message (0 the connection reply 105/0, 1 the status reply 105/1, 2 the reason reply 109/9,
// 3 and 4 a first-layout image of a unit of kind '@' and of kind 0, 5 a second-layout image),
// the rest is its body. Checks that a body is read exactly when it is long enough, that an image
// is taken only when it lies whole in its body, and that a vehicle id gives a safe file name.
#include "fuzz/FuzzChecks.h"
#include "readerctl/calls/RQ9Upload.h"
#include "tests/readerctl/SeamFakes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using namespace mor::readerctl;

// One name in a folder, ending in ".rqb": no separator, no leading dot (hidden, or ".."
// climbing), none of the characters Windows forbids in a name, no control character (nor the
// C1 controls 1252's five unassigned bytes stand for). Dots inside a name are only dots.
bool SafeName(const std::string& name) {
    const std::string extension = ".rqb";
    if (name.size() <= extension.size() || !name.ends_with(extension) || name.front() == '.') {
        return false;
    }
    const std::string unassigned = "\x81\x8D\x8F\x90\x9D";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || unassigned.find(c) != std::string::npos ||
            std::string("/\\:*?\"<>|").find(c) != std::string::npos) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const uint8_t> body(data + 1, size - 1);
    RQ9VersionInfo info;
    switch (data[0] % 6) {
    case 0: {
        const auto kind = ReadCallUnitKind(body);
        FUZZ_CHECK(kind.ok() == (body.size() >= kConnectionReplyMinBytes));
        break;
    }
    case 1: {
        GetRQ9VersionInfo(body, info);
        GetRQ9VersionInfo(body, info);
        FUZZ_CHECK(info.identity.SerialNo.size() <= 20);
        FUZZ_CHECK(info.identity.MACAddr.size() <= 17);
        const std::string id = ReadFixedText(body, kVehicleIdStart, kVehicleIdBytes);
        FUZZ_CHECK(id.size() <= 16 || id == kBadStatusText);
        // A short reply reads as "BAD STATUS"; a whole one may carry that very text as its id.
        FUZZ_CHECK(body.size() >= 103 || id == kBadStatusText);
        FUZZ_CHECK(SafeName(CallFileName("1-2-2026-9-03-00-AM---", 7, id)));
        break;
    }
    case 2: {
        const auto reason = ReadCallReason(body, info);
        FUZZ_CHECK(reason.ok() == (body.size() >= kReasonReplyBytes));
        break;
    }
    default: {
        const ImageLayout layout = data[0] % 6 == 5 ? ImageLayout::Second : ImageLayout::First;
        info.UnitKind = data[0] % 6 == 4 ? 0 : '@';
        const auto image = ReadCallImage(body, layout, info.UnitKind);
        if (image.ok()) {
            const size_t start = layout == ImageLayout::Second ? 22 : (info.UnitKind ? 11 : 9);
            FUZZ_CHECK(!image.value().image.empty());
            FUZZ_CHECK(start + image.value().image.size() <= body.size());
            FUZZ_CHECK(image.value().image.size() % 4 == 0);
            FUZZ_CHECK(image.value().flags <= 3);
        }
        const CallImageTrailer trailer = ReadImageTrailer(body);
        FUZZ_CHECK(trailer.vehicleId.empty() || trailer.vehicleId.size() == 15);
        FakeMobileUnitDatabase nothingStored;
        const StoreImageResult stored = StoreCallImage(body, layout, info, &nothingStored);
        FUZZ_CHECK((stored == StoreImageResult::Stored) == image.ok());
        break;
    }
    }
    return 0;
}
