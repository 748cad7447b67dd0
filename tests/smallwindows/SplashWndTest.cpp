// The title window: its picture from "splash.bmp" of the working folder, painted into the
// window, and the two messages of a failed load.

#include "SmallWindowsTestSupport.h"
#include "afx/AfxTestSupport.h"

#include "console/dialogs/splash/CSplashWnd.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

using mor::afx::ScriptedPrompts;

namespace {

constexpr const char* kFirstFailed = "Could Not Load First Title Bitmap";
constexpr const char* kSecondFailed = "Could Not Load Second Title Bitmap";

// A 40 x 30 picture: red left half, blue right half.
void WriteSplash(const std::filesystem::path& file) {
    // Columns 0 to 19 become red and 20 to 39 stay blue, so the tests can sample x = 5 and x = 30
    // well away from the edge between the colours.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 20; ++x) {
            image.setPixelColor(x, y, Qt::red);
        }
    }
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
}

class SplashWndTest : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, so no test goes on with a frame that
    // has no window.
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(frame->Create(nullptr, "Korvane", WS_OVERLAPPEDWINDOW, CRect(0, 40, 800, 600)));
    }
    void TearDown() override {
        frame->DestroyWindow();
        mor::afx::test::Pump();
    }
    // Both members are built before the test body runs. That order matters because constructing a
    // CSplashWnd already looks for the picture and may raise a message.
    ScopedWorkingFolder folder;
    ScriptedPrompts prompts;
    CFrameWnd* frame = new CFrameWnd; // deletes itself with its window
};

TEST_F(SplashWndTest, LoadsBothImagesAndPaintsTheFirstIntoTheWindow) {
    WriteSplash(folder / "splash.bmp");
    // Loading happens in the constructor, which is why messages and images are checked before
    // Create.
    CSplashWnd splash;
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_TRUE(splash.FirstImage().IsLoaded());
    EXPECT_TRUE(splash.SecondImage().IsLoaded());

    ASSERT_TRUE(splash.Create(frame, 800, 600));
    EXPECT_FALSE(splash.IsWindowVisible());
    CRect place;
    splash.GetWindowRect(&place);
    EXPECT_EQ(place.Width(), 800);
    EXPECT_EQ(place.Height(), 600);

    splash.Show(SW_SHOW);
    EXPECT_TRUE(splash.IsWindowVisible());
    const QImage shown = mor::afx::RenderClient(&splash);
    // The picture is drawn unscaled from the top left corner: x = 5 falls in the red half and x =
    // 30 in the blue one, while (100, 100) lies beyond its 40 x 30 pixels although the window is
    // 800 x 600.
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(30, 5), QColor(Qt::blue));
    // Outside the picture: the window colour.
    EXPECT_EQ(shown.pixelColor(100, 100), QColor(Qt::white));

    splash.Show(SW_HIDE);
    EXPECT_FALSE(splash.IsWindowVisible());
}

TEST_F(SplashWndTest, FindsThePictureWithoutRegardToCase) {
    // On a case-sensitive file system this is a different name from the lower-case one, so an
    // exact lookup would miss it.
    WriteSplash(folder / "SPLASH.BMP");
    CSplashWnd splash;
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_TRUE(splash.FirstImage().IsLoaded());
}

TEST_F(SplashWndTest, WithoutThePictureTellsOnceAndPaintsNothing) {
    CSplashWnd splash;
    // Comparing the whole list also proves that no second message follows, though both images stay
    // unloaded.
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kFirstFailed});
    EXPECT_FALSE(splash.FirstImage().IsLoaded());
    EXPECT_FALSE(splash.SecondImage().IsLoaded());

    ASSERT_TRUE(splash.Create(frame, 640, 600));
    CRect place;
    splash.GetWindowRect(&place);
    EXPECT_EQ(place.Width(), 640);
    splash.Show(SW_SHOW);
    const QImage shown = mor::afx::RenderClient(&splash);
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(SplashWndTest, AnUnreadablePictureIsTheFirstMessageToo) {
    // The file exists and starts with the BMP signature, so this reaches the decoding failure
    // rather than the missing file.
    WriteBytes(folder / "splash.bmp", "BM but nothing after it");
    CSplashWnd splash;
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kFirstFailed});
}

TEST_F(SplashWndTest, ASecondLoadThatFailsTellsSoAndTheFirstImageStillPaints) {
    WriteSplash(folder / "splash.bmp");
    int loads = 0;
    CSplashWnd splash([&loads](mor::imaging::Picture& picture, const std::string& file) {
        // Call 1 goes to the real loader and call 2 fails, which fixes the order: first image,
        // then second. The error is wrapped in Result<void> because both returns of the lambda
        // must have the same type.
        if (++loads == 2) {
            return mor::Result<void>(mor::MakeError("out of memory"));
        }
        return CSplashWnd::LoadFromWorkingFolder(picture, file);
    });
    EXPECT_EQ(loads, 2);
    // The loader's own error text does not appear in the message.
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kSecondFailed});
    EXPECT_TRUE(splash.FirstImage().IsLoaded());
    EXPECT_FALSE(splash.SecondImage().IsLoaded());

    ASSERT_TRUE(splash.Create(frame, 800, 600));
    splash.Show(SW_SHOW);
    EXPECT_EQ(mor::afx::RenderClient(&splash).pixelColor(5, 5), QColor(Qt::red));
}

} // namespace
