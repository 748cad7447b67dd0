// The unit packet reader as a table: each case is fed whole, byte by byte, split in two at
// every offset and in reads of three; every way must hand on the same packets and disk-view
// flags in the same order, and tell each arrival that carried packet bytes once.

#include "readerctl/unitlink/UnitPacketReader.h"
#include "support/HexFixture.h"

#include "platform/win/Warning.h"
#include "readerctl/SeamFakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

using mor::readerctl::FakeUnitPacketSink;
using mor::readerctl::UnitPacketReader;
using mor::readerctl::UnitPacketStream;

// Turns a spaced hex string into the uint8_t bytes the reader takes. The fixture yields std::byte,
// so the bytes are copied over unchanged; "FF 64" gives {0xFF, 0x64}.
std::vector<uint8_t> Bytes(std::string_view hex) {
    const std::vector<std::byte> bytes = fixture::Hex(hex);
    std::vector<uint8_t> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

std::string HexOf(const std::vector<uint8_t>& bytes) {
    return fixture::ToHex(std::as_bytes(std::span(bytes)));
}

// Events as text rows; GenericEventLong 1 apart, with the arrival sizes it told.
struct RecordingSink : FakeUnitPacketSink {
    // The callbacks other than the arrival sizes append to this one list, so comparing two lists
    // compares the order between kinds of event as well as their contents. A flag told after its
    // packet, instead of before it, would show here.
    std::vector<std::string> rows;
    std::vector<int32_t> arrivals;
    void GenericEvent(int16_t number, uint8_t value) override {
        rows.push_back("event " + std::to_string(number) + " " + std::to_string(value));
    }
    // Number 1 carries the size of an arrival, which depends on how the bytes were cut, so it must
    // stay out of the rows that have to be equal for every way of feeding. Other numbers go into
    // the rows. Number 2 tells the size of the payload just before its packet, counted after a
    // block's head is taken off: a declared length of 6 with a head of 3 gives "long 2 3".
    void GenericEventLong(int16_t number, int32_t value) override {
        if (number == 1) {
            arrivals.push_back(value);
        } else {
            rows.push_back("long " + std::to_string(number) + " " + std::to_string(value));
        }
    }
    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override {
        rows.push_back("packet " + std::to_string(messageClass) + "/" +
                       std::to_string(messageType) + ": " + HexOf(data));
        // Runs after the packet's own row is stored, so whatever the hook sets off is listed
        // behind it. The test for an empty hook is needed because calling an empty std::function
        // throws.
        if (onPacket) {
            onPacket();
        }
    }
    void CommandReceived(const std::vector<uint8_t>& frame) override {
        rows.push_back("command: " + HexOf(frame));
    }
    std::function<void()> onPacket;
};

// Holds copies of what the sink and the reader gathered, since both end with the call to Feed.
struct Outcome {
    std::vector<std::string> rows;
    std::vector<int32_t> arrivals;
    uint64_t skipped = 0;
    size_t dropped = 0;
};

// Feeds the bytes to a fresh reader in pieces. The cuts are offsets from the start of the input,
// not piece sizes, and must ascend and stay within it: with 8 bytes and cuts {3, 6} the pieces are
// 3, 3 and 2 bytes long. Without cuts the input goes in as one arrival.
Outcome Feed(UnitPacketStream stream, const std::vector<uint8_t>& bytes,
             const std::vector<size_t>& cuts) {
    // Many cases skip bytes on purpose, so warnings are swallowed here. Declared before the
    // reader, the handler is still in place when the reader is destroyed.
    mor::win::ScopedWarningHandler quiet([](std::string_view) {});
    RecordingSink sink;
    UnitPacketReader reader(sink, stream);
    size_t at = 0;
    for (size_t cut : cuts) {
        reader.DataArrival(std::span(bytes).subspan(at, cut - at));
        at = cut;
    }
    // What lies behind the last cut, or the complete input when there are no cuts.
    reader.DataArrival(std::span(bytes).subspan(at));
    return {sink.rows, sink.arrivals, reader.SkippedBytes(), reader.DroppedPackets()};
}

// One row of the table. Skipped counts bytes passed over, while dropped counts packets whose
// payload was too short for its block head. A refused viewer request counts as skipped bytes, not
// as a dropped packet.
struct Case {
    const char* name;
    UnitPacketStream stream;
    const char* input;
    std::vector<std::string> rows;
    uint64_t skipped;
    size_t dropped;
};

// The table below builds its expected rows from this string during static initialization, so it
// has to stay defined above the table.
const std::string kNineZeros = "00 00 00 00 00 00 00 00 00";

// Inputs are laid out as FF FF, class, type, a length of four bytes with the highest first, then
// the payload. The skipped counts follow from that: a request refused for 4 payload bytes costs 8
// + 4 = 12, and refused requests of 6 and 5 bytes cost 14 + 13 = 27. A reply with an unusable
// length costs its 8 header bytes plus whatever stands before the next sync bytes, so two stray
// zeros make it 10. A single FF without a second one is skipped like other stray bytes.
const Case kCases[] = {
    {"an empty disk map is read as nine zero bytes",
     UnitPacketStream::Replies,
     "FF FF 64 00 00 00 00 00",
     {"long 2 9", "packet 100/0: " + kNineZeros},
     0,
     0},
    {"empty unit files are read as nine zero bytes",
     UnitPacketStream::Replies,
     "FF FF 6D 01 00 00 00 00  FF FF 6D 02 00 00 00 00  FF FF 6D 03 00 00 00 00",
     {"long 2 9", "packet 109/1: " + kNineZeros, "long 2 9", "packet 109/2: " + kNineZeros,
      "long 2 9", "packet 109/3: " + kNineZeros},
     0,
     0},
    {"an empty connection reply stays empty, not the last payload again",
     UnitPacketStream::Replies,
     "FF FF 69 00 00 00 00 03 01 00 00  FF FF 69 00 00 00 00 00",
     {"long 2 3", "packet 105/0: 01 00 00", "long 2 0", "packet 105/0: "},
     0,
     0},
    {"an export block loses its head of 3 and tells byte 2 first",
     UnitPacketStream::Replies,
     "FF FF 65 01 00 00 00 06 0A 0B 03 C1 C2 C3",
     {"event 0 3", "long 2 3", "packet 101/1: C1 C2 C3"},
     0,
     0},
    {"a block loses its head of 5 and tells byte 4 first",
     UnitPacketStream::Replies,
     "FF FF 65 65 00 00 00 07 00 00 00 00 02 D1 D2",
     {"event 0 2", "long 2 2", "packet 101/101: D1 D2"},
     0,
     0},
    {"a block shorter than its head is dropped and the next packet read",
     UnitPacketStream::Replies,
     "FF FF 65 65 00 00 00 04 01 02 03 04  FF FF 65 01 00 00 00 02 01 02"
     "  FF FF 64 01 00 00 00 01 41",
     {"long 2 1", "packet 100/1: 41"},
     0,
     2},
    {"a reply of the class 102 is delivered whole, wherever TCP cut it",
     UnitPacketStream::Replies,
     "FF FF 66 01 00 00 00 05 01 02 03 04 05",
     {"long 2 5", "packet 102/1: 01 02 03 04 05"},
     0,
     0},
    {"bytes after the declared length start the next packet",
     UnitPacketStream::Replies,
     "FF FF 64 01 00 00 00 02 41 42  FF FF 69 00 00 00 00 03 01 00 00",
     {"long 2 2", "packet 100/1: 41 42", "long 2 3", "packet 105/0: 01 00 00"},
     0,
     0},
    {"a zero length completes at once and the bytes after it are the next header",
     UnitPacketStream::Replies,
     "FF FF 66 00 00 00 00 00  FF FF 66 04 00 00 00 01 07",
     {"long 2 0", "packet 102/0: ", "long 2 1", "packet 102/4: 07"},
     0,
     0},
    {"bytes before the sync bytes are skipped",
     UnitPacketStream::Replies,
     "00 11 FF 22  FF FF 69 00 00 00 00 03 01 00 00",
     {"long 2 3", "packet 105/0: 01 00 00"},
     4,
     0},
    {"a negative length is skipped to the next good packet",
     UnitPacketStream::Replies,
     "FF FF 64 01 FF FF FF FF  FF FF 64 01 00 00 00 01 41",
     {"long 2 1", "packet 100/1: 41"},
     8,
     0},
    {"a length over the class's cap is skipped to the next good packet",
     UnitPacketStream::Replies,
     "FF FF 64 01 00 10 00 01 00 00  FF FF 64 01 00 00 00 01 41", // 1 MiB + 1 of titles
     {"long 2 1", "packet 100/1: 41"},
     10,
     0},
    {"a viewer's short request is one command",
     UnitPacketStream::Commands,
     "FF FF 01 02 00 00 00 03 00 00 05",
     {"command: FF FF 01 02 00 00 00 03 00 00 05"},
     0,
     0},
    {"a viewer's request longer than 3 payload bytes is dropped",
     UnitPacketStream::Commands,
     "FF FF 01 02 00 00 00 04 00 00 05 00  FF FF 00 02 00 00 00 00",
     {"command: FF FF 00 02 00 00 00 00"},
     12,
     0},
    {"a viewer's connection request with its password digest is one command",
     UnitPacketStream::Commands,
     "FF FF 05 00 00 00 00 05 0A 12 34 56 78  FF FF 05 01 00 00 00 00",
     {"command: FF FF 05 00 00 00 00 05 0A 12 34 56 78", "command: FF FF 05 01 00 00 00 00"},
     0,
     0},
    {"a connection request of 6 payload bytes and another request of 5 are dropped",
     UnitPacketStream::Commands,
     "FF FF 05 00 00 00 00 06 00 00 00 00 00 00  FF FF 05 01 00 00 00 05 00 00 00 00 00"
     "  FF FF 06 00 00 00 00 00",
     {"command: FF FF 06 00 00 00 00 00"},
     27,
     0},
    {"a viewer's bytes without sync are ignored",
     UnitPacketStream::Commands,
     "00 FF 01 02 00 00 00 03 00 00 05",
     {},
     11,
     0},
};

class UnitPacketReaderTable : public ::testing::TestWithParam<Case> {};

TEST_P(UnitPacketReaderTable, GivesTheSamePacketsHoweverTheBytesArrive) {
    const Case& c = GetParam();
    const std::vector<uint8_t> bytes = Bytes(c.input);

    // The uncut run is checked against the table and then serves as the reference for the cut
    // runs, so a mistake in the table shows once and not again for each cut.
    const Outcome whole = Feed(c.stream, bytes, {});
    EXPECT_EQ(whole.rows, c.rows);
    EXPECT_EQ(whole.skipped, c.skipped);
    EXPECT_EQ(whole.dropped, c.dropped);
    // An uncut reply stream tells exactly one arrival, of the full input size. On the command
    // stream no arrival is told.
    if (c.stream == UnitPacketStream::Replies) {
        EXPECT_EQ(whole.arrivals, std::vector<int32_t>{int32_t(bytes.size())});
    } else {
        EXPECT_TRUE(whole.arrivals.empty());
    }

    // For an input of n bytes this gathers n - 1 splits in two, then one run byte by byte and one
    // in threes. With 8 bytes the run in threes is cut at 3 and 6. The splits cover cuts inside
    // the sync bytes, the length, a block's head and the payload.
    std::vector<std::vector<size_t>> ways;
    std::vector<size_t> everyByte;
    std::vector<size_t> threes;
    for (size_t at = 1; at < bytes.size(); ++at) {
        ways.push_back({at});
        everyByte.push_back(at);
        if (at % 3 == 0) {
            threes.push_back(at);
        }
    }
    ways.push_back(everyByte);
    ways.push_back(threes);
    for (const std::vector<size_t>& cuts : ways) {
        // The same checks run for many cuts, so a failure message needs the cut list to tell which
        // one broke.
        SCOPED_TRACE("cut at " + ::testing::PrintToString(cuts));
        const Outcome split = Feed(c.stream, bytes, cuts);
        EXPECT_EQ(split.rows, whole.rows);
        EXPECT_EQ(split.skipped, whole.skipped);
        EXPECT_EQ(split.dropped, whole.dropped);
        // The sizes told depend on the cuts, so they cannot be compared with the uncut run. Only
        // bounds are checked: no size above the input, and no more sizes than there were pieces.
        for (int32_t told : split.arrivals) {
            EXPECT_LE(size_t(told), bytes.size());
        }
        EXPECT_LE(split.arrivals.size(), cuts.size() + 1);
    }
}

// Test names may hold only letters, digits and underscores, so other characters of a case's name
// become underscores. The results must also be unique: two case names that differ only in
// punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Cases, UnitPacketReaderTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 // The cast is needed because isalnum is undefined for a negative
                                 // char.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST(UnitPacketReader, TellsEveryArrivalAndTheSizeOnceAtTheEnd) {
    // Titles of 10,000 bytes as 8 + 2000, 4000 and 4000 bytes.
    std::vector<uint8_t> bytes = Bytes("FF FF 64 01 00 00 27 10");
    for (int i = 0; i < 10000; ++i) {
        bytes.push_back(uint8_t(i * 7));
    }
    // The cuts are offsets: 2008 - 0, 6008 - 2008 and 10008 - 6008 give the arrivals 2008, 4000
    // and 4000. The length 27 10 in hex is 10,000.
    const Outcome out = Feed(UnitPacketStream::Replies, bytes, {2008, 6008});
    EXPECT_EQ(out.arrivals, (std::vector<int32_t>{2008, 4000, 4000}));
    // Stops the test here if the count is off, because the next lines index both rows. Exactly two
    // rows also means that the payload size was told once and not again for each arrival.
    ASSERT_EQ(out.rows.size(), 2u);
    EXPECT_EQ(out.rows[0], "long 2 10000");
    EXPECT_EQ(out.rows[1], "packet 100/1: " + HexOf({bytes.begin() + 8, bytes.end()}));
}

