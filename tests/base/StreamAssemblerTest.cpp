// The stream assembler on a small framing of its own: two sync bytes 'AB', a length byte that
// counts the whole frame (header included), then the body. Every case is fed whole, byte by
// byte, and split in two at every offset; each way must give the same frames and the same end.

#include "platform/base/StreamAssembler.h"
#include "support/HexFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mor::StreamAssembler;
using Policy = StreamAssembler::BadHeaderPolicy;

// The largest whole frame accepted: a length byte of 0x10 (16) passes, 0x11 (17) is refused.
constexpr size_t kCap = 16;

// Reads three bytes without checking the span's size, so the assembler must be set up with a
// header size of 3. It judges the sync bytes only; a length below the header or over the cap is
// left for the assembler to refuse.
mor::Result<size_t> TestFrameLength(std::span<const std::byte> header, uint64_t offset) {
    if (header[0] != std::byte{'A'} || header[1] != std::byte{'B'}) {
        return mor::MakeError("no sync at offset " + std::to_string(offset));
    }
    return size_t(header[2]);
}

// The settings are the header size, the cap, the policy and the sync bytes to search for when
// skipping.
StreamAssembler MakeAssembler(Policy policy) {
    return StreamAssembler({3, kCap, policy, {std::byte{'A'}, std::byte{'B'}}}, TestFrameLength);
}

// What a stream gave and how it ended. The defaulted comparison covers every field, so two ways of
// feeding are equal only if the error text and the count of header reads agree too.
struct Outcome {
    std::vector<std::string> frames; // as hex
    std::vector<uint64_t> offsets;
    bool failed = false;
    std::string error;
    uint64_t skipped = 0;
    bool midFrame = false;
    int headersRead = 0; // calls of the frame-length callback: one a header, however it came
    bool operator==(const Outcome&) const = default;
};

// Cuts are ascending offsets into the bytes: {2, 5} over 7 bytes feeds 0-2, 2-5 and 5-7. The last
// piece is whatever remains and may be empty. Feed's results are not looked at here, because the
// state is read from the assembler at the end.
Outcome FeedInPieces(Policy policy, const std::vector<std::byte>& bytes,
                     const std::vector<size_t>& cuts) {
    Outcome out;
    StreamAssembler assembler({3, kCap, policy, {std::byte{'A'}, std::byte{'B'}}},
                              [&](std::span<const std::byte> header, uint64_t offset) {
                                  ++out.headersRead;
                                  return TestFrameLength(header, offset);
                              });
    const auto sink = [&](std::span<const std::byte> frame, uint64_t offset) {
        // Copies the frame as hex, so the outcome holds nothing that points into the fed bytes.
        out.frames.push_back(fixture::ToHex(frame));
        out.offsets.push_back(offset);
    };
    size_t at = 0;
    for (size_t cut : cuts) {
        assembler.Feed(std::span(bytes).subspan(at, cut - at), sink);
        at = cut;
    }
    assembler.Feed(std::span(bytes).subspan(at), sink);
    out.failed = assembler.Failed();
    out.error = assembler.Error();
    out.skipped = assembler.SkippedBytes();
    out.midFrame = assembler.MidFrame();
    return out;
}

// One stream and its expected outcome. Offsets go with the frames one for one, and skipped counts
// the bytes dropped in search of a sync.
struct Case {
    const char* name;
    Policy policy;
    const char* input;
    std::vector<const char*> frames;
    std::vector<uint64_t> offsets;
    const char* error; // a part of it; "" for none
    bool failed;
    uint64_t skipped;
    bool midFrame;
};

