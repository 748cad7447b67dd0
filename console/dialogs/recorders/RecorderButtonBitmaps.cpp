/*
 * Draws the pictures of the recorder buttons in code and registers each under a resource name.
 * RegisterRecorderButtonBitmaps makes one callback for each pair of button index and face; when it
 * runs, DrawButton paints the surface and edges in the colours from ColoursOf, then DrawGlyph adds
 * the symbol for the index. The index is thus both part of the name and the case in DrawGlyph:
 * index 7 with face Down is the pause symbol named "BTTN_VM_7D".
 */
#include "console/dialogs/recorders/RecorderButtonBitmaps.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Resources.h"
#include "platform/base/Format.h"

#include <mutex>
#include <vector>

namespace {

// The order has to match the suffixes U, D, F, X in RegisterRecorderButtonBitmaps, which casts its
// loop counter to this type.
enum class Face { Up = 0, Down, Focus, Disabled };

struct FaceColours {
    COLORREF face;
    // This colours the top and left edges, and dark the bottom and right ones.
    COLORREF light;
    COLORREF dark;
    COLORREF glyph;
};

FaceColours ColoursOf(Face face) {
    switch (face) {
    case Face::Down:
        // The edges are reversed here, with grey at the top left and white at the bottom right,
        // which makes the button look sunk.
        return {RGB(160, 176, 200), RGB(96, 96, 96), RGB(255, 255, 255), RGB(0, 32, 96)};
    case Face::Focus:
        return {RGB(212, 220, 236), RGB(255, 255, 255), RGB(64, 64, 64), RGB(0, 0, 128)};
    case Face::Disabled:
        return {RGB(200, 200, 200), RGB(232, 232, 232), RGB(150, 150, 150), RGB(150, 150, 150)};
    case Face::Up:
    default:
        return {RGB(212, 208, 200), RGB(255, 255, 255), RGB(64, 64, 64), RGB(0, 0, 0)};
    }
}

void Triangle(CDC& dc, int x, int y, int w, int h, bool right) {
    // The flag decides which side holds the upright edge and which the tip. Triangle(dc, 8, 6, 9,
    // 12, true) has the corners (8, 6), (8, 18) and (17, 12). Outline and filling come from the
    // pen and brush the caller has selected.
    const CPoint points[3] = {right ? CPoint(x, y) : CPoint(x + w, y),
                              right ? CPoint(x, y + h) : CPoint(x + w, y + h),
                              right ? CPoint(x + w, y + h / 2) : CPoint(x, y + h / 2)};
    dc.Polygon(points, 3);
}

void Bar(CDC& dc, int x, int y, int w, int h, COLORREF colour) {
    // The colour is passed in and the selected brush is not used, so the print symbol can have
    // white parts.
    dc.FillSolidRect(x, y, w, h, colour);
}

// A small label under or beside a glyph ("1", "5", "15", "L", "R").
void Label(CDC& dc, const char* text, CRect area, COLORREF colour) {
    // Transparent mode keeps the text from painting a box over the clock face.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colour);
    dc.DrawText(text, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// A clock face with a hand going back: the timed plays.
void BackClock(CDC& dc, const char* minutes, COLORREF glyph) {
    CPen pen(PS_SOLID, 1, glyph);
    CPen* oldPen = dc.SelectObject(&pen);
    // With the null brush only the outline of the circle is drawn and the button's surface shows
    // through.
    CBrush* oldBrush = static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH));
    dc.Ellipse(3, 3, 21, 21);
    dc.SelectObject(oldBrush);
    // The old pen goes back before the local one is destroyed, as a GDI object must not be deleted
    // while it is selected.
    dc.SelectObject(oldPen);
    Label(dc, minutes, CRect(3, 4, 21, 20), glyph);
}

// Pen and brush share the glyph colour, so outline and filling look like one shape. Cases that
// change the brush put one back themselves, and an unknown index draws nothing.
void DrawGlyph(CDC& dc, int index, COLORREF glyph) {
    CPen pen(PS_SOLID, 1, glyph);
    CBrush brush(glyph);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    switch (index) {
    case 0: // play
        Triangle(dc, 8, 6, 9, 12, true);
        break;
    case 1: // play reverse
        Triangle(dc, 7, 6, 9, 12, false);
        break;
    case 2: // fast forward
        Triangle(dc, 4, 7, 7, 10, true);
        Triangle(dc, 12, 7, 7, 10, true);
        break;
    case 3: // rewind
        Triangle(dc, 5, 7, 7, 10, false);
        Triangle(dc, 13, 7, 7, 10, false);
        break;
    case 4: // next frame
        Triangle(dc, 6, 7, 8, 10, true);
        Bar(dc, 16, 7, 2, 11, glyph);
        break;
    case 5: // previous frame
        Bar(dc, 6, 7, 2, 11, glyph);
        Triangle(dc, 10, 7, 8, 10, false);
        break;
    case 6: // stop
        Bar(dc, 7, 7, 10, 10, glyph);
        break;
    case 7: // pause
        Bar(dc, 7, 6, 3, 12, glyph);
        Bar(dc, 14, 6, 3, 12, glyph);
        break;
    case 8: // one camera, small image: a small picture in the screen
    case 9: // one camera, large image: the picture fills the screen
    {
        // The variable holds the brush that was selected before, not the null brush, and selecting
        // it again restores the filling.
        CBrush* none = static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH));
        dc.Rectangle(3, 4, 21, 19);
        dc.SelectObject(none);
        if (index == 8) {
            Bar(dc, 6, 7, 6, 5, glyph);
        } else {
            Bar(dc, 5, 6, 14, 11, glyph);
        }
        break;
    }
    case 10: // all cameras
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 2; ++col) {
                // The four bars start at x 4 and 13 and at y 5 and 12, each 7 wide and 5 high,
                // which leaves a gap of 2 both ways.
                Bar(dc, 4 + col * 9, 5 + row * 7, 7, 5, glyph);
            }
        }
        break;
    case 11:
        BackClock(dc, "1", glyph);
        break;
    case 12:
        BackClock(dc, "5", glyph);
        break;
    case 13:
        BackClock(dc, "15", glyph);
        break;
    case 14: // play from a start time
        Bar(dc, 5, 6, 2, 12, glyph);
        Triangle(dc, 10, 6, 9, 12, true);
        break;
    case 15: // live video: a camera
        Bar(dc, 4, 8, 11, 8, glyph);
        // The tip lies at x 15, just where the camera body ends (4 + 11).
        Triangle(dc, 15, 8, 5, 8, false);
        break;
    case 16: // recorded: a tape
        // The original brush is already back here, so the selection after the switch merely
        // repeats it.
        dc.SelectObject(oldBrush);
        {
            CBrush* none = static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH));
            dc.Rectangle(3, 6, 21, 18);
            dc.Ellipse(6, 9, 11, 14);
            dc.Ellipse(13, 9, 18, 14);
            dc.SelectObject(none);
        }
        break;
    case 17: // print
        Bar(dc, 7, 4, 10, 6, RGB(255, 255, 255));
        Bar(dc, 4, 10, 16, 7, glyph);
        // Drawn after the body, this sheet covers its lowest two pixel rows (15 and 16) and seems
        // to come out of it.
        Bar(dc, 7, 15, 10, 5, RGB(255, 255, 255));
        break;
    default:
        break;
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void DrawButton(CDC& dc, int index, Face face) {
    const FaceColours colours = ColoursOf(face);
    const int size = kRecorderButtonBitmapSize;
    dc.FillSolidRect(0, 0, size, size, colours.face);
    dc.FillSolidRect(0, 0, size, 1, colours.light);
    dc.FillSolidRect(0, 0, 1, size, colours.light);
    dc.FillSolidRect(0, size - 1, size, 1, colours.dark);
    dc.FillSolidRect(size - 1, 0, 1, size, colours.dark);
    // The pressed picture sits one pixel lower and to the right.
    if (face == Face::Down) {
        // The origin moves only after surface and edges are painted, so just the glyph shifts. It
        // is set back below so that the device context keeps no offset.
        dc.SetViewportOrg(1, 1);
    }
    DrawGlyph(dc, index, colours.glyph);
    dc.SetViewportOrg(0, 0);
}

} // namespace

void RegisterRecorderButtonBitmaps() {
    static std::once_flag once;
    // Repeated calls, also from several threads, register the pictures only once.
    std::call_once(once, [] {
        const char* const suffixes[] = {"U", "D", "F", "X"};
        for (int index = 0; index < kRecorderButtonBitmaps; ++index) {
            for (int face = 0; face < 4; ++face) {
                const std::string name = mor::Format("BTTN_VM_%d%s", index, suffixes[face]);
                // The callback copies index and face, because the loop variables are gone if it
                // runs after this function has returned.
                mor::afx::RegisterDrawnImage(
                    mor::afx::ResourceKind::Bitmap, mor::afx::NamedResourceId(name),
                    CSize(kRecorderButtonBitmapSize, kRecorderButtonBitmapSize),
                    [index, face](CDC& dc) { DrawButton(dc, index, static_cast<Face>(face)); });
            }
        }
    });
}
