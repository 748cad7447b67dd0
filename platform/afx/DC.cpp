/*
 * Draws on windows, bitmaps and printers in the manner of a GDI device context, through a
 * QPainter. DCImpl holds the painter, the image under it, the selected objects and the modes; the
 * drawing methods of CDC shift their coordinates by the viewport origin and draw through it. A
 * window DC starts its painter in its constructor, a memory DC when a bitmap is selected, a
 * printer DC in StartDoc; without a painter, drawing calls change no pixel. Drawing sets a touched
 * flag, from which the window DCs decide in their destructors whether to show the change.
 */
#include "platform/afx/DC.h"

#include "platform/afx/DisplayInfo.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/qt/AfxQt.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mor::afx {

// The state behind one CDC. The selected objects, the window, the bitmap and the printer are plain
// pointers it does not own, so they must stay alive while they are set here; of the painters, it
// owns the one in ownPainter.
class DCImpl {
public:
    QImage* target = nullptr;
    // The target holds a bottom-up section's rows as stored: the picture upside down.
    bool flipped = false;
    // Filled when this DC made its painter, empty while it borrows the one of another DC on the
    // same window. The drawing code goes through painter in both cases.
    std::unique_ptr<QPainter> ownPainter;
    QPainter* painter = nullptr;
    bool sharedPainter = false;
    CWnd* wnd = nullptr;
    CBitmap* bitmap = nullptr;
    // Set by CreateCompatibleDC; a bitmap can be selected only into such a DC.
    bool memory = false;
    // The clip in device coordinates, meaningful only while clipped is true. A DC that borrows a
    // painter starts with clipped false even if that painter has a clip of its own.
    QRegion clip;
    bool clipped = false;
    // Something was drawn. End does not clear it, because the window DCs read it after calling
    // End.
    bool touched = false;

    CPen* pen = nullptr;
    CBrush* brush = nullptr;
    CFont* font = nullptr;
    CPoint position;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    // Added to logical coordinates to get device ones. It is applied here by Dev, not set on the
    // painter, so the painter's transform stays free for bottom-up bitmaps and the direct row
    // writes remain possible.
    CPoint viewport;

    // A printer DC: the printer, whether a document is open on it, and the pages begun.
    QPrinter* printer = nullptr;
    bool docOpen = false;
    int pagesStarted = 0;

