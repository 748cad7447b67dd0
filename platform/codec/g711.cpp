// G.711 mu-law: the expansion table and the simulators' encoder.
#include "platform/codec/kelvadi.h"

namespace kelvadi {

namespace {

// Expands mu-law bytes through a table built at compile time, singly or as a little-endian run,
// and encodes 16-bit samples back to mu-law.
constexpr int16_t expand(uint8_t u) {
    const int v = static_cast<uint8_t>(~u);
    int t = ((v & 0x0F) << 3) + 0x84;
    // For 0x80 the inverted byte is 0x7F, so t is 252 << 7 = 32256 and the result 32124.
    t <<= (v & 0x70) >> 4;
    return static_cast<int16_t>((v & 0x80) ? 0x84 - t : t - 0x84);
}

struct Table {
    int16_t v[256];
    constexpr Table() : v{} {
        for (int i = 0; i < 256; ++i) {
            v[i] = expand(static_cast<uint8_t>(i));
        }
    }
};
constexpr Table kTable;

} // namespace

int16_t ulaw_to_linear(uint8_t u) {
    return kTable.v[u];
}

uint8_t linear_to_ulaw(int16_t x) {
    // 14-bit input rounded by +2 (sox's choice), then the classic segment encode.
    int v = (x + 2) >> 2;
    if (v > 8191) {
        v = 8191;
    }
    uint8_t mask = 0xFF;
    if (v < 0) {
        v = -v;
        mask = 0x7F;
    }
    if (v > 8159) {
        v = 8159;
    }
    // With this bias each segment starts at a power of two. For x = 1000, v becomes 283, the
    // segment 3 and the byte 0xCE, which expands to 988.
    v += 33;
    int seg = 0;
    for (int end = 0x3F; seg < 8 && v > end; end = (end << 1) | 1) {
        ++seg;
    }
    const int code = seg >= 8 ? 0x7F : (seg << 4) | ((v >> (seg + 1)) & 0x0F);
    return static_cast<uint8_t>(code ^ mask);
}

Status ulaw_to_linear_le(std::span<const uint8_t> src, std::span<uint8_t> dst) {
    // Halving dst avoids an overflow from doubling src.
    if (dst.size() / 2 < src.size()) {
        return Status::BufferTooSmall;
    }
    uint8_t* out = dst.data();
    for (uint8_t u : src) {
        const auto s = static_cast<uint16_t>(kTable.v[u]);
        *out++ = static_cast<uint8_t>(s);
        *out++ = static_cast<uint8_t>(s >> 8);
    }
    return Status::Ok;
}

} // namespace kelvadi
