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
    return -1;
}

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
    if (body < 0) {
        return out;
    }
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

bool NetFrameReader::Feed(std::span<const char> bytes, std::vector<NetFrame>& out) {
    if (Failed()) {
        return false;
    }
    m_pending.append(bytes.data(), bytes.size());
    size_t at = 0;
    while (m_pending.size() - at >= kNetFrameHeaderBytes + 1) {
        ByteReader header(m_pending.data() + at, m_pending.size() - at);
        const uint16_t length = header.u16le("length");
        const auto kind = static_cast<NetFrameKind>(header.u8("kind"));
        const int body = BodyBytes(kind);
        const uint64_t offset = m_consumed + at;
        if (body < 0) {
            m_error = "unknown frame kind " + std::to_string(static_cast<int>(kind)) +
                      " at offset " + std::to_string(offset + 2);
            break;
        }
        if (length != body + 1) {
            m_error = "length " + std::to_string(length) + " for frame kind " +
                      std::to_string(static_cast<int>(kind)) + " (needs " +
                      std::to_string(body + 1) + ") at offset " + std::to_string(offset);
            break;
        }
        if (m_pending.size() - at < kNetFrameHeaderBytes + length) {
            break;
        }
        NetFrame frame;
        frame.kind = kind;
        switch (kind) {
        case NetFrameKind::Hello: {
            const std::string name = header.text(16, "name");
            std::copy(name.begin(), name.end(), frame.name.begin());
            frame.startStamp = header.u32le("start stamp");
            frame.startStamp |= static_cast<uint64_t>(header.u32le("start stamp")) << 32;
            frame.sequence = header.u32le("last received");
            break;
        }
        case NetFrameKind::Data:
        case NetFrameKind::Datagram: {
            if (kind == NetFrameKind::Data) {
                frame.sequence = header.u32le("sequence");
            }
            const std::string payload = header.text(7, "message");
            std::copy(payload.begin(), payload.end(), frame.payload.begin());
            break;
        }
        case NetFrameKind::Ack:
            frame.sequence = header.u32le("sequence");
            break;
        case NetFrameKind::HangUp:
        case NetFrameKind::None:
            break;
        }
        out.push_back(frame);
        at += kNetFrameHeaderBytes + length;
    }
    if (Failed()) {
        m_pending.clear();
        return false;
    }
    m_pending.erase(0, at);
    m_consumed += at;
    return true;
}

} // namespace mor::win
