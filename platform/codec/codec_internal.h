#pragma once
// Pieces shared by the field encoder and decoder: plane geometry, the 5/3 lifting steps, band
// order and steps, and the bit reader and writer of the group Rice code.

#include "platform/codec/kelvadi.h"

#include <cstdint>
#include <vector>

namespace kelvadi::detail {

inline int half_up(int n) {
    return (n + 1) >> 1;
}

// Sizes of a plane's low band after 0..levels levels.
struct Pyramid {
    int w[kMaxLevels + 1]{};
    int h[kMaxLevels + 1]{};
    Pyramid(int width, int height, int levels);
};

// One band of a section: a rectangle of the plane buffer (stride = plane width) and its step.
struct Band {
    int x0, y0, w, h;
    int finestLevel; // 0 for the low band, else the level (1 = finest)
};
// Section s of a plane with the given levels: s = 0 the deepest low band, s >= 1 the detail
// bands of level (levels - s + 1) in the order HL, LH, HH.
int section_bands(const Pyramid& p, int levels, int s, Band out[3]);
int32_t band_step(const Band& b, int baseStep, int chromaMul, bool chroma, bool lossless);

// In place over n samples spaced by stride; tmp holds at least n values.
void forward53(int32_t* x, int n, int stride, int32_t* tmp);
void inverse53(int32_t* x, int n, int stride, int32_t* tmp);
// One 2-D level over the top-left w x h of a plane: rows, then columns (and back).
// forward_level's tmp holds max(w, h) values; inverse_level's w x h + max(w, h).
void forward_level(int32_t* plane, int stride, int w, int h, int32_t* tmp);
void inverse_level(int32_t* plane, int stride, int w, int h, int32_t* tmp);

inline uint32_t zigzag(int32_t q) {
    return (static_cast<uint32_t>(q) << 1) ^ static_cast<uint32_t>(q >> 31);
}
inline int32_t unzigzag(uint32_t u) {
    return static_cast<int32_t>(u >> 1) ^ -static_cast<int32_t>(u & 1);
}

inline constexpr int kGroup = 16;
inline constexpr int kEscapeZeros = 20;
inline constexpr int kEscapeBits = 24;
inline constexpr int32_t kMaxQuant = 1 << 16;

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void put(uint32_t value, int bits);
    void zeros(int count);
    void align_word(); // pads with zero bits to a 32-bit boundary
private:
    std::vector<uint8_t>& m_out;
    uint64_t m_acc = 0;
    int m_bits = 0;
    size_t m_written = 0;
};

class BitReader {
public:
    BitReader(const uint8_t* data, size_t bytes) : m_data(data), m_bits(bytes * 8) {}
    bool get(int bits, uint32_t& out);
    bool count_zeros(int limit, int& zeros); // zeros before the next 1, at most limit + 1
    bool rest_is_padding() const;            // fewer than 32 bits left, all zero

private:
    bool bit_at(size_t i) const { return (m_data[i >> 3] >> (7 - (i & 7))) & 1; }
    // The next bits from m_pos, most significant first, zeros past the end; at least 57 valid.
    uint64_t window() const;
    const uint8_t* m_data;
    size_t m_bits;
    size_t m_pos = 0;
};

// Codes one band's quantised values in groups of 16.
void encode_band(BitWriter& bw, const int32_t* q, size_t count);
// Decodes count values of one band; false on damage.
bool decode_band(BitReader& br, int32_t* q, size_t count);

} // namespace kelvadi::detail

struct kelvadi::DecodeScratch::Impl {
    std::vector<uint8_t> wire;
    std::vector<int32_t> plane[3];
    std::vector<int32_t> tmp;
    std::vector<int32_t> quant;
};
