// Pictures from real files in a temporary folder: loaded, measured, drawn scaled into a device
// context, and refused with an error naming the file.

#include "ImagingTestSupport.h"
#include "afx/AfxTestSupport.h"
#include "win/ScopedTempDir.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/imaging/Picture.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

using mor::imaging::LoadPicture;
using mor::imaging::Picture;

namespace {

// Checks that picture files of several kinds load, report their size and come out as the right
// pixels. The fixture gives each test a temporary folder and a grey 64 x 48 bitmap selected into a
// device context. A test writes its files into the folder, loads one through LoadPicture or
// Picture::Load, draws it into the context and reads single pixels back. Grey occurs in none of
// the pictures, so a pixel that is still grey shows that nothing was drawn there.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        // A fatal failure here leaves SetUp at once and the test body is not run. TearDown still
        // runs, with old being null.
        ASSERT_TRUE(surface.CreateBitmap(64, 48));
        dc.CreateCompatibleDC(nullptr);
        old = dc.SelectObject(&surface);
        CRect all(0, 0, 64, 48);
        dc.FillSolidRect(&all, kGrey);
    }
    // Takes surface out of the context while both still exist; by the rules of GDI a bitmap must
    // not be deleted while it is selected.
    void TearDown() override { dc.SelectObject(old); }

    // The 2 x 2 picture written by Qt in another format.
    std::filesystem::path WriteWithQt(const char* name, const char* format) {
        // setPixelColor takes x before y, so the four calls give the layout of TwoByTwoBmp.
        QImage image(2, 2, QImage::Format_RGB32);
        image.setPixelColor(0, 0, Qt::red);
        image.setPixelColor(1, 0, Qt::green);
        image.setPixelColor(0, 1, Qt::blue);
        image.setPixelColor(1, 1, Qt::white);
        const std::filesystem::path file = dir / name;
        // A fatal assertion cannot stand in a function that returns a value, so a failed save is
        // recorded and the path is returned all the same.
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), format));
        return file;
    }

    // Members are destroyed in reverse order: the context before its bitmap, and the folder last.
    ScopedTempDir dir;
    CBitmap surface;
    CDC dc;
    CBitmap* old = nullptr;
};

TEST_F(PictureTest, LoadsEachKindAndDrawsItScaledIntoTheRectangle) {
    WriteBytes(dir / "plan.bmp", imagingtest::TwoByTwoBmp());
    WriteBytes(dir / "still.TGA", imagingtest::TwoByTwoTga());
    struct Case {
        const char* name;
        std::filesystem::path file;
    };
    const Case cases[] = {
        {"hand-written BMP", dir / "plan.bmp"},
        {"hand-written TGA, upper-case extension", dir / "still.TGA"},
        {"PNG", WriteWithQt("plan.png", "PNG")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRect all(0, 0, 64, 48);
        // SetUp paints the surface only once per test. Without this fill, the colours drawn by the
        // case before could satisfy the checks of this one.
        dc.FillSolidRect(&all, kGrey);
        auto picture = LoadPicture(c.file);
        ASSERT_TRUE(picture.ok()) << picture.error().message;
        EXPECT_TRUE(picture.value().IsLoaded());
        EXPECT_EQ(picture.value().GetSize(), CSize(2, 2));
        // Right and bottom are exclusive: 20 pixels for 2 source pixels give columns 10 to 19 and
        // 20 to 29, and the same for rows. The pixels read below are the outer corners of the
        // blocks, then the nearest ones outside at 9 and 30.
        picture.value().SetDisplayRect(CRect(10, 10, 30, 30));
        ASSERT_TRUE(picture.value().Draw(dc));
        // Each source pixel becomes a 10 x 10 block.
        EXPECT_EQ(dc.GetPixel(10, 10), kRed);
        EXPECT_EQ(dc.GetPixel(29, 10), kGreen);
        EXPECT_EQ(dc.GetPixel(10, 29), kBlue);
        EXPECT_EQ(dc.GetPixel(29, 29), kWhite);
        EXPECT_EQ(dc.GetPixel(9, 9), kGrey);
        EXPECT_EQ(dc.GetPixel(30, 30), kGrey);
    }
}

// JPEG compression is lossy, so exact colours cannot be expected of it and only the size is
// compared.
TEST_F(PictureTest, JpegLoadsWithItsSize) {
    auto picture = LoadPicture(WriteWithQt("still.jpg", "JPEG"));
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    EXPECT_EQ(picture.value().GetSize(), CSize(2, 2));
}

TEST_F(PictureTest, WithoutADisplayRectangleDrawsAtItsOwnSizeAtTheOrigin) {
    WriteBytes(dir / "plan.bmp", imagingtest::TwoByTwoBmp());
    auto picture = LoadPicture(dir / "plan.bmp");
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture.value().GetDisplayRect(), CRect(0, 0, 2, 2));
    ASSERT_TRUE(picture.value().Draw(dc));
    EXPECT_EQ(dc.GetPixel(0, 0), kRed);
    EXPECT_EQ(dc.GetPixel(1, 1), kWhite);
    EXPECT_EQ(dc.GetPixel(2, 2), kGrey);
}

TEST_F(PictureTest, FailedLoadsNameTheFileAndLeaveTheHandleEmpty) {
    WriteBytes(dir / "notes.bmp", "this is no picture");
    // 40 bytes hold the 14-byte file header and 26 of the 40 bytes of the header after it, so no
    // pixel data is left.
    WriteBytes(dir / "cut.bmp", imagingtest::TwoByTwoBmp().substr(0, 40));
    WriteBytes(dir / "packed.tga",
               imagingtest::HexString("00 00 0A 0000 0000 00 0000 0000 0100 0100 18 00"));
    struct Case {
        const char* name;
        std::filesystem::path file;
        const char* reason;
    };
    const Case cases[] = {
        {"missing file", dir / "nowhere.bmp", "no such file"},
        {"not a picture", dir / "notes.bmp", "cannot load"},
        {"BMP cut inside its header", dir / "cut.bmp", "cannot load"},
        {"compressed Targa", dir / "packed.tga", "image type 10"},
        {"a folder", dir.path(), "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handle is filled first in each round, so the checks below show that a failed Load
        // also drops the picture held before.
        WriteBytes(dir / "good.bmp", imagingtest::TwoByTwoBmp());
        Picture picture;
        ASSERT_TRUE(picture.Load(dir / "good.bmp").ok());
        auto loaded = picture.Load(c.file);
        ASSERT_FALSE(loaded.ok());
        EXPECT_NE(loaded.error().message.find(c.file.filename().string()), std::string::npos)
            << loaded.error().message;
        EXPECT_NE(loaded.error().message.find(c.reason), std::string::npos)
            << loaded.error().message;
        EXPECT_FALSE(picture.IsLoaded());
        EXPECT_EQ(picture.GetSize(), CSize(0, 0));
        // The rectangle covers pixel (5, 5), which must keep the grey from SetUp because an empty
        // handle draws nothing.
        EXPECT_FALSE(picture.Draw(dc, CRect(0, 0, 10, 10)));
        EXPECT_EQ(dc.GetPixel(5, 5), kGrey);
    }
}

TEST_F(PictureTest, FreeEmptiesTheHandle) {
    WriteBytes(dir / "plan.bmp", imagingtest::TwoByTwoBmp());
    auto picture = LoadPicture(dir / "plan.bmp");
    ASSERT_TRUE(picture.ok());
    picture.value().Free();
    EXPECT_FALSE(picture.value().IsLoaded());
    EXPECT_FALSE(picture.value().Draw(dc));
}

} // namespace
