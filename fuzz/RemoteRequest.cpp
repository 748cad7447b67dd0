// Fuzz entry point for a remote viewer's requests to server mode: any bytes as one request. A
// request is read only from FF FF on and with at least the 8 bytes of its header; what it asks
// is one of the server's replies, and a message is given only to requests the server knows.
#include "fuzz/FuzzChecks.h"
#include "readerctl/unitlink/ServerMode.h"

#include <cstddef>
#include <cstdint>
#include <set>

using fuzzcheck::Require;
using namespace mor::readerctl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> command(data, size);
    const auto read = ReadRemoteRequest(command);
    if (!read.ok()) {
        return 0;
    }
    Require(size >= 8 && data[0] == 0xFF && data[1] == 0xFF,
            "a request read from bytes that are no unit packet");
    const RemoteRequest& request = read.value();
    static const std::set<int32_t> kCodes{101, 102, 104, 118, 119, 133};
    Require(request.action != RemoteAction::SendData || kCodes.count(request.code) == 1,
            "a reply asked for that the server does not have");
    Require(!request.message.empty() ||
                (request.action == RemoteAction::None && !request.connectByte),
            "a request the server does not know asks for something");
    Require(!request.connectByte || (size >= 9 && *request.connectByte == data[8]),
            "the connection byte is not the payload's first");
    return 0;
}
