#include "console/frame/FrameResources.h"

#include "console/frame/CSiteToolBar.h"
#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Resources.h"

#include <string>

namespace {

using mor::afx::ResourceKind;

constexpr int kImages = 10;
constexpr CSize kSiteImage{32, 35};
constexpr CSize kMonitorImage{32, 22};
constexpr int kMonitorImages = 6;
constexpr CSize kCursor{32, 32};
constexpr int kCursorsPerType = 12;
constexpr int kTypes = 12;
constexpr UINT kTypeCursorBase = 699;
constexpr UINT kMonitorPlanCursorBase = 795;
constexpr UINT kMonitorBitmap = 171;
// The map view's site icons, by icon code.
constexpr UINT kSiteIconBase = 399;
// The dialog bar's pad, the size of the area it fills.
constexpr UINT kPadBitmap = 137;
constexpr CSize kPad{148, 213};
// The master link's state on the dialog bar: up (391) and down (390).
constexpr UINT kLinkDownIcon = 390;
constexpr UINT kLinkUpIcon = 391;
constexpr CSize kIcon{32, 32};

// Each site type its own colour, so the operator sees which set of buttons is up.
COLORREF TypeColour(int type) {
    static constexpr COLORREF kColours[] = {
        RGB(40, 90, 160), RGB(30, 120, 120), RGB(80, 80, 150),  RGB(60, 110, 170),
        RGB(170, 40, 40), RGB(120, 90, 40),  RGB(110, 60, 130), RGB(40, 120, 60),
        RGB(90, 90, 90),  RGB(190, 90, 30),  RGB(150, 30, 90),  RGB(100, 100, 100),
    };
    return kColours[static_cast<size_t>(type) % std::size(kColours)];
}

void Label(CDC& dc, const CRect& box, const std::string& text, COLORREF colour) {
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colour);
    CRect place = box;
    dc.DrawText(text, &place, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// The last button of every strip ends programming mode: a guard's shield, not a site.
void DrawGuardMode(CDC& dc, const CRect& box) {
    dc.FillSolidRect(&box, RGB(30, 30, 30));
    CPen rim(PS_SOLID, 1, RGB(250, 250, 250));
    CBrush shield(RGB(0, 150, 70));
    CPen* oldPen = dc.SelectObject(&rim);
    CBrush* oldBrush = dc.SelectObject(&shield);
    const int mid = box.left + box.Width() / 2;
    const CPoint outline[] = {{box.left + 4, box.top + 3},
                              {box.right - 4, box.top + 3},
                              {box.right - 4, box.top + 14},
                              {mid, box.bottom - 10},
                              {box.left + 4, box.top + 14}};
    dc.Polygon(outline, 5);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    CFont small;
    small.CreateFont(-8, 0, 0, 0, 700, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    CFont* oldFont = dc.SelectObject(&small);
    Label(dc, CRect(box.left, box.bottom - 10, box.right, box.bottom), "Guard", RGB(255, 255, 255));
    dc.SelectObject(oldFont);
}

// Ten buttons' images side by side. Buttons 1 to 9 show, on a panel of the type's colour, the
// picture of the icon the button places (the map view's site icon type x 12 + the button's
// ordinal) with the ordinal in the corner, since a type's variants share one picture, or the
// ordinal alone where no picture is registered; button 10 is guard mode.
void DrawSiteStrip(CDC& dc, int type) {
    constexpr int kGuardModeImage = kImages - 1;
    CFont small;
    small.CreateFont(-9, 0, 0, 0, 700, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    for (int i = 0; i < kImages; ++i) {
        const CRect box(i * kSiteImage.cx + 2, 2, (i + 1) * kSiteImage.cx - 2, kSiteImage.cy - 2);
        if (i == kGuardModeImage) {
            DrawGuardMode(dc, box);
            continue;
        }
        dc.FillSolidRect(&box, TypeColour(type));
        const UINT code = static_cast<UINT>(type * kCursorsPerType + i + 1);
        const std::string ordinal = std::to_string(i + 1);
        if (const AfxImage* icon = mor::afx::FindImage(ResourceKind::Icon, kSiteIconBase + code)) {
            const CSize size = mor::afx::ImageSize(icon);
            const CRect face(box.left + (box.Width() - size.cx) / 2 - 1,
                             box.top + (box.Height() - size.cy) / 2 - 1,
                             box.left + (box.Width() + size.cx) / 2 + 1,
                             box.top + (box.Height() + size.cy) / 2 + 1);
            dc.FillSolidRect(&face, RGB(255, 255, 255));
            dc.DrawIcon(face.left + 1, face.top + 1, icon);
            CFont* oldFont = dc.SelectObject(&small);
            const CRect corner(box.right - 9, box.bottom - 11, box.right, box.bottom);
            dc.FillSolidRect(&corner, TypeColour(type));
            Label(dc, corner, ordinal, RGB(255, 255, 255));
            dc.SelectObject(oldFont);
        } else {
            Label(dc, box, ordinal, RGB(255, 255, 255));
        }
    }
}

// Images 0 to 3 for the command buttons (their words are in the picture: the buttons' own
// texts are blank), 4 a selected monitor (green), 5 one not selected.
void DrawMonitorStrip(CDC& dc) {
    static constexpr const char* kCommandWords[][2] = {
        {"Done", ""}, {"Mon", "All"}, {"Mon", "Exit"}, {"", ""}};
    // Two short lines fit the picture in a small face.
    CFont small;
    small.CreateFont(-9, 0, 0, 0, 400, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    CFont* oldFont = dc.SelectObject(&small);
    for (int i = 0; i < kMonitorImages; ++i) {
        const CRect box(i * kMonitorImage.cx + 1, 1, (i + 1) * kMonitorImage.cx - 1,
                        kMonitorImage.cy - 1);
        const COLORREF colour = i == 4   ? RGB(0, 160, 0)
                                : i == 5 ? RGB(170, 170, 170)
                                         : RGB(60, 90, 150);
        dc.FillSolidRect(&box, colour);
        if (i < static_cast<int>(std::size(kCommandWords))) {
            const auto& words = kCommandWords[i];
            if (*words[1]) {
                const int middle = box.top + box.Height() / 2;
                Label(dc, CRect(box.left, box.top, box.right, middle), words[0],
                      RGB(255, 255, 255));
                Label(dc, CRect(box.left, middle, box.right, box.bottom), words[1],
                      RGB(255, 255, 255));
            } else {
                Label(dc, box, words[0], RGB(255, 255, 255));
            }
        }
    }
    dc.SelectObject(oldFont);
}

// A cross whose centre is the place, and the button's number beside it.
void DrawCursor(CDC& dc, int ordinal, COLORREF colour) {
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(0, 0);
    dc.LineTo(12, 0);
    dc.MoveTo(0, 0);
    dc.LineTo(0, 12);
    dc.SelectObject(old);
    Label(dc, CRect(8, 8, kCursor.cx, kCursor.cy), std::to_string(ordinal), colour);
}

// A dark field with the pad's cross through the point the pointer starts from, the small square
// where a HelixDome does not move yet, and an arrow at each edge.
void DrawPad(CDC& dc) {
    const CRect field(0, 0, kPad.cx, kPad.cy);
    dc.FillSolidRect(&field, RGB(24, 40, 64));
    CBrush edge(RGB(120, 140, 170));
    dc.FrameRect(&field, &edge);
    // The bar's centre point (75, 109) less the pad's corner (3, 5).
    const CPoint centre(72, 104);
    CPen cross(PS_SOLID, 1, RGB(90, 120, 160));
    CPen* old = dc.SelectObject(&cross);
    dc.MoveTo(centre.x, 4);
    dc.LineTo(centre.x, kPad.cy - 4);
    dc.MoveTo(4, centre.y);
    dc.LineTo(kPad.cx - 4, centre.y);
    dc.SelectObject(old);
    CBrush dead(RGB(200, 200, 80));
    const CRect zone(centre.x - 5, centre.y - 5, centre.x + 6, centre.y + 6);
    dc.FrameRect(&zone, &dead);
    CBrush arrow(RGB(220, 230, 240));
    CBrush* oldBrush = dc.SelectObject(&arrow);
    CPen none(PS_SOLID, 1, RGB(220, 230, 240));
    old = dc.SelectObject(&none);
    const CPoint up[] = {{centre.x, 8}, {centre.x - 6, 16}, {centre.x + 6, 16}};
    const CPoint down[] = {
        {centre.x, kPad.cy - 9}, {centre.x - 6, kPad.cy - 17}, {centre.x + 6, kPad.cy - 17}};
    const CPoint left[] = {{8, centre.y}, {16, centre.y - 6}, {16, centre.y + 6}};
    const CPoint right[] = {
        {kPad.cx - 9, centre.y}, {kPad.cx - 17, centre.y - 6}, {kPad.cx - 17, centre.y + 6}};
    for (const CPoint* triangle : {up, down, left, right}) {
        dc.Polygon(triangle, 3);
    }
    dc.SelectObject(old);
    dc.SelectObject(oldBrush);
}

// A round lamp: green while the link is up, red while it is down. It keeps to the icon's top
// left corner: the bar writes the link's state from 19 pixels in, and its last buttons leave
// only the icon's first rows above the status bar.
void DrawLinkIcon(CDC& dc, COLORREF colour) {
    CBrush lamp(colour);
    CPen rim(PS_SOLID, 1, RGB(40, 40, 40));
    CBrush* oldBrush = dc.SelectObject(&lamp);
    CPen* oldPen = dc.SelectObject(&rim);
    dc.Ellipse(2, 1, 13, 12);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

} // namespace

void RegisterFrameResources() {
    mor::afx::RegisterDrawnImage(ResourceKind::Icon, kLinkUpIcon, kIcon,
                                 [](CDC& dc) { DrawLinkIcon(dc, RGB(0, 170, 0)); });
    mor::afx::RegisterDrawnImage(ResourceKind::Icon, kLinkDownIcon, kIcon,
                                 [](CDC& dc) { DrawLinkIcon(dc, RGB(200, 0, 0)); });
    mor::afx::RegisterDrawnImage(ResourceKind::Bitmap, kPadBitmap, kPad, DrawPad);
    for (const CSiteToolBar::TypeEntry& entry : CSiteToolBar::kTypes) {
        const int type = entry.type;
        mor::afx::RegisterDrawnImage(ResourceKind::Bitmap, entry.bitmap,
                                     CSize(kImages * kSiteImage.cx, kSiteImage.cy),
                                     [type](CDC& dc) { DrawSiteStrip(dc, type); });
    }
    mor::afx::RegisterDrawnImage(ResourceKind::Bitmap, CSiteToolBar::kMonitorPlanBitmap,
                                 CSize(kImages * kSiteImage.cx, kSiteImage.cy), [](CDC& dc) {
                                     DrawSiteStrip(dc, CSiteToolBar::kMonitorPlanType);
                                 });
    mor::afx::RegisterDrawnImage(ResourceKind::Bitmap, kMonitorBitmap,
                                 CSize(kMonitorImages * kMonitorImage.cx, kMonitorImage.cy),
                                 DrawMonitorStrip);
    // Cursor slot / 2 + type x 12 + 699 of the button slots 3 to 21; monitor-plan mode's are
    // slot / 2 + 795, the same numbers as type 8's.
    for (int type = 0; type < kTypes; ++type) {
        for (int ordinal = 1; ordinal <= kImages; ++ordinal) {
            const UINT id = kTypeCursorBase + static_cast<UINT>(type * kCursorsPerType + ordinal);
            const COLORREF colour = TypeColour(type);
            mor::afx::RegisterDrawnImage(
                ResourceKind::Cursor, id, kCursor,
                [ordinal, colour](CDC& dc) { DrawCursor(dc, ordinal, colour); });
        }
    }
    static_assert(kMonitorPlanCursorBase ==
                  kTypeCursorBase + CSiteToolBar::kMonitorPlanType * kCursorsPerType);
}
