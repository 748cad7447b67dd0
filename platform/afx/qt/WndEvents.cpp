// How Qt's events become the window's messages: mouse, keys, timers, sizes, focus, posted
// messages by number, and the application's pre-translation and idle-activity hooks.

#include "platform/afx/qt/AfxQt.h"

#include "platform/afx/WinApp.h"
#include "platform/afx/qt/MessageEvent.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>

#include <atomic>

namespace mor::afx {
namespace {

int g_dispatchDepth = 0;

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton) {
        flags |= MK_LBUTTON;
    }
    if (buttons & Qt::RightButton) {
        flags |= MK_RBUTTON;
    }
    if (buttons & Qt::MiddleButton) {
        flags |= MK_MBUTTON;
    }
    if (mods & Qt::ShiftModifier) {
        flags |= MK_SHIFT;
    }
    if (mods & Qt::ControlModifier) {
        flags |= MK_CONTROL;
    }
    return flags;
}

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button) {
    const bool down = type == QEvent::MouseButtonPress;
    const bool dbl = type == QEvent::MouseButtonDblClick;
    switch (button) {
    case Qt::LeftButton:
        return dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton:
        return dbl ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton:
        return dbl ? WM_MBUTTONDBLCLK : down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return WM_NULL;
    }
}

UINT VirtualKey(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<UINT>(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    }
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0;
    }
}

// The digits of the numeric keypad (Num Lock on) have keys of their own.
UINT KeypadVirtualKey(int key, Qt::KeyboardModifiers modifiers) {
    if ((modifiers & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9) {
        return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
    }
    return VirtualKey(key);
}

// The key message's flags word: scan code, and 0x100 for the extended keys. Only the keys that
// exist twice (the grey block and the numeric keypad) are told apart: the grey navigation keys
// and the keypad's Enter are extended, the keypad's navigation keys are not.
UINT KeyFlags(int key, Qt::KeyboardModifiers modifiers) {
    constexpr UINT kExtended = 0x100;
    const bool keypad = (modifiers & Qt::KeypadModifier) != 0;
    UINT scan = 0;
    switch (key) {
    case Qt::Key_Enter:
        return keypad ? kExtended | 0x1C : 0x1C;
    case Qt::Key_Return:
        return 0x1C;
    case Qt::Key_Home:
        scan = 0x47;
        break;
    case Qt::Key_Up:
        scan = 0x48;
        break;
    case Qt::Key_PageUp:
        scan = 0x49;
        break;
    case Qt::Key_Left:
        scan = 0x4B;
        break;
    case Qt::Key_Right:
        scan = 0x4D;
        break;
    case Qt::Key_End:
        scan = 0x4F;
        break;
    case Qt::Key_Down:
        scan = 0x50;
        break;
    case Qt::Key_PageDown:
        scan = 0x51;
        break;
    case Qt::Key_Insert:
        scan = 0x52;
        break;
    case Qt::Key_Delete:
        scan = 0x53;
        break;
    default:
        return 0;
    }
    return keypad ? scan : kExtended | scan;
}

// Builds the message for an input event, or returns false for other events.
bool InputMessage(QWidget* widget, QEvent* e, MSG* msg) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        msg->message =
            e->type() == QEvent::MouseMove ? WM_MOUSEMOVE : MouseMessage(e->type(), me->button());
        if (msg->message == WM_NULL) {
            return false;
        }
        QPoint p = me->position().toPoint();
        msg->wParam = MouseFlags(me->buttons(), me->modifiers());
        msg->lParam = MAKELPARAM(p.x(), p.y());
        QPoint g = me->globalPosition().toPoint();
        msg->pt = CPoint(g.x(), g.y());
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        msg->message = e->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
        msg->wParam = KeypadVirtualKey(ke->key(), ke->modifiers());
        msg->lParam = (ke->isAutoRepeat() ? (1 | (1 << 30)) : 1) |
                      (static_cast<LPARAM>(KeyFlags(ke->key(), ke->modifiers())) << 16);
        return msg->wParam != 0;
    }
    default:
        (void)widget;
        return false;
    }
}

// The application-wide filter: posted messages by number, pre-translation of input, activity.
class AppHook : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == MessageEvent::Type()) {
            auto* me = static_cast<MessageEvent*>(e);
            if (!obj->isWidgetType()) {
                return false;
            }
            CWnd* wnd = WndFromWidget(static_cast<QWidget*>(obj));
            if (wnd) {
                NoteActivity();
                wnd->Impl().Dispatch(me->m_message, me->m_wParam, me->m_lParam);
            }
            return true;
        }
        if (!obj->isWidgetType() || !e->spontaneous()) {
            return false;
        }
        if (dynamic_cast<AfxCaptionFrame*>(obj)) {
            // A caption's presses are non-client messages, not the client's input.
            NoteActivity();
            return false;
        }
        MSG msg;
        if (!InputMessage(static_cast<QWidget*>(obj), e, &msg)) {
            return false;
        }
        // Unaccepted input climbs to the parents and passes here again: look at it once.
        auto* ie = static_cast<QInputEvent*>(e);
        if (e == m_lastEvent && e->type() == m_lastType && ie->timestamp() == m_lastTime) {
            return false;
        }
        m_lastEvent = e;
        m_lastType = e->type();
        m_lastTime = ie->timestamp();
        NoteActivity();
        QWidget* w = static_cast<QWidget*>(obj);
        while (w && !WndFromWidget(w)) {
            w = w->parentWidget();
        }
        CWnd* target = w ? WndFromWidget(w) : nullptr;
        msg.hwnd = target ? target->m_hWnd : nullptr;
        CWinApp* app = AfxGetApp();
        if (app && app->PreTranslateMessage(&msg)) {
            return true;
        }
        return false;
    }

