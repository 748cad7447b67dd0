#pragma once
// Hand-written picture files shared by the imaging tests.

#include "support/HexFixture.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace imagingtest {

using fixture::HexString;

// A 2 x 2 picture: red and green on top, blue and white below.
inline std::string TwoByTwoBmp() {
    return HexString(
        "42 4D 46000000 00000000 36000000"    // "BM", file size 70, reserved, pixels at 54
        "28000000 02000000 02000000"          // header size 40, width 2, height 2 (bottom up)
        "0100 1800 00000000 10000000"         // 1 plane, 24 bits, no compression, 16 bytes
        "130B0000 130B0000 00000000 00000000" // 72 dpi both ways, no palette
        "FF0000 FFFFFF 0000"                  // bottom row: blue, white, padding
        "0000FF 00FF00 0000");                // top row: red, green, padding
}

// The same picture as an uncompressed 24-bit Targa file, bottom row first.
inline std::string TwoByTwoTga() {
    return HexString("00 00 02"        // no image id, no colour map, uncompressed true colour
                     "0000 0000 00"    // colour map specification (none)
                     "0000 0000"       // origin
                     "0200 0200 18 00" // 2 x 2, 24 bits, bottom row first
                     "FF0000 FFFFFF"   // bottom row: blue, white
                     "0000FF 00FF00"); // top row: red, green
}

} // namespace imagingtest
