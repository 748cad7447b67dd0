// Big-endian numbers and word copies, the unit's byte order helpers.
#include "platform/codec/kelvadi.h"

#include <cstring>

namespace kelvadi {

const char* status_name(Status s) {
    static constexpr const char* kNames[] = {
        "Ok",          "TooShort",       "BadTag",         "BadVersion",    "BadHeader",
        "BadCamera",   "LengthPastEnd",  "BadSections",    "CorruptData",   "ChecksumMismatch",
        "BadSizeCode", "BadDisplayBits", "BufferTooSmall", "TableTooSmall", "TooLarge",
        "BadArgument"};
    const auto i = static_cast<size_t>(s);
    return i < std::size(kNames) ? kNames[i] : "?";
}

uint16_t be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void put_be16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void put_be32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

static bool fits(size_t size, size_t pos, size_t len) {
    return pos <= size && len <= size - pos;
}

Status from_ppc(std::span<const uint8_t> b, size_t pos, int width, int32_t& out) {
    if (width != 2 && width != 4) {
        return Status::BadArgument;
    }
    if (!fits(b.size(), pos, static_cast<size_t>(width))) {
        return Status::TooShort;
    }
    out = width == 2 ? static_cast<int16_t>(be16(b.data() + pos))
                     : static_cast<int32_t>(be32(b.data() + pos));
    return Status::Ok;
}

Status to_ppc(std::span<uint8_t> b, size_t pos, uint32_t value, int width) {
    if (width != 2 && width != 4) {
        return Status::BadArgument;
    }
    if (!fits(b.size(), pos, static_cast<size_t>(width))) {
        return Status::TooShort;
    }
    if (width == 2) {
        put_be16(b.data() + pos, static_cast<uint16_t>(value));
    } else {
        put_be32(b.data() + pos, value);
    }
    return Status::Ok;
}

static Status check_words(size_t srcSize, size_t dstSize, size_t words) {
    if (words > SIZE_MAX / 4 || words * 4 > srcSize || words * 4 > dstSize) {
        return Status::LengthPastEnd;
    }
    return Status::Ok;
}

Status copy_word(std::span<const uint8_t> src, std::span<uint8_t> dst, size_t words) {
    if (Status s = check_words(src.size(), dst.size(), words); s != Status::Ok) {
        return s;
    }
    if (words != 0) {
        std::memmove(dst.data(), src.data(), words * 4);
    }
    return Status::Ok;
}

// Whole words loaded, swapped with the byte-swap builtin and stored: with nothing shared between
// the spans the compiler turns this into vector shuffles, a field near the speed of a copy.
// Built for the plain x86-64 instruction set and, picked at load time where the processor has
// them, for the byte shuffle of SSSE3 and the wider one of AVX2 (one instruction a vector). g++
// and clang both make the clones; without them g++ leaves the loop word by word (plain x86-64
// has no byte shuffle), four times slower.
#if defined(__x86_64__) && defined(__GNUC__)
#define KELVADI_SWAP_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define KELVADI_SWAP_CLONES
#endif

KELVADI_SWAP_CLONES static void swap_apart(const uint8_t* __restrict in, uint8_t* __restrict out,
                                           size_t words) {
    for (size_t i = 0; i < words; ++i) {
        uint32_t w;
        std::memcpy(&w, in + 4 * i, 4);
        w = __builtin_bswap32(w);
        std::memcpy(out + 4 * i, &w, 4);
    }
}

KELVADI_SWAP_CLONES static void swap_in_place(uint8_t* p, size_t words) {
    for (size_t i = 0; i < words; ++i) {
        uint32_t w;
        std::memcpy(&w, p + 4 * i, 4);
        w = __builtin_bswap32(w);
        std::memcpy(p + 4 * i, &w, 4);
    }
}

Status swap_word(std::span<const uint8_t> src, std::span<uint8_t> dst, size_t words) {
    if (Status s = check_words(src.size(), dst.size(), words); s != Status::Ok) {
        return s;
    }
    const uint8_t* in = src.data();
    uint8_t* out = dst.data();
    const size_t bytes = words * 4;
    if (out == in) {
        swap_in_place(out, words);
        return Status::Ok;
    }
    if (out + bytes <= in || out >= in + bytes) {
        swap_apart(in, out, words);
        return Status::Ok;
    }
    // Spans that overlap at a shift: word by word through a register, in the direction that
    // reads each word before it is written over.
    auto swapOne = [&](size_t i) {
        uint32_t w;
        std::memcpy(&w, in + 4 * i, 4);
        w = __builtin_bswap32(w);
        std::memcpy(out + 4 * i, &w, 4);
    };
    if (out < in) {
        for (size_t i = 0; i < words; ++i) {
            swapOne(i);
        }
    } else {
        for (size_t i = words; i-- > 0;) {
            swapOne(i);
        }
    }
    return Status::Ok;
}

} // namespace kelvadi