private:
    const QEvent* m_lastEvent = nullptr;
    QEvent::Type m_lastType = QEvent::None;
    quint64 m_lastTime = 0;
};

} // namespace

DispatchScope::DispatchScope() {
    ++g_dispatchDepth;
}
DispatchScope::~DispatchScope() {
    --g_dispatchDepth;
}
bool DispatchScope::Active() {
    return g_dispatchDepth > 0;
}

void EnsureHooks() {
    static AppHook* hook = nullptr;
    if (hook || !qApp) {
        return;
    }
    hook = new AppHook;
    hook->moveToThread(qApp->thread());
    qApp->installEventFilter(hook);
    // The system's faces by their metric twins where the machine has them: texts laid out for
    // "MS Sans Serif" and "Arial" then fit their controls as they did.
    const QStringList narrowSans = {"Arial", "Liberation Sans", "Nimbus Sans", "Helvetica"};
    QFont::insertSubstitutions("MS Sans Serif", narrowSans);
    QFont::insertSubstitutions("Arial", narrowSans.mid(1));
}

void NoteActivity() {
    if (CWinApp* app = AfxGetApp()) {
        app->NoteActivity();
    }
}

LRESULT WndImpl::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool* wantsDefault) {
    MessageFrame frame{message, wParam, lParam, false};
    std::shared_ptr<bool> alive = m_alive;
    m_frames.push_back(&frame);
    DispatchScope scope;
    LRESULT result = m_owner->WindowProc(message, wParam, lParam);
    if (*alive) {
        m_frames.pop_back();
    }
    if (wantsDefault) {
        *wantsDefault = frame.defaultRequested;
    }
    return result;
}

// Translates one event of a window's widget; returns true when the window consumed it.
bool TranslateEvent(CWnd* wnd, QWidget* widget, QEvent* e, bool own) {
    WndImpl& im = wnd->Impl();
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        MSG msg;
        if (!InputMessage(widget, e, &msg)) {
            return false;
        }
        std::shared_ptr<bool> alive = im.m_alive;
        const bool press =
            e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
        if (press && widget == im.m_client && dynamic_cast<AfxCaptionFrame*>(im.m_window.data())) {
            // A window with a caption decides whether a press in it activates it.
            if (!MouseActivate(wnd, HTCLIENT, msg.message) || !*alive) {
                return true;
            }
        }
        bool wantsDefault = false;
        im.Dispatch(msg.message, msg.wParam, msg.lParam, &wantsDefault);
        if (!*alive) {
            return true;
        }
        if (e->type() == QEvent::KeyPress && !wantsDefault) {
            auto* ke = static_cast<QKeyEvent*>(e);
            // The character as the system's text holds it, its code page 1252 byte; a character
            // without one sends none.
            const std::optional<char32_t> beyond = FirstBeyondCodePage(ke->text());
            const std::string typed = beyond ? std::string() : FromQt(ke->text());
            if (!typed.empty() && static_cast<uint8_t>(typed[0]) >= 0x20) {
                im.Dispatch(WM_CHAR, static_cast<uint8_t>(typed[0]), msg.lParam, &wantsDefault);
            }
        }
        if (own && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
            // Keys a window leaves to the default climb to its parent (a dialog's Enter).
            return !wantsDefault;
        }
        return !wantsDefault || own;
    }
    case QEvent::Timer: {
        auto* te = static_cast<QTimerEvent*>(e);
        auto it = im.m_timersByQt.find(te->timerId());
        if (it == im.m_timersByQt.end()) {
            return false;
        }
        NoteActivity();
        im.Dispatch(WM_TIMER, it->second, 0);
        return true;
    }
    case QEvent::Resize:
        if (widget == im.m_client) {
            im.Dispatch(WM_SIZE, 0, MAKELPARAM(widget->width(), widget->height()));
        }
        return false;
    case QEvent::FocusIn:
        im.Dispatch(WM_SETFOCUS, 0, 0);
        return false;
    case QEvent::FocusOut:
        im.Dispatch(WM_KILLFOCUS, 0, 0);
        return false;
    default:
        return false;
    }
}

} // namespace mor::afx