    // Starts a painter of its own after closing the former one. With no image, or a null one,
    // painter stays null and Ready is false. The region is kept in clip as well as set on the
    // painter, because ClipBox, GetPixel and IntersectClipRect read it from there.
    void Begin(QImage* image, const QRegion* region) {
        End();
        target = image;
        if (!target || target->isNull()) {
            return;
        }
        ownPainter = std::make_unique<QPainter>(target);
        painter = ownPainter.get();
        if (region) {
            clip = *region;
            clipped = true;
            painter->setClipRegion(clip);
        }
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::TextAntialiasing, false);
    }
    // A bitmap's picture; drawing on a bottom-up section turns upside down with its rows.
    void BeginOnBitmap(BitmapData& data) {
        Begin(&data.image, nullptr);
        // Set after Begin, whose call to End clears the flag. The transform below sends y to
        // height - y: in a picture of 100 rows, what is drawn on row 0 lands in stored row 99.
        flipped = data.flipped;
        if (painter && flipped) {
            painter->translate(0, target->height());
            painter->scale(1, -1);
        }
    }
    // Where a device point of the picture is stored in the target.
    QPoint Stored(QPoint p) const {
        // Needed wherever the target is read directly, since the painter's transform does not
        // apply there.
        return flipped ? QPoint(p.x(), target->height() - 1 - p.y()) : p;
    }
    // A copy of part of the picture, the right way up.
    QImage PictureCopy(const QRect& r) const {
        if (!flipped) {
            return target->copy(r);
        }
        // In a target 100 rows high, picture rows 10 to 29 are stored in rows 70 to 89, last one
        // first; the vertical mirroring then puts them in order.
        const QRect stored(r.x(), target->height() - r.y() - r.height(), r.width(), r.height());
        return target->copy(stored).mirrored(false, true);
    }
    // A window's picture: one painter at a time, so a DC made while another draws shares it.
    void BeginOnWindow(CWnd* window, QImage* image, const QRegion* region) {
        End();
        WndImpl& im = window->Impl();
        // The painter is shared only if it draws on this very image; one that draws on some other
        // device is left alone and a new painter is begun.
        if (im.m_activePainter && im.m_activePainter->device() == image) {
            target = image;
            painter = im.m_activePainter;
            sharedPainter = true;
            // The matching restore in End undoes the clip, pen and font this DC sets. The painter
            // belongs to the other DC, so this one has to end before that one does.
            painter->save();
            return;
        }
        Begin(image, region);
        if (painter) {
            // Recorded so that a DC made on the same window while this one lives finds the painter
            // and shares it.
            im.m_activePainter = painter;
        }
    }
    // Closes the drawing and puts the surface state back to none; the selected objects, colours
    // and viewport are kept. It may be called again when nothing is open, as happens when a window
    // DC's destructor is followed by that of CDC.
    void End() {
        if (sharedPainter) {
            painter->restore();
            sharedPainter = false;
        } else if (wnd && painter && wnd->Impl().m_activePainter == painter) {
            // The window's record has to go before the painter is destroyed below, or the next DC
            // on the window would look at a dead painter. It is cleared only if it is this DC's
            // painter.
            wnd->Impl().m_activePainter = nullptr;
        }
        if (ownPainter) {
            ownPainter->end();
            ownPainter.reset();
        }
        painter = nullptr;
        target = nullptr;
        flipped = false;
        clipped = false;
        clip = QRegion();
    }
    bool Ready() const { return painter != nullptr; }

    QPoint Dev(int x, int y) const { return QPoint(x + viewport.x, y + viewport.y); }

    // The painter with the raster operation of the current drawing mode.
    void SetMode(bool forPen) {
        // Just the inverting and XOR pens get a raster operation; other drawing modes paint as a
        // plain copy. Line and Frame call this with false when they finish, so that fills and text
        // which follow are not inverted.
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        if (forPen && rop2 == R2_NOT) {
            mode = QPainter::RasterOp_NotDestination;
        } else if (forPen && rop2 == R2_XORPEN) {
            mode = QPainter::RasterOp_SourceXorDestination;
        }
        painter->setCompositionMode(mode);
    }

    void Plot(int x, int y, const QColor& color) { painter->fillRect(QRect(x, y, 1, 1), color); }

    // A pen line from a to b without its end point.
    void Line(QPoint a, QPoint b) {
        if (!pen || pen->m_nStyle == PS_NULL) {
            return;
        }
        // The line is stepped pixel by pixel with an integer error term, as in Bresenham's method,
        // so its pixels do not depend on Qt's line rules. From (0,0) to (3,1), err starts at 3 - 1
        // = 2 and the pixels drawn are (0,0), (1,0) and (2,1); the loop stops on reaching (3,1),
        // which stays undrawn.
        SetMode(true);
        QColor color = ToQColor(pen->m_color);
        int width = std::max(1, pen->m_nWidth);
        int dx = std::abs(b.x() - a.x());
        int dy = -std::abs(b.y() - a.y());
        int sx = a.x() < b.x() ? 1 : -1;
        int sy = a.y() < b.y() ? 1 : -1;
        int err = dx + dy;
        int x = a.x();
        int y = a.y();
        // Places the pen's square around the point: width 3 covers x - 1 to x + 1. An even width
        // leans right and down, so width 4 covers x - 1 to x + 2.
        int half = (width - 1) / 2;
        int step = 0;
        const bool dotted = pen->m_nStyle == PS_DOT || pen->m_nStyle == PS_DASH;
        // A wide pen's squares overlap: an inverting mode must reach each pixel once.
        const bool once = width > 1 && rop2 != R2_COPYPEN;
        QRegion covered;
        while (x != b.x() || y != b.y()) {
            // A dotted line draws every second step. A dashed one draws five steps and leaves out
            // three. The pattern counts steps along the line and starts afresh with each call, so
            // it does not run on round a corner.
            bool on = !dotted || (pen->m_nStyle == PS_DOT ? (step % 2 == 0) : (step % 8 < 5));
            if (on && once) {
                covered += QRect(x - half, y - half, width, width);
            } else if (on) {
                painter->fillRect(QRect(x - half, y - half, width, width), color);
            }
            ++step;
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        // Empty unless the squares were collected above. The region's rectangles do not overlap,
        // so an inverting pen changes each pixel once instead of turning it back where two squares
        // meet.
        for (const QRect& part : covered) {
            painter->fillRect(part, color);
        }
        SetMode(false);
    }

    // A rectangle of one opaque colour. On a plain surface (no clip, no transform, a copying
    // mode) its rows are written as the painter writes them: a map's frames are thousands of
    // such bands, and the painter's way to each costs far more than its pixels.
    void Fill(const QRect& r, const QColor& color) {
        if (!FillDirect(r, color)) {
            painter->fillRect(r, color);
        }
    }
    bool FillDirect(const QRect& r, const QColor& color) {
        // These are the conditions under which plain writes equal what the painter would do: an
        // opaque colour, no clip, no transform, full opacity. The image must also be detached,
        // because bits() on a shared image would make a copy and the writes would miss the memory
        // the painter draws on.
        if (!target || !r.isValid() || color.alpha() != 255 || painter->hasClipping() ||
            painter->opacity() != 1.0 || painter->transform().type() != QTransform::TxNone ||
            !target->isDetached()) {
            return false;
        }
        const QImage::Format format = target->format();
        const QPainter::CompositionMode mode = painter->compositionMode();
        // Both formats hold a pixel in 32 bits, and with an alpha of 255 the premultiplied value
        // equals the plain one, so one pixel value suits both. Raster operations need the old
        // pixel and go to the painter.
        if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
            (mode != QPainter::CompositionMode_SourceOver &&
             mode != QPainter::CompositionMode_Source)) {
            return false;
        }
        // The painter would cut the rectangle to the image; direct writes have to do it
        // themselves. A rectangle wholly outside counts as done, hence true.
        const QRect part = r & target->rect();
        if (part.isEmpty()) {
            return true;
        }
        const QRgb pixel = color.rgba();
        uchar* bits = target->bits();
        const qsizetype stride = target->bytesPerLine();
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(bits + y * stride) + part.left();
            std::fill_n(row, part.width(), pixel);
        }
        return true;
    }

    // The outline of a rectangle whose right and bottom edges are outside it.
    void Frame(QRect r) {
        if (!pen || pen->m_nStyle == PS_NULL || r.width() <= 0 || r.height() <= 0) {
            return;
        }
        int width = std::max(1, pen->m_nWidth);
        if (pen->m_nStyle == PS_INSIDEFRAME || width == 1) {
            // Fully inside: bands of the pen's width along each edge.
            SetMode(true);
            QColor color = ToQColor(pen->m_color);
            // A pen thicker than the rectangle is cut to its smaller side, so the bands do not
            // reach outside it.
            int w = std::min(width, std::min(r.width(), r.height()));
            if (rop2 == R2_COPYPEN) {
                Fill(QRect(r.left(), r.top(), r.width(), w), color);
                Fill(QRect(r.left(), r.bottom() - w + 1, r.width(), w), color);
                Fill(QRect(r.left(), r.top() + w, w, r.height() - 2 * w), color);
                Fill(QRect(r.right() - w + 1, r.top() + w, w, r.height() - 2 * w), color);
            } else {
                FillBand(r, w, color);
            }
            SetMode(false);
            return;
        }
        // A wide pen is centred on the outline.
        int half = width / 2;
        QRect outer =
            QRect(r.topLeft() - QPoint(half, half), r.size() + QSize(width - 1, width - 1));
        SetMode(true);
        FillBand(outer, width, ToQColor(pen->m_color));
        SetMode(false);
    }

    // The band of `width` pixels inside the edges of `outer`, as four rectangles that do not
    // overlap (a raster operation meets each pixel once); all of `outer` when nothing is left
    // inside.
    void FillBand(const QRect& outer, int width, const QColor& color) {
        // For a 10 by 10 outer and width 1, inner is 8 by 8. The top and bottom bands take the
        // full 10 pixels and the sides only the 8 rows between them, 36 pixels in all, so no
        // corner is met twice.
        const QRect inner = outer.adjusted(width, width, -width, -width);
        if (inner.isEmpty()) {
            Fill(outer, color);
            return;
        }
        Fill(QRect(outer.left(), outer.top(), outer.width(), width), color);
        Fill(QRect(outer.left(), inner.bottom() + 1, outer.width(), width), color);
        Fill(QRect(outer.left(), inner.top(), width, inner.height()), color);
        Fill(QRect(inner.right() + 1, inner.top(), width, inner.height()), color);
    }

    // With no font selected, Qt's default font is used for drawing and measuring alike.
    QFont Font() const { return font ? ToQFont(*font) : QFont(); }
    // A printer measures in its own device units.
    QFontMetrics Metrics(const QFont& f) const {
        return printer ? QFontMetrics(f, printer) : QFontMetrics(f);
    }

    QRect DeviceRect() const {
        if (target) {
            return QRect(QPoint(0, 0), target->size());
        }
        if (printer) {
            return QRect(0, 0, printer->width(), printer->height());
        }
        return QRect();
    }

    // The visible rectangle in logical coordinates: the clip's bounds cut to the device, then
    // shifted back by the viewport. With an origin of (5,5), a device box that starts at (0,0) is
    // reported from (-5,-5).
    QRect ClipBox() const {
        QRect all = DeviceRect();
        QRect box = clipped ? clip.boundingRect() & all : all;
        return box.translated(-viewport.x, -viewport.y);
    }
};

} // namespace mor::afx