// Where an oversized length is skipped, the search must start after the refused header's own sync
// bytes, or it would find the same header at offset 0 again. In the last row XYZ is dropped, but
// the final A may begin a sync, so it is kept and counts as an open frame.
const Case kCases[] = {
    {"several frames per feed",
     Policy::Stop,
     "'AB' 04 01  'AB' 03  'AB' 05 02 03", // 4 bytes, an empty body, 5 bytes
     {"'AB' 04 01", "'AB' 03", "'AB' 05 02 03"},
     {0, 4, 7},
     "",
     false,
     0,
     false},
    {"a frame at the cap",
     Policy::Stop,
     "'AB' 10 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D",
     {"'AB' 10 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D"},
     {0},
     "",
     false,
     0,
     false},
    {"a frame still open",
     Policy::Stop,
     "'AB' 03  'AB' 06 01",
     {"'AB' 03"},
     {0},
     "",
     false,
     0,
     true},
    {"a bad header stops the stream for good",
     Policy::Stop,
     "'AB' 04 01  'XY' 04 02  'AB' 03", // the good frame after the bad one is never read
     {"'AB' 04 01"},
     {0},
     "no sync at offset 4",
     true,
     0,
     false},
    {"an oversized length stops the stream",
     Policy::Stop,
     "'AB' 11 00 'AB' 03",
     {},
     {},
     "length 17 over the limit of 16 at offset 0",
     true,
     0,
     false},
    {"a length shorter than the header stops the stream",
     Policy::Stop,
     "'AB' 02 'AB' 03",
     {},
     {},
     "length 2 is shorter than its header at offset 0",
     true,
     0,
     false},
    {"a bad header skips to the next sync bytes",
     Policy::SkipToSync,
     "'AB' 04 01  'XY' 04 02 'A'  'AB' 03", // X Y 04 02 A dropped; A A B is no header
     {"'AB' 04 01", "'AB' 03"},
     {0, 9},
     "no sync at offset 4",
     false,
     5,
     false},
    {"an oversized length skips to the next sync bytes",
     Policy::SkipToSync,
     "'AB' 11 00  'AB' 03",
     {"'AB' 03"},
     {4},
     "length 17 over the limit",
     false,
     4,
     false},
    {"bytes before the first frame are skipped",
     Policy::SkipToSync,
     "00 'A' 'AB' 03",
     {"'AB' 03"},
     {2},
     "no sync at offset 0",
     false,
     2,
     false},
    {"a part of the sync bytes at the end is kept",
     Policy::SkipToSync,
     "'XYZ' 'A'",
     {},
     {},
     "no sync at offset 0",
     false,
     3,
     true},
};

// Leaves the error and the header count at their defaults; the test fills them in from the whole
// feed. Frames pass through Hex and ToHex so that they are spelled as the sink spells them.
Outcome Expected(const Case& c) {
    Outcome out;
    for (const char* frame : c.frames) {
        out.frames.push_back(fixture::ToHex(fixture::Hex(frame)));
    }
    out.offsets = c.offsets;
    out.failed = c.failed;
    out.skipped = c.skipped;
    out.midFrame = c.midFrame;
    return out;
}

TEST(StreamAssemblerTest, FramesComeOutWholeHoweverTheBytesArrive) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::byte> bytes = fixture::Hex(c.input);
        Outcome expected = Expected(c);

        // Fed in one piece, this run is checked against the table first and then serves as the
        // measure for the split ones.
        Outcome whole = FeedInPieces(c.policy, bytes, {});
        EXPECT_NE(whole.error.find(c.error), std::string::npos) << whole.error;
        // Searching for an empty string succeeds in any text, so the check above proves nothing
        // for these rows.
        if (*c.error == '\0') {
            EXPECT_EQ(whole.error, "");
        }
        expected.error = whole.error;
        // The table does not give this count. Taking it from the whole feed requires that no split
        // makes the assembler read a header twice.
        expected.headersRead = whole.headersRead;
        EXPECT_GE(whole.headersRead, int(c.frames.size()));
        EXPECT_EQ(whole, expected);

        std::vector<size_t> everyByte;
        for (size_t i = 1; i < bytes.size(); ++i) {
            everyByte.push_back(i);
        }
        EXPECT_EQ(FeedInPieces(c.policy, bytes, everyByte), expected) << "byte by byte";
        // Runs from 0 up to and including the size, so an empty feed before or after all the bytes
        // is covered.
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            EXPECT_EQ(FeedInPieces(c.policy, bytes, {cut}), expected) << "split at " << cut;
        }
    }
}

