/*
 * Keeps a bitmap selected into a memory DC and shows it in a child window. Line and LineBF convert
 * scale units to pixels and draw into the bitmap without repainting; a Refresh afterwards brings
 * the result to the screen. OnPaint copies the bitmap and draws shapes, lines and labels over it.
 * Those never enter the bitmap, so Point does not see them and Cls does not remove them. Mouse
 * messages go the other way, from pixels to scale units, and reach the owner's handlers before the
 * base class.
 */
#include "platform/vb/VbPictureBox.h"

#include "platform/afx/Cursor.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/KeyState.h"
#include "platform/afx/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mor::vb {

VbPictureBox::VbPictureBox() {
    m_imageDC.CreateCompatibleDC(nullptr);
}

VbPictureBox::~VbPictureBox() {
    // A cross-hair set by this picture would otherwise outlive it, as the cursor belongs to the
    // whole program.
    if (m_pointerShown) {
        ::SetCursor(nullptr);
    }
    if (m_hWnd) {
        DestroyWindow();
    }
}

BOOL VbPictureBox::Create(CWnd* parent, UINT id, const CRect& rect, bool visible) {
    DWORD style = WS_CHILD | (visible ? WS_VISIBLE : 0);
    if (!CWnd::Create(nullptr, "", style, rect, parent, id)) {
        return FALSE;
    }
    EnsureImage(rect.Width(), rect.Height());
    // Needed even after EnsureImage, which keeps the old drawing when the size already matches.
    Cls();
    return TRUE;
}

void VbPictureBox::SetBackColor(COLORREF color) {
    // As in the kit, a new back colour clears the persistent image.
    m_backColor = color;
    Cls();
}

int VbPictureBox::BitsPerPixel() const {
    return mor::afx::CurrentDisplay().bitsPerPixel;
}

// Makes the bitmap this size, at least 1 by 1. The same size keeps the drawing; any other size
// starts with a bitmap filled with the back colour, and the old content is not copied, so whoever
// drew it must draw it again after a resize.
void VbPictureBox::EnsureImage(int cx, int cy) {
    cx = std::max(cx, 1);
    cy = std::max(cy, 1);
    if (m_image && m_imageSize.cx == cx && m_imageSize.cy == cy) {
        return;
    }
    // The new image is selected before the old one goes: the DC never holds a freed image.
    auto image = std::make_unique<CBitmap>();
    image->CreateBitmap(cx, cy);
    m_imageDC.SelectObject(image.get());
    m_image = std::move(image);
    ++m_imageChanges;
    m_imageSize = CSize(cx, cy);
    m_imageDC.FillSolidRect(0, 0, cx, cy, m_backColor);
}

void VbPictureBox::Cls() {
    if (!m_image) {
        EnsureImage(1, 1);
    }
    m_imageDC.FillSolidRect(0, 0, m_imageSize.cx, m_imageSize.cy, m_backColor);
    ++m_imageChanges;
    Refresh();
}

CDC& VbPictureBox::ImageDC() {
    if (!m_image) {
        EnsureImage(1, 1);
    }
    // Counted when the DC is handed out, since the drawing itself is not seen here. A caller that
    // keeps the reference and draws later does so uncounted.
    ++m_imageChanges;
    return m_imageDC;
}

const CBitmap& VbPictureBox::Image() {
    if (!m_image) {
        EnsureImage(1, 1);
    }
    return *m_image;
}

void VbPictureBox::SetPictureSize(int cx, int cy) {
    if (m_hWnd) {
        CRect rect;
        GetWindowRect(&rect);
        if (CWnd* parent = GetParent()) {
            // GetWindowRect gives screen coordinates, but MoveWindow places a child in its
            // parent's client coordinates.
            parent->ScreenToClient(&rect);
        }
        MoveWindow(rect.left, rect.top, cx, cy);
    }
    // Does nothing when the move has already resized the image through OnSize; without a window it
    // is the only step that sets the size.
    EnsureImage(cx, cy);
}

void VbPictureBox::Refresh() {
    if (m_hWnd) {
        Invalidate(FALSE);
    }
}

void VbPictureBox::Refresh(const CRect& drawn) {
    if (m_hWnd) {
        InvalidateRect(&drawn, FALSE);
    }
}

// Zero or a negative value puts that axis back to pixels; the two axes are independent.
void VbPictureBox::SetScale(double scaleWidth, double scaleHeight) {
    m_scaleWidth = scaleWidth > 0 ? scaleWidth : 0;
    m_scaleHeight = scaleHeight > 0 ? scaleHeight : 0;
}

double VbPictureBox::ScaleWidth() const {
    return m_scaleWidth > 0 ? m_scaleWidth : double(m_imageSize.cx);
}

double VbPictureBox::ScaleHeight() const {
    return m_scaleHeight > 0 ? m_scaleHeight : double(m_imageSize.cy);
}

