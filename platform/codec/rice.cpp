// The group Rice code: groups of 16 values, each a zero flag or a 4-bit parameter and 16 codes.
#include "platform/codec/codec_internal.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kelvadi::detail {

// Appends the low bits of value, highest first. Higher bits are masked off, which lets encode_band
// pass a whole value and have just its k low bits written.
void BitWriter::put(uint32_t value, int bits) {
    if (bits == 0) {
        return;
    }
    m_acc = (m_acc << bits) | (value & ((uint64_t{1} << bits) - 1));
    m_bits += bits;
    m_written += static_cast<size_t>(bits);
    // Whole bytes leave from the top of the pending bits, and up to 7 bits wait for the next put.
    // Bits already sent may remain higher up in m_acc; the cast to a byte cuts them off.
    while (m_bits >= 8) {
        m_bits -= 8;
        m_out.push_back(static_cast<uint8_t>(m_acc >> m_bits));
    }
}

void BitWriter::zeros(int count) {
    while (count > 0) {
        const int n = count > 24 ? 24 : count;
        put(0, n);
        count -= n;
    }
}

// Pads with zeros to a multiple of 32 bits, which also pushes out the pending bits: 40 bits
// written gives 24 of padding. The outer remainder turns 32 into 0 when the stream is already
// aligned.
void BitWriter::align_word() {
    const int pad = static_cast<int>((32 - m_written % 32) % 32);
    zeros(pad);
}

// The next bits of the stream, the one at m_pos on top. Bytes past the end read as zero, so
// callers must check against m_bits themselves. Shifting out up to 7 used bits leaves at least 57
// usable ones.
uint64_t BitReader::window() const {
    const size_t byte = m_pos >> 3;
    const size_t bytes = m_bits >> 3;
    uint64_t w = 0;
    if (byte + 8 <= bytes) {
        uint8_t b[8];
        std::memcpy(b, m_data + byte, 8);
        for (uint8_t v : b) {
            w = (w << 8) | v;
        }
    } else {
        for (size_t i = 0; i < 8; ++i) {
            w = (w << 8) | (byte + i < bytes ? m_data[byte + i] : 0);
        }
    }
    return w << (m_pos & 7);
}

// Fails without moving when too few bits are left. Zero bits needs its own case, as shifting a
// 64-bit value by 64 is undefined.
bool BitReader::get(int bits, uint32_t& out) {
    if (m_bits - m_pos < static_cast<size_t>(bits)) {
        return false;
    }
    out = bits == 0 ? 0 : static_cast<uint32_t>(window() >> (64 - bits));
    m_pos += static_cast<size_t>(bits);
    return true;
}

// Reads a run of zeros together with the 1 that ends it. A run longer than limit or data that ends
// before the 1 fails, and the position may have moved by then.
bool BitReader::count_zeros(int limit, int& zeros) {
    int z = 0;
    while (z <= limit) {
        const size_t left = m_bits - m_pos;
        if (left == 0) {
            return false;
        }
        const uint64_t w = window();
        // Takes 56 bits at most, within what window guarantees, and no more than are left, so the
        // zeros window adds past the end are not taken for data.
        const int n = static_cast<int>(std::min<size_t>(left, 56));
        const int lead = w == 0 ? 64 : std::countl_zero(w);
        if (lead < n) {
            z += lead;
            m_pos += static_cast<size_t>(lead) + 1;
            if (z > limit) {
                return false;
            }
            zeros = z;
            return true;
        }
        // No 1 in this stretch: count it all as zeros and look at the next one.
        z += n;
        m_pos += static_cast<size_t>(n);
    }
    return false;
}

// True for fewer than 32 remaining bits, all zero, which is the most that align_word adds.
bool BitReader::rest_is_padding() const {
    if (m_bits - m_pos >= 32) {
        return false;
    }
    for (size_t i = m_pos; i < m_bits; ++i) {
        if (bit_at(i)) {
            return false;
        }
    }
    return true;
}

