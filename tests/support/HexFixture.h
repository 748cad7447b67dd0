#pragma once
// Byte fixtures written by hand as hex text, shared by every test that checks a record layout.
// Pairs of hex digits give bytes; blanks and line breaks between pairs are ignored; 'quoted
// text' stands for its own characters. A malformed fixture fails the test that uses it.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fixture {

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

inline std::vector<std::byte> Hex(std::string_view text) {
    std::vector<std::byte> bytes;
    int high = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        if (c == '\'' && high < 0) {
            const size_t end = text.find('\'', i + 1);
            if (end == std::string_view::npos) {
                ADD_FAILURE() << "unterminated text in hex fixture";
                break;
            }
            for (size_t k = i + 1; k < end; ++k) {
                bytes.push_back(static_cast<std::byte>(text[k]));
            }
            i = end;
            continue;
        }
        const int digit = HexDigit(c);
        if (digit < 0) {
            ADD_FAILURE() << "not a hex digit in fixture: " << c;
            continue;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::byte>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) {
        ADD_FAILURE() << "odd number of hex digits in fixture";
    }
    return bytes;
}

// The same bytes in a std::string, for readers that take text buffers.
inline std::string HexString(std::string_view text) {
    const std::vector<std::byte> bytes = Hex(text);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// "0A 1B 2C": readable in an assertion's diff.
inline std::string ToHex(std::span<const std::byte> bytes) {
    std::string out;
    for (std::byte b : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, out.empty() ? "%02X" : " %02X",
                      std::to_integer<unsigned>(b));
        out += pair;
    }
    return out;
}

} // namespace fixture
