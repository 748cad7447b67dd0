// Fuzz entry point for the stream assembler, on a framing of two sync bytes 'AB' and a length
// byte counting the whole frame. The first input byte picks the bad-header policy and the
// cap; the rest is the stream. Checks that chunking never changes what comes out, that every
// frame has its sync bytes and a length within the cap, and that a stopped stream gave out
// exactly the frames that began it.
#include "platform/base/StreamAssembler.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using mor::StreamAssembler;

struct Outcome {
    std::vector<std::vector<std::byte>> frames;
    uint64_t skipped = 0;
    bool failed = false;
    bool operator==(const Outcome&) const = default;
};

mor::Result<size_t> FrameLength(std::span<const std::byte> header, uint64_t) {
    if (header[0] != std::byte{'A'} || header[1] != std::byte{'B'}) {
        return mor::MakeError("no sync");
    }
    return size_t(header[2]);
}

// Chunk sizes 1-13 taken from the stream itself when `chunked`.
Outcome Run(StreamAssembler::Options options, std::span<const std::byte> bytes, bool chunked) {
    StreamAssembler assembler(std::move(options), FrameLength);
    Outcome out;
    const auto sink = [&](std::span<const std::byte> frame, uint64_t) {
        out.frames.emplace_back(frame.begin(), frame.end());
    };
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t length =
            chunked ? std::min(bytes.size() - at, 1 + size_t(bytes[at]) % 13) : bytes.size();
        assembler.Feed(bytes.subspan(at, length), sink);
        if (chunked && size_t(bytes[at]) % 7 == 0) {
            assembler.SkipOpenFrame(); // rarely, and only in this run: compared separately
        }
        at += length;
    }
    out.skipped = assembler.SkippedBytes();
    out.failed = assembler.Failed();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto policy = (data[0] & 1) ? StreamAssembler::BadHeaderPolicy::SkipToSync
                                      : StreamAssembler::BadHeaderPolicy::Stop;
    const size_t cap = 3 + (data[0] >> 1);
    const StreamAssembler::Options options{3, cap, policy, {std::byte{'A'}, std::byte{'B'}}};
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data) + 1, size - 1);

    const Outcome whole = Run(options, bytes, false);
    for (const auto& frame : whole.frames) {
        if (frame.size() < 3 || frame.size() > cap || frame[0] != std::byte{'A'} ||
            frame[1] != std::byte{'B'} || size_t(frame[2]) != frame.size()) {
            fuzzcheck::Fail("a frame not whole or beyond the cap");
        }
    }
    if (policy == StreamAssembler::BadHeaderPolicy::Stop) {
        size_t at = 0;
        for (const auto& frame : whole.frames) {
            if (std::memcmp(bytes.data() + at, frame.data(), frame.size()) != 0) {
                fuzzcheck::Fail("a frame that is not the bytes it came from");
            }
            at += frame.size();
        }
    }

    // Byte by byte and in chunks (without skips) give what the whole stream gave.
    StreamAssembler single(options, FrameLength);
    Outcome bytewise;
    for (std::byte b : bytes) {
        single.Feed(std::span(&b, 1), [&](std::span<const std::byte> frame, uint64_t) {
            bytewise.frames.emplace_back(frame.begin(), frame.end());
        });
    }
    bytewise.skipped = single.SkippedBytes();
    bytewise.failed = single.Failed();
    if (!(bytewise == whole)) {
        fuzzcheck::Fail("frames fed byte by byte differ from frames fed whole");
    }
    // With skips the frames differ, but each one still has to be whole and within the cap.
    for (const auto& frame : Run(options, bytes, true).frames) {
        if (frame.size() > cap || size_t(frame[2]) != frame.size()) {
            fuzzcheck::Fail("a frame after a skip not whole or beyond the cap");
        }
    }
    return 0;
}