using mor::afx::DCImpl;
using mor::afx::ToQColor;

// A new DC starts with stock objects selected, so it can draw before the caller selects any, and
// the first SelectObject has something to return. It has no surface yet.
CDC::CDC() : m_pImpl(std::make_unique<DCImpl>()) {
    m_pImpl->pen = static_cast<CPen*>(CGdiObject::FromStockIndex(BLACK_PEN));
    m_pImpl->brush = static_cast<CBrush*>(CGdiObject::FromStockIndex(WHITE_BRUSH));
    m_pImpl->font = static_cast<CFont*>(CGdiObject::FromStockIndex(SYSTEM_FONT));
}

CDC::~CDC() {
    // A document left open is closed first, while the painter that prints it still exists.
    if (m_pImpl->docOpen) {
        EndDoc();
    }
    m_pImpl->End();
}

// The DC passed in is not used. The new one has no surface until a bitmap is selected, so drawing
// on it fails before that, though text can already be measured.
BOOL CDC::CreateCompatibleDC(CDC*) {
    m_pImpl->End();
    m_pImpl->memory = true;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    m_pImpl->End();
    m_pImpl->bitmap = nullptr;
    return TRUE;
}

// Returns the pen in use before, for the caller to put back; null changes nothing and returns the
// current one. Only the pointer is kept and its colour and width are read at each drawing call, so
// the pen must outlive its selection. Brushes and fonts work the same way.
CPen* CDC::SelectObject(CPen* pPen) {
    CPen* old = m_pImpl->pen;
    if (pPen) {
        m_pImpl->pen = pPen;
    }
    return old;
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    CBrush* old = m_pImpl->brush;
    if (pBrush) {
        m_pImpl->brush = pBrush;
    }
    return old;
}

CFont* CDC::SelectObject(CFont* pFont) {
    CFont* old = m_pImpl->font;
    if (pFont) {
        m_pImpl->font = pFont;
    }
    return old;
}

// Unlike the other overloads, null here deselects: the painter on the bitmap is closed. On a DC
// that is not a memory DC nothing happens and null comes back. The first selection also returns
// null, so null alone does not tell failure.
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    CBitmap* old = m_pImpl->bitmap;
    if (!m_pImpl->memory) {
        return nullptr;
    }
    m_pImpl->bitmap = pBitmap;
    if (pBitmap) {
        // Opens a painter directly on the bitmap's own image, so drawing shows in the bitmap at
        // once. The image must not be replaced while it is selected. Any clip set for the former
        // bitmap is dropped.
        m_pImpl->BeginOnBitmap(*pBitmap->Data());
    } else {
        m_pImpl->End();
    }
    return old;
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    if (!pObject) {
        return nullptr;
    }
    // GetKind decides the cast, so the call reaches the overload for the object's real type; a
    // kind without an overload gives null and leaves the selection as it was.
    switch (pObject->GetKind()) {
    case CGdiObject::Kind::Pen:
        return SelectObject(static_cast<CPen*>(pObject));
    case CGdiObject::Kind::Brush:
        return SelectObject(static_cast<CBrush*>(pObject));
    case CGdiObject::Kind::Font:
        return SelectObject(static_cast<CFont*>(pObject));
    case CGdiObject::Kind::Bitmap:
        return SelectObject(static_cast<CBitmap*>(pObject));
    default:
        return nullptr;
    }
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    return SelectObject(CGdiObject::FromStockIndex(nIndex));
}

CPen* CDC::GetCurrentPen() const {
    return m_pImpl->pen;
}

CBrush* CDC::GetCurrentBrush() const {
    return m_pImpl->brush;
}

CFont* CDC::GetCurrentFont() const {
    return m_pImpl->font;
}

// Like the other attribute setters below, hands back the former value so that a caller can restore
// it. The value is stored unchecked and takes effect with the next drawing call.
COLORREF CDC::SetTextColor(COLORREF crColor) {
    return std::exchange(m_pImpl->textColor, crColor);
}

COLORREF CDC::GetTextColor() const {
    return m_pImpl->textColor;
}

COLORREF CDC::SetBkColor(COLORREF crColor) {
    return std::exchange(m_pImpl->bkColor, crColor);
}

COLORREF CDC::GetBkColor() const {
    return m_pImpl->bkColor;
}

int CDC::SetBkMode(int nBkMode) {
    return std::exchange(m_pImpl->bkMode, nBkMode);
}

int CDC::GetBkMode() const {
    return m_pImpl->bkMode;
}

UINT CDC::SetTextAlign(UINT nFlags) {
    return std::exchange(m_pImpl->textAlign, nFlags);
}

UINT CDC::GetTextAlign() const {
    return m_pImpl->textAlign;
}

int CDC::SetROP2(int nDrawMode) {
    return std::exchange(m_pImpl->rop2, nDrawMode);
}

// One logical unit is one device pixel here: the requested mode is ignored, and MM_TEXT is
// reported as the former one.
int CDC::SetMapMode(int) {
    return MM_TEXT;
}

// Moves the origin for later calls only. A clip already set is kept in device coordinates and does
// not move with it.
CPoint CDC::SetViewportOrg(int x, int y) {
    return std::exchange(m_pImpl->viewport, CPoint(x, y));
}

