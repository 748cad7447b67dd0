/*
 * Cuts the byte stream from a unit into packets and hands them to a sink in the order they
 * arrived. Small packets go through the stream assembler; a reply with much still to come is taken
 * over into a buffer of its own, which the socket can fill directly through PayloadRoom and
 * PayloadReceived. Both ways end in one queue that Dispatch empties, so a handler that feeds more
 * bytes from inside an event does not upset the order. Command streams deliver whole frames with
 * their header, reply streams the payload alone, after any block head has been split off. The
 * framing functions for outgoing packets are here too.
 */
#include "readerctl/unitlink/UnitPacketReader.h"

#include "platform/base/BigEndian.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ContainerEvents.h"

#include <algorithm>
#include <array>
#include <string>

namespace mor::readerctl {

namespace {

// The reply kinds that are not handed on plainly as their payload. A block reply carries a
// head of 3 or 5 bytes before its 2 MiB; the disk maps and the unit files are the big ones.
constexpr std::array<UnitReplyAssembly, 4> kReplyAssembly{{
    {100, 0, 0, 0, -1, true, UnitPacketReader::kLargePayloadCap},
    {101, 1, 1, 3, 2, false, UnitPacketReader::kBlockBytes + 3},
    {101, 101, 101, 5, 4, false, UnitPacketReader::kBlockBytes + 5},
    {109, 1, 3, 0, -1, true, UnitPacketReader::kLargePayloadCap},
}};

// The length of the all-zero payload that DeliverReply puts in place of an empty one for the kinds
// marked emptyAsZeros.
constexpr size_t kEmptyRecordBytes = 9;

// The assembler gets one frame limit for the whole stream; FrameLength then applies the limit of
// the packet's own class and type.
StreamAssembler::Options AssemblerOptions(UnitPacketStream stream) {
    const uint32_t cap = stream == UnitPacketStream::Commands
                             ? UnitPacketReader::kConnectRequestPayloadCap
                             : UnitPacketReader::kLargePayloadCap;
    return {UnitPacketReader::kHeaderBytes,
            UnitPacketReader::kHeaderBytes + cap,
            StreamAssembler::BadHeaderPolicy::SkipToSync,
            {std::byte{0xFF}, std::byte{0xFF}}};
}

} // namespace

// The callback captures this, so the reader must stay at one address: a copied or moved reader
// would have its assembler call into the old object.
UnitPacketReader::UnitPacketReader(UnitPacketSink& sink, UnitPacketStream stream)
    : m_sink(sink), m_stream(stream),
      m_assembler(AssemblerOptions(stream),
                  [this](std::span<const std::byte> header, uint64_t offset) {
                      return FrameLength(header, offset);
                  }) {}

// The first matching row wins. Class 101 type 1 has a head of 3 bytes and type 101 one of 5; type
// 2 matches no row and gets the plain default, with no head and the default cap.
UnitReplyAssembly UnitPacketReader::AssemblyOf(uint8_t messageClass, uint8_t messageType) {
    for (const UnitReplyAssembly& row : kReplyAssembly) {
        if (row.messageClass == messageClass && messageType >= row.firstType &&
            messageType <= row.lastType) {
            return row;
        }
    }
    return {messageClass, messageType, messageType, 0, -1, false, kDefaultPayloadCap};
}

uint32_t UnitPacketReader::CommandPayloadCap(uint8_t messageClass, uint8_t messageType) {
    return messageClass == 5 && messageType == 0 ? kConnectRequestPayloadCap : kCommandPayloadCap;
}

// Returns the length of the whole frame, header included. Header bytes 2 and 3 are class and type,
// bytes 4 to 7 the payload length, high byte first: FF FF 64 00 00 00 00 09 is class 100, type 0
// with 9 payload bytes. An error makes the assembler skip ahead to the next sync bytes.
Result<size_t> UnitPacketReader::FrameLength(std::span<const std::byte> header,
                                             uint64_t offset) const {
    const std::string where = " at stream offset " + std::to_string(offset);
    if (header[0] != std::byte{0xFF} || header[1] != std::byte{0xFF}) {
        std::string why = "unit packet: no sync bytes" + where;
        win::ReportWarning(why);
        return MakeError(std::move(why));
    }
    const uint8_t messageClass = uint8_t(header[2]);
    const uint8_t messageType = uint8_t(header[3]);
    const uint32_t length = BigEndianAt(header, 4, 4).value_or(0);
    const uint32_t cap = m_stream == UnitPacketStream::Commands
                             ? CommandPayloadCap(messageClass, messageType)
                             : AssemblyOf(messageClass, messageType).payloadCap;
    if (length > cap) {
        std::string why = "unit packet " + std::to_string(messageClass) + "/" +
                          std::to_string(messageType) + ": length " + std::to_string(length) +
                          " over the cap of " + std::to_string(cap) + where;
        win::ReportWarning(why);
        return MakeError(std::move(why));
    }
    return kHeaderBytes + size_t(length);
}

// Bytes first complete a payload already being received, and only the rest goes to the assembler,
// which would otherwise take payload bytes for headers. The packets completed are queued, and
// Dispatch delivers them at the end.
void UnitPacketReader::DataArrival(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        return;
    }
    const size_t arrivalBytes = bytes.size();
    const size_t queuedBefore = m_queue.size();
    size_t direct = 0;
    if (m_receiving) {
        // The rest of a payload being received, come through the socket's own room.
        const std::span<uint8_t> room = PayloadRoom();
        direct = std::min(room.size(), bytes.size());
        std::copy_n(bytes.begin(), direct, room.begin());
        bytes = bytes.subspan(direct);
        PayloadFilled(direct);
    }
    // Taken before the feed to tell how much of this arrival was skipped. If 100 bytes come and
    // all 100 are skipped, Dispatch gets 0 and no arrival notice is raised.
    const uint64_t skippedBefore = m_assembler.SkippedBytes();
    const size_t start = m_stream == UnitPacketStream::Commands ? 0 : kHeaderBytes;
    m_assembler.Feed(std::as_bytes(bytes), [&](std::span<const std::byte> frame, uint64_t) {
        const auto* first = reinterpret_cast<const uint8_t*>(frame.data());
        Queued item;
        item.messageClass = first[2];
        item.messageType = first[3];
        size_t from = start;
        if (m_stream == UnitPacketStream::Replies) {
            // A block's head is read here, so its 2 MiB are copied once and never moved.
            const UnitReplyAssembly assembly = AssemblyOf(item.messageClass, item.messageType);
            // A frame too short for its head keeps headTaken false, and DeliverReply drops it.
            if (assembly.headBytes > 0 && frame.size() - start >= assembly.headBytes) {
                item.headFlags = first[start + size_t(assembly.flagsByte)];
                item.headTaken = true;
                from += assembly.headBytes;
            }
        }
        // Into the room of a payload handed on before: a big one is not given fresh memory.
        item.bytes = std::move(m_spareBytes);
        item.bytes.assign(first + from, first + frame.size());
        m_queue.push_back(std::move(item));
    });
    TakeOverOpenReply();
    const bool carriedPacketBytes =
        direct > 0 || m_assembler.SkippedBytes() - skippedBefore < bytes.size();
    Dispatch(queuedBefore, carriedPacketBytes ? arrivalBytes : 0);
}

