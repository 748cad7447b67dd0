#pragma once
// Hand-written picture files shared by the imaging tests.

#include <cstddef>
#include <string>
#include <string_view>

namespace imagingtest {

// Bytes from hex text; blanks and line breaks between digits are ignored.
inline std::string Hex(std::string_view text) {
    std::string bytes;
    int high = -1;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        }
        if (digit < 0) {
            continue;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

// A 2 x 2 picture: red and green on top, blue and white below.
inline std::string TwoByTwoBmp() {
    return Hex("42 4D 46000000 00000000 36000000" // "BM", file size 70, reserved, pixels at 54
               "28000000 02000000 02000000"       // header size 40, width 2, height 2 (bottom up)
               "0100 1800 00000000 10000000"      // 1 plane, 24 bits, no compression, 16 bytes
               "130B0000 130B0000 00000000 00000000" // 72 dpi both ways, no palette
               "FF0000 FFFFFF 0000"                  // bottom row: blue, white, padding
               "0000FF 00FF00 0000");                // top row: red, green, padding
}

// The same picture as an uncompressed 24-bit Targa file, bottom row first.
inline std::string TwoByTwoTga() {
    return Hex("00 00 02"        // no image id, no colour map, uncompressed true colour
               "0000 0000 00"    // colour map specification (none)
               "0000 0000"       // origin
               "0200 0200 18 00" // 2 x 2, 24 bits, bottom row first
               "FF0000 FFFFFF"   // bottom row: blue, white
               "0000FF 00FF00"); // top row: red, green
}

} // namespace imagingtest
