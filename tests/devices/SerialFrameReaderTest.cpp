/*
 * Checks that the reader finds the same five-byte frames however the stream is cut into chunks.
 * Feed appends finished frames to the caller's vector and keeps an unfinished one inside the
 * reader until a later Feed or a Reset. Bytes outside a frame are skipped as noise, whereas a
 * frame that has begun with '@' and then goes wrong is counted as dropped and logged. A table of
 * streams is run whole, byte by byte and split at every position.
 */
#include "console/devices/SerialFrameReader.h"

#include "console/devices/SerialProtocolLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mor::devices::SerialFrame;
using mor::devices::SerialFrameReader;

struct Outcome {
    std::vector<std::string> frames;
    // Counts frames begun and given up, not the noise bytes between frames.
    uint64_t dropped = 0;
    size_t pending = 0;
};

// Starts with a new reader on each call, so counts and leftovers from one way of chunking cannot
// reach the next.
Outcome FeedChunks(const std::vector<std::string_view>& chunks) {
    SerialFrameReader reader;
    std::vector<SerialFrame> frames;
    for (std::string_view chunk : chunks) {
        reader.Feed(chunk, frames);
    }
    Outcome outcome;
    for (const SerialFrame& frame : frames) {
        outcome.frames.emplace_back(frame.text());
    }
    outcome.dropped = reader.droppedFrames();
    outcome.pending = reader.pendingSize();
    return outcome;
}

struct Case {
    const char* name;
    std::string stream;
    std::vector<std::string> frames;
    uint64_t dropped;
};

// After a bad byte the reader looks for a new '@' among the bytes it already holds. In "@L@W013"
// the second '@' is first taken as the group character, 'W' then fails as a mask digit, and @W013
// is still found, with one frame dropped. In "@L@81" the same '@' is valid and stays. The explicit
// length 23 keeps the zero byte inside the noise row.
const Case kCases[] = {
    {"one alarm frame", "@V012", {"@V012"}, 0},
    {"several frames in one chunk", "@V012@W013@T000", {"@V012", "@W013", "@T000"}, 0},
    {"noise between frames is skipped",
     std::string("xx\r\n@V012\x00\xff~0123@S511zz", 23),
     {"@V012", "@S511"},
     0},
    // The unit's noise once cost the frame behind it: "xx@V0" was read as a frame, and the
    // resynchronisation threw "12" away.
    {"frame after noise is kept", "xx@V012@W013", {"@V012", "@W013"}, 0},
    {"frame cut short by a new frame", "@V0@W013", {"@W013"}, 1},
    {"two frames cut short in a row", "@V@S@Q001", {"@Q001"}, 2},
    {"letter position holding an @", "@@V012", {"@V012"}, 1},
    {"digit where the letter goes", "@0123@W013", {"@W013"}, 1},
    {"number bytes that are no digits", "@V0x2@W013", {"@W013"}, 1},
    {"number with a hexadecimal digit", "@V1A3", {}, 1},
    {"control byte inside a frame", "@V0\n12@V012", {"@V012"}, 1},
    {"group frame with blank group character", "@L 81", {"@L 81"}, 0},
    {"group frame whose group character is @", "@L@81@M!0F", {"@L@81", "@M!0F"}, 0},
    {"group mask in lower case", "@M!0f@W013", {"@W013"}, 1},
    {"group frame cut short by a new frame", "@L@W013", {"@W013"}, 1},
    {"unknown letter is still a frame", "@Z123", {"@Z123"}, 0},
    {"partial frame waits for its bytes", "@W01", {}, 0},
};

TEST(SerialFrameReader, SameFramesWhateverTheChunking) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The chunks below are views into this row's string, so they need no copies and keep zero
        // bytes.
        const std::string_view stream = c.stream;
        const Outcome whole = FeedChunks({stream});
        EXPECT_EQ(whole.frames, c.frames);
        EXPECT_EQ(whole.dropped, c.dropped);

        std::vector<std::string_view> bytes;
        for (size_t i = 0; i < stream.size(); ++i) {
            bytes.push_back(stream.substr(i, 1));
        }
        const Outcome bytewise = FeedChunks(bytes);
        EXPECT_EQ(bytewise.frames, c.frames) << "byte by byte";
        EXPECT_EQ(bytewise.dropped, c.dropped) << "byte by byte";

        // Runs from 1 to size - 1 so that neither half is empty. The pending size is compared as
        // well, because a wrong leftover would only show in later frames.
        for (size_t split = 1; split < stream.size(); ++split) {
            const Outcome two = FeedChunks({stream.substr(0, split), stream.substr(split)});
            EXPECT_EQ(two.frames, c.frames) << "split at " << split;
            EXPECT_EQ(two.dropped, c.dropped) << "split at " << split;
            EXPECT_EQ(two.pending, whole.pending) << "split at " << split;
        }
    }
}

// The first chunk leaves the four bytes @V01 waiting and skips the two z. The "2" completes that
// frame, and "@W" is then held as two new bytes.
TEST(SerialFrameReader, PartialFrameCompletesInALaterChunk) {
    SerialFrameReader reader;
    std::vector<SerialFrame> frames;
    reader.Feed("zz@V01", frames);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(reader.pendingSize(), 4u);
    EXPECT_EQ(reader.skippedBytes(), 2u);
    reader.Feed("2@W", frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].text(), "@V012");
    EXPECT_EQ(reader.pendingSize(), 2u);
}

// Without the Reset the "2" would complete @V012; after it the byte is plain noise.
TEST(SerialFrameReader, ResetForgetsAPartialFrame) {
    SerialFrameReader reader;
    std::vector<SerialFrame> frames;
    reader.Feed("@V01", frames);
    reader.Reset();
    reader.Feed("2@W013", frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].text(), "@W013");
}

TEST(SerialFrameReader, DroppedFrameIsLoggedWithItsBytes) {
    std::vector<std::string> lines;
    auto previous =
        mor::devices::SetSerialLogHook([&](std::string_view line) { lines.emplace_back(line); });
    SerialFrameReader reader;
    std::vector<SerialFrame> frames;
    // The literal is split because \x would otherwise take the digits 12 as part of the same
    // escape. The log shows the frame up to the byte that spoiled it; the "12" behind it is
    // skipped as noise.
    reader.Feed(std::string_view("@V\x01"
                                 "12@W013"),
                frames);
    mor::devices::SetSerialLogHook(previous);

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Serial frame dropped: \"@V\\x01\"");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].text(), "@W013");
}

} // namespace
