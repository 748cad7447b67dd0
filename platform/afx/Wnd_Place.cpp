// A window's state and place on the screen, focus and mouse capture.

#include "platform/afx/Wnd.h"

#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Check.h"

#include <QApplication>

using namespace mor::afx;

// State and place.

BOOL CWnd::ShowWindow(int nCmdShow) {
    MOR_CHECK_GUI_THREAD(return FALSE);
    QWidget* w = m_pImpl->m_window;
    if (!w) {
        return FALSE;
    }
    // Taken before the switch because both the WM_SHOWWINDOW test and the return value need the
    // old state.
    BOOL wasVisible = w->isVisible() ? TRUE : FALSE;
    switch (nCmdShow) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        w->showMinimized();
        break;
    case SW_RESTORE:
        w->showNormal();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        // The attribute is set for this one show() only; left on, later shows of the same widget
        // would not activate it either.
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default:
        w->show();
        // Only a top-level window is raised. A child that is shown keeps its place among its
        // siblings.
        if (w->isWindow()) {
            RaiseWidget(w);
        }
        break;
    }
    // As on Windows, the window hears of a change of its own visibility.
    const BOOL nowVisible = w->isVisible() ? TRUE : FALSE;
    // Qt counts a minimized window as visible, so minimizing or restoring a window already shown
    // sends nothing here.
    if (nowVisible != wasVisible) {
        SendMessage(WM_SHOWWINDOW, nowVisible, 0);
    }
    return wasVisible;
}

// Qt's isVisible() also asks the ancestors: a child under a hidden parent is not visible, while a
// covered or minimized window is.
BOOL CWnd::IsWindowVisible() const {
    MOR_CHECK_GUI_THREAD(return FALSE);
    QWidget* w = m_pImpl->m_window;
    return w && w->isVisible() ? TRUE : FALSE;
}

// Answers whether the window was disabled before the call: enabling a disabled window gives TRUE,
// disabling an enabled one gives FALSE.
BOOL CWnd::EnableWindow(BOOL bEnable) {
    MOR_CHECK_GUI_THREAD(return FALSE);
    QWidget* w = m_pImpl->m_window;
    if (!w) {
        return FALSE;
    }
    BOOL wasDisabled = w->isEnabled() ? FALSE : TRUE;
    if (!bEnable && !wasDisabled) {
        // A window disabled ends the modes it is in first: the menu it tracks closes.
        std::shared_ptr<bool> alive = m_pImpl->m_alive;
        SendMessage(WM_CANCELMODE);
        // The WM_CANCELMODE handler may destroy the window or this very object. The shared flag
        // outlives the WndImpl, whose destructor clears it, so it must be tested before m_pImpl is
        // touched.
        if (!*alive || !m_pImpl->m_window) {
            return FALSE;
        }
        // Read again, as the handler may have left another widget in place of the one fetched
        // above.
        w = m_pImpl->m_window;
    }
    w->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    MOR_CHECK_GUI_THREAD(return FALSE);
    QWidget* w = m_pImpl->m_window;
    return w && w->isEnabled() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
    MOR_CHECK_GUI_THREAD(return FALSE);
    QWidget* w = m_pImpl->m_window;
    return w && w->isMinimized() ? TRUE : FALSE;
}

BOOL CWnd::IsZoomed() const {
    MOR_CHECK_GUI_THREAD(return FALSE);
    QWidget* w = m_pImpl->m_window;
    return w && w->isMaximized() ? TRUE : FALSE;
}

namespace {

// A window without a sizing border is fixed for the user only: code may still size it.
void ResizeWidget(QWidget* w, int cx, int cy) {
    const QSize size(std::max(cx, 0), std::max(cy, 0));
    // Equal minimum and maximum sizes mark a fixed window, and resize() would be held to them: one
    // fixed at 300x200 and asked for 400x250 would stay as it is. setFixedSize moves both limits
    // with the size, so the window remains fixed for the user.
    if (w->isWindow() && w->minimumSize() == w->maximumSize()) {
        w->setFixedSize(size);
    } else {
        w->resize(size);
    }
}

} // namespace

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    MOR_CHECK_GUI_THREAD(return );
    if (QWidget* w = m_pImpl->m_window) {
        w->move(x, y);
        ResizeWidget(w, nWidth, nHeight);
        if (bRepaint) {
            Invalidate(TRUE);
        }
    }
}

// The other overload makes the thread check and handles a window without a widget.
void CWnd::MoveWindow(const CRect& rect, BOOL bRepaint) {
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), bRepaint);
}

// The steps run in a fixed order: move, size, stacking, show, hide. With both SWP_SHOWWINDOW and
// SWP_HIDEWINDOW the window therefore ends hidden.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    MOR_CHECK_GUI_THREAD(return FALSE);
    QWidget* w = m_pImpl->m_window;
    if (!w) {
        return FALSE;
    }
    if (!(nFlags & SWP_NOMOVE)) {
        w->move(x, y);
    }
    if (!(nFlags & SWP_NOSIZE)) {
        ResizeWidget(w, cx, cy);
    }
    if (!(nFlags & SWP_NOZORDER) && pWndInsertAfter) {
        // The special windows are recognised by address and must be tested before WindowWidget,
        // which is for real windows. wndTop and wndTopMost have the same effect here: a plain
        // raise.
        if (pWndInsertAfter == &wndBottom) {
            w->lower();
        } else if (pWndInsertAfter == &wndTop || pWndInsertAfter == &wndTopMost) {
            RaiseWidget(w);
        } else if (QWidget* other = WindowWidget(pWndInsertAfter)) {
            w->stackUnder(other);
        }
    }
    if (nFlags & SWP_SHOWWINDOW) {
        w->show();
    }
    if (nFlags & SWP_HIDEWINDOW) {
        w->hide();
    }
    return TRUE;
}