// The free part of the payload being received, or an empty span when there is none. Whoever writes
// into it must report the count to PayloadReceived, and ask again before the next write, because
// the buffer moves on once it is full.
std::span<uint8_t> UnitPacketReader::PayloadRoom() {
    if (!m_receiving) {
        return {};
    }
    return std::span(m_receiving->item.bytes).subspan(m_receiving->filled);
}

void UnitPacketReader::PayloadReceived(size_t bytes) {
    if (bytes == 0 || !m_receiving) {
        return;
    }
    const size_t queuedBefore = m_queue.size();
    // Cut to the room left, so too large a count cannot push filled past the end of the buffer.
    PayloadFilled(std::min(bytes, PayloadRoom().size()));
    Dispatch(queuedBefore, bytes);
}

void UnitPacketReader::PayloadFilled(size_t bytes) {
    m_receiving->filled += bytes;
    if (m_receiving->filled < m_receiving->item.bytes.size()) {
        return;
    }
    // An unwanted payload is not queued, but its memory is kept for the next one if it is larger
    // than the spare.
    if (!m_receiving->unwanted) {
        m_queue.push_back(std::move(m_receiving->item));
    } else if (m_receiving->item.bytes.capacity() > m_spareBytes.capacity()) {
        m_spareBytes = std::move(m_receiving->item.bytes);
    }
    m_receiving.reset();
}

// Example: a class 101 type 1 block of 2 MiB with 1400 bytes held so far. Header and head take 8 +
// 3 = 11 bytes, so the buffer is made 2 MiB long, 1389 bytes are copied and filled starts at 1389.
// PayloadRoom then offers the rest.
void UnitPacketReader::TakeOverOpenReply() {
    // Below this, what is left of a reply comes in an arrival or two: not worth the hand-over.
    constexpr size_t kWorthReceivingDirectly = 64 * 1024;
    const size_t length = m_assembler.OpenFrameLength();
    const std::span<const std::byte> held = m_assembler.OpenFrameHeld();
    if (m_stream != UnitPacketStream::Replies || m_receiving || length == 0 ||
        length - held.size() < kWorthReceivingDirectly) {
        return;
    }
    const auto* first = reinterpret_cast<const uint8_t*>(held.data());
    Receiving receiving;
    Queued& item = receiving.item;
    item.messageClass = first[2];
    item.messageType = first[3];
    size_t from = kHeaderBytes;
    const UnitReplyAssembly assembly = AssemblyOf(item.messageClass, item.messageType);
    if (assembly.headBytes > 0) {
        if (held.size() < kHeaderBytes + assembly.headBytes) {
            return; // the head is read from the next arrival
        }
        item.headFlags = first[kHeaderBytes + size_t(assembly.flagsByte)];
        item.headTaken = true;
        from += assembly.headBytes;
    }
    // The payload's whole room at once (a block's kept from the one before); only the bytes
    // already held are copied into it.
    item.bytes = std::move(m_spareBytes);
    item.bytes.resize(length - from);
    // held is a view of the assembler's own bytes, so they are copied, and filled is worked out,
    // before the frame is handed over.
    std::copy(first + from, first + held.size(), item.bytes.begin());
    receiving.filled = held.size() - from;
    m_assembler.HandOverOpenFrame();
    m_receiving = std::move(receiving);
}

