/*
 * Converts text between CP1252 and UTF-8 by way of code points. Both directions share kHigh:
 * Cp1252ToUtf8 indexes it by byte, and ToCp1252 searches it to get the byte back. Input that
 * cannot be converted becomes a question mark instead of an error.
 */
#include "Cp1252.h"

#include <array>
#include <cstdint>

namespace dao {
namespace {

// Code points of the bytes 0x80-0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to themselves.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough because each code point passed in is below 0x10000. For example, 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

char ToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return char(c);
    }
    // The position gives the byte: 0x2122 stands at index 25, so it becomes 0x99.
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c) {
            return char(0x80 + i);
        }
    }
    return '?';
}

} // namespace

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char byte : text) {
        const auto b = uint8_t(byte);
        AppendUtf8(out, b < 0x80 ? char32_t(b) : b < 0xA0 ? kHigh[b - 0x80] : char32_t(b));
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    // Each output character uses up at least one input byte, so this size is enough.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = uint8_t(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            out.push_back('?');
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size() || (uint8_t(text[i + k]) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (uint8_t(text[i + k]) & 0x3F);
        }
        // Only the lead byte is skipped, and the bytes after it are looked at afresh: E2 41 gives
        // a question mark and then A.
        if (!valid) {
            out.push_back('?');
            ++i;
            continue;
        }
        // A complete sequence gives one character: C3 A9 becomes E9, and a four-byte emoji a
        // single question mark.
        out.push_back(ToCp1252(c));
        i += extra + 1;
    }
    return out;
}

} // namespace dao