CPoint CDC::GetViewportOrg() const {
    return m_pImpl->viewport;
}

void CDC::LPtoDP(CRect* pRect) const {
    pRect->OffsetRect(m_pImpl->viewport.x, m_pImpl->viewport.y);
}

void CDC::DPtoLP(CRect* pRect) const {
    pRect->OffsetRect(-m_pImpl->viewport.x, -m_pImpl->viewport.y);
}

CPoint CDC::MoveTo(int x, int y) {
    return std::exchange(m_pImpl->position, CPoint(x, y));
}

BOOL CDC::LineTo(int x, int y) {
    DCImpl& d = *m_pImpl;
    // The current position moves even when there is no surface, so a run of LineTo calls keeps its
    // place.
    if (d.Ready()) {
        d.Line(d.Dev(d.position.x, d.position.y), d.Dev(x, y));
        d.touched = true;
    }
    d.position = CPoint(x, y);
    return TRUE;
}

CPoint CDC::GetCurrentPosition() const {
    return m_pImpl->position;
}

BOOL CDC::Polyline(const CPoint* points, int count) {
    if (!points || count < 2) {
        return FALSE;
    }
    // The current position is borrowed to draw the segments and then put back, so the caller's own
    // position is unaffected. As with LineTo, the last point itself is not drawn.
    CPoint saved = m_pImpl->position;
    MoveTo(points[0]);
    for (int i = 1; i < count; ++i) {
        LineTo(points[i]);
    }
    m_pImpl->position = saved;
    return TRUE;
}

BOOL CDC::Polygon(const CPoint* points, int count) {
    DCImpl& d = *m_pImpl;
    if (!points || count < 2 || !d.Ready()) {
        return FALSE;
    }
    QPolygon polygon;
    for (int i = 0; i < count; ++i) {
        polygon << d.Dev(points[i].x, points[i].y);
    }
    // The inside is painted without a Qt pen, and before the outline, so that the lines drawn next
    // lie on top of it.
    if (d.brush && !d.brush->m_bNull) {
        d.painter->setPen(Qt::NoPen);
        d.painter->setBrush(ToQColor(d.brush->m_color));
        d.painter->drawPolygon(polygon);
        d.painter->setBrush(Qt::NoBrush);
    }
    for (int i = 0; i < count; ++i) {
        // The modulo joins the last point to the first. A line omits its end point and the next
        // one starts there, so with a thin solid pen a corner is drawn once.
        d.Line(polygon[i], polygon[(i + 1) % count]);
    }
    d.touched = true;
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    DCImpl& d = *m_pImpl;
    if (!d.Ready()) {
        return FALSE;
    }
    // The corners may come in any order. The right and bottom edges are left out: from 10 to 20
    // gives a width of 10, columns 10 to 19.
    QRect r(d.Dev(std::min(x1, x2), std::min(y1, y2)), QSize(std::abs(x2 - x1), std::abs(y2 - y1)));
    if (d.brush && !d.brush->m_bNull) {
        d.Fill(r, ToQColor(d.brush->m_color));
    }
    d.Frame(r);
    d.touched = true;
    return TRUE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    DCImpl& d = *m_pImpl;
    if (!d.Ready()) {
        return FALSE;
    }
    // One less than the extent, because Qt's outline reaches one pixel beyond the size it is
    // given. From 10 to 20 the size is 9, and a thin pen ends on column 19, as Rectangle does.
    QRect r(d.Dev(std::min(x1, x2), std::min(y1, y2)),
            QSize(std::abs(x2 - x1) - 1, std::abs(y2 - y1) - 1));
    d.painter->setPen(d.pen && d.pen->m_nStyle != PS_NULL
                          ? QPen(ToQColor(d.pen->m_color), std::max(1, d.pen->m_nWidth))
                          : QPen(Qt::NoPen));
    d.painter->setBrush(d.brush && !d.brush->m_bNull ? QBrush(ToQColor(d.brush->m_color))
                                                     : QBrush(Qt::NoBrush));
    // The caller gives the full width and height of the corner ellipse, while Qt takes radii,
    // hence the halves: a corner of 8 by 6 becomes radii 4 and 3.
    d.painter->drawRoundedRect(r, x3 / 2.0, y3 / 2.0);
    d.painter->setPen(Qt::NoPen);
    d.painter->setBrush(Qt::NoBrush);
    d.touched = true;
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
    DCImpl& d = *m_pImpl;
    if (!d.Ready()) {
        return FALSE;
    }
    // Shortened by one for the same reason as in RoundRect: the outline adds a pixel on the right
    // and at the bottom.
    QRect r(d.Dev(std::min(x1, x2), std::min(y1, y2)),
            QSize(std::abs(x2 - x1) - 1, std::abs(y2 - y1) - 1));
    d.painter->setPen(d.pen && d.pen->m_nStyle != PS_NULL
                          ? QPen(ToQColor(d.pen->m_color), std::max(1, d.pen->m_nWidth))
                          : QPen(Qt::NoPen));
    d.painter->setBrush(d.brush && !d.brush->m_bNull ? QBrush(ToQColor(d.brush->m_color))
                                                     : QBrush(Qt::NoBrush));
    d.painter->drawEllipse(r);
    d.painter->setPen(Qt::NoPen);
    d.painter->setBrush(Qt::NoBrush);
    d.touched = true;
    return TRUE;
}

void CDC::FillRect(const CRect* pRect, CBrush* pBrush) {
    DCImpl& d = *m_pImpl;
    // A null brush paints nothing and does not mark the DC as touched. The brush selected into the
    // DC plays no part, and no outline is drawn.
    if (!d.Ready() || !pRect || !pBrush || pBrush->m_bNull) {
        return;
    }
    d.painter->fillRect(
        QRect(d.Dev(pRect->left, pRect->top), QSize(pRect->Width(), pRect->Height())),
        ToQColor(pBrush->m_color));
    d.touched = true;
}

void CDC::FillSolidRect(const CRect* pRect, COLORREF color) {
    if (pRect) {
        FillSolidRect(pRect->left, pRect->top, pRect->Width(), pRect->Height(), color);
    }
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    DCImpl& d = *m_pImpl;
    if (!d.Ready()) {
        return;
    }
    // The background colour of the DC is left as it was.
    d.painter->fillRect(QRect(d.Dev(x, y), QSize(cx, cy)), ToQColor(color));
    d.touched = true;
}

