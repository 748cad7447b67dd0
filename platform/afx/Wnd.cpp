#include "platform/afx/Wnd.h"

#include "platform/afx/DC.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/Controls.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>

#include <cstdlib>

using namespace mor::afx;

namespace mor::afx {
namespace {

const char* const kWndProperty = "morAfxWnd";
const char* const kPrimaryProperty = "morAfxPrimary";
const char* const kIdProperty = "morAfxId";

struct WndClass {
    UINT style = 0;
    COLORREF background = RGB(255, 255, 255);
};

std::map<std::string, WndClass>& Classes() {
    static std::map<std::string, WndClass> classes;
    return classes;
}

void SetWndProperty(QWidget* w, const char* name, CWnd* wnd) {
    w->setProperty(name, QVariant::fromValue(reinterpret_cast<quintptr>(wnd)));
}

CWnd* GetWndProperty(const QWidget* w, const char* name) {
    QVariant v = w->property(name);
    return v.isValid() ? reinterpret_cast<CWnd*>(v.value<quintptr>()) : nullptr;
}

} // namespace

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

void AttachWidget(CWnd* wnd, QWidget* window, QWidget* client, bool owns) {
    EnsureHooks();
    WndImpl& im = wnd->Impl();
    im.m_window = window;
    im.m_client = client ? client : window;
    im.m_ownsWidget = owns;
    if (!GetWndProperty(window, kPrimaryProperty)) {
        SetWndProperty(window, kPrimaryProperty, wnd);
    }
    SetWndProperty(window, kWndProperty, wnd);
    if (im.m_client != window) {
        SetWndProperty(im.m_client, kWndProperty, wnd);
    }
    if (!window->property(kIdProperty).isValid()) {
        window->setProperty(kIdProperty, 0);
    }
    QVariant handle = window->property("morAfxHandle");
    if (handle.isValid()) {
        im.m_hwndId = handle.value<quintptr>();
    } else {
        im.m_hwndId = RegisterHandle(window);
        window->setProperty("morAfxHandle", QVariant::fromValue(quintptr(im.m_hwndId)));
        uintptr_t id = im.m_hwndId;
        QObject::connect(window, &QObject::destroyed, [id] { UnregisterHandle(id); });
    }
    wnd->m_hWnd = reinterpret_cast<HWND>(im.m_hwndId);
}

CWnd* WndFromWidget(const QWidget* widget) {
    return widget ? GetWndProperty(widget, kWndProperty) : nullptr;
}

QWidget* WindowWidget(const CWnd* wnd) {
    return wnd ? wnd->Impl().m_window.data() : nullptr;
}

QWidget* ClientWidget(const CWnd* wnd) {
    return wnd ? wnd->Impl().m_client.data() : nullptr;
}

void NotifyParent(QWidget* control, int code) {
    QWidget* parent = control->parentWidget();
    CWnd* target = nullptr;
    while (parent && !(target = WndFromWidget(parent))) {
        parent = parent->parentWidget();
    }
    CWnd* self = WndFromWidget(control);
    if (!target || !self) {
        return;
    }
    int id = control->property(kIdProperty).toInt();
    target->SendMessage(WM_COMMAND,
                        MAKEWPARAM(static_cast<unsigned>(id), static_cast<unsigned>(code)),
                        reinterpret_cast<LPARAM>(self->m_hWnd));
}

LRESULT NotifyParent(QWidget* control, NMHDR* header) {
    QWidget* parent = control->parentWidget();
    CWnd* target = nullptr;
    while (parent && !(target = WndFromWidget(parent))) {
        parent = parent->parentWidget();
    }
    CWnd* self = WndFromWidget(control);
    if (!target || !self) {
        return 0;
    }
    header->hwndFrom = self->m_hWnd;
    header->idFrom = static_cast<UINT_PTR>(control->property(kIdProperty).toInt());
    return target->SendMessage(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

void DeleteWidgetSafely(QWidget* widget) {
    if (!widget) {
        return;
    }
    widget->hide();
    if (DispatchScope::Active()) {
        // Inside some window's handler: the widget may be on the stack; delete it afterwards.
        widget->setParent(nullptr);
        widget->deleteLater();
    } else {
        delete widget;
    }
}

void EnsureBacking(CWnd* wnd) {
    WndImpl& im = wnd->Impl();
    QWidget* client = im.m_client;
    if (!client) {
        return;
    }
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
    im.m_erasePending = !(im.m_erase & im.m_invalid).isEmpty();
    im.m_invalid = QRegion();
    im.m_erase = QRegion();
    im.m_inPaint = true;
    std::shared_ptr<bool> alive = im.m_alive;
    im.Dispatch(WM_PAINT, 0, 0);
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
    return wnd->Impl().m_backing.copy();
}

QImage* BackingImage(CWnd* wnd) {
    if (!wnd || !ClientWidget(wnd)) {
        return nullptr;
    }
    EnsureBacking(wnd);
    return &wnd->Impl().m_backing;
}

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

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

CWnd::CWnd() : m_pImpl(std::make_unique<WndImpl>(this)) {}

CWnd::~CWnd() {
    WndImpl& im = *m_pImpl;
    QWidget* window = im.m_window;
    if (window) {
        for (auto& [qtId, id] : im.m_timersByQt) {
            if (im.m_client) {
                im.m_client->killTimer(qtId);
            }
        }
        if (im.m_filter) {
            window->removeEventFilter(im.m_filter);
        }
        if (GetWndProperty(window, kWndProperty) == this) {
            CWnd* primary = GetWndProperty(window, kPrimaryProperty);
            SetWndProperty(window, kWndProperty, primary == this ? nullptr : primary);
        }
        if (im.m_client && im.m_client != window &&
            GetWndProperty(im.m_client, kWndProperty) == this) {
            SetWndProperty(im.m_client, kWndProperty, nullptr);
        }
        if (im.m_ownsWidget) {
            if (auto* aw = dynamic_cast<AfxWidget*>(im.m_client.data())) {
                aw->m_wnd = nullptr;
            }
            if (auto* mw = dynamic_cast<AfxMainWindow*>(window)) {
                mw->m_wnd = nullptr;
            }
            if (auto* sw = dynamic_cast<AfxMdiSubWindow*>(window)) {
                sw->m_wnd = nullptr;
            }
            DeleteWidgetSafely(window);
        }
    }
    delete im.m_filter;
    im.m_filter = nullptr;
    // Control wrappers go before the rest of the window state.
    im.m_controls.clear();
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    return WndFromWidget(WidgetFromHandle(hWnd));
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const CRect& rect,
                  CWnd* pParent, UINT nID, CCreateContext* pContext) {
    return CreateEx(0, className, windowName, style, rect, pParent, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const CRect& rect, CWnd* pParent, UINT nID, CCreateContext* pContext) {
    MOR_CHECK(!m_pImpl->m_window, return FALSE);
    CREATESTRUCT cs;
    cs.style = style;
    cs.dwExStyle = exStyle;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    cs.hwndParent = pParent;
    cs.id = nID;
    cs.lpszName = windowName ? windowName : "";
    cs.lpszClass = className ? className : "";
    cs.lpCreateParams = pContext;
    if (!PreCreateWindow(cs)) {
        return FALSE;
    }
    const bool child = (cs.style & WS_CHILD) != 0;
    QWidget* parentWidget = nullptr;
    Qt::WindowFlags flags;
    if (child) {
        parentWidget = ClientWidget(cs.hwndParent);
        MOR_CHECK(parentWidget, return FALSE);
    } else {
        parentWidget = WindowWidget(cs.hwndParent);
        if (cs.style & WS_POPUP) {
            flags = Qt::Tool | Qt::FramelessWindowHint;
        } else {
            flags = Qt::Window;
        }
    }
    auto* widget = new AfxWidget(this, parentWidget, flags);
    auto cls = Classes().find(cs.lpszClass);
    if (cls != Classes().end()) {
        m_pImpl->m_classStyle = cls->second.style;
        m_pImpl->m_background = cls->second.background;
    }
    widget->setGeometry(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
    widget->setWindowTitle(ToQt(cs.lpszName));
    widget->setFocusPolicy(Qt::ClickFocus);
    m_pImpl->m_style = cs.style;
    m_pImpl->m_exStyle = cs.dwExStyle;
    AttachWidget(this, widget, widget, true);
    widget->setProperty(kIdProperty, static_cast<int>(cs.id));
    if (!(cs.style & WS_VISIBLE)) {
        // Hidden until ShowWindow: Qt would show a child never hidden along with its parent.
        widget->hide();
    }
    if (Impl().Dispatch(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (!m_pImpl->m_window) {
        return FALSE;
    }
    if (cs.style & WS_DISABLED) {
        widget->setEnabled(false);
    }
    if (cs.style & WS_VISIBLE) {
        widget->show();
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    WndImpl& im = *m_pImpl;
    QWidget* window = im.m_window;
    if (!window) {
        return FALSE;
    }
    std::shared_ptr<bool> alive = im.m_alive;
    im.Dispatch(WM_DESTROY, 0, 0);
    if (!*alive || !im.m_window) {
        return TRUE;
    }
    // Children that are windows of their own go first, each with its own OnDestroy.
    QList<QWidget*> found = im.m_client ? im.m_client->findChildren<QWidget*>() : QList<QWidget*>();
    std::vector<QPointer<QWidget>> kids(found.begin(), found.end());
    for (const QPointer<QWidget>& kid : kids) {
        if (!kid) {
            continue;
        }
        CWnd* kidWnd = WndFromWidget(kid);
        if (kidWnd && kidWnd != this && kidWnd->Impl().m_ownsWidget &&
            kidWnd->Impl().m_window == kid) {
            kidWnd->DestroyWindow();
        }
    }
    for (auto& [qtId, id] : im.m_timersByQt) {
        if (im.m_client) {
            im.m_client->killTimer(qtId);
        }
    }
    im.m_timersByQt.clear();
    im.m_timersById.clear();
    window = im.m_window;
    if (window) {
        UnregisterHandle(im.m_hwndId);
        if (im.m_filter) {
            window->removeEventFilter(im.m_filter);
        }
        SetWndProperty(window, kWndProperty, nullptr);
        if (im.m_client) {
            SetWndProperty(im.m_client, kWndProperty, nullptr);
        }
        if (auto* aw = dynamic_cast<AfxWidget*>(im.m_client.data())) {
            aw->m_wnd = nullptr;
        }
        if (auto* mw = dynamic_cast<AfxMainWindow*>(window)) {
            mw->m_wnd = nullptr;
        }
        if (auto* sw = dynamic_cast<AfxMdiSubWindow*>(window)) {
            sw->m_wnd = nullptr;
        }
        if (im.m_ownsWidget) {
            DeleteWidgetSafely(window);
        }
    }
    im.m_window = nullptr;
    im.m_client = nullptr;
    im.m_backing = QImage();
    m_hWnd = nullptr;
    PostNcDestroy();
    return TRUE;
}

BOOL CWnd::CreateControl(const std::string& classId, const char* windowName, DWORD style,
                         const CRect& rect, CWnd* pParent, UINT nID) {
    // Control hosting arrives with platform/com; a console without it runs without the control.
    return FALSE;
}

namespace {

// Passes a subclassed control's events to its CWnd first.
class SubclassFilter : public QObject {
public:
    explicit SubclassFilter(CWnd* wnd) : m_wnd(wnd) {}
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj != WindowWidget(m_wnd)) {
            return false;
        }
        DispatchScope scope;
        return TranslateEvent(m_wnd, static_cast<QWidget*>(obj), e, false);
    }
    CWnd* m_wnd;
};

} // namespace

BOOL CWnd::SubclassWindow(HWND hWnd) {
    QWidget* widget = WidgetFromHandle(hWnd);
    MOR_CHECK(widget && !m_pImpl->m_window, return FALSE);
    AttachWidget(this, widget, widget, false);
    m_pImpl->m_subclassed = true;
    m_pImpl->m_filter = new SubclassFilter(this);
    widget->installEventFilter(m_pImpl->m_filter);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    CWnd* control = pParent ? pParent->GetDlgItem(static_cast<int>(nID)) : nullptr;
    if (!control || control == this) {
        return FALSE;
    }
    return SubclassWindow(control->m_hWnd);
}

HWND CWnd::UnsubclassWindow() {
    WndImpl& im = *m_pImpl;
    QWidget* window = im.m_window;
    HWND h = m_hWnd;
    if (window && im.m_subclassed) {
        window->removeEventFilter(im.m_filter);
        CWnd* primary = GetWndProperty(window, kPrimaryProperty);
        SetWndProperty(window, kWndProperty, primary == this ? nullptr : primary);
    }
    delete im.m_filter;
    im.m_filter = nullptr;
    im.m_subclassed = false;
    im.m_window = nullptr;
    im.m_client = nullptr;
    m_hWnd = nullptr;
    return h;
}

// Text.

void CWnd::SetWindowText(const std::string& text) {
    if (QWidget* w = m_pImpl->m_window) {
        if (!SetControlText(w, text)) {
            w->setWindowTitle(ToQt(text));
        }
    }
}

std::string CWnd::GetWindowText() const {
    QWidget* w = m_pImpl->m_window;
    if (!w) {
        return std::string();
    }
    std::optional<std::string> text = ControlText(w);
    return text ? *text : FromQt(w->windowTitle());
}

int CWnd::GetWindowTextLength() const {
    return static_cast<int>(GetWindowText().size());
}

void CWnd::SetDlgItemText(int nID, const std::string& text) {
    if (CWnd* item = GetDlgItem(nID)) {
        item->SetWindowText(text);
    }
}

std::string CWnd::GetDlgItemText(int nID) const {
    CWnd* item = GetDlgItem(nID);
    return item ? item->GetWindowText() : std::string();
}

int CWnd::GetDlgItemText(int nID, std::string& text) const {
    text = GetDlgItemText(nID);
    return static_cast<int>(text.size());
}

void CWnd::SetDlgItemInt(int nID, UINT value, BOOL bSigned) {
    SetDlgItemText(nID,
                   bSigned ? mor::Format("%d", static_cast<int>(value)) : mor::Format("%u", value));
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* pTranslated, BOOL bSigned) const {
    std::string text = GetDlgItemText(nID);
    size_t start = text.find_first_not_of(" \t");
    bool ok = start != std::string::npos;
    long long value = 0;
    if (ok) {
        char* end = nullptr;
        value = std::strtoll(text.c_str() + start, &end, 10);
        ok = end != text.c_str() + start && (bSigned || value >= 0) &&
             value <= (bSigned ? 0x7FFFFFFFLL : 0xFFFFFFFFLL) && value >= -0x80000000LL;
        while (ok && *end) {
            ok = *end == ' ' || *end == '\t';
            ++end;
        }
    }
    if (pTranslated) {
        *pTranslated = ok ? TRUE : FALSE;
    }
    return ok ? static_cast<UINT>(value) : 0;
}

void CWnd::CheckDlgButton(int nID, UINT nCheck) {
    CWnd* item = GetDlgItem(nID);
    auto* button = item ? qobject_cast<QAbstractButton*>(WindowWidget(item)) : nullptr;
    SetButtonChecked(button, nCheck != 0);
}

UINT CWnd::IsDlgButtonChecked(int nID) const {
    CWnd* item = GetDlgItem(nID);
    auto* button = item ? qobject_cast<QAbstractButton*>(WindowWidget(item)) : nullptr;
    return button && button->isChecked() ? 1 : 0;
}

void CWnd::CheckRadioButton(int nFirst, int nLast, int nCheck) {
    for (int id = nFirst; id <= nLast; ++id) {
        CWnd* item = GetDlgItem(id);
        auto* button = item ? qobject_cast<QAbstractButton*>(WindowWidget(item)) : nullptr;
        SetButtonChecked(button, id == nCheck);
    }
}

int CWnd::GetCheckedRadioButton(int nFirst, int nLast) const {
    for (int id = nFirst; id <= nLast; ++id) {
        if (IsDlgButtonChecked(id)) {
            return id;
        }
    }
    return 0;
}

// State and place.

BOOL CWnd::ShowWindow(int nCmdShow) {
    QWidget* w = m_pImpl->m_window;
    if (!w) {
        return FALSE;
    }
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
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default:
        w->show();
        if (w->isWindow()) {
            w->raise();
        }
        break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* w = m_pImpl->m_window;
    return w && w->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    QWidget* w = m_pImpl->m_window;
    if (!w) {
        return FALSE;
    }
    BOOL wasDisabled = w->isEnabled() ? FALSE : TRUE;
    w->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* w = m_pImpl->m_window;
    return w && w->isEnabled() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
    QWidget* w = m_pImpl->m_window;
    return w && w->isMinimized() ? TRUE : FALSE;
}

BOOL CWnd::IsZoomed() const {
    QWidget* w = m_pImpl->m_window;
    return w && w->isMaximized() ? TRUE : FALSE;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    if (QWidget* w = m_pImpl->m_window) {
        w->move(x, y);
        w->resize(std::max(nWidth, 0), std::max(nHeight, 0));
        if (bRepaint) {
            Invalidate(TRUE);
        }
    }
}

void CWnd::MoveWindow(const CRect& rect, BOOL bRepaint) {
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    QWidget* w = m_pImpl->m_window;
    if (!w) {
        return FALSE;
    }
    if (!(nFlags & SWP_NOMOVE)) {
        w->move(x, y);
    }
    if (!(nFlags & SWP_NOSIZE)) {
        w->resize(std::max(cx, 0), std::max(cy, 0));
    }
    if (!(nFlags & SWP_NOZORDER) && pWndInsertAfter) {
        if (pWndInsertAfter == &wndBottom) {
            w->lower();
        } else if (pWndInsertAfter == &wndTop || pWndInsertAfter == &wndTopMost) {
            w->raise();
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
    QWidget* c = m_pImpl->m_client;
    *pRect = c ? CRect(0, 0, c->width(), c->height()) : CRect();
}

void CWnd::GetWindowRect(CRect* pRect) const {
    QWidget* w = m_pImpl->m_window;
    if (!w) {
        *pRect = CRect();
        return;
    }
    QPoint origin = w->isWindow() ? w->frameGeometry().topLeft() : w->mapToGlobal(QPoint(0, 0));
    QSize size = w->isWindow() ? w->frameGeometry().size() : w->size();
    *pRect = CRect(CPoint(origin.x(), origin.y()), CSize(size.width(), size.height()));
}

void CWnd::ClientToScreen(CPoint* pPoint) const {
    if (QWidget* c = m_pImpl->m_client) {
        QPoint g = c->mapToGlobal(QPoint(pPoint->x, pPoint->y));
        *pPoint = CPoint(g.x(), g.y());
    }
}

void CWnd::ClientToScreen(CRect* pRect) const {
    CPoint tl = pRect->TopLeft();
    CPoint br = pRect->BottomRight();
    ClientToScreen(&tl);
    ClientToScreen(&br);
    *pRect = CRect(tl, br);
}

void CWnd::ScreenToClient(CPoint* pPoint) const {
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
    if (QWidget* w = m_pImpl->m_window) {
        w->raise();
    }
}

void CWnd::SetForegroundWindow() {
    if (QWidget* w = m_pImpl->m_window) {
        w->window()->activateWindow();
    }
}

CWnd* CWnd::SetActiveWindow() {
    QWidget* previous = QApplication::activeWindow();
    if (QWidget* w = m_pImpl->m_window) {
        QApplication::setActiveWindow(w->window());
    }
    return WndFromWidget(previous);
}

// Painting.

void CWnd::Invalidate(BOOL bErase) {
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(const CRect* pRect, BOOL bErase) {
    WndImpl& im = *m_pImpl;
    QWidget* c = im.m_client;
    if (!c) {
        return;
    }
    QRect r = pRect ? ToQRect(*pRect).normalized() : QRect(QPoint(0, 0), c->size());
    r &= QRect(QPoint(0, 0), c->size());
    if (r.isEmpty()) {
        return;
    }
    im.m_invalid += r;
    if (bErase) {
        im.m_erase += r;
    }
    c->update(r);
}

void CWnd::ValidateRect(const CRect* pRect) {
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
    if (!m_pImpl->m_invalid.isEmpty() && m_pImpl->m_client) {
        QRect r = m_pImpl->m_invalid.boundingRect();
        RunPaint(this);
        if (m_pImpl->m_client) {
            m_pImpl->m_client->update(r);
        }
    }
}

BOOL CWnd::SaveScreenshot(const std::string& path) const {
    QWidget* window = m_pImpl->m_window;
    if (!window) {
        return FALSE;
    }
    std::vector<QWidget*> owned;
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
    QRect r = m_pImpl->m_invalid.boundingRect();
    if (pRect) {
        *pRect = FromQRect(r);
    }
    return r.isEmpty() ? FALSE : TRUE;
}

// Focus and capture.

CWnd* CWnd::SetFocus() {
    CWnd* previous = GetFocus();
    if (QWidget* w = m_pImpl->m_window) {
        w->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

CWnd* CWnd::GetFocus() {
    QWidget* w = QApplication::focusWidget();
    while (w && !WndFromWidget(w)) {
        w = w->parentWidget();
    }
    return WndFromWidget(w);
}

CWnd* CWnd::SetCapture() {
    CWnd* previous = GetCapture();
    if (QWidget* w = m_pImpl->m_client) {
        w->grabMouse();
    }
    return previous;
}

CWnd* CWnd::GetCapture() {
    return WndFromWidget(QWidget::mouseGrabber());
}

// Family.

CWnd* CWnd::GetParent() const {
    QWidget* w = m_pImpl->m_window;
    QWidget* p = w ? w->parentWidget() : nullptr;
    while (p && !WndFromWidget(p)) {
        p = p->parentWidget();
    }
    return WndFromWidget(p);
}

CWnd* CWnd::GetTopLevelParent() const {
    QWidget* w = m_pImpl->m_window;
    return w ? WndFromWidget(w->window()) : nullptr;
}

CFrameWnd* CWnd::GetParentFrame() const {
    for (CWnd* p = GetParent(); p; p = p->GetParent()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(p)) {
            return frame;
        }
    }
    return nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const {
    QWidget* c = m_pImpl->m_client;
    if (!c) {
        return nullptr;
    }
    for (QObject* o : c->children()) {
        if (!o->isWidgetType()) {
            continue;
        }
        auto* w = static_cast<QWidget*>(o);
        QVariant id = w->property(kIdProperty);
        if (id.isValid() && id.toInt() == nID) {
            if (CWnd* wnd = WndFromWidget(w)) {
                return wnd;
            }
        }
    }
    return nullptr;
}

int CWnd::GetDlgCtrlID() const {
    QWidget* w = m_pImpl->m_window;
    return w ? w->property(kIdProperty).toInt() : 0;
}

int CWnd::SetDlgCtrlID(int nID) {
    int old = GetDlgCtrlID();
    if (QWidget* w = m_pImpl->m_window) {
        w->setProperty(kIdProperty, nID);
    }
    return old;
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pCtl, BOOL bPrevious) const {
    QWidget* from = pCtl ? WindowWidget(pCtl) : ClientWidget(this);
    if (!from) {
        return nullptr;
    }
    QWidget* w = bPrevious ? from->previousInFocusChain() : from->nextInFocusChain();
    for (int guard = 0; w && w != from && guard < 1000; ++guard) {
        CWnd* wnd = WndFromWidget(w);
        if (wnd && wnd != this && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            return wnd;
        }
        w = bPrevious ? w->previousInFocusChain() : w->nextInFocusChain();
    }
    return nullptr;
}

void CWnd::GotoDlgCtrl(CWnd* pCtl) {
    if (pCtl) {
        pCtl->SetFocus();
    }
}

DWORD CWnd::GetStyle() const {
    DWORD style = m_pImpl->m_style;
    QWidget* w = m_pImpl->m_window;
    if (w) {
        style = w->isVisible() ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE);
        style = w->isEnabled() ? (style & ~WS_DISABLED) : (style | WS_DISABLED);
    }
    return style;
}

DWORD CWnd::GetExStyle() const {
    return m_pImpl->m_exStyle;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT) {
    DWORD old = m_pImpl->m_style;
    m_pImpl->m_style = (old & ~dwRemove) | dwAdd;
    return old != m_pImpl->m_style ? TRUE : FALSE;
}

void CWnd::SetFont(CFont* pFont, BOOL) {
    m_pImpl->m_font = pFont;
    QWidget* w = m_pImpl->m_window;
    if (w && pFont && pFont->GetSafeHandle()) {
        w->setFont(ToQFont(*pFont));
    }
}

CFont* CWnd::GetFont() const {
    return m_pImpl->m_font;
}

CMenu* CWnd::GetMenu() const {
    return nullptr;
}

// Timers.

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapseMs, void*) {
    WndImpl& im = *m_pImpl;
    QWidget* target = im.m_client ? im.m_client.data() : im.m_window.data();
    MOR_CHECK(target, return 0);
    KillTimer(nIDEvent);
    int qtId = target->startTimer(static_cast<int>(nElapseMs), Qt::PreciseTimer);
    if (qtId == 0) {
        return 0;
    }
    im.m_timersById[nIDEvent] = qtId;
    im.m_timersByQt[qtId] = nIDEvent;
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    WndImpl& im = *m_pImpl;
    auto it = im.m_timersById.find(nIDEvent);
    if (it == im.m_timersById.end()) {
        return FALSE;
    }
    QWidget* target = im.m_client ? im.m_client.data() : im.m_window.data();
    if (target) {
        target->killTimer(it->second);
    }
    im.m_timersByQt.erase(it->second);
    im.m_timersById.erase(it);
    return TRUE;
}

// Messages.

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_pImpl->Dispatch(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    QWidget* c = m_pImpl->m_client;
    if (!c) {
        return;
    }
    QList<QWidget*> kids =
        bDeep ? c->findChildren<QWidget*>() : c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::vector<QPointer<QWidget>> guarded(kids.begin(), kids.end());
    for (auto& kid : guarded) {
        if (!kid) {
            continue;
        }
        CWnd* wnd = WndFromWidget(kid);
        if (wnd && wnd != this && WindowWidget(wnd) == kid) {
            wnd->SendMessage(message, wParam, lParam);
        }
    }
}

int CWnd::MessageBox(const std::string& text, const char* caption, UINT nType) {
    return mor::afx::ShowMessageBox(text, caption ? caption : "", nType);
}

// Hooks and default processing.

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

LRESULT CWnd::Default() {
    auto& frames = m_pImpl->m_frames;
    if (frames.empty()) {
        return 0;
    }
    MessageFrame* f = frames.back();
    return DefWindowProc(f->message, f->wParam, f->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    auto& frames = m_pImpl->m_frames;
    if (!frames.empty() && frames.back()->message == message) {
        frames.back()->defaultRequested = true;
    }
    switch (message) {
    case WM_CLOSE:
        if (!m_pImpl->m_subclassed) {
            DestroyWindow();
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    default:
        return 0;
    }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const MessageHandler* handler = FindMessageHandler(message)) {
        return (*handler)(wParam, lParam);
    }
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_COMMAND:
        return OnCommand(wParam, lParam) ? 0 : DefWindowProc(message, wParam, lParam);
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!OnNotify(wParam, lParam, &result)) {
            return DefWindowProc(message, wParam, lParam);
        }
        return result;
    }
    case WM_CREATE:
        return OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<uintptr_t>(lParam)),
               HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, point);
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, point);
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(flags, point);
        return 0;
    case WM_MBUTTONDOWN:
        OnMButtonDown(flags, point);
        return 0;
    case WM_MBUTTONUP:
        OnMButtonUp(flags, point);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(flags, point);
        return 0;
    case WM_MOUSEACTIVATE:
        return OnMouseActivate(nullptr, 0, static_cast<UINT>(lParam));
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),
                  static_cast<UINT>(lParam >> 16));
        return 0;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),
                static_cast<UINT>(lParam >> 16));
        return 0;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),
               static_cast<UINT>(lParam >> 16));
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        auto* bar = reinterpret_cast<CScrollBar*>(
            FromHandle(reinterpret_cast<HWND>(static_cast<uintptr_t>(lParam))));
        if (message == WM_HSCROLL) {
            OnHScroll(LOWORD(wParam), HIWORD(wParam), bar);
        } else {
            OnVScroll(LOWORD(wParam), HIWORD(wParam), bar);
        }
        return 0;
    }
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<CMenu*>(wParam), LOWORD(static_cast<uintptr_t>(lParam)),
                        HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_ENTERIDLE:
        OnEnterIdle(static_cast<UINT>(wParam),
                    FromHandle(reinterpret_cast<HWND>(static_cast<uintptr_t>(lParam))));
        return 0;
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    const UINT id = LOWORD(wParam);
    const int code = static_cast<int16_t>(HIWORD(wParam));
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) {
        return FALSE;
    }
    AFX_NOTIFY notify{header, pResult};
    return OnCmdMsg(static_cast<UINT>(header->idFrom), header->code, &notify, nullptr);
}

