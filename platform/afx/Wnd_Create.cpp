// Making, destroying and subclassing windows. Every window that gets WM_CREATE is made by
// CreateEx, plain windows and frames alike.

#include "platform/afx/Wnd.h"

#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/Controls.h"
#include "platform/afx/qt/WndProperties.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"

#include <QEvent>
#include <QWidget>

#include <atomic>
#include <map>

using namespace mor::afx;

namespace {

struct WndClass {
    UINT style = 0;
    COLORREF background = RGB(255, 255, 255);
};

std::map<std::string, WndClass>& Classes() {
    static std::map<std::string, WndClass> classes;
    return classes;
}

// A top-level window with a caption but not every part of an overlapped window's frame
// chooses its title-bar buttons itself (a form without a close box or a minimise button).
bool HasOwnTitleBar(const CREATESTRUCT& cs) {
    return (cs.style & WS_CAPTION) == WS_CAPTION &&
           (cs.style & WS_OVERLAPPEDWINDOW) != WS_OVERLAPPEDWINDOW;
}

Qt::WindowFlags TopLevelFlags(const CREATESTRUCT& cs) {
    if (!HasOwnTitleBar(cs)) {
        return Qt::Window;
    }
    Qt::WindowFlags flags = (cs.dwExStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (cs.style & WS_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (cs.style & WS_MINIMIZEBOX) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (cs.style & WS_MAXIMIZEBOX) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

} // namespace

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const CRect& rect,
                  CWnd* pParent, UINT nID, CCreateContext* pContext) {
    return CreateEx(0, className, windowName, style, rect, pParent, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const CRect& rect, CWnd* pParent, UINT nID, CCreateContext* pContext) {
    MOR_CHECK_GUI_THREAD(return FALSE);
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
    if (!CreateWindowWidgets(cs)) {
        return FALSE;
    }
    QWidget* window = m_pImpl->m_window;
    MOR_CHECK(window, return FALSE);
    m_pImpl->m_style = cs.style;
    m_pImpl->m_exStyle = cs.dwExStyle;
    window->setWindowTitle(ToQt(cs.lpszName));
    window->setProperty(kIdProperty, static_cast<int>(cs.id));
    if (!(cs.style & WS_VISIBLE)) {
        // Hidden until shown: Qt would show a child never hidden along with its parent, and an
        // MDI child stays hidden until activated even when its MDI area shows first.
        window->hide();
    }
    // OnCreate may destroy the window, or delete the object with it (frames delete themselves).
    std::shared_ptr<bool> alive = m_pImpl->m_alive;
    if (m_pImpl->Dispatch(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (*alive && m_pImpl->m_window) {
            DestroyWindow();
        }
        return FALSE;
    }
    if (!*alive || !m_pImpl->m_window) {
        return FALSE;
    }
    if (cs.style & WS_DISABLED) {
        m_pImpl->m_window->setEnabled(false);
    }
    ShowCreatedWindow(cs);
    return TRUE;
}

BOOL CWnd::CreateWindowWidgets(const CREATESTRUCT& cs) {
    const bool child = (cs.style & WS_CHILD) != 0;
    QWidget* parentWidget = nullptr;
    Qt::WindowFlags flags;
    if (child) {
        parentWidget = ClientWidget(cs.hwndParent);
        MOR_CHECK(parentWidget, return FALSE);
    } else {
        parentWidget = OwnerWidget(cs.hwndParent);
        if (cs.style & WS_POPUP) {
            flags = Qt::Tool | Qt::FramelessWindowHint;
        } else {
            flags = TopLevelFlags(cs);
        }
        if (parentWidget) {
            flags = OwnedWindowFlags(flags);
        }
    }
    auto cls = Classes().find(cs.lpszClass);
    if (cls != Classes().end()) {
        m_pImpl->m_classStyle = cls->second.style;
        m_pImpl->m_background = cls->second.background;
    }
    if (child && (cs.style & WS_CAPTION) == WS_CAPTION) {
        // The caption and frame are drawn by the framework; the client area lies inside.
        auto* frame = new AfxCaptionFrame(this, parentWidget);
        frame->setGeometry(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
        auto* client = new AfxWidget(this, frame);
        client->setGeometry(AfxCaptionFrame::ClientArea(frame->size()));
        // A press gives the focus only where WM_MOUSEACTIVATE says so.
        client->setFocusPolicy(Qt::NoFocus);
        // The keys go to the client area, whichever widget the window's focus is set on.
        frame->setFocusProxy(client);
        frame->m_client = client;
        AttachWidget(this, frame, client, true);
        return TRUE;
    }
    auto* widget = new AfxWidget(this, parentWidget, flags);
    widget->setGeometry(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
    if (!child && !(cs.style & WS_POPUP) && HasOwnTitleBar(cs) && !(cs.style & WS_THICKFRAME)) {
        widget->setFixedSize(std::max(cs.cx, 0), std::max(cs.cy, 0));
    }
    widget->setFocusPolicy(Qt::ClickFocus);
    AttachWidget(this, widget, widget, true);
    return TRUE;
}

void CWnd::ShowCreatedWindow(const CREATESTRUCT& cs) {
    if (cs.style & WS_VISIBLE) {
        m_pImpl->m_window->show();
    }
}

BOOL CWnd::DestroyWindow() {
    MOR_CHECK_GUI_THREAD(return FALSE);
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
    // Owned windows and children that are windows of their own go first, each with its own
    // OnDestroy. A frame's owned windows hang on its outer window, beside its client area.
    QList<QWidget*> found;
    if (im.m_client != window) {
        for (QObject* kid : window->children()) {
            if (auto* owned = qobject_cast<QWidget*>(kid); owned && owned->isWindow()) {
                found.append(owned);
            }
        }
    }
    if (im.m_client) {
        found.append(im.m_client->findChildren<QWidget*>());
    }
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
        DisownWidgets(window, im.m_client);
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

namespace {

// The host that makes ActiveX controls; none until control hosting installs one.
std::atomic<const ControlKind*> g_activeXHost{nullptr};

QWidget* MakeActiveX(const DialogControl& c, QWidget* parentWidget, CWnd* parent, CWnd* previous) {
    const ControlKind* host = g_activeXHost.load();
    return host ? host->makeWidget(c, parentWidget, parent, previous) : nullptr;
}

std::unique_ptr<CWnd> MakeActiveXWrapper() {
    const ControlKind* host = g_activeXHost.load();
    return host ? host->makeWrapper() : std::make_unique<CWnd>();
}

} // namespace

const ControlKind mor::afx::kActiveXKind{"ActiveX", &MakeActiveX, &MakeActiveXWrapper};

void mor::afx::SetActiveXHost(const ControlKind* host) {
    g_activeXHost.store(host);
}

DialogControl ActiveX(UINT id, const std::string& classId, ControlRect rect, DWORD style) {
    DialogControl control = MakeDialogControl(kActiveXKind, id, "", rect, style);
    control.classId = classId;
    return control;
}

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

// Passes a subclassed control's events to its CWnd first.
class SubclassFilter : public QObject {
public:
    explicit SubclassFilter(CWnd* wnd) : m_wnd(wnd) {}
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj != WindowWidget(m_wnd)) {
            return false;
        }
        // A disabled window takes no input; Qt still shows the events to filters.
        if (!static_cast<QWidget*>(obj)->isEnabled() && IsUserInput(e->type())) {
            return false;
        }
        DispatchScope scope;
        return TranslateEvent(m_wnd, static_cast<QWidget*>(obj), e, false);
    }
    CWnd* m_wnd;
};

} // namespace

BOOL CWnd::SubclassWindow(HWND hWnd) {
    MOR_CHECK_GUI_THREAD(return FALSE);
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
    MOR_CHECK_GUI_THREAD(return nullptr);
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

std::string AfxRegisterWndClass(UINT nClassStyle, HCURSOR, COLORREF background, HICON) {
    std::string name = mor::Format("Afx:%x:%06x", nClassStyle, background);
    Classes()[name] = WndClass{nClassStyle, background};
    return name;
}