void CDC::FrameRect(const CRect* pRect, CBrush* pBrush) {
    DCImpl& d = *m_pImpl;
    if (!d.Ready() || !pRect || !pBrush || pBrush->m_bNull || pRect->IsRectEmpty()) {
        return;
    }
    QRect r(d.Dev(pRect->left, pRect->top), QSize(pRect->Width(), pRect->Height()));
    // The frame is one pixel wide, lies inside the rectangle and takes the brush's colour; the
    // selected pen is not used.
    d.FillBand(r, 1, ToQColor(pBrush->m_color));
    d.touched = true;
}

void CDC::InvertRect(const CRect* pRect) {
    DCImpl& d = *m_pImpl;
    if (!d.Ready() || !pRect) {
        return;
    }
    // This operation looks only at the pixels already there, so the black passed below has no
    // effect on the result. Inverting the same rectangle twice restores its colours. The mode is
    // put back afterwards because the other methods expect plain painting.
    d.painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    d.painter->fillRect(
        QRect(d.Dev(pRect->left, pRect->top), QSize(pRect->Width(), pRect->Height())), Qt::black);
    d.painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    d.touched = true;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) {
    DCImpl& d = *m_pImpl;
    if (!d.Ready()) {
        return CLR_INVALID;
    }
    QPoint p = d.Dev(x, y);
    d.Plot(p.x(), p.y(), ToQColor(crColor));
    d.touched = true;
    // The colour asked for is returned even when the point lies outside the image or the clip, so
    // the result does not prove that a pixel changed.
    return crColor;
}

COLORREF CDC::GetPixel(int x, int y) const {
    DCImpl& d = *m_pImpl;
    // Reads the image itself, not the painter, so a printer DC, which has no image, gives
    // CLR_INVALID.
    if (!d.target) {
        return CLR_INVALID;
    }
    QPoint p = d.Dev(x, y);
    // The bounds are tested on the picture's coordinates before Stored turns the row, so the pixel
    // read below is inside the image.
    if (!d.target->rect().contains(p) || (d.clipped && !d.clip.contains(p))) {
        return CLR_INVALID;
    }
    return mor::afx::FromQColor(QColor(d.target->pixel(d.Stored(p))));
}

BOOL CDC::TextOut(int x, int y, const std::string& text) {
    DCImpl& d = *m_pImpl;
    if (!d.Ready()) {
        return FALSE;
    }
    QFont font = d.Font();
    QFontMetrics metrics = d.Metrics(font);
    QString qtext = mor::afx::ToQt(text);
    int width = metrics.horizontalAdvance(qtext);
    QPoint origin = d.Dev(x, y);
    // In this mode x and y are ignored: the text starts at the current position, which is moved on
    // by the text's width at the end, so that successive calls continue one line.
    if (d.textAlign & TA_UPDATECP) {
        origin = d.Dev(d.position.x, d.position.y);
    }
    int left = origin.x();
    // The centre flag includes the bit of the right flag, so it is compared whole and tested
    // first; otherwise centred text would be taken for right-aligned. A width of 41 moves the
    // start left by 20. Baseline and bottom are told apart in the same way below.
    if ((d.textAlign & TA_CENTER) == TA_CENTER) {
        left -= width / 2;
    } else if (d.textAlign & TA_RIGHT) {
        left -= width;
    }
    int top = origin.y();
    if ((d.textAlign & TA_BASELINE) == TA_BASELINE) {
        // From here top is the upper edge of the text box whatever the alignment. With baseline
        // alignment the ascent taken off here is added again at drawText, which expects a
        // baseline, so the text sits exactly on y.
        top -= metrics.ascent();
    } else if (d.textAlign & TA_BOTTOM) {
        top -= metrics.height();
    }
    QRect box(left, top, width, metrics.height());
    if (d.bkMode == OPAQUE) {
        d.painter->fillRect(box, ToQColor(d.bkColor));
    }
    d.painter->setFont(font);
    d.painter->setPen(ToQColor(d.textColor));
    d.painter->drawText(QPoint(left, top + metrics.ascent()), qtext);
    d.painter->setPen(Qt::NoPen);
    if (d.textAlign & TA_UPDATECP) {
        d.position.x += width;
    }
    d.touched = true;
    return TRUE;
}

int CDC::DrawText(const std::string& text, CRect* pRect, UINT nFormat) {
    DCImpl& d = *m_pImpl;
    if (!pRect) {
        return 0;
    }
    QFont font = d.Font();
    QFontMetrics metrics = d.Metrics(font);
    QString qtext = mor::afx::ToQt(text);
    int flags = 0;
    flags |= (nFormat & DT_CENTER)  ? Qt::AlignHCenter
             : (nFormat & DT_RIGHT) ? Qt::AlignRight
                                    : Qt::AlignLeft;
    // Vertical centring and bottom alignment are honoured for a single line only; text of several
    // lines starts at the top.
    if (nFormat & DT_SINGLELINE) {
        flags |= (nFormat & DT_VCENTER)  ? Qt::AlignVCenter
                 : (nFormat & DT_BOTTOM) ? Qt::AlignBottom
                                         : Qt::AlignTop;
        flags |= Qt::TextSingleLine;
    } else {
        flags |= Qt::AlignTop;
    }
    if (nFormat & DT_WORDBREAK) {
        flags |= Qt::TextWordWrap;
    }
    if (nFormat & DT_EXPANDTABS) {
        flags |= Qt::TextExpandTabs;
    }
    QRect r(d.Dev(pRect->left, pRect->top), QSize(pRect->Width(), pRect->Height()));
    // Measures without drawing, so it works on a DC with no surface. Left and top stay, right and
    // bottom are set to fit the text. With word breaks the given width is kept and the height is
    // left open; otherwise both are open, 100000 standing for no limit.
    if (nFormat & DT_CALCRECT) {
        QRect bound = metrics.boundingRect(
            (nFormat & DT_WORDBREAK) ? QRect(r.topLeft(), QSize(r.width(), 100000))
                                     : QRect(r.topLeft(), QSize(100000, 100000)),
            flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom),
            qtext);
        pRect->right = pRect->left + bound.width();
        pRect->bottom = pRect->top + bound.height();
        return bound.height();
    }
    if (!d.Ready()) {
        return 0;
    }
    QRect used = metrics.boundingRect(r, flags, qtext);
    if (d.bkMode == OPAQUE) {
        // The background is painted behind the text's bounds, not the whole rectangle, and never
        // outside the rectangle even when DT_NOCLIP lets the text run over.
        d.painter->fillRect(used & r, ToQColor(d.bkColor));
    }
    d.painter->save();
    if (!(nFormat & DT_NOCLIP)) {
        // The clip is narrowed, not replaced, so text stays inside the region being painted. The
        // save and restore around it keep this clip, the font and the pen from reaching later
        // calls.
        d.painter->setClipRect(r, Qt::IntersectClip);
    }
    d.painter->setFont(font);
    d.painter->setPen(ToQColor(d.textColor));
    d.painter->drawText(r, flags, qtext);
    d.painter->restore();
    d.touched = true;
    return used.height();
}

