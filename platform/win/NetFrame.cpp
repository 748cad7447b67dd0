/*
 * Turns NetFrame values into wire bytes and a byte stream back into frames. Both directions rest
 * on the sizes in BodyBytes: encoding derives the length field from them, and NetFrameLength
 * checks each incoming header against them. The stream assembler asks NetFrameLength how long a
 * frame is and hands whole frames to DecodeNetFrame, which therefore checks no sizes itself.
 */
#include "platform/win/NetFrame.h"

#include "platform/base/ByteReader.h"

#include <algorithm>

namespace mor::win {
namespace {

// The body size of each kind; -1 for an unknown kind.
int BodyBytes(NetFrameKind kind) {
    switch (kind) {
    case NetFrameKind::Hello:
        return 28;
    case NetFrameKind::Data:
        return 11;
    case NetFrameKind::Ack:
        return 4;
    case NetFrameKind::Datagram:
        return 7;
    case NetFrameKind::HangUp:
        return 0;
    case NetFrameKind::None:
        break;
    }
    // A kind byte of 0, or one beyond the enum, ends here and is refused by NetFrameLength.
    return -1;
}

// Lowest byte first: 0x0102 in 2 bytes goes out as 02 01.
void PutLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

NetName MakeNetName(char id) {
    NetName name;
    name.fill(' ');
    name[0] = id;
    name[15] = '\0';
    return name;
}

std::string EncodeNetFrame(const NetFrame& frame) {
    const int body = BodyBytes(frame.kind);
    std::string out;
    // A kind without a size encodes to an empty string.
    if (body < 0) {
        return out;
    }
    // The length counts the kind byte but not itself: a data frame has 11 + 1 = 12 here and takes
    // 14 bytes in all.
    PutLe(out, static_cast<uint64_t>(body + 1), 2);
    out.push_back(static_cast<char>(frame.kind));
    switch (frame.kind) {
    case NetFrameKind::Hello:
        out.append(frame.name.data(), frame.name.size());
        PutLe(out, frame.startStamp, 8);
        PutLe(out, frame.sequence, 4);
        break;
    case NetFrameKind::Data:
        PutLe(out, frame.sequence, 4);
        out.append(frame.payload.data(), frame.payload.size());
        break;
    case NetFrameKind::Ack:
        PutLe(out, frame.sequence, 4);
        break;
    case NetFrameKind::Datagram:
        out.append(frame.payload.data(), frame.payload.size());
        break;
    case NetFrameKind::HangUp:
    case NetFrameKind::None:
        break;
    }
    return out;
}

namespace {

// The header is the length and the kind byte: the kind fixes the length.
Result<size_t> NetFrameLength(std::span<const std::byte> header, uint64_t offset) {
    ByteReader reader(header);
    const uint16_t length = reader.u16le("length");
    const auto kind = static_cast<NetFrameKind>(reader.u8("kind"));
    const int body = BodyBytes(kind);
    // The kind is checked first because the expected length comes from it.
    if (body < 0) {
        return MakeError("unknown frame kind " + std::to_string(static_cast<int>(kind)) +
                         " at offset " + std::to_string(offset + 2));
    }
    if (length != body + 1) {
        return MakeError("length " + std::to_string(length) + " for frame kind " +
                         std::to_string(static_cast<int>(kind)) + " (needs " +
                         std::to_string(body + 1) + ") at offset " + std::to_string(offset));
    }
    return kNetFrameHeaderBytes + length;
}

// Needs a frame that NetFrameLength accepted. Fields the kind does not carry keep their defaults.
NetFrame DecodeNetFrame(std::span<const std::byte> bytes) {
    ByteReader reader(bytes);
    reader.skip(kNetFrameHeaderBytes, "length");
    NetFrame frame;
    frame.kind = static_cast<NetFrameKind>(reader.u8("kind"));
    switch (frame.kind) {
    case NetFrameKind::Hello: {
        const std::string name = reader.text(16, "name");
        std::copy(name.begin(), name.end(), frame.name.begin());
        frame.startStamp = reader.u32le("start stamp");
        // The low half comes first on the wire. The cast must precede the shift: a 32-bit value
        // cannot be shifted by 32.
        frame.startStamp |= static_cast<uint64_t>(reader.u32le("start stamp")) << 32;
        frame.sequence = reader.u32le("last received");
        break;
    }
    case NetFrameKind::Data:
    case NetFrameKind::Datagram: {
        if (frame.kind == NetFrameKind::Data) {
            frame.sequence = reader.u32le("sequence");
        }
        const std::string payload = reader.text(7, "message");
        std::copy(payload.begin(), payload.end(), frame.payload.begin());
        break;
    }
    case NetFrameKind::Ack:
        frame.sequence = reader.u32le("sequence");
        break;
    case NetFrameKind::HangUp:
    case NetFrameKind::None:
        break;
    }
    return frame;
}

} // namespace

// The assembler's header is 3 bytes, not 2, because NetFrameLength needs the kind too. The
// shortest frame, a hang-up, is exactly 3 bytes, so waiting for the third delays nothing.
NetFrameReader::NetFrameReader()
    : m_assembler(
          {kNetFrameHeaderBytes + 1, kNetFrameMaxBytes, StreamAssembler::BadHeaderPolicy::Stop, {}},
          NetFrameLength) {}

bool NetFrameReader::Feed(std::span<const char> bytes, std::vector<NetFrame>& out) {
    return m_assembler.Feed(std::as_bytes(bytes), [&](std::span<const std::byte> frame, uint64_t) {
        out.push_back(DecodeNetFrame(frame));
    });
}

} // namespace mor::win
