// The map's composed picture shows, pixel for pixel, what drawing the picture and then each mark
// on the surface itself shows: when composed, when copied again, after a mark changed (drawn
// again only where it changed), with marks reaching beyond the picture, under a scrolled
// origin and after an icon is registered anew.

#include "console/mapview/MapLayer.h"
#include "afx/AfxTestSupport.h"
#include "platform/afx/DC.h"
#include "platform/afx/Resources.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/imaging/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

constexpr UINT kPlainIcon = 60001;
constexpr UINT kHoledIcon = 60002;
constexpr int kIconSide = 24;

// An icon of 24 x 24 in `colour` with a transparent cross through it, so the picture shows
// between its parts.
void RegisterIcon(UINT id, COLORREF colour) {
    constexpr COLORREF kClear = RGB(255, 0, 255);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kIconSide; ++y) {
        for (int x = 0; x < kIconSide; ++x) {
            const bool hole = std::abs(x - 12) < 3 || std::abs(y - 12) < 3;
            pixels.push_back(hole ? kClear : RGB(x * 10, y * 10, GetBValue(colour)));
        }
    }
    mor::afx::RegisterImage(mor::afx::ResourceKind::Icon, id, kIconSide, kIconSide, pixels, kClear);
}

mor::imaging::Picture MakePicture() {
    QImage image(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x % 256, (3 * y) % 256, 90));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    mor::imaging::Picture picture;
    EXPECT_TRUE(picture.LoadFromMemory(bytes.toStdString()));
    picture.SetDisplayRect(CRect(10, 5, 210, 155));
    return picture;
}

// Icons and frames of every pen over the whole picture, some past its edges, like a map's
// rows of alarm contacts.
std::vector<MapMark> MakeMarks() {
    const MapPen pens[] = {MapPen::Selection, MapPen::Active, MapPen::Acknowledged, MapPen::Trouble,
                           MapPen::Outline};
    std::vector<MapMark> marks;
    int n = 0;
    for (int y = -8; y < 170; y += 22) {
        for (int x = -6; x < 230; x += 22, ++n) {
            const CPoint at(x, y);
            marks.push_back(MapMark::Icon(at, n % 3 == 0 ? kHoledIcon : kPlainIcon));
            const CRect outer(at.x, at.y, at.x + kIconSide, at.y + kIconSide);
            if (n % 4 != 3) {
                CRect inner = outer;
                inner.DeflateRect(1, 1);
                marks.push_back(MapMark::Frame(inner, pens[n % 5]));
                marks.push_back(MapMark::Frame(outer, MapPen::Outline));
            }
        }
    }
    return marks;
}

class Surface {
public:
    Surface() {
        m_bitmap.CreateBitmap(260, 200);
        m_dc.CreateCompatibleDC(nullptr);
        m_dc.SelectObject(&m_bitmap);
    }
    // What was there before the paint: a pattern the marks beyond the picture land on.
    CDC& Fresh(CPoint origin) {
        m_dc.SetViewportOrg(0, 0);
        for (int y = 0; y < 200; y += 10) {
            m_dc.FillSolidRect(0, y, 260, 10, RGB(20 * (y / 10 % 12), 200, 240));
        }
        m_dc.SetViewportOrg(origin);
        return m_dc;
    }
    QImage Pixels() const { return m_bitmap.Data()->image.copy(); }

private:
    CBitmap m_bitmap;
    CDC m_dc;
};

TEST(MapLayer, ComposedPaintShowsWhatDrawingEachMarkShows) {
    mor::afx::test::EnsureQtApp();
    RegisterIcon(kPlainIcon, RGB(0, 0, 200));
    RegisterIcon(kHoledIcon, RGB(0, 0, 40));
    const mor::imaging::Picture picture = MakePicture();
    ASSERT_TRUE(picture.IsLoaded());

    struct Case {
        const char* name;
        CPoint origin;
        // Changes the marks or the icons before the paint that is compared.
        std::function<void(std::vector<MapMark>&)> change;
        // Paints after each change, as a moving icon is painted step by step.
        int steps = 1;
    };
    const Case cases[] = {
        {"copied from the last paint", {0, 0}, [](std::vector<MapMark>&) {}},
        {"a mark moved since the last paint",
         {0, 0},
         [](std::vector<MapMark>& marks) { marks[7].rect.OffsetRect(1, 0); }},
        {"a frame's pen changed",
         {0, 0},
         [](std::vector<MapMark>& marks) { marks[1].pen = MapPen::Trouble; }},
        {"a mark taken away", {0, 0}, [](std::vector<MapMark>& marks) { marks.pop_back(); }},
        {"an icon registered anew",
         {0, 0},
         [](std::vector<MapMark>&) { RegisterIcon(kPlainIcon, RGB(0, 0, 120)); }},
        {"a scrolled origin", {-13, -7}, [](std::vector<MapMark>&) {}},
        {"a mark moving step by step",
         {0, 0},
         [](std::vector<MapMark>& marks) { marks[7].rect.OffsetRect(3, 2); },
         5},
        {"a mark moved across the picture's edge",
         {-13, -7},
         [](std::vector<MapMark>& marks) { marks[0].rect.OffsetRect(9, 11); }},
        {"marks under and over a moved one",
         {0, 0},
         [](std::vector<MapMark>& marks) {
             marks[1].rect.OffsetRect(-2, 3); // a frame drawn after an icon it covers
             marks[3].pen = MapPen::Selection;
         }},
        {"most marks moved",
         {0, 0},
         [](std::vector<MapMark>& marks) {
             for (MapMark& mark : marks) {
                 mark.rect.OffsetRect(1, 1);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MapMark> marks = MakeMarks();
        MapLayer layer;
        Surface composed;
        layer.Paint(composed.Fresh(c.origin), picture, marks);
        for (int step = 0; step < c.steps; ++step) {
            c.change(marks);
            layer.Paint(composed.Fresh(c.origin), picture, marks);
        }

        Surface drawn;
        CDC& dc = drawn.Fresh(c.origin);
        picture.Draw(dc);
        MapLayer direct;
        direct.DrawMarks(dc, marks);
        const QImage expected = drawn.Pixels();
        ASSERT_EQ(composed.Pixels(), expected);
        // And the marks did draw: the picture alone looks otherwise.
        Surface bare;
        picture.Draw(bare.Fresh(c.origin));
        EXPECT_NE(bare.Pixels(), expected);
    }
}

} // namespace
