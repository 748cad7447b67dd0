#pragma once
// Reads unit packets from a socket's arrivals: 0xFF 0xFF, the class, the type, a 32-bit
// big-endian payload length and the payload. Whatever way TCP cuts the bytes, every packet is
// delivered whole, once, and the bytes after it start the next one. A header that does not
// start with the sync bytes, or that claims more than its class may carry, is skipped up to the
// next 0xFF 0xFF and logged; the link stays up.
//
// The reply stream raises, as the socket holder window always did (SocketEvent numbers):
// GenericEventLong(BytesArrived, bytes) for every arrival that carries packet bytes (the control
// restarts its request time-out on it), GenericEvent(BlockReplyFlags, flags) before a 2 MiB block
// reply, then GenericEventLong(PacketArrived, size) and
// MessageDataReceived for each packet. The command stream of an accepted socket gives whole
// short frames as CommandReceived: a header and at most 3 payload bytes, or 5 for a connection
// request (its mode and the password digest, as a viewer sends it).

#include "platform/base/StreamAssembler.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace mor::readerctl {

// What the reader raises, in order.
class UnitPacketSink {
public:
    virtual ~UnitPacketSink() = default;
    virtual void GenericEvent(int16_t number, uint8_t value) = 0;
    virtual void GenericEventLong(int16_t number, int32_t value) = 0;
    virtual void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                                     const std::vector<uint8_t>& data) = 0;
    virtual void CommandReceived(const std::vector<uint8_t>& frame) = 0;
};

enum class UnitPacketStream : uint8_t {
    None = 0,
    Replies,  // the unit's replies on the outgoing socket
    Commands, // a remote viewer's requests on the accepted socket
};

// How the payload of one reply kind is handed on.
struct UnitReplyAssembly {
    uint8_t messageClass = 0;
    uint8_t firstType = 0;
    uint8_t lastType = 0;
    // Payload bytes in front of the data that are not delivered (a block reply's head).
    uint8_t headBytes = 0;
    // The head byte told to the disk view (GenericEvent 0) before the data; -1: none.
    int8_t flagsByte = -1;
    // An empty payload is handed on as 9 zero bytes: its handler reads a fixed record.
    bool emptyAsZeros = false;
    // The most payload bytes a unit sends in this reply.
    uint32_t payloadCap = 0;
};

class UnitPacketReader {
public:
    static constexpr size_t kHeaderBytes = 8;
    static constexpr uint32_t kBlockBytes = 2 * 1024 * 1024;
    static constexpr uint32_t kDefaultPayloadCap = 1024 * 1024;
    static constexpr uint32_t kLargePayloadCap = 32 * 1024 * 1024;
    static constexpr uint32_t kCommandPayloadCap = 3;
    static constexpr uint32_t kConnectRequestPayloadCap = 5;

    explicit UnitPacketReader(UnitPacketSink& sink,
                              UnitPacketStream stream = UnitPacketStream::Replies);
    UnitPacketReader(const UnitPacketReader&) = delete;
    UnitPacketReader& operator=(const UnitPacketReader&) = delete;

    // One arrival of the socket. A handler that pumps messages may feed the next arrival from
    // inside an event: its packets are queued behind those still being handed on.
    void DataArrival(std::span<const uint8_t> bytes);
    // Room for the rest of a big reply's payload being received (empty when none is): the
    // socket reads straight into it and tells PayloadReceived how much it put there, so a block
    // reaches its handler without being copied on the way.
    std::span<uint8_t> PayloadRoom();
    void PayloadReceived(size_t bytes);
    // The rest of the packet being read is not wanted (a new request goes out): its remaining
    // bytes are skipped by its length, so nothing of it is read as a header.
    void FlushInputBuffers();

    // How a reply of this class and type is assembled (the default row for other kinds).
    static UnitReplyAssembly AssemblyOf(uint8_t messageClass, uint8_t messageType);
    // The most payload bytes a viewer's request of this class and type may carry.
    static uint32_t CommandPayloadCap(uint8_t messageClass, uint8_t messageType);

    // Bytes skipped while looking for the sync bytes, and packets dropped as malformed.
    uint64_t SkippedBytes() const { return m_assembler.SkippedBytes(); }
    size_t DroppedPackets() const { return m_dropped; }
    bool MidPacket() const { return m_assembler.MidFrame() || m_receiving.has_value(); }

private:
    // A packet to hand on, or the notice of an arrival (GenericEventLong 1).
    struct Queued {
        bool arrivalNotice = false;
        int32_t arrivalBytes = 0;
        uint8_t messageClass = 0;
        uint8_t messageType = 0;
        // The payload of a reply (without the head it had, when headTaken); the whole frame of
        // a command.
        std::vector<uint8_t> bytes;
        bool headTaken = false;
        uint8_t headFlags = 0; // the head's byte for the disk view
    };

    // A big reply's payload read into its own memory as it comes.
    struct Receiving {
        Queued item;
        size_t filled = 0;
        bool unwanted = false; // flushed: read to its end and dropped
    };

    Result<size_t> FrameLength(std::span<const std::byte> header, uint64_t offset) const;
    // The reply whose header the assembler holds is taken over when the most of it is to come.
    void TakeOverOpenReply();
    // `bytes` more of the payload being received are in place.
    void PayloadFilled(size_t bytes);
    // Tells of an arrival that carried packet bytes, then hands on what is queued.
    void Dispatch(size_t queuedBefore, size_t arrivalBytes);
    void Deliver(Queued& item);
    void DeliverReply(Queued& item);

    UnitPacketSink& m_sink;
    UnitPacketStream m_stream;
    StreamAssembler m_assembler;
    std::deque<Queued> m_queue;
    std::optional<Receiving> m_receiving;
    std::vector<uint8_t> m_spareBytes; // room for the next payload
    bool m_delivering = false;
    size_t m_dropped = 0;
};

// Appends the low `width` bytes of a value, the most significant first.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, size_t width);
// The 8-byte head of a unit packet whose payload is `payloadBytes` long.
std::vector<uint8_t> UnitPacketHeader(uint8_t messageClass, uint8_t messageType,
                                      uint32_t payloadBytes);
// A whole unit packet: its head and the payload.
std::vector<uint8_t> FrameUnitPacket(uint8_t messageClass, uint8_t messageType,
                                     std::span<const uint8_t> payload);

} // namespace mor::readerctl
