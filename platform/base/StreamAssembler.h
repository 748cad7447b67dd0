#pragma once
// Cuts a byte stream of length-prefixed frames into whole frames, however the bytes arrive:
// the one framing loop every protocol reader shares. The reader names its header length and
// a callback that turns a header into the frame's whole length (header included) or says why
// the header is bad; decoders then only ever see complete frames.
//
// A bad header (an error from the callback, a length shorter than the header or over the cap)
// either stops the assembler for good (the link is closed) or, for streams that mark the start
// of a frame with sync bytes, drops bytes up to the next sync bytes and goes on.

#include "platform/base/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace mor {

class StreamAssembler {
public:
    enum class BadHeaderPolicy {
        None = 0,
        Stop,       // the first bad header fails the stream for good
        SkipToSync, // drop bytes up to the next sync bytes and read on
    };

    struct Options {
        size_t headerBytes = 0;
        size_t maxFrameBytes = 0; // the cap on a frame's whole length
        BadHeaderPolicy onBadHeader = BadHeaderPolicy::Stop;
        std::vector<std::byte> sync; // what a frame starts with (SkipToSync)
    };

    // The header's bytes and its offset in the stream; the frame's whole length or why not.
    using FrameLength =
        std::function<Result<size_t>(std::span<const std::byte> header, uint64_t offset)>;
    // One whole frame (header included) and its offset in the stream.
    using FrameSink = std::function<void(std::span<const std::byte> frame, uint64_t offset)>;

    StreamAssembler(Options options, FrameLength frameLength);

    // Hands every frame completed by `bytes` to `onFrame`, in stream order; false once the
    // stream has failed (a bad header under Stop).
    bool Feed(std::span<const std::byte> bytes, const FrameSink& onFrame);

    // Drops the rest of the frame begun (its buffered bytes and, by its length, the bytes
    // still to come). A frame whose header is not complete yet is dropped once it is.
    void SkipOpenFrame();

    // The open frame's whole length once its header was read (0: none, or not known yet), and
    // its bytes held so far (from its header on).
    size_t OpenFrameLength() const { return m_skipWhenKnown ? 0 : m_openLength; }
    std::span<const std::byte> OpenFrameHeld() const;
    // The caller takes the open frame over with the bytes held: it reads the rest of the frame
    // itself, by its length, and feeds what follows it.
    void HandOverOpenFrame();

    bool Failed() const { return m_failed; }
    // Why the stream failed, or the last bad header skipped.
    const std::string& Error() const { return m_error; }
    // Bytes of a frame begun but not finished (a caller may time them out).
    bool MidFrame() const { return m_pending.size() > m_start || m_skipRemaining > 0; }
    // Bytes dropped by SkipToSync (not those of SkipOpenFrame).
    uint64_t SkippedBytes() const { return m_skipped; }

private:
    // The frame's whole length told by its header, checked against the header and the cap.
    Result<size_t> CheckedLength(std::span<const std::byte> header, uint64_t offset) const;
    // The header at m_start is bad: fail or resynchronise.
    void BadHeader(std::string why);
    void SkipToNextSync();
    // Whether the sync bytes (or as many of them as there are bytes) start at `at`.
    bool SyncAt(size_t at) const;
    size_t NextSync(size_t from) const;

    Options m_options;
    FrameLength m_frameLength;
    std::vector<std::byte> m_pending;
    size_t m_start = 0;      // where the open frame starts in m_pending
    uint64_t m_consumed = 0; // stream offset of m_pending[0]
    size_t m_openLength = 0; // the open frame's length once its header was read
    uint64_t m_skipRemaining = 0;
    bool m_skipWhenKnown = false;
    bool m_resyncing = false; // a bad header was skipped and no good one read since
    uint64_t m_skipped = 0;
    bool m_failed = false;
    std::string m_error;
};

} // namespace mor
