#pragma once
// Cuts the byte stream from the interface unit into frames. A pure state machine: bytes go in
// as they arrive, in chunks of any size, and whole frames come out; it never touches a port.
//
// Bytes before a '@' are noise and are skipped. Each byte after a '@' is checked as it
// arrives (FrameByteFits). A byte that cannot stand where it came makes the frame malformed:
// the frame is dropped (counted, and logged through the serial log hook), and reading goes on
// from the next '@' among the bytes already taken in, the failing byte included. So "@V0"
// cut short by "@W013" still gives @W013, and "xx@V012@W013" gives both frames.

#include "console/devices/SerialFrame.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace mor::devices {

class SerialFrameReader {
public:
    // Appends every frame completed by `bytes` to `frames`, in order.
    void Feed(std::span<const std::byte> bytes, std::vector<SerialFrame>& frames);
    void Feed(std::string_view bytes, std::vector<SerialFrame>& frames);

    // Forgets a partial frame (after the port's input was purged).
    void Reset() { m_size = 0; }

    // Bytes of a frame begun but not complete.
    size_t pendingSize() const { return m_size; }
    uint64_t droppedFrames() const { return m_droppedFrames; }
    uint64_t skippedBytes() const { return m_skippedBytes; }

private:
    void Take(char byte, std::vector<SerialFrame>& frames);

    std::array<char, SerialFrame::Size> m_pending{};
    size_t m_size = 0;
    uint64_t m_droppedFrames = 0;
    uint64_t m_skippedBytes = 0;
};

} // namespace mor::devices