// With an image 200 pixels wide and a scale width of 1000, x = 250 gives 250 * 200 / 1000 = 50.
// Without a user scale the factor is 1 and x is only rounded, halves away from zero.
int VbPictureBox::ScaleToPixelX(double x) const {
    return int(std::lround(x * m_imageSize.cx / ScaleWidth()));
}

int VbPictureBox::ScaleToPixelY(double y) const {
    return int(std::lround(y * m_imageSize.cy / ScaleHeight()));
}

// The reverse of ScaleToPixelX: pixel 50 of 200 at scale width 1000 gives 250. Before there is an
// image the width is 0, and the result is 0 rather than a division by zero.
double VbPictureBox::PixelToScaleX(int x) const {
    return m_imageSize.cx > 0 ? x * ScaleWidth() / m_imageSize.cx : 0.0;
}

double VbPictureBox::PixelToScaleY(int y) const {
    return m_imageSize.cy > 0 ? y * ScaleHeight() / m_imageSize.cy : 0.0;
}

void VbPictureBox::Line(double x1, double y1, double x2, double y2, COLORREF color) {
    CDC& dc = ImageDC();
    const int px1 = ScaleToPixelX(x1), py1 = ScaleToPixelY(y1);
    const int px2 = ScaleToPixelX(x2), py2 = ScaleToPixelY(y2);
    if (px1 == px2) {
        // A vertical line as the kit draws it: DrawWidth pixels centred on x, ends included.
        const int left = px1 - (m_drawWidth - 1) / 2;
        // A width of 3 at x = 10 starts at 10 - 1 = 9 and covers 9 to 11; a width of 2 starts at
        // 10, so the extra pixel falls on the right. From y = 5 to 2 the top is 2 and the height
        // 4, whichever end comes first.
        dc.FillSolidRect(left, std::min(py1, py2), m_drawWidth, std::abs(py2 - py1) + 1, color);
    } else {
        CPen pen(PS_SOLID, m_drawWidth, color);
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(px1, py1);
        dc.LineTo(px2, py2);
        // The pen is local, so it has to leave the DC before it is destroyed.
        dc.SelectObject(old);
        // LineTo stops short of its end point, so the last pixel is set separately.
        dc.FillSolidRect(px2, py2, 1, 1, color);
    }
}

void VbPictureBox::LineBF(double x1, double y1, double x2, double y2, COLORREF color) {
    const int px1 = ScaleToPixelX(x1), py1 = ScaleToPixelY(y1);
    const int px2 = ScaleToPixelX(x2), py2 = ScaleToPixelY(y2);
    // The corners may come in any order. The + 1 takes in both edges: pixels 3 to 7 make a width
    // of 5.
    ImageDC().FillSolidRect(std::min(px1, px2), std::min(py1, py2), std::abs(px2 - px1) + 1,
                            std::abs(py2 - py1) + 1, color);
}

COLORREF VbPictureBox::Point(double x, double y) {
    return ImageDC().GetPixel(ScaleToPixelX(x), ScaleToPixelY(y));
}

// Stores a copy and returns a reference to it, which stays good as more shapes are added because
// each is allocated by itself. Nothing is repainted here: call Refresh after adding or changing
// one. AddLine and AddLabel work the same way.
VbShape& VbPictureBox::AddShape(const VbShape& shape) {
    m_shapes.push_back(std::make_unique<VbShape>(shape));
    return *m_shapes.back();
}
VbLine& VbPictureBox::AddLine(const VbLine& line) {
    m_lines.push_back(std::make_unique<VbLine>(line));
    return *m_lines.back();
}
VbLabel& VbPictureBox::AddLabel(const VbLabel& label) {
    m_labels.push_back(std::make_unique<VbLabel>(label));
    return *m_labels.back();
}

std::vector<std::string> VbPictureBox::LabelCaptions() const {
    std::vector<std::string> captions;
    for (const std::unique_ptr<VbLabel>& label : m_labels) {
        captions.push_back(label->caption);
    }
    return captions;
}

namespace {

// Shift and Ctrl come with the mouse message, but Alt does not and is read from the key state,
// which is negative while the key is down. Shift and Alt together give 1 + 4 = 5.
int16_t ShiftState(UINT flags) {
    int16_t shift = 0;
    if (flags & MK_SHIFT) {
        shift |= 1;
    }
    if (flags & MK_CONTROL) {
        shift |= 2;
    }
    if (GetKeyState(VK_MENU) < 0) {
        shift |= 4;
    }
    return shift;
}

// The values are bits that add up: left and right held together give 1 + 2 = 3.
int16_t HeldButtons(UINT flags) {
    int16_t buttons = 0;
    if (flags & MK_LBUTTON) {
        buttons |= VbPictureBox::kLeftButton;
    }
    if (flags & MK_RBUTTON) {
        buttons |= VbPictureBox::kRightButton;
    }
    if (flags & MK_MBUTTON) {
        buttons |= VbPictureBox::kMiddleButton;
    }
    return buttons;
}

} // namespace

