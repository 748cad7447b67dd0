// trevicon-probe: the sound check plays the blocks' tone (written by sample-recording --tone)
// through the control's audio ring into a wave file that holds exactly the decoded samples;
// a machine without sound fails the check with the ring's error; the form check saves a
// picture. And the sound files it reads, as a table.

#include "tools/trevicon-probe/ProbeSound.h"

#include "platform/codec/kelvadi.h"
#include "platform/win/WaveFile.h"
#include "support/ProgramRunner.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env, const std::filesystem::path& output) {
    return programrunner::RunProgram(program, args, output,
                                     programrunner::StandardError::WithOutput, env);
}

TEST(TreviconProbe, PlaysTheBlocksToneIntoAWaveFileSampleForSample) {
    ScopedTempDir dir;
    const auto tone = dir / "tone.ul", heard = dir / "heard.wav", out = dir / "out.txt";
    ASSERT_EQ(RunProgram(MOR_SAMPLE_RECORDING, {"--tone", tone.string()}, {}, out), 0)
        << ReadBytes(out);
    const std::string ulaw = ReadBytes(tone);
    ASSERT_EQ(ulaw.size(), 4000u);

    ASSERT_EQ(RunProgram(MOR_TREVICON_PROBE, {"sound", tone.string()},
                         {"MOR_WAVE_OUT=wav:" + heard.string()}, out),
              0)
        << ReadBytes(out);
    EXPECT_NE(ReadBytes(out).find("played 8000 bytes (0.50 s) in 5 chunks"), std::string::npos)
        << ReadBytes(out);
    const std::string wave = ReadBytes(heard);
    mor::Result<mor::win::WaveSound> sound =
        mor::win::ParseWaveFile(std::as_bytes(std::span(wave)));
    ASSERT_TRUE(sound) << sound.error().message;
    ASSERT_EQ(sound.value().samples.size(), 8000u);
    for (size_t i = 0; i < ulaw.size(); ++i) {
        const auto* s = reinterpret_cast<const uint8_t*>(sound.value().samples.data()) + 2 * i;
        const int16_t sample = static_cast<int16_t>(s[0] | (s[1] << 8));
        ASSERT_EQ(sample, kelvadi::ulaw_to_linear(static_cast<uint8_t>(ulaw[i]))) << i;
    }
}

TEST(TreviconProbe, NoSoundFailsWithTheRingsErrorAndAFormSavesItsPicture) {
    ScopedTempDir dir;
    const auto tone = dir / "tone.ul", out = dir / "out.txt", shot = dir / "frminfo.png";
    ASSERT_EQ(RunProgram(MOR_SAMPLE_RECORDING, {"--tone", tone.string()}, {}, out), 0);
    EXPECT_EQ(RunProgram(MOR_TREVICON_PROBE, {"sound", tone.string()}, {"MOR_WAVE_OUT=none"}, out),
              1);
    EXPECT_NE(ReadBytes(out).find("error 29686 (Trevicon.cWavePlayer)"), std::string::npos)
        << ReadBytes(out);

    EXPECT_EQ(
        RunProgram(MOR_TREVICON_PROBE, {"form", "frmInfo", "--screenshot", shot.string()}, {}, out),
        0)
        << ReadBytes(out);
    EXPECT_TRUE(std::filesystem::exists(shot)) << ReadBytes(out);
    EXPECT_EQ(RunProgram(MOR_TREVICON_PROBE, {"form", "frmNothing"}, {}, out), 1);
    EXPECT_EQ(RunProgram(MOR_TREVICON_PROBE, {"play"}, {}, out), 2);
    EXPECT_EQ(RunProgram(MOR_TREVICON_PROBE, {}, {}, out), 2);
}

