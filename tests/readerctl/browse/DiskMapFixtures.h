#pragma once
// Disk-map entries written from the mini-header layout, for the disk view's tests and its
// benchmark.

#include <array>
#include <cstddef>
#include <cstdint>

namespace mor::readerctl::test {

// A recorder's 32-byte mini header (family 48, format 0x30): block number, first and last time,
// and 16-bit masks of cameras 1-16 for presence, video loss, alarm and event.
inline std::array<uint8_t, 32> MiniHeader(uint32_t block, uint32_t begin, uint32_t end,
                                          uint16_t presence, uint16_t videoLoss = 0,
                                          uint16_t alarm = 0, uint16_t event = 0) {
    std::array<uint8_t, 32> h{};
    auto be32 = [&h](size_t at, uint32_t v) {
        h[at] = uint8_t(v >> 24);
        h[at + 1] = uint8_t(v >> 16);
        h[at + 2] = uint8_t(v >> 8);
        h[at + 3] = uint8_t(v);
    };
    auto be16 = [&h](size_t at, uint16_t v) {
        h[at] = uint8_t(v >> 8);
        h[at + 1] = uint8_t(v);
    };
    be32(0, block);
    be32(4, begin);
    be32(8, end);
    h[13] = 0x30;
    be16(14, presence);
    be16(18, videoLoss);
    be16(20, alarm);
    be16(22, event);
    return h;
}

} // namespace mor::readerctl::test