// queuedBefore is the queue's length before this arrival. With A and B still waiting and C
// completed now, the queue becomes A, B, notice, C.
void UnitPacketReader::Dispatch(size_t queuedBefore, size_t arrivalBytes) {
    if (m_stream == UnitPacketStream::Replies && arrivalBytes > 0) {
        // Told before the packets it completes; behind those still being handed on when a
        // handler fed it from inside an event.
        m_queue.insert(m_queue.begin() + std::ptrdiff_t(queuedBefore),
                       Queued{true, int32_t(arrivalBytes), 0, 0, {}});
    }
    // A call from inside a handler only adds to the queue; the loop already running further up the
    // stack delivers the items.
    if (m_delivering) {
        return;
    }
    m_delivering = true;
    while (!m_queue.empty()) {
        // Moved out and removed before delivery, because a handler may add to the queue while the
        // item is in use.
        Queued item = std::move(m_queue.front());
        m_queue.pop_front();
        Deliver(item);
        // The largest room up to a block's is kept for the next; a rare bigger payload's
        // memory is let go.
        if (item.bytes.capacity() > m_spareBytes.capacity() &&
            item.bytes.capacity() <= kBlockBytes + kHeaderBytes) {
            m_spareBytes = std::move(item.bytes);
        }
    }
    m_delivering = false;
}

// The rest of a half-received payload will still come, so it is marked and counted to its end;
// dropping it at once would leave its remaining bytes to be read as headers. Packets already
// queued are still delivered.
void UnitPacketReader::FlushInputBuffers() {
    if (m_receiving) {
        m_receiving->unwanted = true;
    }
    m_assembler.SkipOpenFrame();
}

void UnitPacketReader::Deliver(Queued& item) {
    if (item.arrivalNotice) {
        m_sink.GenericEventLong(NumberOf(SocketEvent::BytesArrived), item.arrivalBytes);
    } else if (m_stream == UnitPacketStream::Commands) {
        m_sink.CommandReceived(item.bytes);
    } else {
        DeliverReply(item);
    }
}

// Writes the lowest width bytes, highest first: 0x1234 with width 4 gives 00 00 12 34. The width
// must not exceed 4, as a shift of 32 or more on a 32-bit value is undefined.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, size_t width) {
    for (size_t i = width; i-- > 0;) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

// Class 1, type 0 with 3 payload bytes gives FF FF 01 00 00 00 00 03, the same layout FrameLength
// reads.
std::vector<uint8_t> UnitPacketHeader(uint8_t messageClass, uint8_t messageType,
                                      uint32_t payloadBytes) {
    std::vector<uint8_t> header{0xFF, 0xFF, messageClass, messageType};
    PutBigEndian(header, payloadBytes, 4);
    return header;
}

std::vector<uint8_t> FrameUnitPacket(uint8_t messageClass, uint8_t messageType,
                                     std::span<const uint8_t> payload) {
    std::vector<uint8_t> packet =
        UnitPacketHeader(messageClass, messageType, uint32_t(payload.size()));
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

// The sink hears of a reply in a fixed order: the head's flags if it has a head, then the payload
// size, then the payload. The size is without the head, and an empty class 100 type 0 reply is
// announced as 9 bytes because the zeros are filled in first.
void UnitPacketReader::DeliverReply(Queued& item) {
    const uint8_t messageClass = item.messageClass;
    const uint8_t messageType = item.messageType;
    std::vector<uint8_t>& payload = item.bytes;
    const UnitReplyAssembly assembly = AssemblyOf(messageClass, messageType);
    if (payload.empty() && assembly.emptyAsZeros) {
        payload.assign(kEmptyRecordBytes, 0);
    } else if (assembly.headBytes > 0) {
        if (!item.headTaken) {
            // Dropped before any event is raised, so the sink gets no flags or size without a
            // payload to follow.
            ++m_dropped;
            win::ReportWarning("unit packet " + std::to_string(messageClass) + "/" +
                               std::to_string(messageType) + ": " + std::to_string(payload.size()) +
                               " bytes, shorter than its head of " +
                               std::to_string(assembly.headBytes) + ": dropped");
            return;
        }
        m_sink.GenericEvent(NumberOf(SocketEvent::BlockReplyFlags), item.headFlags);
    }
    m_sink.GenericEventLong(NumberOf(SocketEvent::PacketArrived), int32_t(payload.size()));
    m_sink.MessageDataReceived(messageClass, messageType, payload);
}

} // namespace mor::readerctl
