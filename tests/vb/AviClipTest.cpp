// The animation control's clips from hand-written bytes: two 4 x 4 frames, uncompressed at 8
// bits and RLE8-compressed, read back pixel for pixel; refused clips say why; the control
// shows the first frame, steps through the frames on its timer, and stays empty (logged) for
// a file it cannot play.

#include "vb/AviClipFixtures.h"

#include "afx/AfxTestSupport.h"

#include "platform/vb/AviClip.h"
#include "platform/vb/VbAnimation.h"
#include "platform/vb/VbForm.h"
#include "platform/win/Warning.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace mor::vb;

// The first two tests turn the hex fixtures into bytes, pass them to ParseAviClip and check the
// result or the error text. The other two give clips to a VbAnimation on a loaded form, either
// parsed and handed to OpenClip or written to a temporary file and opened by path. The expected
// pixels are 0xRRGGBB values, while GetPixel is compared with RGB(), which puts red in the low
// byte.
constexpr uint32_t K = 0x000000, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;

// Pixels run left to right from the top row down, so (x, y) is at y * 4 + x. The clips store their
// rows bottom-up, so a match also shows that the parser turned them over.
const std::vector<uint32_t> kFrame1 = {R, R, R, R, K, K, K, K, G, G, G, G, B, B, B, B};
const std::vector<uint32_t> kFrame2 = {R, K, K, K, K, R, K, K, K, K, R, K, K, K, K, R};

TEST(AviClip, BothCodingsReadBackTheSameTwoFrames) {
    for (const std::string* clip : {&avifixture::kClip8, &avifixture::kClipRle8}) {
        SCOPED_TRACE(clip == &avifixture::kClip8 ? "8-bit" : "RLE8");
        const std::vector<std::byte> bytes = avifixture::Bytes(*clip);
        mor::Result<AviClip> parsed = ParseAviClip(bytes);
        ASSERT_TRUE(parsed) << parsed.error().message;
        const AviClip& c = parsed.value();
        EXPECT_EQ(c.width, 4);
        EXPECT_EQ(c.height, 4);
        EXPECT_EQ(c.microsecondsPerFrame, 100000u);
        ASSERT_EQ(c.frames.size(), 2u);
        EXPECT_EQ(c.frames[0], kFrame1);
        EXPECT_EQ(c.frames[1], kFrame2);
    }
}

TEST(AviClip, RefusedClipsSayWhy) {
    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
        const char* why;
    };
    std::vector<std::byte> cut = avifixture::Bytes(avifixture::kClip8);
    // The RIFF header claims 280 bytes after its own 8, so 288 in all; with 278 left, the
    // outermost chunk already runs too far.
    cut.resize(cut.size() - 10);
    std::vector<std::byte> notAvi = avifixture::Bytes(avifixture::kClip8);
    // Byte 8 follows 'RIFF' and the size, so it is the first letter of the form type 'AVI '.
    notAvi[8] = std::byte{'W'};
    const Case cases[] = {
        {"a sound stream", avifixture::Bytes(avifixture::kClipWithSound), "no sound"},
        {"a chunk past its parent", avifixture::Bytes(avifixture::kClipChunkPastParent),
         "past the end of its parent 'movi'"},
        {"a file cut short", cut, "past the end of the file"},
        {"not an AVI", notAvi, "not a RIFF"},
        {"empty", {}, "RIFF id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mor::Result<AviClip> parsed = ParseAviClip(c.bytes);
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().message.find(c.why), std::string::npos) << parsed.error().message;
    }
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { mor::afx::test::EnsureQtApp(); }
};

TEST_F(AnimationTest, ShowsTheFirstFrameAndStepsOnItsTimer) {
    VbForm form("animation");
    ASSERT_TRUE(form.Load());
    VbAnimation animation(form);
    ASSERT_TRUE(animation.Create(&form, 1, CRect(0, 0, 4, 4)));
    AviClip clip = ParseAviClip(avifixture::Bytes(avifixture::kClipRle8)).value();
    // Set before opening: the clip then plays without a separate call to start it.
    animation.autoPlay = true;
    animation.OpenClip(clip);
    EXPECT_TRUE(animation.IsPlaying());
    EXPECT_EQ(animation.CurrentFrame(), 0);
    EXPECT_EQ(animation.ImageDC().GetPixel(0, 3), RGB(0, 0, 0xFF)); // frame 1's blue row
    // The frame time is 100,000 us, so the step comes after about 100 ms, and only while messages
    // are pumped.
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return animation.CurrentFrame() == 1; }));
    // This pixel is blue in the first frame, so red proves that the image changed along with the
    // frame number.
    EXPECT_EQ(animation.ImageDC().GetPixel(3, 3), RGB(0xFF, 0, 0)); // the diagonal's end
    animation.Stop();
    EXPECT_FALSE(animation.IsPlaying());
    animation.Close();
    EXPECT_FALSE(animation.IsOpen());
}

TEST_F(AnimationTest, AFileItCannotPlayLeavesItEmptyAndIsLogged) {
    ScopedTempDir dir;
    WriteBytes(dir / "sound.avi", avifixture::Text(avifixture::kClipWithSound));
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler collect([&](std::string_view t) { warnings.emplace_back(t); });
    VbForm form("animation");
    ASSERT_TRUE(form.Load());
    VbAnimation animation(form);
    ASSERT_TRUE(animation.Create(&form, 1, CRect(0, 0, 40, 40)));
    animation.autoPlay = true;
    // Only sound.avi was written; the other name fails because there is no such file. Each failure
    // must log exactly one warning.
    for (const std::string name : {"sound.avi", "missing.avi"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(animation.Open((dir / name).string()));
        EXPECT_FALSE(animation.IsOpen());
        EXPECT_FALSE(animation.IsPlaying());
    }
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("no sound"), std::string::npos) << warnings[0];
    // The same control, with autoPlay still set, must play a good file after two failures.
    WriteBytes(dir / "clip.avi", avifixture::Text(avifixture::kClip8));
    EXPECT_TRUE(animation.Open((dir / "clip.avi").string()));
    EXPECT_TRUE(animation.IsPlaying());
}

} // namespace