TEST(UnitPacketReader, ReadsATwoMegabyteBlockInSmallReads) {
    // 101/101: a head of five (flags 3 in byte 4), then the 2 MiB block, then camera titles.
    const uint32_t length = UnitPacketReader::kBlockBytes + 5;
    std::vector<uint8_t> bytes = {0xFF,
                                  0xFF,
                                  101,
                                  101,
                                  uint8_t(length >> 24),
                                  uint8_t(length >> 16),
                                  uint8_t(length >> 8),
                                  uint8_t(length),
                                  0,
                                  0,
                                  0,
                                  0,
                                  3};
    for (uint32_t i = 0; i < UnitPacketReader::kBlockBytes; ++i) {
        bytes.push_back(uint8_t(i % 251)); // holds FF FF nowhere, but 0xFF.. in plenty
    }
    const std::vector<uint8_t> titles = Bytes("FF FF 64 01 00 00 00 01 41");
    bytes.insert(bytes.end(), titles.begin(), titles.end());

    // Keeps the block as raw bytes, where RecordingSink would turn 2 MiB into hex text. The
    // payload is stored for type 101 only, so the titles that follow do not overwrite it.
    struct BlockSink : FakeUnitPacketSink {
        std::vector<std::string> order;
        std::vector<uint8_t> block;
        int arrivals = 0;
        void GenericEvent(int16_t number, uint8_t value) override {
            order.push_back("event " + std::to_string(number) + " " + std::to_string(value));
        }
        // Adds 1 for an arrival and 0 for other numbers, so this counts arrivals and ignores their
        // sizes.
        void GenericEventLong(int16_t number, int32_t value) override { arrivals += number == 1; }
        void MessageDataReceived(uint8_t c, uint8_t t, const std::vector<uint8_t>& data) override {
            order.push_back("packet " + std::to_string(c) + "/" + std::to_string(t));
            if (t == 101) {
                block = data;
            }
        }
    } sink;
    UnitPacketReader reader(sink);
    size_t reads = 0;
    // The last read is shorter, hence the min. The 2,097,174 bytes take 1437 reads, and the last
    // one, of 614 bytes, holds the block's end and the titles together.
    for (size_t at = 0; at < bytes.size(); at += 1460, ++reads) {
        reader.DataArrival(std::span(bytes).subspan(at, std::min<size_t>(1460, bytes.size() - at)));
    }
    EXPECT_EQ(sink.order,
              (std::vector<std::string>{"event 0 3", "packet 101/101", "packet 100/1"}));
    // Each read carries packet bytes, so each must be told exactly once, even those that complete
    // no packet.
    EXPECT_EQ(size_t(sink.arrivals), reads);
    ASSERT_EQ(sink.block.size(), UnitPacketReader::kBlockBytes);
    // The block starts at offset 13, behind 8 header bytes and the head of five. The filling
    // repeats after 251 bytes, which does not divide 1460, so a read lost or taken twice would
    // shift the pattern and fail here.
    EXPECT_TRUE(std::equal(sink.block.begin(), sink.block.end(), bytes.begin() + 13));
}

