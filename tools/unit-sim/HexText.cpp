/*
 * Converts between hex text and bytes, reads and writes big-endian numbers, and cuts a file of
 * replies into packets. PacketsOfFile ties these together: it parses the whole file with ParseHex,
 * then reads each packet's length with BigEndian. The functions keep no state between calls.
 */
#include "tools/unit-sim/HexText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace unitsim {

std::optional<Bytes> ParseHex(const std::string& text) {
    Bytes out;
    // Holds the first digit of a pair, or -1 when none is waiting. Blanks and comments leave it
    // alone, so "F F" still gives the byte FF.
    int high = -1;
    bool comment = false;
    for (char c : text) {
        if (comment) {
            comment = c != '\n';
            continue;
        }
        if (c == '#') {
            comment = true;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        }
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(uint8_t(high * 16 + digit));
            high = -1;
        }
    }
    // An odd number of digits leaves half a byte over, which fails the whole text.
    if (high >= 0) {
        return std::nullopt;
    }
    return out;
}

std::string Hex(const uint8_t* data, size_t size) {
    std::string out;
    char pair[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", data[i]);
        out += pair;
    }
    return out;
}

int ClassType(const std::string& text) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return -1;
    }
    // atoi stops at the slash, so the first call reads just the class: "1/102" gives 1 * 256 + 102
    // = 358.
    return std::atoi(text.c_str()) * 256 + std::atoi(text.c_str() + slash + 1);
}

uint32_t BigEndian(const uint8_t* p, size_t width) {
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i) {
        // With a width above 4 the leading bytes are shifted out and the last four remain.
        v = v << 8 | p[i];
    }
    return v;
}

void PutBigEndian(Bytes& out, uint32_t value, size_t width) {
    // The test comes before the decrement, so the unsigned index runs from width - 1 down to 0
    // without wrapping. The width must be at most 4.
    for (size_t i = width; i-- > 0;) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

std::optional<std::vector<Bytes>> PacketsOfFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::optional<Bytes> bytes = ParseHex(text);
    if (!bytes) {
        return std::nullopt;
    }
    std::vector<Bytes> packets;
    size_t at = 0;
    while (at < bytes->size()) {
        size_t length = bytes->size() - at;
        if (length >= 8) {
            // Bytes 4 to 7 count what follows the 8-byte header, so a count of 5 cuts a 13-byte
            // packet. A packet cut off by the end of the file is kept at the bytes that are there,
            // as is a rest shorter than a header.
            length = std::min<size_t>(length, 8 + BigEndian(bytes->data() + at + 4, 4));
        }
        packets.emplace_back(bytes->begin() + std::ptrdiff_t(at),
                             bytes->begin() + std::ptrdiff_t(at + length));
        at += length;
    }
    return packets;
}

} // namespace unitsim