CSize CDC::GetTextExtent(const std::string& text) const {
    // Needs no surface. The height is that of the font, not of the letters, so an empty text still
    // has a height while its width is 0.
    QFontMetrics metrics = m_pImpl->Metrics(m_pImpl->Font());
    return CSize(metrics.horizontalAdvance(mor::afx::ToQt(text)), metrics.height());
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* pMetrics) const {
    if (!pMetrics) {
        return FALSE;
    }
    // Two sources of figures: the display's own for the stock system fonts on anything but a
    // printer, and Qt's measurements for the rest.
    CFont* font = m_pImpl->font;
    if (font && font->IsStock() && !m_pImpl->printer &&
        (font->StockIndex() == SYSTEM_FONT || font->StockIndex() == DEVICE_DEFAULT_FONT)) {
        // The system font is what the display reports, so start-up checks can be tested.
        mor::afx::DisplayInfo info = mor::afx::CurrentDisplay();
        QFontMetrics metrics(m_pImpl->Font());
        pMetrics->tmHeight = info.systemFontHeight;
        pMetrics->tmAveCharWidth = info.systemFontWidth;
        // The ascent is held to the reported height and the descent is what remains, so the two
        // always add up to tmHeight: a height of 16 with a measured ascent of 13 gives a descent
        // of 3.
        pMetrics->tmAscent = std::min<LONG>(metrics.ascent(), info.systemFontHeight);
        pMetrics->tmDescent = info.systemFontHeight - pMetrics->tmAscent;
        pMetrics->tmMaxCharWidth = metrics.maxWidth();
        pMetrics->tmWeight = FW_BOLD;
        return TRUE;
    }
    QFontMetrics metrics = m_pImpl->Metrics(m_pImpl->Font());
    pMetrics->tmHeight = metrics.height();
    pMetrics->tmAscent = metrics.ascent();
    pMetrics->tmDescent = metrics.descent();
    pMetrics->tmInternalLeading =
        std::max(0, metrics.height() - metrics.ascent() - metrics.descent());
    pMetrics->tmExternalLeading = metrics.leading();
    pMetrics->tmAveCharWidth = metrics.averageCharWidth();
    pMetrics->tmMaxCharWidth = metrics.maxWidth();
    pMetrics->tmWeight = font ? font->m_logFont.lfWeight : FW_NORMAL;
    return TRUE;
}

