// Fuzz entry point for the session frame reader: any bytes from a peer, in any chunking.
// Checks that chunking never changes what comes out and that every frame read encodes back
// to the very bytes it came from.
#include "fuzz/FuzzChecks.h"
#include "platform/win/NetFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using mor::win::NetFrame;
using mor::win::NetFrameReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    NetFrameReader whole;
    std::vector<NetFrame> wholeFrames;
    const bool wholeGood = whole.Feed(bytes, wholeFrames);

    // Chunk sizes 1-13 chosen by the input itself.
    NetFrameReader chunked;
    std::vector<NetFrame> chunkedFrames;
    bool chunkedGood = true;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t length = 1 + static_cast<unsigned char>(bytes[at]) % 13;
        chunkedGood = chunked.Feed(bytes.substr(at, length), chunkedFrames) && chunkedGood;
        at += length;
    }
    if (wholeGood != chunkedGood || wholeFrames != chunkedFrames) {
        fuzzcheck::Fail("frames fed whole and in chunks read differently");
    }

    std::string encoded;
    for (const NetFrame& frame : wholeFrames) {
        encoded += mor::win::EncodeNetFrame(frame);
    }
    if (bytes.substr(0, encoded.size()) != encoded) {
        fuzzcheck::Fail("frames encoded again differ from the bytes read");
    }
    return 0;
}