// A 101/1 block reply (a head of three, flags 5 in its third byte) followed by camera titles.
std::vector<uint8_t> BlockThenTitles() {
    // The length counts the head of three too. The block's own bytes begin at offset 11, which the
    // tests below rely on.
    const uint32_t length = UnitPacketReader::kBlockBytes + 3;
    std::vector<uint8_t> bytes = {0xFF,
                                  0xFF,
                                  101,
                                  1,
                                  uint8_t(length >> 24),
                                  uint8_t(length >> 16),
                                  uint8_t(length >> 8),
                                  uint8_t(length),
                                  0,
                                  0,
                                  5};
    for (uint32_t i = 0; i < UnitPacketReader::kBlockBytes; ++i) {
        // Values stay within 0 to 252, so the block itself holds no FF and no sync bytes.
        bytes.push_back(uint8_t(i % 253));
    }
    const std::vector<uint8_t> titles = Bytes("FF FF 64 01 00 00 00 01 41");
    bytes.insert(bytes.end(), titles.begin(), titles.end());
    return bytes;
}

// What the socket does with a reader's room: fills as much of it as a read brings, or hands
// the read over as an arrival when no room is open.
struct RoomSink : FakeUnitPacketSink {
    std::vector<std::string> order;
    std::vector<uint8_t> block;
    // The address of the payload as the handler saw it. It is only compared with another address
    // later and not read through, so it does not matter if that memory is gone by then.
    const uint8_t* blockMemory = nullptr;
    std::vector<int32_t> arrivals;
    void GenericEvent(int16_t number, uint8_t value) override {
        order.push_back("event " + std::to_string(number) + " " + std::to_string(value));
    }
    void GenericEventLong(int16_t number, int32_t value) override {
        if (number == 1) {
            arrivals.push_back(value);
        }
    }
    void MessageDataReceived(uint8_t c, uint8_t t, const std::vector<uint8_t>& data) override {
        order.push_back("packet " + std::to_string(c) + "/" + std::to_string(t));
        // Titles are of class 100, so the block and its address survive the packet that follows.
        if (c == 101) {
            block = data;
            blockMemory = data.data();
        }
    }
};