int CWnd::OnCreate(CREATESTRUCT*) {
    return 0;
}

void CWnd::OnDestroy() {
    Default();
}

void CWnd::PostNcDestroy() {}

void CWnd::OnClose() {
    Default();
}

void CWnd::OnPaint() {
    CPaintDC dc(this);
}

BOOL CWnd::OnEraseBkgnd(CDC* pDC) {
    if (pDC) {
        CRect rect;
        pDC->GetClipBox(&rect);
        pDC->FillSolidRect(&rect, m_pImpl->m_background);
    }
    return TRUE;
}

void CWnd::OnTimer(UINT_PTR) {
    Default();
}

void CWnd::OnSize(UINT, int, int) {
    Default();
}

void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}

void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}

void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}

void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}

void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}

void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}

void CWnd::OnMButtonUp(UINT, CPoint) {
    Default();
}

void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}

int CWnd::OnMouseActivate(CWnd*, UINT, UINT) {
    return MA_ACTIVATE;
}

void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}

void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}

void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}

void CWnd::OnSetFocus(CWnd*) {
    Default();
}

void CWnd::OnKillFocus(CWnd*) {
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}

void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {
    Default();
}

void CWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    // A pop-up tracked for a view or control is updated along its frame's command route.
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
        return;
    }
    Default();
}

void CWnd::OnEnterIdle(UINT, CWnd*) {
    Default();
}

BOOL IsWindow(HWND hWnd) {
    return hWnd && mor::afx::WidgetFromHandle(hWnd) ? TRUE : FALSE;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return mor::afx::PostToHandle(hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

std::string AfxRegisterWndClass(UINT nClassStyle, HCURSOR, COLORREF background, HICON) {
    std::string name = mor::Format("Afx:%x:%06x", nClassStyle, background);
    Classes()[name] = WndClass{nClassStyle, background};
    return name;
}
