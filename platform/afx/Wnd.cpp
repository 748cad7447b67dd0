// A window's life and family. Its other topics live beside it: Wnd_Create.cpp (the one way a
// window is made, destroyed and subclassed), Wnd_Text.cpp, Wnd_Place.cpp, Wnd_Paint.cpp,
// Wnd_Timers.cpp and Wnd_Messages.cpp.

#include "platform/afx/Wnd.h"

#include "platform/afx/FrameWnd.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/WndProperties.h"
#include "platform/base/Check.h"

#include <QCoreApplication>
#include <QThread>

using namespace mor::afx;

namespace mor::afx {

void SetWndProperty(QWidget* w, const char* name, CWnd* wnd) {
    w->setProperty(name, QVariant::fromValue(reinterpret_cast<quintptr>(wnd)));
}

CWnd* GetWndProperty(const QWidget* w, const char* name) {
    QVariant v = w->property(name);
    return v.isValid() ? reinterpret_cast<CWnd*>(v.value<quintptr>()) : nullptr;
}

bool OnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Ties a CWnd to its widgets: window and client both lead back to it through kWndProperty, so
// WndFromWidget finds it from either. A null client means the window is its own client area. A
// second CWnd on the same window takes over kWndProperty but shares the handle.
void AttachWidget(CWnd* wnd, QWidget* window, QWidget* client, bool owns) {
    EnsureHooks();
    WndImpl& im = wnd->Impl();
    im.m_window = window;
    im.m_client = client ? client : window;
    im.m_ownsWidget = owns;
    // The first CWnd attached becomes the primary one; a later wrapper does not displace it.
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
        // Captures the number, not the CWnd, which may be gone when the widget dies. Connected
        // only at first registration, so the handle is unregistered once.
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

// Climbs past widgets without a CWnd to the nearest ancestor that has one and sends it WM_COMMAND
// at once. The id goes into the low word, the code into the high word: id 5 with code 2 gives
// 0x00020005. If the control or its ancestors have no CWnd, nothing is sent.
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

// The same climb for WM_NOTIFY. It fills in only the sender's handle and id, so the notification
// code must be set by the caller. Returns the parent's answer, or 0 when nothing was sent.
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

// Outside a handler the widget is destroyed now. Inside one it is hidden and detached at once, so
// a search of the parent's children no longer meets it, and Qt deletes it later.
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

} // namespace mor::afx

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

CWnd::CWnd() : m_pImpl(std::make_unique<WndImpl>(this)) {}

// Timers and the event filter are taken off while the widget still exists, then this object is
// removed from kWndProperty, and the widget is deleted only if this CWnd owns it. When the widget
// is already gone, only the CWnd's own state is freed.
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
        // Only a link that still names this object is changed: deleting a wrapper attached later
        // puts the primary CWnd back, deleting the primary itself leaves null.
        if (GetWndProperty(window, kWndProperty) == this) {
            CWnd* primary = GetWndProperty(window, kPrimaryProperty);
            SetWndProperty(window, kWndProperty, primary == this ? nullptr : primary);
        }
        if (im.m_client && im.m_client != window &&
            GetWndProperty(im.m_client, kWndProperty) == this) {
            SetWndProperty(im.m_client, kWndProperty, nullptr);
        }
        if (im.m_ownsWidget) {
            DisownWidgets(window, im.m_client);
            DeleteWidgetSafely(window);
        }
    }
    delete im.m_filter;
    im.m_filter = nullptr;
    // Control wrappers go before the rest of the window state.
    im.m_controls.clear();
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    MOR_CHECK_GUI_THREAD(return nullptr);
    return WndFromWidget(WidgetFromHandle(hWnd));
}

// Family.

CWnd* CWnd::GetParent() const {
    MOR_CHECK_GUI_THREAD(return nullptr);
    QWidget* w = m_pImpl->m_window;
    QWidget* p = w ? w->parentWidget() : nullptr;
    // Skips widgets in between that have no CWnd; at the top, WndFromWidget turns the null into
    // null.
    while (p && !WndFromWidget(p)) {
        p = p->parentWidget();
    }
    return WndFromWidget(p);
}

CWnd* CWnd::GetTopLevelParent() const {
    MOR_CHECK_GUI_THREAD(return nullptr);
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

// Looks only among the client widget's direct children, first in the m_childrenById cache, then by
// a scan that fills it. With duplicate ids the scan takes the first child in Qt's order, which
// stays the answer while its cache entry holds.
CWnd* CWnd::GetDlgItem(int nID) const {
    MOR_CHECK_GUI_THREAD(return nullptr);
    QWidget* c = m_pImpl->m_client;
    if (!c) {
        return nullptr;
    }
    // An unset property would read as 0, so the validity test keeps unnumbered children from
    // matching id 0.
    const auto hasId = [nID](const QWidget* w) {
        const QVariant id = w->property(kIdProperty);
        return id.isValid() && id.toInt() == nID;
    };
    auto& known = m_pImpl->m_childrenById;
    // A cached widget counts only if it is still a child here with this id and a CWnd; otherwise
    // the entry is dropped and the scan runs.
    if (const auto found = known.find(nID); found != known.end()) {
        QWidget* w = found->second;
        if (w && w->parentWidget() == c && hasId(w)) {
            if (CWnd* wnd = WndFromWidget(w)) {
                return wnd;
            }
        }
        known.erase(found);
    }
    for (QObject* o : c->children()) {
        if (!o->isWidgetType()) {
            continue;
        }
        auto* w = static_cast<QWidget*>(o);
        if (hasId(w)) {
            if (CWnd* wnd = WndFromWidget(w)) {
                known[nID] = w;
                return wnd;
            }
        }
    }
    return nullptr;
}

int CWnd::GetDlgCtrlID() const {
    MOR_CHECK_GUI_THREAD(return 0);
    QWidget* w = m_pImpl->m_window;
    return w ? w->property(kIdProperty).toInt() : 0;
}

int CWnd::SetDlgCtrlID(int nID) {
    MOR_CHECK_GUI_THREAD(return 0);
    int old = GetDlgCtrlID();
    if (QWidget* w = m_pImpl->m_window) {
        w->setProperty(kIdProperty, nID);
    }
    return old;
}

// Follows Qt's focus chain from pCtl, or from the client area when pCtl is null, to the next
// enabled widget that accepts focus and has a CWnd other than this one. Null when the walk returns
// to its start.
CWnd* CWnd::GetNextDlgTabItem(CWnd* pCtl, BOOL bPrevious) const {
    MOR_CHECK_GUI_THREAD(return nullptr);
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

// The visible and disabled bits come from the widget, whatever m_style holds; Qt also counts a
// child of a hidden or disabled parent as hidden or disabled. The other bits come from the record.
DWORD CWnd::GetStyle() const {
    MOR_CHECK_GUI_THREAD(return m_pImpl->m_style);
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

// Removes before it adds, so a bit in both masks ends up set: 0x3 with 0x1 removed and 0x5 added
// gives 0x7.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT) {
    DWORD old = m_pImpl->m_style;
    m_pImpl->m_style = (old & ~dwRemove) | dwAdd;
    return old != m_pImpl->m_style ? TRUE : FALSE;
}

// Keeps the pointer, not a copy, so the CFont must outlive its use through GetFont. A null font is
// recorded, but the widget keeps the font it has.
void CWnd::SetFont(CFont* pFont, BOOL) {
    MOR_CHECK_GUI_THREAD(return );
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

BOOL IsWindow(HWND hWnd) {
    return hWnd && mor::afx::WidgetFromHandle(hWnd) ? TRUE : FALSE;
}
