#include "console/devices/SerialFrameReader.h"

#include "console/devices/SerialProtocolLog.h"

#include <string>

namespace mor::devices {

void SerialFrameReader::Feed(std::span<const std::byte> bytes, std::vector<SerialFrame>& frames) {
    for (std::byte b : bytes) {
        Take(static_cast<char>(b), frames);
    }
}

void SerialFrameReader::Feed(std::string_view bytes, std::vector<SerialFrame>& frames) {
    for (char c : bytes) {
        Take(c, frames);
    }
}

void SerialFrameReader::Take(char byte, std::vector<SerialFrame>& frames) {
    if (m_size == 0) {
        if (byte == SerialFrame::Start) {
            m_pending[m_size++] = byte;
        } else {
            ++m_skippedBytes;
        }
        return;
    }
    if (FrameByteFits(m_size, byte, m_pending[1])) {
        m_pending[m_size++] = byte;
        if (m_size == SerialFrame::Size) {
            SerialFrame frame;
            frame.bytes = m_pending;
            frames.push_back(frame);
            m_size = 0;
        }
        return;
    }

    // Malformed. Keep what follows the frame's '@' (and the failing byte) for a new start.
    std::array<char, SerialFrame::Size> rest{};
    size_t restSize = 0;
    for (size_t i = 1; i < m_size; ++i) {
        rest[restSize++] = m_pending[i];
    }
    rest[restSize++] = byte;
    size_t restart = 0;
    while (restart < restSize && rest[restart] != SerialFrame::Start) {
        ++restart;
    }
    ++m_droppedFrames;
    // What is thrown away: the '@' and the bytes before the new start.
    std::string dropped(1, SerialFrame::Start);
    dropped.append(rest.data(), restart);
    LogSerialProblem("Serial frame dropped: \"" + PrintableBytes(dropped) + "\"");

    m_size = 0;
    // At most four bytes are taken again, and each new failure keeps fewer: this ends.
    for (size_t i = restart; i < restSize; ++i) {
        Take(rest[i], frames);
    }
}

} // namespace mor::devices
