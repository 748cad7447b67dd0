// The report window on the offscreen platform: made once at creation, painted alike every
// time, its OK button ending it; and a run on this machine, which has no capture card.

#include "CardprobeTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "cardprobe/CCardprobeWnd.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/capture/DirectXVersion.h"

#include <QColor>
#include <QImage>

#include <filesystem>
#include <iostream>

namespace cardprobe::test {
namespace {

class CardprobeWindowTest : public CardprobeTest {
protected:
    void SetUp() override {
        CardprobeTest::SetUp();
        mor::afx::test::EnsureQtApp();
    }
};

TEST_F(CardprobeWindowTest, EveryPaintingDrawsTheSameReport) {
    SetCard("none");
    int directXCalls = 0;
    CCardprobeWnd wnd([&] {
        ++directXCalls;
        return 0x800;
    });
    ASSERT_TRUE(wnd.Create(SW_SHOW));
    mor::afx::test::Pump();
    EXPECT_EQ(wnd.GetWindowText(), "Cardprobe 32");
    // The report was made when the window was created, DirectX asked then and only then.
    EXPECT_EQ(directXCalls, 1);

    const QImage first = mor::afx::RenderClient(&wnd);
    ASSERT_FALSE(first.isNull());
    // Cover and uncover: the same lines again.
    wnd.Invalidate();
    wnd.UpdateWindow();
    mor::afx::test::Pump();
    const QImage second = mor::afx::RenderClient(&wnd);
    EXPECT_EQ(first, second);
    EXPECT_EQ(directXCalls, 1);

    // Text drawn on the grey somewhere in each line's band, nothing below the last.
    auto inkInBand = [&](const QImage& image, int top) {
        for (int y = top; y < top + 14 && y < image.height(); ++y) {
            for (int x = CCardReport::kLeft; x < 200 && x < image.width(); ++x) {
                if (QColor(image.pixel(x, y)) != QColor(192, 192, 192)) {
                    return true;
                }
            }
        }
        return false;
    };
    for (int top : {44, 69, 94, 119}) {
        EXPECT_TRUE(inkInBand(first, top)) << "line at " << top;
    }
    EXPECT_FALSE(inkInBand(first, 0)) << "above the first line";

    // The OK button: 90 by 23, at half the client width less 63, 155 down.
    CRect client;
    wnd.GetClientRect(&client);
    CRect button;
    wnd.OkButton().GetWindowRect(&button);
    wnd.ScreenToClient(&button);
    EXPECT_EQ(button, CRect(client.Width() / 2 - 63, 155, client.Width() / 2 + 27, 178));
}

TEST_F(CardprobeWindowTest, OkEndsTheWindowAndCommand104DoesNothing) {
    CCardprobeWnd wnd([] { return 0; });
    ASSERT_TRUE(wnd.Create(SW_SHOW));
    wnd.SendMessage(WM_COMMAND, CCardprobeWnd::kAboutCommand, 0);
    EXPECT_NE(wnd.m_hWnd, nullptr);
    wnd.OkButton().Click();
    mor::afx::test::Pump();
    EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST_F(CardprobeWindowTest, RunHereShowsTheNoCardReport) {
    // No card setting and no fakes: this machine as it is, DirectX from its V4L2 devices.
    int version = -1;
    CCardprobeWnd wnd([&] {
        version = mor::capture::ProbeDirectXVersion(std::cerr);
        return version;
    });
    ASSERT_TRUE(wnd.Create(SW_SHOW));
    mor::afx::test::Pump();
    EXPECT_EQ(AsPairs(wnd.Report().Lines()),
              (Lines{{" ", 19},
                     {"Flashpoint card not detected", 44},
                     {"Select 'Other or None' during install", 69},
                     {CCardReport::DirectXVersionText(version), 94},
                     {"DirectX 8 or better is required with DirectX compatible card", 119}}));
    EXPECT_TRUE(version == 0 || version == 0x800);

    const std::filesystem::path shot = std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "cardprobe.png";
    ASSERT_TRUE(wnd.SaveScreenshot(shot.string()));
    QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 400);
}

} // namespace
} // namespace cardprobe::test
