#pragma once
// Hand-written AVI clips for the animation control: two 4 x 4 frames with a palette of four
// colours (0 black, 1 red, 2 green, 3 blue), stored uncompressed at 8 bits and RLE8-compressed.
// Frame 1, top to bottom: a red row, a black row, a green row, a blue row. Frame 2: a red
// diagonal from the top left on black.

#include "support/HexFixture.h"

#include <string>
#include <string_view>

namespace avifixture {

// The fixture's bytes: hex as HexFixture reads it, each line's "//" comment left out.
inline std::vector<std::byte> Bytes(std::string_view text) {
    std::string hex;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        hex.append(line.substr(0, line.find("//")));
        hex.push_back('\n');
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return fixture::Hex(hex);
}

inline std::string Text(std::string_view text) {
    const std::vector<std::byte> bytes = Bytes(text);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The header list; `type` is the stream's type ('vids', or 'auds' for a refused one),
// `compression` the frame coding (00000000 uncompressed, 01000000 RLE8).
inline std::string HeaderList(const std::string& type, const std::string& compression) {
    return "'LIST' D0000000 'hdrl'          // 208 bytes\n"
           "  'avih' 38000000               // main header, 56 bytes\n"
           "    A0860100                    // 100,000 us a frame\n"
           "    00000000 00000000 10000000  // max bytes/s, padding, flags\n"
           "    02000000 00000000           // 2 frames, 0 initial\n"
           "    01000000 00000000           // 1 stream, buffer size\n"
           "    04000000 04000000           // 4 x 4\n"
           "    00000000 00000000 00000000 00000000\n"
           "  'LIST' 84000000 'strl'        // 132 bytes\n"
           "    'strh' 38000000 " +
           type +
           " 00000000         // stream header, 56 bytes: type, handler\n"
           "      00000000 00000000 00000000  // flags, priority and language, initial frames\n"
           "      01000000 0A000000           // scale 1, rate 10\n"
           "      00000000 02000000 00000000  // start, length 2, buffer size\n"
           "      FFFFFFFF 00000000           // quality, sample size\n"
           "      0000 0000 0400 0400         // frame rectangle\n"
           "    'strf' 38000000               // 56 bytes: BITMAPINFOHEADER and 4 colours\n"
           "      28000000 04000000 04000000  // biSize 40, 4 wide, 4 high (bottom-up)\n"
           "      0100 0800 " +
           compression +
           "          // 1 plane, 8 bits, compression\n"
           "      10000000 00000000 00000000  // image size, resolution\n"
           "      04000000 00000000           // 4 colours used\n"
           "      00000000 0000FF00 00FF0000 FF000000  // black, red, green, blue (B G R x)\n";
}

// Uncompressed: rows from the bottom up, 4 bytes each (no padding needed).
inline const std::string kFrames8 = "'LIST' 34000000 'movi'   // 52 bytes\n"
                                    "  '00db' 10000000 03030303 02020202 00000000 01010101\n"
                                    "  '00db' 10000000 00000001 00000100 00010000 01000000\n";

inline const std::string kClip8 =
    "'RIFF' 18010000 'AVI '  // 280 bytes\n" + HeaderList("'vids'", "00000000") + kFrames8;

inline const std::string kClipRle8 =
    "'RIFF' 2A010000 'AVI '  // 298 bytes\n" + HeaderList("'vids'", "01000000") +
    "'LIST' 46000000 'movi'  // 70 bytes\n"
    "  '00dc' 10000000          // frame 1, lines from the bottom up\n"
    "    0403 0000  0402 0000  0400 0000  0401 0001  // runs of 4; end of line; end\n"
    "  '00dc' 22000000          // frame 2, 34 bytes\n"
    "    0004 00000001 0000     // absolute 0 0 0 1; end of line\n"
    "    0003 000001 00 0100 0000  // absolute 0 0 1 and its pad byte; a 0; end of line\n"
    "    0002 0100 0101 0200 0000  // move right 1; a 1; two 0; end of line\n"
    "    0101 0300 0001         // a 1; three 0; end of the frame\n";

// Refused: the one stream is a sound stream.
inline const std::string kClipWithSound =
    "'RIFF' 18010000 'AVI '\n" + HeaderList("'auds'", "00000000") + kFrames8;

// Refused: the second frame claims 64 bytes where its movie list holds 16.
inline const std::string kClipChunkPastParent =
    "'RIFF' 18010000 'AVI '\n" + HeaderList("'vids'", "00000000") +
    "'LIST' 34000000 'movi'\n"
    "  '00db' 10000000 03030303 02020202 00000000 01010101\n"
    "  '00db' 40000000 00000001 00000100 00010000 01000000  // 64 bytes, 16 there\n";

} // namespace avifixture