void VbPictureBox::RaiseMouse(const MouseHandler& handler, int16_t button, UINT flags,
                              CPoint point) {
    if (handler) {
        handler(button, ShiftState(flags), float(PixelToScaleX(point.x)),
                float(PixelToScaleY(point.y)));
    }
}

void VbPictureBox::OnLButtonDown(UINT nFlags, CPoint point) {
    RaiseMouse(onMouseDown, kLeftButton, nFlags, point);
    CWnd::OnLButtonDown(nFlags, point);
}
void VbPictureBox::OnLButtonUp(UINT nFlags, CPoint point) {
    RaiseMouse(onMouseUp, kLeftButton, nFlags, point);
    CWnd::OnLButtonUp(nFlags, point);
}
void VbPictureBox::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (onDblClick) {
        onDblClick();
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}
void VbPictureBox::OnRButtonDown(UINT nFlags, CPoint point) {
    RaiseMouse(onMouseDown, kRightButton, nFlags, point);
    CWnd::OnRButtonDown(nFlags, point);
}
void VbPictureBox::OnRButtonUp(UINT nFlags, CPoint point) {
    RaiseMouse(onMouseUp, kRightButton, nFlags, point);
    CWnd::OnRButtonUp(nFlags, point);
}
void VbPictureBox::OnMButtonDown(UINT nFlags, CPoint point) {
    RaiseMouse(onMouseDown, kMiddleButton, nFlags, point);
    CWnd::OnMButtonDown(nFlags, point);
}
void VbPictureBox::OnMButtonUp(UINT nFlags, CPoint point) {
    RaiseMouse(onMouseUp, kMiddleButton, nFlags, point);
    CWnd::OnMButtonUp(nFlags, point);
}
void VbPictureBox::OnMouseMove(UINT nFlags, CPoint point) {
    // Set again on every move, since the cursor is shared and may have changed in the meantime.
    ShowPointer();
    RaiseMouse(onMouseMove, HeldButtons(nFlags), nFlags, point);
    CWnd::OnMouseMove(nFlags, point);
}

void VbPictureBox::SetMousePointer(int16_t pointer) {
    // Values other than the cross-hair's are stored as the default, so MousePointer may return
    // something else than was passed in.
    m_mousePointer = pointer == kCrossPointer ? kCrossPointer : kDefaultPointer;
    ShowPointer();
}

void VbPictureBox::ShowPointer() {
    // The cross-hair is the program's pointer while it is asked for; the arrow gives the
    // windows their own shapes back.
    if (m_mousePointer == kCrossPointer) {
        ::SetCursor(mor::afx::StandardCursor(IDC_CROSS));
        // Remembers that this picture set the cursor, so that the branch below resets it once and
        // a picture that never showed the cross-hair leaves the cursor alone.
        m_pointerShown = true;
    } else if (m_pointerShown) {
        ::SetCursor(nullptr);
        m_pointerShown = false;
    }
}

void VbPictureBox::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    EnsureImage(cx, cy);
}

BOOL VbPictureBox::OnEraseBkgnd(CDC*) {
    return TRUE; // the image covers the whole window
}

// The order decides what covers what: image, shapes, lines, then labels on top, and within each
// kind the later added over the earlier.
void VbPictureBox::OnPaint() {
    CPaintDC dc(this);
    dc.BitBlt(0, 0, m_imageSize.cx, m_imageSize.cy, &m_imageDC, 0, 0, SRCCOPY);
    for (const auto& s : m_shapes) {
        if (!s->visible) {
            continue;
        }
        // A square takes the shorter side and stays at the top left: 40 by 30 is drawn as 30 by
        // 30.
        int height = s->shape == 1 ? std::min(s->width, s->height) : s->height;
        int width = s->shape == 1 ? height : s->width;
        if (s->filled) {
            dc.FillSolidRect(s->left, s->top, width, height, s->fillColor);
        }
        CPen pen(PS_SOLID, s->borderWidth, s->borderColor);
        CPen* oldPen = dc.SelectObject(&pen);
        // With a filled brush, Rectangle would paint over the fill drawn just before.
        CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
        // Rectangle leaves out its right and bottom edge, so a border one pixel wide ends exactly
        // at the edge of the filled box.
        dc.Rectangle(s->left, s->top, s->left + width, s->top + height);
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    }
    for (const auto& l : m_lines) {
        if (!l->visible) {
            continue;
        }
        CPen pen(PS_SOLID, l->borderWidth, l->borderColor);
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(l->x1, l->y1);
        dc.LineTo(l->x2, l->y2);
        dc.SelectObject(old);
    }
    for (const auto& l : m_labels) {
        if (!l->visible) {
            continue;
        }
        CRect r(l->left, l->top, l->left + l->width, l->top + l->height);
        if (l->opaque) {
            dc.FillSolidRect(r.left, r.top, r.Width(), r.Height(), l->backColor);
        }
        // Keeps the text from painting its own background over the label's box or the picture.
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(l->foreColor);
        dc.DrawText(l->caption, &r, DT_LEFT);
    }
}

} // namespace mor::vb
