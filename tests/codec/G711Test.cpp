// G.711 mu-law: the expansion table, the simulators' encoder and exact-length conversion.
#include "platform/codec/kelvadi.h"

#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. RunProgram passes it on so that a child gets this
// process's environment.
extern char** environ;

namespace {

using namespace kelvadi;

// The inner crc32 call with Z_NULL returns the starting value zlib wants. One checksum pins down a
// whole table, and the single cases in the tests then show which value moved.
uint32_t Crc(const std::vector<uint8_t>& bytes) {
    return static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

// Puts the codes 0 to 255 through the buffer conversion in order, so code c lands at bytes 2c and
// 2c+1, low byte first. The sox test compares its file with this same layout. The check is EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> DecodeTable() {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<uint8_t>(i);
    }
    std::vector<uint8_t> out(512);
    EXPECT_EQ(ulaw_to_linear_le(all, out), Status::Ok);
    return out;
}

// Encodes each 16-bit input once, so the code for x stands at index x + 32768. The counter is an
// int: an int16_t could never pass 32767 and the loop would not end.
std::vector<uint8_t> EncodeSweep() {
    std::vector<uint8_t> out;
    for (int x = -32768; x <= 32767; ++x) {
        out.push_back(linear_to_ulaw(static_cast<int16_t>(x)));
    }
    return out;
}

TEST(G711, DecodeTableMatchesTheReference) {
    EXPECT_EQ(Crc(DecodeTable()), 0x0C847A9Fu);
    struct Case {
        uint8_t code;
        int16_t value;
    };
    // Codes below 0x80 are the negative half, and both 0x7F and 0xFF mean 0. The step shrinks from
    // one segment to the next: 0x00 to 0x01 is 1024 apart, 0x0F to 0x10 only 768.
    const Case cases[] = {{0x00, -32124}, {0x01, -31100}, {0x0F, -16764}, {0x10, -15996},
                          {0x3F, -1980},  {0x40, -1884},  {0x70, -120},   {0x7E, -8},
                          {0x7F, 0},      {0x80, 32124},  {0x8F, 16764},  {0xC0, 1884},
                          {0xEF, 132},    {0xF0, 120},    {0xFE, 8},      {0xFF, 0}};
    // Codes that differ only in the top bit have opposite values, so the whole table adds up to 0.
    int sum = 0;
    for (int i = 0; i < 256; ++i) {
        sum += ulaw_to_linear(static_cast<uint8_t>(i));
    }
    EXPECT_EQ(sum, 0);
    for (const Case& c : cases) {
        // Without the cast the uint8_t would be traced as a character, not a number.
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(ulaw_to_linear(c.code), c.value);
    }
}

TEST(G711, TableIsMuLawNotALaw) {
    // A-law would give -8, 8 and -5504 here.
    EXPECT_EQ(ulaw_to_linear(0x55), -716);
    // Only the top bit, the sign, separates 0xD5 from 0x55. Inverted, 0x55 is 0xAA, segment 2 and
    // step 10, which gives (10 * 8 + 132) * 4 - 132 = 716.
    EXPECT_EQ(ulaw_to_linear(0xD5), 716);
    EXPECT_EQ(ulaw_to_linear(0x00), -32124);
}

