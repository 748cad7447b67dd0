// Messages: sending and posting, the window procedure and the default handlers.

#include "platform/afx/Wnd.h"

#include "platform/afx/DC.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Check.h"

using namespace mor::afx;

// Runs the message to its end before returning, so the caller gets the handler's result. Off the
// GUI thread nothing is dispatched and the result is 0, which a caller can't tell from a handler
// that returned 0.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    MOR_CHECK_GUI_THREAD(return 0);
    return m_pImpl->Dispatch(message, wParam, lParam);
}

// Goes by handle rather than by object, and the result tells only whether the message was posted,
// not what a handler made of it.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    MOR_CHECK_GUI_THREAD(return );
    QWidget* c = m_pImpl->m_client;
    if (!c) {
        return;
    }
    QList<QWidget*> kids =
        bDeep ? c->findChildren<QWidget*>() : c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // A handler may delete widgets that are still in the list. QPointer turns null when that
    // happens, so the loop skips them.
    std::vector<QPointer<QWidget>> guarded(kids.begin(), kids.end());
    for (auto& kid : guarded) {
        if (!kid) {
            continue;
        }
        CWnd* wnd = WndFromWidget(kid);
        // A captioned child has both a frame and a client widget belonging to one CWnd. Matching
        // the window's own widget sends it the message once, not once per widget.
        if (wnd && wnd != this && WindowWidget(wnd) == kid) {
            wnd->SendMessage(message, wParam, lParam);
        }
    }
}

int CWnd::MessageBox(const std::string& text, const char* caption, UINT nType) {
    MOR_CHECK_GUI_THREAD(return IDCANCEL);
    return mor::afx::ShowMessageBox(text, caption ? caption : "", nType);
}