// Plays the socket's part: before each read it asks for room, writes straight into it and reports
// the count with PayloadReceived, or calls DataArrival when no room is open. The address check
// then shows that the handler received the very memory the reads were written to.
TEST(UnitPacketReader, ABlockIsReceivedIntoTheMemoryItsHandlerIsGiven) {
    const std::vector<uint8_t> bytes = BlockThenTitles();
    // Reads of 64 KiB, then of an odd size so the block's end and the titles share a read.
    for (size_t read : {size_t(65536), size_t(100'003)}) {
        SCOPED_TRACE(read);
        RoomSink sink;
        UnitPacketReader reader(sink);
        const uint8_t* firstRoom = nullptr;
        size_t arrivalsThroughRoom = 0;
        for (size_t at = 0; at < bytes.size();) {
            const size_t n = std::min(read, bytes.size() - at);
            const std::span<uint8_t> room = reader.PayloadRoom();
            if (room.empty()) {
                reader.DataArrival(std::span(bytes).subspan(at, n));
                at += n;
                continue;
            }
            if (firstRoom == nullptr) {
                // The room is the payload's own memory: its start is where the first read
                // into it went, less the payload bytes of the arrival that opened it.
                firstRoom = room.data() - (at - 11);
            }
            // A read can reach past the block, and writing more than the room holds would overrun
            // it. With reads of 100,003 bytes the last 97,112 bytes are 97,103 of the block and 9
            // of titles. The 9 stay behind and go in as a plain arrival on the next turn.
            const size_t into = std::min(n, room.size());
            std::memcpy(room.data(), bytes.data() + at, into);
            reader.PayloadReceived(into);
            at += into;
            ++arrivalsThroughRoom;
        }
        EXPECT_EQ(sink.order,
                  (std::vector<std::string>{"event 0 5", "packet 101/1", "packet 100/1"}));
        ASSERT_EQ(sink.block.size(), UnitPacketReader::kBlockBytes);
        EXPECT_TRUE(std::equal(sink.block.begin(), sink.block.end(), bytes.begin() + 11));
        // Guards against a pass in which the room hardly opens and the block comes through plain
        // arrivals instead.
        EXPECT_GT(arrivalsThroughRoom, 10u);
        EXPECT_EQ(sink.blockMemory, firstRoom) << "the block was copied on its way";
        // Every read told once, with its size, whichever way it came.
        EXPECT_EQ(std::accumulate(sink.arrivals.begin(), sink.arrivals.end(), size_t(0)),
                  bytes.size());
        // With the titles handed on nothing is pending, so the reader is between packets and
        // offers no room.
        EXPECT_FALSE(reader.MidPacket());
        EXPECT_TRUE(reader.PayloadRoom().empty());
    }
}

TEST(UnitPacketReader, AFlushWhileABlockIsReceivedDropsItsRestAndReadsOn) {
    const std::vector<uint8_t> bytes = BlockThenTitles();
    RoomSink sink;
    UnitPacketReader reader(sink);
    // Brings the header, the head and the first 69,989 bytes of the block, enough for the room to
    // open.
    reader.DataArrival(std::span(bytes).first(70'000));
    ASSERT_FALSE(reader.PayloadRoom().empty());
    EXPECT_TRUE(reader.MidPacket());
    reader.FlushInputBuffers();
    // The rest comes through the room and through plain arrivals, split inside it.
    const size_t split = 1'000'000;
    // Asked for again after the flush, since a span taken earlier need not still be the one to
    // fill. The room stays open because the rest of the block is still on its way and has to be
    // counted off.
    std::span<uint8_t> room = reader.PayloadRoom();
    std::memcpy(room.data(), bytes.data() + 70'000, split - 70'000);
    reader.PayloadReceived(split - 70'000);
    // These bytes are the last 1,097,163 of the block and the 9 of the titles, so the reader must
    // stop discarding exactly at the block's end.
    reader.DataArrival(std::span(bytes).subspan(split));
    // Neither the flag nor the packet of the flushed block is told. The discarded rest does not
    // count as skipped bytes either, as the stream never lost its sync.
    EXPECT_EQ(sink.order, (std::vector<std::string>{"packet 100/1"}));
    EXPECT_FALSE(reader.MidPacket());
    EXPECT_EQ(reader.SkippedBytes(), 0u);
}

TEST(UnitPacketReader, AFlushMidBlockSkipsItsRestEvenWhereItHoldsSyncBytes) {
    // A 32-byte reply of which 2 came before the flush; the late 30 hold a forged packet.
    const std::vector<uint8_t> head = Bytes("FF FF 64 01 00 00 00 20  00 01");
    // Exactly 30 bytes, 9 of the inner packet and 21 zeros, to fill up the declared 32. If the
    // reader searched for sync bytes after a flush instead of counting, it would hand on a 100/1
    // packet with the payload 99.
    const std::vector<uint8_t> late = Bytes("FF FF 64 01 00 00 00 01 99  00 00 00 00 00 00 00"
                                            "00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    const std::vector<uint8_t> next = Bytes("FF FF 66 00 00 00 00 00");
    RecordingSink sink;
    UnitPacketReader reader(sink);
    reader.DataArrival(head);
    reader.FlushInputBuffers();
    reader.DataArrival(late);
    reader.DataArrival(next);
    EXPECT_EQ(sink.rows, (std::vector<std::string>{"long 2 0", "packet 102/0: "}));
    EXPECT_EQ(reader.SkippedBytes(), 0u);
}

TEST(UnitPacketReader, AFlushInsideASplitHeaderSkipsThatPacketOnceItsLengthIsKnown) {
    RecordingSink sink;
    UnitPacketReader reader(sink);
    // The cut falls inside the length: one of its bytes comes before the flush and 00 00 02 after
    // it. Together they give 2, so 41 42 belong to the flushed packet and the next header follows
    // them.
    reader.DataArrival(Bytes("FF FF 64 01 00"));
    reader.FlushInputBuffers();
    reader.DataArrival(Bytes("00 00 02 41 42  FF FF 66 00 00 00 00 00"));
    EXPECT_EQ(sink.rows, (std::vector<std::string>{"long 2 0", "packet 102/0: "}));
}

TEST(UnitPacketReader, AnArrivalFedFromInsideAHandlerWaitsForThePacketsBeforeIt) {
    RecordingSink sink;
    UnitPacketReader reader(sink);
    bool fed = false;
    sink.onPacket = [&] {
        // The hook runs for each of the three packets, so the flag lets it feed only once. It is
        // set before the call, so a handler run from within that call would not feed again.
        if (!fed) {
            fed = true;
            reader.DataArrival(Bytes("FF FF 66 04 00 00 00 00"));
        }
    };
    reader.DataArrival(Bytes("FF FF 66 00 00 00 00 00  FF FF 66 01 00 00 00 00"));
    // The nested 102/4 comes last although it was fed while 102/0 was being handled: 102/1 had
    // already arrived and keeps its place. Both arrivals are told with their own sizes, 16 and 8.
    EXPECT_EQ(sink.rows,
              (std::vector<std::string>{"long 2 0", "packet 102/0: ", "long 2 0",
                                        "packet 102/1: ", "long 2 0", "packet 102/4: "}));
    EXPECT_EQ(sink.arrivals, (std::vector<int32_t>{16, 8}));
}

TEST(UnitPacketReader, LogsWhatItSkips) {
    std::vector<std::string> warnings;
    // The text comes as a view, so it is copied into a string that can be read after the call.
    mor::win::ScopedWarningHandler collect(
        [&](std::string_view text) { warnings.emplace_back(text); });
    RecordingSink sink;
    UnitPacketReader reader(sink);
    // A header alone is enough, as the length is refused before any payload comes. In hex 00 10 00
    // 01 is 1,048,577, one over the cap.
    reader.DataArrival(Bytes("FF FF 64 01 00 10 00 01"));
    // Stops before front() is called on an empty list.
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.front().find("100/1: length 1048577 over the cap of 1048576"),
              std::string::npos)
        << warnings.front();
}

} // namespace