int CDC::IntersectClipRect(const CRect& rect) {
    DCImpl& d = *m_pImpl;
    if (!d.Ready()) {
        return RGN_ERROR;
    }
    // The rectangle comes in logical coordinates and is stored in device ones, so a later change
    // of the viewport does not move the clip.
    const QRect device = mor::afx::ToQRect(rect).translated(d.viewport.x, d.viewport.y);
    // A DC sharing a window's painter starts from the clip of the paint it shares.
    const QRegion before = d.clipped                  ? d.clip
                           : d.painter->hasClipping() ? d.painter->clipRegion()
                                                      : QRegion(d.DeviceRect());
    // Repeated calls can only make the clip smaller. It lasts until the drawing on this surface
    // ends; for a shared painter, the restore in End then brings back the clip it had before.
    d.clip = before.intersected(device);
    d.clipped = true;
    // The painter's own coordinates are the device's (a bottom-up section turns them itself).
    d.painter->setClipRegion(d.clip);
    if (d.clip.isEmpty()) {
        return NULLREGION;
    }
    return d.clip.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CDC::GetClipBox(CRect* pRect) const {
    QRect box = m_pImpl->ClipBox();
    *pRect = mor::afx::FromQRect(box);
    return box.isEmpty() ? 1 : 2;
}

namespace {

QImage SourceImage(CDC* src, const QRect& r) {
    mor::afx::DCImpl& s = src->Impl();
    if (!s.target) {
        return QImage();
    }
    // The source has its own viewport, separate from that of the destination. The copy is
    // independent of the source image, so mirroring and inverting it do no harm, and a DC may be
    // blitted onto itself.
    QRect dev = r.translated(s.viewport.x, s.viewport.y);
    return s.PictureCopy(dev).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The source DC's picture when a blit may read `r` from it where it lies: the rectangle is
// inside it, it is not the picture being drawn on, it is stored top-down, and it is in a form
// drawn without converting.
const QImage* DrawableInPlace(CDC* src, const QRect& r, const mor::afx::DCImpl& dest) {
    const mor::afx::DCImpl& s = src->Impl();
    // A bottom-up section stores its rows the other way up: it is read through PictureCopy.
    if (!s.target || s.flipped || s.target == dest.target || r.isEmpty()) {
        return nullptr;
    }
    const QImage::Format format = s.target->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) {
        return nullptr;
    }
    const QRect dev = r.translated(s.viewport.x, s.viewport.y);
    // A rectangle that reaches outside the source is refused and goes through SourceImage instead.
    return s.target->rect().contains(dev) ? s.target : nullptr;
}

// A plain copy at the same size from a 32-bit picture into a 32-bit one that is stored top
// down, its painter neither turned nor scaled: the rows are copied where they lie, a bottom-up
// section's turned as they go, where a blit through the painter would copy the section the
// right way up, convert it and blend it. What the clip leaves out is not touched. False when
// the copy is not such a one.
bool CopyRowsAtSameSize(mor::afx::DCImpl& d, const QRect& dest, CDC* src, QPoint from) {
    const mor::afx::DCImpl& s = src->Impl();
    QImage* target = d.target;
    // Besides equal formats this wants two different images, since memcpy may not work on
    // overlapping memory, and a detached target, since otherwise bits() below would move the
    // writes to a copy.
    if (!s.target || !target || s.target == target || d.flipped ||
        s.target->format() != QImage::Format_RGB32 || target->format() != QImage::Format_RGB32 ||
        !target->isDetached() || d.painter->transform().type() != QTransform::TxNone) {
        return false;
    }
    from += QPoint(s.viewport.x, s.viewport.y);
    const QRect whole(from, dest.size());
    // The whole source rectangle must lie inside the picture: the loop below reads its rows
    // without checking them.
    if (!s.target->rect().contains(whole)) {
        return false;
    }
    // The part to write is cut to the target and the clip together. With no transform on the
    // painter, its clip is in the same coordinates as the image.
    const QRegion area = d.painter->hasClipping()
                             ? d.painter->clipRegion().intersected(dest & target->rect())
                             : QRegion(dest & target->rect());
    uchar* const bits = target->bits(); // detached: the painter's memory, not a copy
    const qsizetype stride = target->bytesPerLine();
    for (const QRect& part : area) {
        // Carries the cut over to the source. If dest starts at x = -5 and the visible part at 0,
        // reading starts 5 columns after from.x().
        const int left = from.x() + part.x() - dest.x();
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const int pictureRow = from.y() + y - dest.y();
            // A bottom-up source of 100 rows keeps picture row 0 in stored row 99. Pixels are 4
            // bytes in this format, hence the factors below.
            const int stored = s.flipped ? s.target->height() - 1 - pictureRow : pictureRow;
            std::memcpy(bits + y * stride + part.x() * 4,
                        s.target->constScanLine(stored) + left * 4, size_t(part.width()) * 4);
        }
    }
    return true;
}

// Operation codes without a case of their own are treated as a plain copy. NOTSRCCOPY is one of
// them: its caller has inverted the source beforehand.
QPainter::CompositionMode BlitMode(DWORD rop) {
    switch (rop) {
    case SRCINVERT:
        return QPainter::RasterOp_SourceXorDestination;
    case SRCAND:
        return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT:
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return QPainter::CompositionMode_Source;
    }
}

} // namespace

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 DWORD dwRop) {
    // With equal extents on both sides nothing is scaled, so a plain copy can take the quick row
    // path there.
    return StretchBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, nWidth, nHeight, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                     int nSrcWidth, int nSrcHeight, DWORD dwRop) {
    DCImpl& d = *m_pImpl;
    // A negative extent runs the rectangle the other way from its corner; where the source's
    // and the destination's signs differ, the picture is mirrored along that axis.
    bool mirrorX = false;
    bool mirrorY = false;
    // With x = 10 and a width of -4 the rectangle becomes x = 6, width 4, and the mirror flag is
    // turned. A negative source width turns it back, so two negative extents cancel out. This must
    // come before the rectangles are built.
    const auto normalise = [](int& at, int& extent, bool& mirror) {
        if (extent < 0) {
            at += extent;
            extent = -extent;
            mirror = !mirror;
        }
    };
    normalise(x, nWidth, mirrorX);
    normalise(y, nHeight, mirrorY);
    normalise(xSrc, nSrcWidth, mirrorX);
    normalise(ySrc, nSrcHeight, mirrorY);
    if (!d.Ready() || nWidth == 0 || nHeight == 0) {
        return FALSE;
    }
    QRect dest(d.Dev(x, y), QSize(nWidth, nHeight));
    QPainter& p = *d.painter;
    // The first four operations use no source, so pSrcDC may be null for them. The rest fall to
    // the default case, which tries the cheapest way of copying first and a converted copy last.
    switch (dwRop) {
    case DSTINVERT:
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(dest, Qt::black);
        break;
    case BLACKNESS:
        p.fillRect(dest, Qt::black);
        break;
    case WHITENESS:
        p.fillRect(dest, Qt::white);
        break;
    case PATCOPY:
        // A null brush leaves the pixels alone, yet the call still succeeds.
        if (d.brush && !d.brush->m_bNull) {
            p.fillRect(dest, ToQColor(d.brush->m_color));
        }
        break;
    default: {
        if (!pSrcDC) {
            return FALSE;
        }
        const QRect from(xSrc, ySrc, nSrcWidth, nSrcHeight);
        // Tried only for an unmirrored copy at the same size. A false result means that nothing
        // was written, so the general ways below can start afresh.
        if (dwRop == SRCCOPY && !mirrorX && !mirrorY && dest.size() == from.size() &&
            CopyRowsAtSameSize(d, dest, pSrcDC, from.topLeft())) {
            break;
        }
        // Inverting and mirroring need a copy they can change, so those blits skip this way.
        if (const QImage* whole = DrawableInPlace(pSrcDC, from, d);
            whole && dwRop != NOTSRCCOPY && !mirrorX && !mirrorY) {
            // Drawn straight from the source's picture: no copy of it for each blit.
            p.setCompositionMode(BlitMode(dwRop));
            p.drawImage(
                QRectF(dest), *whole,
                QRectF(from.translated(pSrcDC->Impl().viewport.x, pSrcDC->Impl().viewport.y)));
            break;
        }
        QImage source = SourceImage(pSrcDC, from);
        if (source.isNull()) {
            return FALSE;
        }
        if (mirrorX || mirrorY) {
            source = source.mirrored(mirrorX, mirrorY);
        }
        if (dwRop == NOTSRCCOPY) {
            source.invertPixels();
        }
        p.setCompositionMode(BlitMode(dwRop));
        // Scales the copy to the destination when the two sizes differ.
        p.drawImage(dest, source);
        break;
    }
    }
    // The other methods count on plain painting. The early returns above happen before the mode is
    // changed, so they need no reset.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    d.touched = true;
    return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) {
    return DrawImage(x, y, hIcon);
}

BOOL CDC::DrawImage(int x, int y, HBITMAP hBitmap) {
    DCImpl& d = *m_pImpl;
    // A picture that fails this test draws nothing and leaves the DC untouched. No scaling is
    // done: the picture keeps its own size.
    if (!d.Ready() || !hBitmap || hBitmap->image.isNull()) {
        return FALSE;
    }
    d.painter->drawImage(d.Dev(x, y), hBitmap->image);
    d.touched = true;
    return TRUE;
}

// True while there is an open surface whose rows lie top-down in plain 32-bit pixels; a printer or
// a bottom-up bitmap gives false.
bool CDC::DrawsLikeBitmap() const {
    const DCImpl& d = *m_pImpl;
    return d.Ready() && d.target != nullptr && !d.flipped && !d.printer &&
           d.target->format() == QImage::Format_RGB32;
}

