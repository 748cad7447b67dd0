// The widgets that carry the framework's own windows: they hand their events to the CWnd.

#include "platform/afx/DisplayInfo.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include <algorithm>

namespace mor::afx {

namespace {

QRect WorkArea() {
    CRect area;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    return QRect(area.left, area.top, area.Width(), area.Height());
}

// The place nearest `at` for a frame of `frame` wholly within the work area; a frame larger than
// it keeps its top-left corner, and so its title bar, on the screen.
QPoint KeptIn(const QRect& work, QPoint at, QSize frame) {
    if (!work.isEmpty()) {
        at.setX(std::max(work.left(), std::min(at.x(), work.x() + work.width() - frame.width())));
        at.setY(std::max(work.top(), std::min(at.y(), work.y() + work.height() - frame.height())));
    }
    return at;
}

} // namespace

QMargins FrameMargins(const QWidget* framed) {
    if (!framed || !framed->isVisible() || !framed->isWindow()) {
        return {};
    }
    const QRect outer = framed->frameGeometry();
    const QRect inner = framed->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void RaiseWidget(QWidget* widget) {
    if (widget->isWindow() && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return;
    }
    widget->raise();
}

namespace {

// The frame a window about to show over `owner` gets: as around the owner, else as around the
// main window.
QMargins GuessedFrame(const QWidget* owner) {
    return FrameMargins(owner && owner->isVisible() ? owner : WindowWidget(AfxGetMainWnd()));
}

} // namespace

QPoint CentredOver(QSize size, const QWidget* owner) {
    const QRect work = WorkArea();
    const QSize frame = size.grownBy(GuessedFrame(owner));
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : work;
    return KeptIn(work,
                  QPoint(over.x() + (over.width() - frame.width()) / 2,
                         over.y() + (over.height() - frame.height()) / 2),
                  frame);
}

namespace {

QMargins OwnOrGuessedFrame(const QWidget* window, const QWidget* owner) {
    const QMargins own = FrameMargins(window);
    return own.isNull() ? GuessedFrame(owner) : own;
}

} // namespace

QSize LargestAreaOnScreen(const QWidget* window, const QWidget* owner) {
    return WorkArea().size().shrunkBy(OwnOrGuessedFrame(window, owner));
}

QRect CentredAreaOver(const QWidget* window, const QWidget* owner) {
    const QRect work = WorkArea();
    const QMargins margins = OwnOrGuessedFrame(window, owner);
    const QRect over = owner && owner->isVisible() ? owner->geometry() : work;
    const QSize size = window->size();
    const QPoint corner(margins.left(), margins.top());
    const QPoint area = over.center() - QPoint(size.width() / 2, size.height() / 2);
    return QRect(KeptIn(work, area - corner, size.grownBy(margins)) + corner, size);
}

namespace {

void KeepFrameInWorkArea(QWidget* w, QMargins margins) {
    // A window's place is its frame's top-left corner.
    const QPoint at = KeptIn(WorkArea(), w->pos(), w->size().grownBy(margins));
    if (at != w->pos()) {
        w->move(at);
    }
}

constexpr const char* kFrameWatchName = "mor-frame-watch";

// Keeps the window in the work area once more when the window manager has framed it: until then
// its frame was only guessed. The frame comes without an event of its own (the window manager
// puts it around the window where it stands), so it is looked for a while.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget* window) : QObject(window) {
        setObjectName(kFrameWatchName);
        startTimer(kFrameWatchTickMs);
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        auto* w = static_cast<QWidget*>(parent());
        const QMargins margins = FrameMargins(w);
        if (margins.isNull() && ++m_ticks < kFrameWatchTicks) {
            return;
        }
        killTimer(event->timerId());
        deleteLater();
        if (!margins.isNull()) {
            KeepFrameInWorkArea(w, margins);
        }
    }

private:
    static constexpr int kFrameWatchTickMs = 50;
    static constexpr int kFrameWatchTicks = 100;
    int m_ticks = 0;
};

} // namespace

