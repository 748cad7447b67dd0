#pragma once
// The frames of a NetBIOS-style session carried over TCP. Each frame is a 2-byte little-endian
// length (of the kind byte and the body), a kind byte and a body whose size the kind fixes:
//   hello      16-byte name, 8-byte start stamp, 4-byte last sequence received   (28 bytes)
//   data       4-byte sequence, the 7-byte message                               (11 bytes)
//   ack        4-byte sequence, the last one delivered                            (4 bytes)
//   datagram   the 7-byte message, neither numbered nor acknowledged (keep-alive)  (7 bytes)
//   hang-up    nothing: the peer ends the session on purpose                       (0 bytes)
// All numbers are little-endian. A frame of a wrong length or kind ends the session.

#include "platform/base/Result.h"
#include "platform/base/StreamAssembler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mor::win {

// A 16-byte NetBIOS name: one id character, 14 spaces and a zero byte.
using NetName = std::array<char, 16>;
NetName MakeNetName(char id);

// The 7 bytes of one message between consoles.
using NetPayload = std::array<char, 7>;

enum class NetFrameKind : uint8_t {
    None = 0,
    Hello = 1,
    Data = 2,
    Ack = 3,
    Datagram = 4,
    HangUp = 5,
};

struct NetFrame {
    NetFrameKind kind = NetFrameKind::None;
    NetName name{};
    uint64_t startStamp = 0;
    uint32_t sequence = 0; // data: its number; ack and hello: the last delivered
    NetPayload payload{};
    bool operator==(const NetFrame&) const = default;
};

inline constexpr size_t kNetFrameHeaderBytes = 2;
inline constexpr size_t kNetFrameMaxBytes = kNetFrameHeaderBytes + 1 + 28;

// The whole frame on the wire, header included.
std::string EncodeNetFrame(const NetFrame& frame);

// Cuts a byte stream into frames. Frames come out only whole; the first bad header stops the
// reader for good (the session is closed), with an error naming the field and the offset.
class NetFrameReader {
public:
    NetFrameReader();
    // Appends the complete frames of `bytes` to `out`; false once the stream is bad.
    bool Feed(std::span<const char> bytes, std::vector<NetFrame>& out);
    bool Failed() const { return m_assembler.Failed(); }
    const std::string& Error() const { return m_assembler.Error(); }
    // Bytes of a frame begun but not finished (the caller times them out).
    bool MidFrame() const { return m_assembler.MidFrame(); }

private:
    StreamAssembler m_assembler;
};

} // namespace mor::win