namespace {

// Bits that encode_band will spend on u with parameter k, so the two must change together. For u =
// 13 and k = 2 the high part is 3, and below the escape limit the code costs 3 zeros, a 1 and 2
// low bits: 6.
size_t code_cost(uint32_t u, int k) {
    const uint32_t z = u >> k;
    return z < static_cast<uint32_t>(kEscapeZeros) ? z + 1 + static_cast<size_t>(k)
                                                   : kEscapeZeros + 1 + kEscapeBits;
}

} // namespace

// Writes no count, so decode_band must be given the same one. The last group may be short and is
// not filled up.
void encode_band(BitWriter& bw, const int32_t* q, size_t count) {
    uint32_t u[kGroup];
    for (size_t g = 0; g < count; g += kGroup) {
        const size_t n = count - g < kGroup ? count - g : kGroup;
        uint32_t all = 0;
        for (size_t i = 0; i < n; ++i) {
            u[i] = zigzag(q[g + i]);
            // The OR is zero just when the whole group is, and otherwise has the bit width of the
            // widest value.
            all |= u[i];
        }
        if (all == 0) {
            bw.put(0, 1);
            continue;
        }
        // Past the widest value's bit width every code is a bare 1 plus k bits: no k above it
        // can cost less.
        const int widest = std::min(static_cast<int>(std::bit_width(all)), 14);
        int bestK = 0;
        size_t bestCost = SIZE_MAX;
        // k stops at 14 because decode_band rejects 15. On equal cost the smaller k stays.
        for (int k = 0; k <= widest; ++k) {
            size_t cost = 0;
            for (size_t i = 0; i < n; ++i) {
                cost += code_cost(u[i], k);
            }
            if (cost < bestCost) {
                bestCost = cost;
                bestK = k;
            }
        }
        bw.put(1, 1);
        bw.put(static_cast<uint32_t>(bestK), 4);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t z = u[i] >> bestK;
            if (z < static_cast<uint32_t>(kEscapeZeros)) {
                bw.zeros(static_cast<int>(z));
                bw.put(1, 1);
                bw.put(u[i], bestK);
            } else {
                // A run of exactly kEscapeZeros tells the decoder that the value follows whole
                // instead of as k low bits.
                bw.zeros(kEscapeZeros);
                bw.put(1, 1);
                bw.put(u[i], kEscapeBits);
            }
        }
    }
}

// Mirrors encode_band. On failure q may be partly filled and the reader has moved on, so neither
// is of use to the caller.
bool decode_band(BitReader& br, int32_t* q, size_t count) {
    for (size_t g = 0; g < count; g += kGroup) {
        const size_t n = count - g < kGroup ? count - g : kGroup;
        uint32_t flag = 0;
        if (!br.get(1, flag)) {
            return false;
        }
        if (flag == 0) {
            for (size_t i = 0; i < n; ++i) {
                q[g + i] = 0;
            }
            continue;
        }
        uint32_t k = 0;
        if (!br.get(4, k) || k == 15) {
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            int z = 0;
            if (!br.count_zeros(kEscapeZeros, z)) {
                return false;
            }
            uint32_t u = 0;
            if (z == kEscapeZeros) {
                if (!br.get(kEscapeBits, u)) {
                    return false;
                }
            } else {
                uint32_t low = 0;
                if (!br.get(static_cast<int>(k), low)) {
                    return false;
                }
                // Puts the two parts together again: 3 zeros, k = 2 and low bits 01 give 13.
                u = (static_cast<uint32_t>(z) << k) | low;
            }
            const int32_t v = unzigzag(u);
            // An escape can carry values outside the quantiser range, so the limit is tested on
            // the decoded value.
            if (v > kMaxQuant || v < -kMaxQuant) {
                return false;
            }
            q[g + i] = v;
        }
    }
    return true;
}

} // namespace kelvadi::detail