void KeepInWorkArea(CWnd& window) {
    QWidget* w = WindowWidget(&window);
    if (!w || !w->isWindow()) {
        return;
    }
    QMargins margins = FrameMargins(w);
    // Not framed yet: its frame is taken as the main window's until the window manager's comes.
    if (margins.isNull() && !(w->windowFlags() & Qt::FramelessWindowHint)) {
        margins = FrameMargins(WindowWidget(AfxGetMainWnd()));
        if (!w->findChild<QObject*>(kFrameWatchName, Qt::FindDirectChildrenOnly)) {
            new FrameWatch(w);
        }
    }
    KeepFrameInWorkArea(w, margins);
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
    // Each part is copied under a clip of that part alone: under the paint's clip of several
    // parts the raster engine blends the copy span by span, handing the spans to its thread
    // pool, where a plain rectangle is copied straight.
    for (const QRect& r : e->region()) {
        painter.setClipRect(r);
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

AfxCaptionFrame::AfxCaptionFrame(CWnd* wnd, QWidget* parent) : QWidget(parent), m_wnd(wnd) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The caption shows whether the window holds the focus.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
}

QRect AfxCaptionFrame::ClientArea(QSize size) {
    return QRect(kFrame, kFrame + kCaption, std::max(size.width() - 2 * kFrame, 0),
                 std::max(size.height() - 2 * kFrame - kCaption, 0));
}

QRect AfxCaptionFrame::CaptionArea() const {
    return QRect(kFrame, kFrame, std::max(width() - 2 * kFrame, 0), kCaption);
}

void AfxCaptionFrame::StartDrag(QPoint global) {
    m_dragging = true;
    m_dragOffset = global - mapToGlobal(QPoint(0, 0));
}

void AfxCaptionFrame::Press(QPoint global, bool doubleClick) {
    CWnd* wnd = m_wnd;
    std::shared_ptr<bool> alive = wnd->Impl().m_alive;
    NoteActivity();
    DispatchScope scope;
    const LPARAM at = MAKELPARAM(global.x(), global.y());
    const auto hit = static_cast<UINT>(wnd->Impl().Dispatch(WM_NCHITTEST, 0, at));
    if (!*alive || hit == HTNOWHERE || hit == HTCLIENT) {
        return;
    }
    const UINT message = doubleClick ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN;
    if (!MouseActivate(wnd, hit, message) || !*alive) {
        return;
    }
    wnd->Impl().Dispatch(message, hit, at);
}

bool AfxCaptionFrame::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint global = me->globalPosition().toPoint();
        if (e->type() == QEvent::MouseMove) {
            if (m_dragging && (me->buttons() & Qt::LeftButton)) {
                const QPoint corner = global - m_dragOffset;
                move(parentWidget() ? parentWidget()->mapFromGlobal(corner) : corner);
            }
            return true;
        }
        if (me->button() != Qt::LeftButton || !m_wnd) {
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
            CWnd* wnd = m_wnd;
            DispatchScope scope;
            const LPARAM at = MAKELPARAM(global.x(), global.y());
            const auto hit = static_cast<UINT>(wnd->Impl().Dispatch(WM_NCHITTEST, 0, at));
            wnd->Impl().Dispatch(WM_NCLBUTTONUP, hit, at);
            return true;
        }
        // Qt sends the second press of a double click before the double click itself: the
        // drag that press began ends here, so the window stays where the handler puts it.
        const bool doubleClick = e->type() == QEvent::MouseButtonDblClick;
        if (doubleClick) {
            m_dragging = false;
        }
        Press(global, doubleClick);
        return true;
    }
    case QEvent::WindowTitleChange:
        update();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void AfxCaptionFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int right = width() - 1;
    const int bottom = height() - 1;
    painter.fillRect(rect(), QColor(192, 192, 192));
    // A raised edge, as the system draws a dialog frame.
    painter.setPen(Qt::white);
    painter.drawLine(0, 0, right, 0);
    painter.drawLine(0, 0, 0, bottom);
    painter.setPen(QColor(64, 64, 64));
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, 0, right, bottom);
    const QWidget* focus = QApplication::focusWidget();
    const bool active = focus && (focus == this || isAncestorOf(focus));
    const QRect caption = CaptionArea();
    painter.fillRect(caption, active ? QColor(0, 0, 128) : QColor(128, 128, 128));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(active ? Qt::white : QColor(192, 192, 192));
    const QRect text = caption.adjusted(3, 0, -3, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, text.width()));
}

void AfxCaptionFrame::resizeEvent(QResizeEvent* e) {
    if (m_client) {
        m_client->setGeometry(ClientArea(size()));
    }
    QWidget::resizeEvent(e);
}

UINT HitTest(CWnd* wnd, CPoint screen) {
    QWidget* window = wnd->Impl().m_window;
    if (!window) {
        return HTNOWHERE;
    }
    const QPoint at = window->mapFromGlobal(QPoint(screen.x, screen.y));
    if (!window->rect().contains(at)) {
        return HTNOWHERE;
    }
    auto* frame = dynamic_cast<AfxCaptionFrame*>(window);
    if (!frame || (frame->m_client && frame->m_client->geometry().contains(at))) {
        return HTCLIENT;
    }
    return frame->CaptionArea().contains(at) ? HTCAPTION : HTBORDER;
}

void BeginCaptionDrag(CWnd* wnd, CPoint screen) {
    if (auto* frame = dynamic_cast<AfxCaptionFrame*>(wnd->Impl().m_window.data())) {
        frame->StartDrag(QPoint(screen.x, screen.y));
    }
}

bool MouseActivate(CWnd* wnd, UINT hitTest, UINT message) {
    WndImpl& im = wnd->Impl();
    std::shared_ptr<bool> alive = im.m_alive;
    CWnd* top = wnd->GetTopLevelParent();
    const LRESULT answer =
        im.Dispatch(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top ? top->m_hWnd : nullptr),
                    MAKELPARAM(static_cast<int>(hitTest), static_cast<int>(message)));
    if (!*alive) {
        return false;
    }
    if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) {
        if (QWidget* window = im.m_window) {
            RaiseWidget(window);
        }
        if (QWidget* client = im.m_client) {
            client->setFocus(Qt::MouseFocusReason);
        }
    }
    return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
}

QWidget* OwnerWidget(const CWnd* owner) {
    QWidget* widget = WindowWidget(owner);
    return widget ? widget->window() : nullptr;
}

Qt::WindowFlags OwnedWindowFlags(Qt::WindowFlags flags) {
    if ((flags & Qt::WindowType_Mask) != Qt::Window) {
        return flags;
    }
    if (!(flags & Qt::CustomizeWindowHint)) {
        // A plain window's whole title bar, which a dialog would not get by default.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    }
    return (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
}

void DisownWidgets(QWidget* window, QWidget* client) {
    if (auto* aw = dynamic_cast<AfxWidget*>(client)) {
        aw->m_wnd = nullptr;
    }
    if (auto* cf = dynamic_cast<AfxCaptionFrame*>(window)) {
        cf->m_wnd = nullptr;
    }
    if (auto* mw = dynamic_cast<AfxMainWindow*>(window)) {
        mw->m_wnd = nullptr;
    }
    if (auto* sw = dynamic_cast<AfxMdiSubWindow*>(window)) {
        sw->m_wnd = nullptr;
    }
}

} // namespace mor::afx
