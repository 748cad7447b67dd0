// The wave files behind the system sounds, written by hand from the RIFF layout.

#include "platform/win/WaveFile.h"
#include "support/HexFixture.h"

#include <gtest/gtest.h>

namespace {

using fixture::Hex;
using mor::win::ParseWaveFile;

// "RIFF", size, "WAVE", then a PCM fmt chunk: 1 channel, 8000 Hz, 16 bits.
constexpr const char* kHeader16Mono = "'RIFF' 2C000000 'WAVE'"
                                      "'fmt ' 10000000"
                                      "  0100 0100 401F0000 803E0000 0200 1000";

// Numbers in the file are little-endian: 401F0000 is 8000 Hz, and the samples are 1, -1, -32768
// and 32767, the last two being the ends of the 16-bit range. The RIFF size 2C is 44: 4 for
// "WAVE", 24 for the fmt chunk and 16 for the data chunk.
TEST(WaveFile, AMonoSixteenBitFileGivesItsSamples) {
    const auto bytes = Hex(std::string(kHeader16Mono) + "'data' 08000000 0100 FFFF 0080 FF7F");
    auto wave = ParseWaveFile(bytes);
    ASSERT_TRUE(wave.ok()) << wave.error().message;
    EXPECT_EQ(wave.value().channels, 1);
    EXPECT_EQ(wave.value().sampleRate, 8000);
    EXPECT_EQ(wave.value().bitsPerSample, 16);
    // A frame is one sample from each channel, here 2 bytes, so 8 bytes of data make 4 frames.
    EXPECT_EQ(wave.value().FrameCount(), 4u);
    EXPECT_EQ(wave.value().samples, Hex("0100 FFFF 0080 FF7F"));
}

TEST(WaveFile, ChunksBeforeTheDataAreSkippedWithTheirPadding) {
    // A "LIST" chunk of 3 bytes and its pad byte, then stereo 8-bit data cut to whole frames.
    const auto bytes = Hex("'RIFF' 00000000 'WAVE'"
                           "'fmt ' 10000000 0100 0200 11560000 22AC0000 0200 0800"
                           "'LIST' 03000000 414243 00"
                           "'data' 05000000 8081 8283 84");
    // The LIST chunk states 3 bytes, and the pad byte after them is not counted in its size. A
    // parser that went on after 3 would read the next chunk's name one byte early. The RIFF size
    // of 0 does not keep the file from being read.
    auto wave = ParseWaveFile(bytes);
    ASSERT_TRUE(wave.ok()) << wave.error().message;
    EXPECT_EQ(wave.value().channels, 2);
    EXPECT_EQ(wave.value().sampleRate, 22033);
    // Two channels of one byte make a 2-byte frame, so the 5 bytes of data hold two frames and the
    // odd byte 84 is dropped.
    EXPECT_EQ(wave.value().samples, Hex("8081 8283"));
}

TEST(WaveFile, BadFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        std::string hex;
        const char* reason;
    };
    // A valid format chunk, used by the case that lacks only its data.
    const std::string fmt = "'fmt ' 10000000 0100 0100 401F0000 803E0000 0200 1000";
    // The reasons show what is checked: a chunk's stated size against the bytes left (16 claimed,
    // 6 there), and the block size against channels times bytes per sample (4 given, 1 x 2 = 2
    // expected). A fmt chunk of 4 bytes holds just the format and the channels, so the sample rate
    // is the first field found missing.
    const Case cases[] = {
        {"cut short in the header", "'RIFF' 2C00", "RIFF size"},
        {"not a wave file", "'RIFF' 04000000 'AVI '", "not a RIFF WAVE file"},
        {"a chunk longer than the file", "'RIFF' 00000000 'WAVE' 'fmt ' 10000000 0100 0100 401F",
         "claims 16 bytes"},
        {"compressed samples",
         "'RIFF' 00000000 'WAVE' 'fmt ' 10000000 0200 0100 401F0000 803E0000 0200 1000", "not PCM"},
        {"three channels",
         "'RIFF' 00000000 'WAVE' 'fmt ' 10000000 0100 0300 401F0000 803E0000 0600 1000",
         "channels 3"},
        {"24-bit samples",
         "'RIFF' 00000000 'WAVE' 'fmt ' 10000000 0100 0100 401F0000 803E0000 0300 1800",
         "bits per sample 24"},
        {"a rate of 0 Hz",
         "'RIFF' 00000000 'WAVE' 'fmt ' 10000000 0100 0100 00000000 00000000 0200 1000",
         "sample rate 0"},
        {"a block size that does not match",
         "'RIFF' 00000000 'WAVE' 'fmt ' 10000000 0100 0100 401F0000 803E0000 0400 1000",
         "block align 4"},
        {"a fmt chunk too short for its fields", "'RIFF' 00000000 'WAVE' 'fmt ' 04000000 0100 0100",
         "fmt sample rate"},
        {"data before the format", "'RIFF' 00000000 'WAVE' 'data' 02000000 0000",
         "data chunk before the fmt chunk"},
        {"no data", "'RIFF' 00000000 'WAVE' " + fmt, "no data chunk"},
        {"no format", "'RIFF' 00000000 'WAVE' 'LIST' 00000000", "no fmt chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wave = ParseWaveFile(Hex(c.hex));
        ASSERT_FALSE(wave.ok());
        // Looks for a part of the message, so its wording may grow as long as it still names the
        // cause.
        EXPECT_NE(wave.error().message.find(c.reason), std::string::npos) << wave.error().message;
    }
}

} // namespace