// An installer's shell may have no display: --help prints the usage and a check that needs no
// window runs, where Qt would abort for want of a display.
TEST(TreviconProbe, RunsWithoutADisplay) {
    ScopedTempDir dir;
    const auto out = dir / "out.txt", bmp = dir / "small.bmp";
    // Empty entries before the test's own: these come first, so the program finds them unset.
    const std::vector<std::string> noDisplay{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    EXPECT_EQ(RunProgram(MOR_TREVICON_PROBE, {"--help"}, noDisplay, out), 0) << ReadBytes(out);
    EXPECT_TRUE(ReadBytes(out).starts_with("usage: trevicon-probe sound FILE")) << ReadBytes(out);
    EXPECT_EQ(RunProgram(MOR_TREVICON_PROBE, {"dib", "4", "3", bmp.string()}, noDisplay, out), 0)
        << ReadBytes(out);
    EXPECT_TRUE(std::filesystem::exists(bmp));
}

// The DIB check writes a BMP whose headers say what a 24-bit bottom-up picture of that size is:
// "BM", the file size, the pixels at 54; a 40-byte header, 45 x 36, one plane, 24 bits, rows
// of 136 bytes.
TEST(TreviconProbe, ADibOfRandomPixelsIsWrittenAsABmp) {
    ScopedTempDir dir;
    const auto bmp = dir / "random.bmp", out = dir / "out.txt";
    ASSERT_EQ(RunProgram(MOR_TREVICON_PROBE, {"dib", "45", "36", bmp.string()}, {}, out), 0)
        << ReadBytes(out);
    const std::string bytes = ReadBytes(bmp);
    ASSERT_EQ(bytes.size(), 54u + 136u * 36u);
    const auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), bytes.size());
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 45u);
    EXPECT_EQ(u32(22), 36u);
    EXPECT_EQ(uint8_t(bytes[28]), 24);
    EXPECT_EQ(RunProgram(MOR_TREVICON_PROBE, {"dib", "0", "36", bmp.string()}, {}, out), 2);
    EXPECT_EQ(RunProgram(MOR_TREVICON_PROBE, {"dib", "45x", "36", bmp.string()}, {}, out), 2);
}

// A wave file: RIFF, "fmt " of 16 bytes, "data".
std::string Wave(int channels, int rate, int bits, const std::string& data) {
    auto u16 = [](int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    auto u32 = [&](uint32_t v) { return u16(int(v & 0xFFFF)) + u16(int(v >> 16)); };
    const int align = channels * bits / 8;
    const std::string fmt = "fmt " + u32(16) + u16(1) + u16(channels) + u32(uint32_t(rate)) +
                            u32(uint32_t(rate * align)) + u16(align) + u16(bits);
    const std::string body = "WAVE" + fmt + "data" + u32(uint32_t(data.size())) + data;
    return "RIFF" + u32(uint32_t(body.size())) + body;
}

TEST(TreviconProbe, SoundFilesItReads) {
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        std::vector<uint8_t> samples; // empty: refused
    };
    const Case cases[] = {
        {"mu-law: 0xFF is silence, 0x80 the loudest",
         "a.UL",
         std::string("\xFF\x80", 2),
         {0x00, 0x00, 0x7C, 0x7D}},
        {"16-bit mono as it stands",
         "b.wav",
         Wave(1, 8000, 16, std::string("\x34\x12\xFF\xFF", 4)),
         {0x34, 0x12, 0xFF, 0xFF}},
        {"8-bit stereo mixed down",
         "c.wav",
         Wave(2, 8000, 8, std::string("\x80\xC0\x00\x00", 4)),
         {0x00, 0x20, 0x00, 0x80}},
        {"another rate refused", "d.wav", Wave(1, 11025, 16, std::string(4, '\0')), {}},
        {"not a wave", "e.wav", "RIFX", {}},
    };
    ScopedTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / c.file, c.bytes);
        mor::Result<std::vector<uint8_t>> read = treviconprobe::LoadSound(dir / c.file);
        if (c.samples.empty()) {
            EXPECT_FALSE(read);
        } else {
            ASSERT_TRUE(read) << read.error().message;
            EXPECT_EQ(read.value(), c.samples);
        }
    }
    EXPECT_FALSE(treviconprobe::LoadSound(dir / "missing.ul"));
}

} // namespace
