// Fuzz entry point for a remote viewer's requests to server mode: any bytes as one request. A
// request is read only from FF FF on and with at least the 8 bytes of its header; what it asks
// is one of the server's replies, and a message is given only to requests the server knows.
#include "fuzz/FuzzChecks.h"
#include "readerctl/unitlink/ServerMode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

using namespace mor::readerctl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> command(data, size);
    const auto read = ReadRemoteRequest(command);
    if (!read.ok()) {
        return 0;
    }
    if (size < 8 || data[0] != 0xFF || data[1] != 0xFF) {
        fuzzcheck::Fail("a request read from fewer than 8 bytes or without its marker");
    }
    const RemoteRequest& request = read.value();
    static const std::set<int32_t> kCodes{101, 102, 104, 118, 119, 133};
    if (request.action == RemoteAction::SendData && kCodes.count(request.code) == 0) {
        fuzzcheck::Fail("a data request with a code that is not sent");
    }
    if (request.message.empty() && (request.action != RemoteAction::None || request.connectByte)) {
        fuzzcheck::Fail("an action or a connect byte without a message");
    }
    if (request.connectByte && (size < 9 || *request.connectByte != data[8])) {
        fuzzcheck::Fail("the connect byte is not the request's ninth byte");
    }
    return 0;
}
