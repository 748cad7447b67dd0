// The widgets that carry the framework's own windows: they hand their events to the CWnd.

#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace mor::afx {

QPoint CentredOver(QSize size, const QWidget* owner) {
    QRect over;
    QSize frame = size;
    if (owner && owner->isVisible()) {
        over = owner->frameGeometry();
        frame += over.size() - owner->size();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        over = screen->geometry();
    }
    return QPoint(over.x() + (over.width() - frame.width()) / 2,
                  over.y() + (over.height() - frame.height()) / 2);
}

AfxWidget::AfxWidget(CWnd* wnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_wnd(wnd) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

bool AfxWidget::event(QEvent* e) {
    if (m_wnd && e->type() != QEvent::Paint) {
        DispatchScope scope;
        if (TranslateEvent(m_wnd, this, e, true)) {
            return true;
        }
    }
    return QWidget::event(e);
}

void AfxWidget::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    if (!m_wnd) {
        painter.fillRect(e->rect(), Qt::white);
        return;
    }
    WndImpl& im = m_wnd->Impl();
    EnsureBacking(m_wnd);
    if (!im.m_invalid.isEmpty()) {
        std::shared_ptr<bool> alive = im.m_alive;
        RunPaint(m_wnd);
        if (!*alive) {
            return;
        }
    }
    for (const QRect& r : e->region()) {
        painter.drawImage(r, im.m_backing, r);
    }
}

void AfxWidget::closeEvent(QCloseEvent* e) {
    // A window of its own closed from outside (the window manager) is sent WM_CLOSE and
    // decides itself, as the frames do: a dialog cancels, a pop-up is destroyed.
    if (m_wnd && isWindow()) {
        e->ignore();
        m_wnd->SendMessage(WM_CLOSE);
        return;
    }
    QWidget::closeEvent(e);
}

AfxMainWindow::AfxMainWindow(CWnd* wnd, QWidget* parent) : QMainWindow(parent), m_wnd(wnd) {}

void AfxMainWindow::closeEvent(QCloseEvent* e) {
    // The window decides in OnClose whether it goes; Qt never closes it by itself. The
    // application's main window is closed from the event loop, after any modal run.
    e->ignore();
    if (!m_wnd) {
        return;
    }
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == m_wnd) {
        app->CloseMainWindow();
        return;
    }
    m_wnd->SendMessage(WM_CLOSE);
}

AfxMdiSubWindow::AfxMdiSubWindow(CWnd* wnd) : m_wnd(wnd) {}

void AfxMdiSubWindow::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (m_wnd) {
        m_wnd->SendMessage(WM_CLOSE);
    }
}

void DisownWidgets(QWidget* window, QWidget* client) {
    if (auto* aw = dynamic_cast<AfxWidget*>(client)) {
        aw->m_wnd = nullptr;
    }
    if (auto* mw = dynamic_cast<AfxMainWindow*>(window)) {
        mw->m_wnd = nullptr;
    }
    if (auto* sw = dynamic_cast<AfxMdiSubWindow*>(window)) {
        sw->m_wnd = nullptr;
    }
}

} // namespace mor::afx