// Hooks and default processing.

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    // CreateEx passes the same structure on to the widget code, so an override can change style,
    // size or class here. Returning FALSE stops creation before any widget exists.
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// Repeats default processing for the message now being handled, with its original parameters. With
// no message in progress, as when a handler is called directly, it does nothing and returns 0.
LRESULT CWnd::Default() {
    auto& frames = m_pImpl->m_frames;
    if (frames.empty()) {
        return 0;
    }
    // Sends can nest, so the last entry is the innermost message, the one whose handler is
    // running.
    MessageFrame* f = frames.back();
    return DefWindowProc(f->message, f->wParam, f->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    auto& frames = m_pImpl->m_frames;
    // The mark is set only when the message is the one in progress. Asking for the default of some
    // other message leaves the current entry alone.
    if (!frames.empty() && frames.back()->message == message) {
        frames.back()->defaultRequested = true;
    }
    switch (message) {
    case WM_CLOSE:
        // A subclassed widget was attached without ownership, so a close must not destroy it from
        // here.
        if (!m_pImpl->m_subclassed) {
            DestroyWindow();
        }
        return 0;
    case WM_CANCELMODE:
        if (CWinApp* app = AfxGetApp()) {
            app->CancelMenuRuns(this);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_NCHITTEST:
        // The coordinates are signed 16-bit halves, so points left of or above the origin stay
        // negative.
        return HitTest(this, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    case WM_NCLBUTTONDOWN:
        // A press on the caption moves the window with the mouse until the release.
        if (wParam == HTCAPTION) {
            BeginCaptionDrag(this, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        }
        return 0;
    default:
        return 0;
    }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A registered handler takes the message before the switch, and its result is final. The
    // matching virtual method then runs only if that handler calls it.
    if (const MessageHandler* handler = FindMessageHandler(message)) {
        return (*handler)(wParam, lParam);
    }
    // Unpacked for every message but used only by the mouse cases. For example, lParam 0x0014FFF6
    // gives x = -10 from the low word and y = 20 from the high word.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_COMMAND:
        return OnCommand(wParam, lParam) ? 0 : DefWindowProc(message, wParam, lParam);
    case WM_NOTIFY: {
        // Stays 0 unless a handler writes through the pointer that OnNotify hands on.
        LRESULT result = 0;
        if (!OnNotify(wParam, lParam, &result)) {
            return DefWindowProc(message, wParam, lParam);
        }
        return result;
    }
    case WM_CREATE:
        // A result of -1 makes CreateEx destroy the window and report failure.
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
        // Here wParam carries a CDC pointer, not a device context handle, so senders must pass the
        // object.
        return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_SIZE:
        // Width and height are unsigned halves: 0x01E00280 means 640 wide and 480 high.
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
        // lParam: the hit-test code below, the mouse message above.
        return OnMouseActivate(nullptr, LOWORD(static_cast<uintptr_t>(lParam)),
                               HIWORD(static_cast<uintptr_t>(lParam)));
    case WM_NCHITTEST:
        return OnNcHitTest(point);
    case WM_NCLBUTTONDOWN:
        OnNcLButtonDown(static_cast<UINT>(wParam), point);
        return 0;
    case WM_NCLBUTTONUP:
        OnNcLButtonUp(static_cast<UINT>(wParam), point);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        OnNcLButtonDblClk(static_cast<UINT>(wParam), point);
        return 0;
    case WM_KEYDOWN:
        // The low 16 bits are the repeat count and the bits above them the key flags, so
        // 0x001E0001 is one press with flags 0x1E.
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
        // The handler edits the sender's structure in place, as the result is always 0.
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
    // The cast keeps negative codes: wParam 0xFFFF0064 gives id 100 and code -1, not 65535.
    const int code = static_cast<int16_t>(HIWORD(wParam));
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) {
        return FALSE;
    }
    // Lives on this stack frame, so handlers must not keep its address after OnCmdMsg returns.
    AFX_NOTIFY notify{header, pResult};
    return OnCmdMsg(static_cast<UINT>(header->idFrom), header->code, &notify, nullptr);
}

int CWnd::OnCreate(CREATESTRUCT*) {
    return 0;
}

// DestroyWindow sends this before it takes down children, timers and widgets, so an override can
// still use them.
void CWnd::OnDestroy() {
    Default();
}

// The last step of DestroyWindow, which touches no member afterwards. That lets an override delete
// the object here.
void CWnd::PostNcDestroy() {}

// The default ends in DestroyWindow unless the window is subclassed. An override that leaves out
// the base call keeps the window open.
void CWnd::OnClose() {
    Default();
}

void CWnd::OnPaint() {
    CPaintDC dc(this);
}

// Fills only the clip box, with the background taken from the registered window class. TRUE is
// returned even without a DC.
BOOL CWnd::OnEraseBkgnd(CDC* pDC) {
    if (pDC) {
        CRect rect;
        pDC->GetClipBox(&rect);
        pDC->FillSolidRect(&rect, m_pImpl->m_background);
    }
    return TRUE;
}

// The arguments go unused because Default reads the message in progress. An override that passes
// changed values to the base therefore doesn't alter what default processing sees; the same holds
// for the other handlers that only call Default.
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

// Gives the same answer as DefWindowProc but without going through it, so the message isn't marked
// as having asked for its default.
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) {
    return MA_ACTIVATE;
}

LRESULT CWnd::OnNcHitTest(CPoint) {
    return Default();
}

// Dragging by the caption starts in the default processing, so an override must call the base to
// keep it.
void CWnd::OnNcLButtonDown(UINT, CPoint) {
    Default();
}

void CWnd::OnNcLButtonUp(UINT, CPoint) {
    Default();
}

void CWnd::OnNcLButtonDblClk(UINT, CPoint) {
    Default();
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

// Default processing has no case for scrolling: it moves neither the bar nor the content, which is
// left to an override.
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
        // A direct call, not a message, so the frame's own WindowProc and registered handlers are
        // not consulted.
        frame->OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
        return;
    }
    Default();
}

void CWnd::OnEnterIdle(UINT, CWnd*) {
    Default();
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return mor::afx::PostToHandle(hWnd, message, wParam, lParam) ? TRUE : FALSE;
}