TEST(G711, EncoderRoundsAsTheReference) {
    EXPECT_EQ(Crc(EncodeSweep()), 0x31EF3FA4u);
    struct Case {
        int16_t input;
        uint8_t code;
    };
    // Rounding is not the same on both sides of zero: -2 still shares 0xFF with 0, while 2 already
    // gets 0xFE. Elsewhere the nearest step wins, as 1000 becomes 0xCE, which decodes to 988. The
    // last two are the ends of the range, and -32768 has no positive twin in 16 bits.
    const Case cases[] = {{0, 0xFF},     {-1, 0xFF},    {-2, 0xFF},    {-3, 0x7E},    {2, 0xFE},
                          {100, 0xF2},   {-100, 0x72},  {1000, 0xCE},  {-1000, 0x4E}, {8000, 0xA0},
                          {-8000, 0x20}, {32767, 0x80}, {-32768, 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(linear_to_ulaw(c.input), c.code);
    }
}

TEST(G711, ConvertsExactlyTheBytesGivenInStreamOrder) {
    // Lengths that are not whole groups of four: the last samples are converted and nothing
    // is written past 2n bytes.
    for (size_t n : {size_t{4}, size_t{5}, size_t{6}, size_t{7}, size_t{10}, size_t{0}}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> src(n);
        for (size_t i = 0; i < n; ++i) {
            src[i] = static_cast<uint8_t>(0x80 + i); // 32124, 31100, ...
        }
        // Four spare bytes of 0xEE stand behind the 2n output bytes. With n = 5 the samples fill
        // bytes 0 to 9, and bytes 10 to 13 must keep the filler. With n = 0 all four stay and the
        // call still returns Ok.
        std::vector<uint8_t> out(2 * n + 4, 0xEE);
        ASSERT_EQ(ulaw_to_linear_le(src, std::span(out).first(2 * n)), Status::Ok);
        for (size_t i = 0; i < n; ++i) {
            // Joins the bytes low first; the cast brings the sign back, so 0x84 and 0x82 make
            // 0x8284, which is -32124.
            const int16_t v = static_cast<int16_t>(out[2 * i] | (out[2 * i + 1] << 8));
            EXPECT_EQ(v, ulaw_to_linear(src[i])) << "sample " << i;
        }
        for (size_t i = 2 * n; i < out.size(); ++i) {
            EXPECT_EQ(out[i], 0xEE) << "written past the output at " << i;
        }
    }
    const std::vector<uint8_t> group = {0x00, 0x80, 0xFF, 0x7F};
    std::vector<uint8_t> out(8);
    ASSERT_EQ(ulaw_to_linear_le(group, out), Status::Ok);
    // The first two samples are -32124 (0x8284) and 32124 (0x7D7C), so samples swapped within a
    // group of four, or bytes swapped within a sample, would show.
    EXPECT_EQ(out, (std::vector<uint8_t>{0x84, 0x82, 0x7C, 0x7D, 0, 0, 0, 0}));
    // Four codes need 8 bytes, so 7 is one too few and the call is refused.
    std::vector<uint8_t> small(7);
    EXPECT_EQ(ulaw_to_linear_le(group, small), Status::BufferTooSmall);
}

// Runs a program found on PATH with an argument list; false when it is not there or fails.
bool RunProgram(const std::vector<std::string>& args) {
    // The pointers lead into the strings of args, which must stay unchanged until the spawn
    // returns. The list needs at least the program name, since argv[0] is what is looked up.
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A nonzero return is the error itself, and then there is no child to wait for.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    // Waiting also clears away the finished child. One ended by a signal counts as failed, just
    // like one with a nonzero exit code.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that cannot be opened gives an empty vector, so the comparison in the test fails instead
// of the read.
std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before sox is started on it.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(G711Peer, SoxGivesTheSameBytes) {
    if (!RunProgram({"sox", "--version"})) {
        GTEST_SKIP() << "sox is not installed";
    }
    ScopedTempDir dir;
    std::vector<uint8_t> codes(256);
    for (int i = 0; i < 256; ++i) {
        codes[i] = static_cast<uint8_t>(i);
    }
    WriteAll(dir / "all.ul", codes);
    ASSERT_TRUE(
        RunProgram({"sox", "-t", "ul", "-r", "8000", "-c", "1", (dir / "all.ul").string(), "-t",
                    "raw", "-e", "signed", "-b", "16", "-L", (dir / "all.s16le").string()}));
    EXPECT_EQ(ReadAll(dir / "all.s16le"), DecodeTable());

    std::vector<uint8_t> sweep;
    for (int x = -32768; x <= 32767; ++x) {
        // Low byte first, to match the -L option below: -32768 is written as 00 80 and -1 as FF
        // FF.
        sweep.push_back(static_cast<uint8_t>(x & 0xFF));
        sweep.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
    }
    WriteAll(dir / "sweep.s16le", sweep);
    // The -D option turns dither off. Dither would add noise before the reduction to 8 bits, and
    // the codes could not match ours byte for byte.
    ASSERT_TRUE(RunProgram({"sox", "-V1", "-D", "-t", "raw", "-r", "8000", "-c", "1", "-e",
                            "signed", "-b", "16", "-L", (dir / "sweep.s16le").string(), "-t", "ul",
                            (dir / "sweep.ul").string()}));
    EXPECT_EQ(ReadAll(dir / "sweep.ul"), EncodeSweep());
}

} // namespace
