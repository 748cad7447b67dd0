/*
 * Checks the byte layout of net frames against hand-written hex, and how NetFrameReader takes a
 * stream apart. One table of frames serves two tests: the first encodes and reads back each entry
 * alone, the second joins them into one stream and cuts it at different places. The last test
 * feeds bad headers and checks that the reader reports them and then refuses good input too.
 */
#include "platform/win/NetFrame.h"

#include "support/HexFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mor::win {
namespace {

using fixture::HexString;

// `text` must hold at least seven characters, as seven are copied whatever its length; further
// ones are dropped.
NetPayload Payload(const std::string& text) {
    NetPayload payload{};
    std::copy(text.begin(), text.begin() + 7, payload.begin());
    return payload;
}

struct FrameCase {
    const char* name;
    NetFrame frame;
    const char* hex;
};

NetFrame Hello() {
    NetFrame frame;
    frame.kind = NetFrameKind::Hello;
    frame.name = MakeNetName('1');
    frame.startStamp = 0x0102030405060708ULL;
    frame.sequence = 300;
    return frame;
}

NetFrame Data() {
    NetFrame frame;
    frame.kind = NetFrameKind::Data;
    frame.sequence = 5;
    // The length 7 keeps the two zero bytes; built from the literal alone, the string would end
    // after "~1L" and Payload would read past it.
    frame.payload = Payload(std::string("~1L\0\0xx", 7));
    return frame;
}

NetFrame Ack() {
    NetFrame frame;
    frame.kind = NetFrameKind::Ack;
    frame.sequence = 0x01020304;
    return frame;
}

// A datagram is encoded without a sequence: its length 8 is the kind byte and seven of payload.
NetFrame KeepAlive() {
    NetFrame frame;
    frame.kind = NetFrameKind::Datagram;
    frame.payload = Payload("~1 4567");
    return frame;
}

NetFrame Bye() {
    NetFrame frame;
    frame.kind = NetFrameKind::HangUp;
    return frame;
}

// The length counts the kind byte and what follows, not its own two bytes: for data 1 + 4 + 7 =
// 12, or 0C.
const FrameCase kFrames[] = {
    {"hello", Hello(),
     "1D 00 01"                // length 29, hello
     "'1              ' 00"    // name: '1', 14 spaces, zero
     "08 07 06 05 04 03 02 01" // start stamp
     "2C 01 00 00"},           // last received 300
    {"data login", Data(), "0C 00 02  05 00 00 00  '~1L' 00 00 'xx'"},
    {"ack", Ack(), "05 00 03  04 03 02 01"},
    {"keep-alive datagram", KeepAlive(), "08 00 04 '~1 4567'"},
    {"hang-up", Bye(), "01 00 05"},
};

TEST(NetFrameTest, HandWrittenFramesEncodeAndReadBack) {
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.name);
        const std::string bytes = HexString(c.hex);
        const std::string encoded = EncodeNetFrame(c.frame);
        EXPECT_EQ(fixture::ToHex(std::as_bytes(std::span(encoded))),
                  fixture::ToHex(std::as_bytes(std::span(bytes))));
        NetFrameReader reader;
        std::vector<NetFrame> frames;
        ASSERT_TRUE(reader.Feed(bytes, frames)) << reader.Error();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0], c.frame);
        EXPECT_FALSE(reader.MidFrame());
    }
}

TEST(NetFrameTest, FramesComeOutWholeHoweverTheStreamIsCut) {
    std::string stream;
    std::vector<NetFrame> expected;
    for (const FrameCase& c : kFrames) {
        stream += EncodeNetFrame(c.frame);
        expected.push_back(c.frame);
    }
    // Split in two at every offset, and byte by byte.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        NetFrameReader reader;
        std::vector<NetFrame> frames;
        ASSERT_TRUE(reader.Feed(std::string_view(stream).substr(0, cut), frames));
        ASSERT_TRUE(reader.Feed(std::string_view(stream).substr(cut), frames));
        EXPECT_EQ(frames, expected);
    }
    NetFrameReader reader;
    std::vector<NetFrame> frames;
    for (char byte : stream) {
        ASSERT_TRUE(reader.Feed(std::string_view(&byte, 1), frames));
    }
    EXPECT_EQ(frames, expected);
    EXPECT_FALSE(reader.MidFrame());
    // Four bytes are the hello's length, its kind and one byte of its name, so the reader is left
    // waiting for the rest.
    ASSERT_TRUE(reader.Feed(std::string_view(stream).substr(0, 4), frames));
    EXPECT_TRUE(reader.MidFrame());
}

TEST(NetFrameTest, ABadHeaderStopsTheReaderForGood) {
    struct Case {
        const char* name;
        const char* hex;
        const char* error;
    };
    // Offsets count from the start of the stream, not of the frame: in the last case the good
    // frame fills bytes 0 to 2 and the next length 3 and 4, which puts the bad kind at 5.
    const Case cases[] = {
        {"unknown kind 9", "08 00 09 '~1 4567'", "unknown frame kind 9 at offset 2"},
        {"kind 0", "01 00 00", "unknown frame kind 0"},
        {"data one byte short", "0B 00 02 05 00 00 00 '~1L' 00 00 'x'", "length 11"},
        {"data one byte long", "0D 00 02 05 00 00 00 '~1L' 00 00 'xxx'", "length 13"},
        {"oversized length", "FF FF 02", "length 65535"},
        {"zero length", "00 00 02", "length 0"},
        {"good frame then bad", "01 00 05  08 00 07 '~1 4567'", "at offset 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetFrameReader reader;
        std::vector<NetFrame> frames;
        EXPECT_FALSE(reader.Feed(HexString(c.hex), frames));
        EXPECT_TRUE(reader.Failed());
        EXPECT_NE(reader.Error().find(c.error), std::string::npos) << reader.Error();
        EXPECT_FALSE(reader.Feed(EncodeNetFrame(Bye()), frames));
        // The last case may yield its hang-up frame before the error; the others have no good
        // frame ahead of the bad one.
        EXPECT_LE(frames.size(), 1u);
    }
}

} // namespace
} // namespace mor::win