int CDC::GetDeviceCaps(int nIndex) const {
    // A printer answers for its own page and resolution, with the sheet's full size under the
    // PHYSICAL indexes. Any other DC, a memory DC with a bitmap included, reports the display and
    // not its own surface. An index not listed gives 0.
    if (QPrinter* printer = m_pImpl->printer) {
        switch (nIndex) {
        case HORZRES:
            return printer->width();
        case VERTRES:
            return printer->height();
        case PHYSICALWIDTH:
            return static_cast<int>(
                printer->pageLayout().fullRectPixels(printer->resolution()).width());
        case PHYSICALHEIGHT:
            return static_cast<int>(
                printer->pageLayout().fullRectPixels(printer->resolution()).height());
        case BITSPIXEL:
            return 24;
        case PLANES:
            return 1;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return printer->resolution();
        default:
            return 0;
        }
    }
    mor::afx::DisplayInfo info = mor::afx::CurrentDisplay();
    switch (nIndex) {
    case HORZRES:
        return info.screenWidth;
    case VERTRES:
        return info.screenHeight;
    case BITSPIXEL:
        return info.bitsPerPixel;
    case PLANES:
        return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return info.logPixelsY;
    default:
        return 0;
    }
}

BOOL CDC::IsPrinting() const {
    return m_pImpl->printer ? TRUE : FALSE;
}

int CDC::StartDoc(const std::string& docName) {
    DCImpl& d = *m_pImpl;
    // Needs a printer set by AttachPrinter, and allows one document at a time.
    if (!d.printer || d.docOpen) {
        return SP_ERROR;
    }
    d.printer->setDocName(mor::afx::ToQt(docName));
    // The printer's painter lives as long as the document. No image stands behind it, so target
    // stays null and fills take the painter's way instead of writing rows.
    d.ownPainter = std::make_unique<QPainter>();
    if (!d.ownPainter->begin(d.printer)) {
        d.ownPainter.reset();
        return SP_ERROR;
    }
    d.painter = d.ownPainter.get();
    d.painter->setRenderHint(QPainter::Antialiasing, false);
    d.docOpen = true;
    d.pagesStarted = 0;
    return 1;
}

int CDC::StartPage() {
    DCImpl& d = *m_pImpl;
    if (!d.docOpen) {
        return SP_ERROR;
    }
    // The first page comes with the document; each later one is asked for.
    if (d.pagesStarted > 0 && !d.printer->newPage()) {
        return SP_ERROR;
    }
    ++d.pagesStarted;
    // A page starts at its own corner, so a viewport set for the former page has to be set again.
    d.viewport = CPoint(0, 0);
    return 1;
}

// Does no work on the page: the break is made by the next StartPage, so no blank sheet follows the
// last page.
int CDC::EndPage() {
    return m_pImpl->docOpen ? 1 : SP_ERROR;
}

int CDC::EndDoc() {
    DCImpl& d = *m_pImpl;
    if (!d.docOpen) {
        return SP_ERROR;
    }
    // Cleared before the painter is ended, so even a failed end leaves the document closed and a
    // new one can be started.
    d.docOpen = false;
    bool ended = d.ownPainter->end();
    d.ownPainter.reset();
    d.painter = nullptr;
    return ended ? 1 : SP_ERROR;
}

int CDC::AbortDoc() {
    DCImpl& d = *m_pImpl;
    if (!d.docOpen) {
        return SP_ERROR;
    }
    // The job is cancelled first; EndDoc then releases the painter and resets the state as for a
    // finished document.
    d.printer->abort();
    return EndDoc() == SP_ERROR ? SP_ERROR : 1;
}

namespace mor::afx {

// Makes dc a printer DC, closing any drawing open on another surface. The printer stays the
// caller's and must outlive its use by dc; drawing becomes possible after StartDoc.
void AttachPrinter(CDC& dc, QPrinter* printer) {
    DCImpl& d = dc.Impl();
    d.End();
    d.printer = printer;
}

} // namespace mor::afx

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd) {
    mor::afx::WndImpl& im = pWnd->Impl();
    QImage* backing = mor::afx::BackingImage(pWnd);
    // Set before drawing begins, because End uses it to find the window's record of the active
    // painter. It also means that the window must outlive the DC.
    m_pImpl->wnd = pWnd;
    if (!backing) {
        return;
    }
    // During a paint the drawing is limited to the region to be repainted. Outside one, the DC
    // covers the whole backing image and nothing is erased.
    if (im.m_inPaint) {
        m_pImpl->BeginOnWindow(pWnd, backing, &im.m_paintRegion);
        m_ps.rcPaint = mor::afx::FromQRect(im.m_paintRegion.boundingRect());
        if (im.m_erasePending) {
            // Cleared before the message is sent, so a DC made by the erase handler does not ask
            // for the background again. The handler gets this DC and so draws with the same clip.
            im.m_erasePending = false;
            m_ps.fErase = TRUE;
            pWnd->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(static_cast<CDC*>(this)));
        }
    } else {
        m_pImpl->BeginOnWindow(pWnd, backing, nullptr);
        m_ps.rcPaint = mor::afx::FromQRect(backing->rect());
    }
}

CPaintDC::~CPaintDC() {
    bool inPaint = m_pWnd->Impl().m_inPaint;
    // Ends the painter before the change is shown, so the image is complete by then. Inside a
    // paint no change is reported from here.
    m_pImpl->End();
    if (!inPaint && m_pImpl->touched) {
        mor::afx::ShowBackingChange(m_pWnd, QRect());
    }
}

CClientDC::CClientDC(CWnd* pWnd) : m_pWnd(pWnd) {
    m_pImpl->wnd = pWnd;
    if (QImage* backing = mor::afx::BackingImage(pWnd)) {
        mor::afx::WndImpl& im = pWnd->Impl();
        // Made during a paint, this DC keeps to the paint region as well, or shares the painter of
        // the paint's own DC when that is still open.
        m_pImpl->BeginOnWindow(pWnd, backing, im.m_inPaint ? &im.m_paintRegion : nullptr);
    }
}

CClientDC::~CClientDC() {
    m_pImpl->End();
    // The change is reported only if something was drawn, so a DC made just to measure text causes
    // no update.
    if (m_pImpl->touched && m_pWnd) {
        mor::afx::ShowBackingChange(m_pWnd, QRect());
    }
}
