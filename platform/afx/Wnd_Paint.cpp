// Painting: a window keeps its picture; invalid parts are repainted by OnPaint on the next
// paint pass, and drawing outside a pass stays until then.

#include "platform/afx/Wnd.h"

#include "platform/afx/PaintScope.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Check.h"

#include <QPainter>
#include <QScreen>

using namespace mor::afx;

namespace mor::afx {

// Keeps the stored picture at the client's size. After a resize the old picture stays at the top
// left and new space gets the background: going from 100x80 to 120x80 fills 20 columns. The whole
// area then becomes invalid, since its content may depend on the size.
void EnsureBacking(CWnd* wnd) {
    WndImpl& im = wnd->Impl();
    QWidget* client = im.m_client;
    if (!client) {
        return;
    }
    // An image with no width or height is null and can't be painted on, hence at least 1x1.
    QSize size = client->size().expandedTo(QSize(1, 1));
    if (im.m_backing.size() == size) {
        return;
    }
    QImage fresh(size, QImage::Format_RGB32);
    fresh.fill(ToQColor(im.m_background));
    if (!im.m_backing.isNull()) {
        QPainter p(&fresh);
        p.drawImage(0, 0, im.m_backing);
    }
    im.m_backing = fresh;
    QRect all(QPoint(0, 0), size);
    im.m_invalid += all;
    im.m_erase += all;
}

void RunPaint(CWnd* wnd) {
    WndImpl& im = wnd->Impl();
    EnsureBacking(wnd);
    im.m_paintRegion = im.m_invalid & QRect(QPoint(0, 0), im.m_backing.size());
    // Erasing is due only where an erase request overlaps the invalid area.
    im.m_erasePending = !(im.m_erase & im.m_invalid).isEmpty();
    // Cleared before the handler runs, so whatever OnPaint invalidates is kept for the next pass.
    im.m_invalid = QRegion();
    im.m_erase = QRegion();
    im.m_inPaint = true;
    // The handler may delete the window object and im with it. This copy of the flag outlives both
    // and tells whether the state below may still be touched.
    std::shared_ptr<bool> alive = im.m_alive;
    {
        const PaintScope painting;
        im.Dispatch(WM_PAINT, 0, 0);
    }
    if (*alive) {
        im.m_inPaint = false;
        im.m_erasePending = false;
        im.m_paintRegion = QRegion();
    }
}

QImage RenderClient(CWnd* wnd) {
    if (!wnd || !ClientWidget(wnd)) {
        return QImage();
    }
    EnsureBacking(wnd);
    if (!wnd->Impl().m_invalid.isEmpty()) {
        RunPaint(wnd);
    }
    // A deep copy, so later drawing doesn't change the caller's picture.
    return wnd->Impl().m_backing.copy();
}

// Hands out the live picture, not a copy. Writing to it schedules no repaint; ShowBackingChange
// does that.
QImage* BackingImage(CWnd* wnd) {
    if (!wnd || !ClientWidget(wnd)) {
        return nullptr;
    }
    EnsureBacking(wnd);
    return &wnd->Impl().m_backing;
}

// A null rectangle means the whole client area. The invalid region is left alone, so this shows
// the stored picture without asking for OnPaint.
void ShowBackingChange(CWnd* wnd, const QRect& rect) {
    if (QWidget* client = ClientWidget(wnd)) {
        if (rect.isNull()) {
            client->update();
        } else {
            client->update(rect);
        }
    }
}

} // namespace mor::afx

void CWnd::Invalidate(BOOL bErase) {
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(const CRect* pRect, BOOL bErase) {
    MOR_CHECK_GUI_THREAD(return );
    WndImpl& im = *m_pImpl;
    QWidget* c = im.m_client;
    if (!c) {
        return;
    }
    QRect r = pRect ? ToQRect(*pRect).normalized() : QRect(QPoint(0, 0), c->size());
    // In a 200x100 client, a rectangle from (-10, 20) to (50, 60) is cut to start at x = 0. One
    // wholly outside ends up empty and is ignored.
    r &= QRect(QPoint(0, 0), c->size());
    if (r.isEmpty()) {
        return;
    }
    im.m_invalid += r;
    // Requests add up: a later call without bErase doesn't withdraw an earlier erase.
    if (bErase) {
        im.m_erase += r;
    }
    c->update(r);
}

void CWnd::ValidateRect(const CRect* pRect) {
    MOR_CHECK_GUI_THREAD(return );
    WndImpl& im = *m_pImpl;
    if (!pRect) {
        im.m_invalid = QRegion();
        im.m_erase = QRegion();
        return;
    }
    im.m_invalid -= ToQRect(*pRect);
    im.m_erase -= ToQRect(*pRect);
}

void CWnd::UpdateWindow() {
    MOR_CHECK_GUI_THREAD(return );
    if (!m_pImpl->m_invalid.isEmpty() && m_pImpl->m_client) {
        // Taken first because RunPaint empties the region.
        QRect r = m_pImpl->m_invalid.boundingRect();
        RunPaint(this);
        if (m_pImpl->m_client) {
            m_pImpl->m_client->update(r);
        }
    }
}

BOOL CWnd::SaveScreenshot(const std::string& path) const {
    MOR_CHECK_GUI_THREAD(return FALSE);
    QWidget* window = m_pImpl->m_window;
    if (!window) {
        return FALSE;
    }
    std::vector<QWidget*> owned;
    // The picture covers the window and its visible owned windows. With the window at (100, 100)
    // and a pop-up at (80, 150), the area starts at (80, 100), so they are drawn at (20, 0) and
    // (0, 50).
    QRect area = window->geometry();
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child->isVisible()) {
            owned.push_back(child);
            area |= child->geometry();
        }
    }
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    // What the screen shows of each window: its flushed picture when the platform keeps one,
    // else the window drawn afresh.
    auto shown = [](QWidget* w) {
        QPixmap pixmap;
        if (QScreen* screen = w->screen(); screen && w->windowHandle()) {
            pixmap = screen->grabWindow(w->winId());
        }
        // A grabbed picture can differ in size from the widget, as on a scaled display, and would
        // not fit the layout.
        return pixmap.isNull() || pixmap.size() != w->size() ? w->grab() : pixmap;
    };
    painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), shown(window));
    for (QWidget* child : owned) {
        painter.drawPixmap(child->geometry().topLeft() - area.topLeft(), shown(child));
    }
    painter.end();
    return picture.save(QString::fromStdString(path), "PNG") ? TRUE : FALSE;
}

BOOL CWnd::GetUpdateRect(CRect* pRect, BOOL) const {
    MOR_CHECK_GUI_THREAD(return FALSE);
    // One box around all invalid parts, so it can include valid areas between them.
    QRect r = m_pImpl->m_invalid.boundingRect();
    if (pRect) {
        *pRect = FromQRect(r);
    }
    return r.isEmpty() ? FALSE : TRUE;
}
