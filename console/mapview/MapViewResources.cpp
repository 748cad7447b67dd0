/*
 * Draws the map's site icons, marks and drag cursors with GDI calls and puts each drawing in the
 * framework's resource table as a callback. An icon code passes through KindOf to a kind,
 * DrawSiteIcon picks the drawing for that kind, and most drawings go through Shape, which sets and
 * restores pen and brush. A drag cursor looks up its site icon while it is being drawn, so the
 * site icons must be registered before a cursor is first drawn.
 */
#include "console/mapview/MapViewResources.h"

#include "console/devices/SerialSiteSnapshot.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Resources.h"

#include <functional>
#include <mutex>

namespace {

using mor::afx::ResourceKind;

// What an icon code stands for on the map (the kinds of the site-type tool bar).
enum class IconKind {
    None = 0,
    FixedCamera,
    Dome,
    Receiver,
    Alarm,
    Auxiliary,
    Preset,
    Vcr,
    Recorder,
    MapLink,
    Navigation,
    LeaveMonitorScreen,
    Monitor,
    DisplayMonitor,
    Multiplexer,
    Plain,
};

// The first match wins. Codes in the gaps between the ranges, such as 12, 24, 36, 48, 60 and 72,
// match nothing and come out as monitors. Code 0 is a fixed camera, as the first range has no
// lower bound.
IconKind KindOf(uint16_t code) {
    if (code <= 11 || (code >= 25 && code <= 35)) {
        return IconKind::FixedCamera;
    }
    if (code == 38) {
        return IconKind::Dome;
    }
    if ((code >= 13 && code <= 23) || code == 37 || (code >= 39 && code <= 47) || code == 66 ||
        code == 120) {
        return IconKind::Receiver;
    }
    if ((code >= 49 && code <= 59) || (code >= 109 && code <= 116) ||
        (code >= 121 && code <= 124)) {
        return IconKind::Alarm;
    }
    if ((code >= 61 && code <= 65) || (code >= 67 && code <= 71) || code == 77 || code == 78) {
        return IconKind::Auxiliary;
    }
    if (code == 73 || code == 74) {
        return IconKind::Preset;
    }
    if (code == 80) {
        return IconKind::Vcr;
    }
    if (code == 79) {
        return IconKind::Recorder;
    }
    // Must come before the map link test: 91 and 92 lie inside its range of 85 to 94 and would
    // otherwise get the arrow to the right.
    if (code == 91 || code == 92) {
        return IconKind::Navigation;
    }
    if (code == 95) {
        return IconKind::LeaveMonitorScreen;
    }
    if (code >= 85 && code <= 94) {
        return IconKind::MapLink;
    }
    if (code == 102) {
        return IconKind::DisplayMonitor;
    }
    if (code == 104 || code == 105) {
        return IconKind::Multiplexer;
    }
    if (code == 75 || code == 76) {
        return IconKind::Plain;
    }
    // Monitors, and every code the tool bar places as a monitor.
    return IconKind::Monitor;
}

// Outlines are dark grey, so they stay apart from the black frame of an active alarm.
constexpr COLORREF kOutline = RGB(40, 40, 40);

// Runs `draw` with an outline pen and a fill brush selected, then puts the old ones back. Shapes
// are filled, so a later call paints over an earlier one and the order of calls is the stacking
// order.
void Shape(CDC& dc, COLORREF fill, const std::function<void(CDC&)>& draw, int width = 1) {
    CPen pen(PS_SOLID, width, kOutline);
    CBrush brush(fill);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    draw(dc);
    // The old objects go back before `pen` and `brush` are destroyed at the end of the scope,
    // because GDI does not delete a pen or brush that is still selected.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void DrawCamera(CDC& dc) {
    // A camera body with its lens to the right, on a short mount.
    Shape(dc, RGB(70, 110, 170), [](CDC& d) { d.Rectangle(4, 8, 17, 16); });
    // Rectangle leaves out its right and bottom edges: the body ends at column 16 and the lens
    // starts right beside it at 17.
    Shape(dc, RGB(30, 30, 60), [](CDC& d) {
        const CPoint lens[] = {{17, 9}, {21, 6}, {21, 18}, {17, 15}};
        d.Polygon(lens, 4);
    });
    Shape(dc, RGB(90, 90, 90), [](CDC& d) { d.Rectangle(9, 16, 12, 21); });
}

void DrawDome(CDC& dc, COLORREF shell) {
    // A ceiling mount with the half globe under it.
    Shape(dc, shell, [](CDC& d) { d.Ellipse(5, 4, 20, 20); });
    Shape(dc, RGB(90, 90, 90), [](CDC& d) { d.Rectangle(4, 5, 21, 9); });
    Shape(dc, RGB(20, 20, 40), [](CDC& d) { d.Ellipse(10, 11, 15, 16); });
}

void DrawAlarm(CDC& dc) {
    // A bell.
    Shape(dc, RGB(230, 130, 30), [](CDC& d) {
        const CPoint bell[] = {{12, 4}, {17, 8}, {18, 16}, {20, 18}, {4, 18}, {6, 16}, {7, 8}};
        d.Polygon(bell, 7);
    });
    Shape(dc, RGB(120, 60, 10), [](CDC& d) { d.Ellipse(10, 17, 15, 21); });
}

// `face` is all that differs between the plain button (grey, from DrawSiteIcon) and the lit one
// (green, from RegisterMapViewResources).
void DrawAuxiliary(CDC& dc, COLORREF face) {
    // A push button in its square frame.
    Shape(dc, RGB(170, 170, 170), [](CDC& d) { d.Rectangle(4, 4, 21, 21); });
    Shape(dc, face, [](CDC& d) { d.Ellipse(7, 7, 18, 18); });
}

void DrawPreset(CDC& dc) {
    // A target.
    Shape(dc, RGB(170, 70, 170), [](CDC& d) { d.Ellipse(4, 4, 21, 21); });
    // Largest disc first, or it would cover the smaller ones. The widths of 17, 9 and 3 pixels all
    // centre on 12.
    Shape(dc, RGB(250, 250, 250), [](CDC& d) { d.Ellipse(8, 8, 17, 17); });
    Shape(dc, RGB(170, 70, 170), [](CDC& d) { d.Ellipse(11, 11, 14, 14); });
}

void DrawTapeBox(CDC& dc, COLORREF body) {
    // A recorder: a box with two reels.
    Shape(dc, body, [](CDC& d) { d.Rectangle(3, 6, 22, 19); });
    Shape(dc, RGB(230, 230, 230), [](CDC& d) {
        d.Ellipse(5, 9, 11, 15);
        d.Ellipse(14, 9, 20, 15);
    });
}

void DrawMapLink(CDC& dc, COLORREF fill) {
    // An arrow to the right.
    Shape(dc, fill, [](CDC& d) {
        const CPoint arrow[] = {{4, 9}, {13, 9}, {13, 4}, {21, 12}, {13, 20}, {13, 15}, {4, 15}};
        d.Polygon(arrow, 7);
    });
}

void DrawNavigation(CDC& dc) {
    // An arrow back to the left.
    Shape(dc, RGB(0, 130, 130), [](CDC& d) {
        // The map link arrow mirrored: each x is 25 minus the one there, so the tip moves from 21
        // to 4.
        const CPoint arrow[] = {{21, 9}, {12, 9}, {12, 4}, {4, 12}, {12, 20}, {12, 15}, {21, 15}};
        d.Polygon(arrow, 7);
    });
}

void DrawMonitor(CDC& dc, COLORREF screen) {
    // A screen in its case on a foot.
    Shape(dc, RGB(70, 70, 70), [](CDC& d) { d.Rectangle(3, 4, 22, 18); });
    Shape(dc, screen, [](CDC& d) { d.Rectangle(5, 6, 20, 16); });
    Shape(dc, RGB(70, 70, 70), [](CDC& d) { d.Rectangle(9, 18, 16, 21); });
}

void DrawMultiplexer(CDC& dc) {
    DrawMonitor(dc, RGB(150, 200, 230));
    // Lines use only Shape's pen, not its fill. LineTo leaves out its end point, so they cover
    // columns 5 to 19 and rows 6 to 15, exactly the screen DrawMonitor has just painted.
    Shape(dc, RGB(150, 200, 230), [](CDC& d) {
        d.MoveTo(12, 6);
        d.LineTo(12, 16);
        d.MoveTo(5, 11);
        d.LineTo(20, 11);
    });
}

void DrawPlain(CDC& dc) {
    Shape(dc, RGB(120, 120, 120), [](CDC& d) { d.Ellipse(8, 8, 17, 17); });
}

// Several kinds share a drawing and differ by colour alone, such as dome and receiver. There is no
// default case: a new kind needs its own case, or nothing is drawn for it.
void DrawSiteIcon(CDC& dc, uint16_t code) {
    switch (KindOf(code)) {
    case IconKind::FixedCamera:
        DrawCamera(dc);
        break;
    case IconKind::Dome:
        DrawDome(dc, RGB(110, 150, 200));
        break;
    case IconKind::Receiver:
        DrawDome(dc, RGB(150, 170, 120));
        break;
    case IconKind::Alarm:
        DrawAlarm(dc);
        break;
    case IconKind::Auxiliary:
        DrawAuxiliary(dc, RGB(120, 120, 120));
        break;
    case IconKind::Preset:
        DrawPreset(dc);
        break;
    case IconKind::Vcr:
        DrawTapeBox(dc, RGB(100, 80, 60));
        break;
    case IconKind::Recorder:
        DrawTapeBox(dc, RGB(60, 60, 110));
        break;
    case IconKind::MapLink:
        DrawMapLink(dc, RGB(0, 130, 130));
        break;
    case IconKind::Navigation:
        DrawNavigation(dc);
        break;
    case IconKind::LeaveMonitorScreen:
        DrawMapLink(dc, RGB(120, 40, 140));
        break;
    case IconKind::Monitor:
    case IconKind::None:
        DrawMonitor(dc, RGB(150, 200, 230));
        break;
    case IconKind::DisplayMonitor:
        DrawMonitor(dc, RGB(40, 90, 160));
        break;
    case IconKind::Multiplexer:
        DrawMultiplexer(dc);
        break;
    case IconKind::Plain:
        DrawPlain(dc);
        break;
    }
}

void DrawAuxActiveMark(CDC& dc) {
    // A red lamp in the button's corner: the contact is active.
    CPen pen(PS_SOLID, 1, RGB(90, 0, 0));
    CBrush brush(RGB(220, 30, 30));
    // Selected by hand, as Shape's outline colour is fixed to kOutline.
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.Ellipse(14, 4, 21, 11);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void DrawStandbyMark(CDC& dc) {
    // Two pause bars.
    dc.FillSolidRect(7, 6, 4, 13, RGB(0, 150, 210));
    // FillSolidRect takes a width and a height, not a far corner as Rectangle does: the bars cover
    // columns 7 to 10 and 14 to 17.
    dc.FillSolidRect(14, 6, 4, 13, RGB(0, 150, 210));
}

void DrawShuntedMark(CDC& dc) {
    // The icon crossed out: the alarm is bypassed.
    CPen pen(PS_SOLID, 3, RGB(90, 90, 90));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(5, 5);
    dc.LineTo(20, 20);
    dc.MoveTo(20, 5);
    dc.LineTo(5, 20);
    dc.SelectObject(old);
}

// `draw` is kept and run later, so it must own whatever it uses.
void Register(UINT id, std::function<void(CDC&)> draw) {
    mor::afx::RegisterDrawnImage(ResourceKind::Icon, id, CSize(MapIcon::kSize, MapIcon::kSize),
                                 std::move(draw));
}

// The dragged icon with its corner on the cursor's hot spot (the picture's centre): where the
// pointer lets go is where the icon's corner lands.
void DrawDragCursor(CDC& dc, uint16_t code) {
    // This is 24, the icon's own size, so the icon fills the lower right quarter of the 48 by 48
    // cursor.
    const int half = MapIcon::kDragCursorSize / 2;
    if (const AfxImage* icon =
            mor::afx::FindImage(ResourceKind::Icon, MapIcon::kSiteIconBase + code)) {
        dc.DrawIcon(half, half, icon);
    }
    CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* old = dc.SelectObject(&pen);
    // Two short lines meet at (24, 24) and mark the hot spot from outside the icon, touching only
    // its corner pixel. They are drawn even when no icon was found.
    dc.MoveTo(half - 6, half);
    dc.LineTo(half, half);
    dc.LineTo(half, half - 6);
    dc.SelectObject(old);
}

} // namespace

void RegisterMapViewResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The bound is inclusive: 128 icons take the numbers 399 to 526. With a last code of 145
        // they would run into the mark at 544 (399 + 145).
        for (uint16_t code = 0; code <= MapIcon::kLastIconCode; ++code) {
            // `code` is captured by value because the drawing runs after the loop has moved on.
            Register(MapIcon::kSiteIconBase + code, [code](CDC& dc) { DrawSiteIcon(dc, code); });
        }
        // The auxiliary sites whose image follows a status contact have a lit picture too.
        for (uint16_t code = 0; code <= MapIcon::kLastIconCode; ++code) {
            // The lit numbers have gaps: a code that fails this test gets no lit picture. Those
            // that pass all get the same one.
            if (mor::devices::ImageFollowsStatusContact(code)) {
                Register(MapIcon::kLitAuxIconBase + code,
                         [](CDC& dc) { DrawAuxiliary(dc, RGB(60, 190, 90)); });
            }
        }
        Register(MapIcon::kAuxActiveMark, DrawAuxActiveMark);
        Register(MapIcon::kStandbyMark, DrawStandbyMark);
        Register(MapIcon::kShuntedMark, DrawShuntedMark);
    });
}

// There is no once flag here: each call registers all 128 cursors again, at 699 to 826. The lit
// icons may reach 756, but they are registered as Icon and these as Cursor.
void RegisterDragCursors() {
    for (uint16_t code = 0; code <= MapIcon::kLastIconCode; ++code) {
        mor::afx::RegisterDrawnImage(ResourceKind::Cursor, MapIcon::kDragCursorBase + code,
                                     CSize(MapIcon::kDragCursorSize, MapIcon::kDragCursorSize),
                                     [code](CDC& dc) { DrawDragCursor(dc, code); });
    }
}