TEST(StreamAssemblerTest, AFailedStreamTakesNothingMore) {
    StreamAssembler assembler = MakeAssembler(Policy::Stop);
    int frames = 0;
    const auto sink = [&](std::span<const std::byte>, uint64_t) { ++frames; };
    EXPECT_FALSE(assembler.Feed(fixture::Hex("'XY' 03"), sink));
    // This frame is well formed, yet Feed must still refuse it because the first one failed the
    // stream.
    EXPECT_FALSE(assembler.Feed(fixture::Hex("'AB' 03"), sink));
    EXPECT_EQ(frames, 0);
    EXPECT_FALSE(assembler.MidFrame());
}

TEST(StreamAssemblerTest, SkipOpenFrameDropsTheRestByItsLength) {
    struct SkipCase {
        const char* name;
        std::vector<const char*> before; // fed before the skip
        std::vector<const char*> after;  // fed after it
    };
    // A length of 08 with 01 02 already fed leaves three bytes to drop, 03 04 05, and the frame
    // after them must come out. With only A fed the length is still unknown, so the skip has to
    // wait until the header is complete.
    const SkipCase cases[] = {
        {"header read, rest in one feed", {"'AB' 08 01 02"}, {"03 04 05 'AB' 03"}},
        {"header read, rest over three feeds", {"'AB' 08 01 02"}, {"03", "04", "05 'AB' 03"}},
        {"header read, nothing of the body", {"'AB' 08"}, {"01 02 03 04 05 'AB' 03"}},
        {"header not complete", {"'A'"}, {"'B' 08 01 02", "03 04 05 'AB' 03"}},
        {"a whole frame before the open one", {"'AB' 04 09 'AB' 08 01"}, {"02 03 04 05 'AB' 03"}},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        StreamAssembler assembler = MakeAssembler(Policy::Stop);
        std::vector<std::string> frames;
        std::vector<uint64_t> offsets;
        const auto sink = [&](std::span<const std::byte> frame, uint64_t offset) {
            frames.push_back(fixture::ToHex(frame));
            offsets.push_back(offset);
        };
        for (const char* hex : c.before) {
            ASSERT_TRUE(assembler.Feed(fixture::Hex(hex), sink));
        }
        EXPECT_TRUE(assembler.MidFrame());
        const size_t framesBefore = frames.size();
        assembler.SkipOpenFrame();
        for (const char* hex : c.after) {
            ASSERT_TRUE(assembler.Feed(fixture::Hex(hex), sink));
        }
        // Exactly one more frame: the skipped one must not reach the sink, and the one after it
        // must.
        ASSERT_EQ(frames.size(), framesBefore + 1);
        EXPECT_EQ(frames.back(), fixture::ToHex(fixture::Hex("'AB' 03")));
        // The skipped frame is 8 bytes long, so the next starts at 8, or at 4 + 8 = 12 where a
        // whole frame of 4 came first.
        EXPECT_EQ(offsets.back(), framesBefore == 0 ? 8u : 12u); // offsets count the skipped bytes
        EXPECT_FALSE(assembler.MidFrame());
        // Bytes dropped by length are not counted here, unlike those dropped in search of a sync.
        EXPECT_EQ(assembler.SkippedBytes(), 0u);
    }
    // Nothing open: nothing to drop.
    StreamAssembler assembler = MakeAssembler(Policy::Stop);
    std::vector<std::string> frames;
    const auto sink = [&](std::span<const std::byte> frame, uint64_t) {
        frames.push_back(fixture::ToHex(frame));
    };
    // The call must leave nothing pending that would swallow the next frame.
    assembler.SkipOpenFrame();
    ASSERT_TRUE(assembler.Feed(fixture::Hex("'AB' 03"), sink));
    EXPECT_EQ(frames.size(), 1u);
}

} // namespace
