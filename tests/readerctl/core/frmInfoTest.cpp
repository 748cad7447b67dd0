// The wait box: the text the control sets shows once (6344), the next load shows the default
// (6198); every close request is refused and only the control's unload ends it; the download
// animation of the application folder plays. A screenshot is kept for people to look at.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"

#include "platform/vb/VbAnimation.h"
#include "platform/vb/VbTimer.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/core/frmInfo.h"

#include <gtest/gtest.h>

#include <string>

using namespace mor::readerctl;

namespace {

// An uncompressed 24-bit clip of `frames` frames, w x h: a green bar moving right on grey.
std::string MovingBarClip(int w, int h, int frames) {
    // RIFF numbers are stored with the lowest byte first.
    auto u32 = [](uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                           char(v >> 24)};
    };
    // The size written is that of the body alone; an odd body gets one zero byte after it, not
    // counted, so that the next chunk starts at an even offset.
    auto chunk = [&](const std::string& id, const std::string& body) {
        return id + u32(uint32_t(body.size())) + body + (body.size() % 2 ? std::string(1, 0) : "");
    };
    // Rows of a bitmap are filled up to a multiple of four bytes: 180 pixels take 540 bytes and
    // need none, 181 take 543 and become 544.
    const int stride = (w * 3 + 3) & ~3;
    // 100,000 microseconds a frame are ten frames a second, which must agree with the scale of 1
    // and the rate of 10 in the stream header below.
    std::string avih = u32(100000) + u32(0) + u32(0) + u32(0) + u32(uint32_t(frames)) + u32(0) +
                       u32(1) + u32(0) + u32(uint32_t(w)) + u32(uint32_t(h)) + std::string(16, 0);
    std::string strh = "vids" + u32(0) + u32(0) + u32(0) + u32(0) + u32(1) + u32(10) + u32(0) +
                       u32(uint32_t(frames)) + u32(0) + u32(0) + u32(0) + std::string(8, 0);
    std::string strf = u32(40) + u32(uint32_t(w)) + u32(uint32_t(h)) + std::string{1, 0, 24, 0} +
                       u32(0) + u32(uint32_t(stride * h)) + std::string(16, 0);
    std::string movi = "movi";
    for (int f = 0; f < frames; ++f) {
        std::string pixels(size_t(stride * h), char(0xC0));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The bar is six pixels wide and moves one width a frame, so frame 2 has it at x
                // 12 to 17. The width must be at least 6, or the remainder would divide by zero.
                if (x / 6 == f % (w / 6)) {
                    char* p = &pixels[size_t(y * stride + x * 3)];
                    // Pixels are stored blue, green, red.
                    p[0] = 0x20;
                    p[1] = char(0xA0);
                    p[2] = 0x20;
                }
            }
        }
        movi += chunk("00db", pixels);
    }
    const std::string hdrl = "hdrl" + chunk("avih", avih) +
                             chunk("LIST", "strl" + chunk("strh", strh) + chunk("strf", strf));
    // Built from the inside out, because each outer size needs its finished body.
    return chunk("RIFF", "AVI " + chunk("LIST", hdrl) + chunk("LIST", movi));
}

class frmInfoTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        mor::afx::test::EnsureQtApp();
    }
    void TearDown() override {
        // The box is shared by the tests, so it is unloaded and its folder cleared before the
        // fixture removes the drive.
        WaitBox().Unload();
        WaitBox().AppFolder.clear();
        DriveRootTest::TearDown();
    }
    static std::string WaitText() {
        CWnd* label = WaitBox().Control("lblWait");
        // A missing label gives a text that no test expects, so the comparison fails instead of a
        // null pointer being used.
        return label ? label->GetWindowText() : "(no label)";
    }
};

TEST_F(frmInfoTest, TheTextSetShowsOnceThenTheDefault) {
    frmInfo& box = WaitBox();
    box.SetTextInfo(GetResText(6344));
    // The text waiting for the next load cannot be read back.
    EXPECT_EQ(box.TextInfo(), "");
    box.Show();
    EXPECT_EQ(box.GetWindowText(), "Please Wait...");
    EXPECT_EQ(WaitText(), "Building disk map...");
    ASSERT_TRUE(box.Unload());
    box.Show();
    EXPECT_EQ(WaitText(), "Processing Request...");
    EXPECT_EQ(&WaitBox(), &box) << "one box serves the library";
}

TEST_F(frmInfoTest, EveryCloseRequestIsRefusedOnlyTheControlUnloadsIt) {
    frmInfo& box = WaitBox();
    box.Show();
    EXPECT_EQ(box.GetStyle() & WS_SYSMENU, 0u) << "no close box";
    EXPECT_EQ(box.GetStyle() & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
    box.SendMessage(WM_CLOSE);
    // A second request shows that the refusal is not used up by the first.
    box.SendMessage(WM_CLOSE);
    EXPECT_TRUE(box.Loaded());
    EXPECT_TRUE(box.Unload());
    EXPECT_FALSE(box.Loaded());
}

TEST_F(frmInfoTest, AModalBoxEndsWhenTheControlUnloadsItOrItsOwnerGoes) {
    // The request's time-out unloads the box: the modal show returns.
    mor::vb::VbForm owner("owner");
    owner.Show();
    mor::vb::VbTimer timeout(owner, 20);
    timeout.onTimer = [&] { WaitBox().Unload(); };
    // Must run before the modal show, which returns only when the box ends; the timer fires while
    // it waits.
    timeout.SetEnabled(true);
    WaitBox().ShowModal(&owner);
    // Left running, this timer could end the second wait too, and the owner's end would prove
    // nothing.
    timeout.SetEnabled(false);
    EXPECT_FALSE(WaitBox().Loaded());
    EXPECT_TRUE(owner.IsWindowEnabled());

    // No reply and no time-out: the owner's end ends the wait and the box.
    mor::vb::VbTimer ownerGoes(owner, 20);
    ownerGoes.onTimer = [&] { owner.Unload(); };
    ownerGoes.SetEnabled(true);
    WaitBox().ShowModal(&owner);
    EXPECT_FALSE(owner.Loaded());
    EXPECT_FALSE(WaitBox().Loaded());
}

TEST_F(frmInfoTest, TheDownloadAnimationPlaysAndAScreenshotIsKept) {
    // Written before the box is shown, since loading it opens the clip.
    WriteBytes(DataFolder() / "download.avi", MovingBarClip(180, 24, 5));
    frmInfo& box = WaitBox();
    box.AppFolder = "c:\\data";
    box.SetTextInfo(GetResText(6344));
    box.Show();
    mor::vb::VbAnimation* animation = box.Animation("Animation1");
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->IsOpen());
    EXPECT_TRUE(animation->IsPlaying());
    // Messages must be pumped for the frames to advance; stopping right after keeps the picture
    // still for the screenshot.
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return animation->CurrentFrame() == 2; }));
    animation->Stop();
    const std::filesystem::path shot = std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "frminfo.png";
    ASSERT_TRUE(box.SaveScreenshot(shot.string()));
    EXPECT_GT(std::filesystem::file_size(shot), 0u);

    // Without the file the animation stays empty.
    box.Unload();
    // Removed only after the unload, so that the next load looks for the file anew and finds none.
    std::filesystem::remove(DataFolder() / "download.avi");
    box.Show();
    EXPECT_FALSE(box.Animation("Animation1")->IsOpen());
}

} // namespace