void CWnd::GetClientRect(CRect* pRect) const {
    // A refused call still fills the rectangle, so the caller never reads one left unset.
    MOR_CHECK_GUI_THREAD({
        *pRect = CRect();
        return;
    });
    QWidget* c = m_pImpl->m_client;
    *pRect = c ? CRect(0, 0, c->width(), c->height()) : CRect();
}

void CWnd::GetWindowRect(CRect* pRect) const {
    MOR_CHECK_GUI_THREAD({
        *pRect = CRect();
        return;
    });
    QWidget* w = m_pImpl->m_window;
    if (!w) {
        *pRect = CRect();
        return;
    }
    // A top-level window is measured with the window manager's frame, a child by its own widget,
    // whose corner has to be mapped to the screen. Right and bottom come from origin plus size:
    // (100, 50) with 200x80 ends at (300, 130), whereas QRect::right() would give 299.
    QPoint origin = w->isWindow() ? w->frameGeometry().topLeft() : w->mapToGlobal(QPoint(0, 0));
    QSize size = w->isWindow() ? w->frameGeometry().size() : w->size();
    *pRect = CRect(CPoint(origin.x(), origin.y()), CSize(size.width(), size.height()));
}

// Without a client widget, or off the GUI thread, the point keeps its value.
void CWnd::ClientToScreen(CPoint* pPoint) const {
    MOR_CHECK_GUI_THREAD(return );
    if (QWidget* c = m_pImpl->m_client) {
        QPoint g = c->mapToGlobal(QPoint(pPoint->x, pPoint->y));
        *pPoint = CPoint(g.x(), g.y());
    }
}

// Converts the two corners through the point overload, so the size is kept: with the client area
// at (100, 50) on the screen, (0, 0, 20, 10) becomes (100, 50, 120, 60).
void CWnd::ClientToScreen(CRect* pRect) const {
    CPoint tl = pRect->TopLeft();
    CPoint br = pRect->BottomRight();
    ClientToScreen(&tl);
    ClientToScreen(&br);
    *pRect = CRect(tl, br);
}

void CWnd::ScreenToClient(CPoint* pPoint) const {
    MOR_CHECK_GUI_THREAD(return );
    if (QWidget* c = m_pImpl->m_client) {
        QPoint p = c->mapFromGlobal(QPoint(pPoint->x, pPoint->y));
        *pPoint = CPoint(p.x(), p.y());
    }
}

void CWnd::ScreenToClient(CRect* pRect) const {
    CPoint tl = pRect->TopLeft();
    CPoint br = pRect->BottomRight();
    ScreenToClient(&tl);
    ScreenToClient(&br);
    *pRect = CRect(tl, br);
}

void CWnd::BringWindowToTop() {
    MOR_CHECK_GUI_THREAD(return );
    if (QWidget* w = m_pImpl->m_window) {
        RaiseWidget(w);
    }
}

void CWnd::SetForegroundWindow() {
    MOR_CHECK_GUI_THREAD(return );
    if (QWidget* w = m_pImpl->m_window) {
        // Activation belongs to top-level windows, so a child activates the one it sits in.
        w->window()->activateWindow();
    }
}

CWnd* CWnd::SetActiveWindow() {
    MOR_CHECK_GUI_THREAD(return nullptr);
    // Read before the activation, which would replace it.
    QWidget* previous = QApplication::activeWindow();
    if (QWidget* w = m_pImpl->m_window) {
        QApplication::setActiveWindow(w->window());
    }
    return WndFromWidget(previous);
}

// Focus and capture.

CWnd* CWnd::SetFocus() {
    MOR_CHECK_GUI_THREAD(return nullptr);
    // Asked before the focus moves, since the old holder is the return value.
    CWnd* previous = GetFocus();
    if (QWidget* w = m_pImpl->m_window) {
        w->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

CWnd* CWnd::GetFocus() {
    MOR_CHECK_GUI_THREAD(return nullptr);
    QWidget* w = QApplication::focusWidget();
    // The focus may sit on an inner widget that no CWnd handles, so the search climbs to the
    // nearest ancestor that has one; it ends at null when none does.
    while (w && !WndFromWidget(w)) {
        w = w->parentWidget();
    }
    return WndFromWidget(w);
}

CWnd* CWnd::SetCapture() {
    MOR_CHECK_GUI_THREAD(return nullptr);
    CWnd* previous = GetCapture();
    // The client area takes the grab, as it is the widget that handles the window's mouse input.
    if (QWidget* w = m_pImpl->m_client) {
        w->grabMouse();
    }
    // Sent after the grab, with the new holder's handle in lParam. A window that captures again
    // while it already holds the mouse is told nothing.
    if (previous && previous != this) {
        previous->SendMessage(WM_CAPTURECHANGED, 0,
                              static_cast<LPARAM>(reinterpret_cast<uintptr_t>(m_hWnd)));
    }
    return previous;
}

BOOL ReleaseCapture() {
    MOR_CHECK_GUI_THREAD(return FALSE);
    QWidget* grabber = QWidget::mouseGrabber();
    // Nothing held counts as success.
    if (!grabber) {
        return TRUE;
    }
    // The grab goes first, so a handler of WM_CAPTURECHANGED that asks GetCapture no longer finds
    // the old holder. The lParam of 0 says that no window takes over.
    grabber->releaseMouse();
    if (CWnd* holder = WndFromWidget(grabber)) {
        holder->SendMessage(WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

CWnd* CWnd::GetCapture() {
    MOR_CHECK_GUI_THREAD(return nullptr);
    return WndFromWidget(QWidget::mouseGrabber());
}
