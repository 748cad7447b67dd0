#pragma once
// The Qt side of the framework: what a CWnd holds underneath, the widgets that carry our own
// windows, and the conversions. Included by the framework's sources, by other platform layers
// (control hosting) and by the framework's tests; application code never includes it.

#include "platform/afx/Wnd.h"
#include "platform/base/Check.h"

#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CDC;
class CFont;
class CPrintDialog;
class QPrinter;
class CWinApp;

// A picture of the resource table.
struct AfxImage {
    QImage image;
    UINT standardCursor = 0; // IDC_ number of a standard cursor, 0 for a picture
};

namespace mor::afx {

// True on the thread that runs the event loop (and before there is one). Window calls check it:
// a worker that touches a widget races the event loop, so the call is refused and reported.
bool OnGuiThread();

struct BitmapData {
    QImage image;
    // A DIB section's pixels as its header lays them out; `image` wraps them row by row as
    // stored, so a bottom-up section's image holds the picture upside down (flipped).
    std::vector<uchar> bits;
    bool flipped = false;
};

QFont ToQFont(const CFont& font);

// The system's text is code page 1252, one byte a character (platform/base/Cp1252.h). Every
// byte shows as its character, the five unassigned ones as the C1 controls of the same value,
// so ToQt then FromQt gives back every byte.
QString ToQt(const std::string& text);
// For the text of our own widgets, which the refusal keeps within 1252 as it is typed or pasted
// (KeepWithinCodePage, RefuseBeyondCodePage): a character beyond it here is our own fault, so
// it is reported by name and stands as '?', never as its UTF-8 bytes.
std::string FromQt(const QString& text);
// Text from outside the system (a printer's name, a file name, Qt's own messages, the
// clipboard): a character beyond 1252 becomes '?' without a report.
std::string FromQtLossy(const QString& text);
// The first character of `text` that has no byte in code page 1252 (a surrogate pair is one
// character), or none.
std::optional<char32_t> FirstBeyondCodePage(const QString& text);
inline QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}
inline QRect ToQRect(const CRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}
inline CRect FromQRect(const QRect& r) {
    return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

// One message being handled by a window: Default() marks it for the default processing.
struct MessageFrame {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool defaultRequested = false;
};

class WndImpl {
public:
    explicit WndImpl(CWnd* owner) : m_owner(owner), m_alive(std::make_shared<bool>(true)) {}
    ~WndImpl() { *m_alive = false; }

    CWnd* m_owner;
    std::shared_ptr<bool> m_alive;
    // The outer widget (moved, shown, titled) and the client area (children, painting, mouse);
    // the same widget except for frames, whose menu bar sits outside the client area.
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_client;
    bool m_ownsWidget = false;
    bool m_subclassed = false;
    QObject* m_filter = nullptr;
    uintptr_t m_hwndId = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    UINT m_classStyle = 0;
    COLORREF m_background = RGB(255, 255, 255);
    CFont* m_font = nullptr;

    // Painting: the window's picture is kept, so drawing outside a paint pass (a client DC in a
    // mouse handler) stays on screen until the next repaint, as on the original platform.
    QImage m_backing;
    QRegion m_invalid;
    QRegion m_erase;
    QRegion m_paintRegion;
    bool m_erasePending = false;
    bool m_inPaint = false;
    // The painter of a DC drawing on the picture now; a second DC on the window shares it.
    QPainter* m_activePainter = nullptr;

    // The event loop of a modal run of this window, while one runs.
    void* m_modalLoop = nullptr;

    std::map<UINT_PTR, int> m_timersById;
    std::map<int, UINT_PTR> m_timersByQt;
    std::vector<MessageFrame*> m_frames;
    // Wrappers of the controls built from a template, by control id.
    std::vector<std::unique_ptr<CWnd>> m_controls;
    // The child found last under each control id; checked on every use, so a control that
    // went, moved or changed its id is looked for again among the children.
    std::unordered_map<int, QPointer<QWidget>> m_childrenById;

    // Runs the window's WindowProc; *wantsDefault tells whether the handler asked for Default().
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool* wantsDefault = nullptr);
};

// The widget of one of our own windows: forwards its events to the CWnd.
class AfxWidget : public QWidget {
public:
    AfxWidget(CWnd* wnd, QWidget* parent, Qt::WindowFlags flags = {});
    CWnd* m_wnd;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

// The caption and thin frame of a child window whose style holds WS_CAPTION; the client area
// is an AfxWidget inside it. Presses on the caption and the frame become the non-client
// messages (WM_NCHITTEST, WM_MOUSEACTIVATE, WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK,
// WM_NCLBUTTONUP); the default processing of a caption press drags the window.
class AfxCaptionFrame : public QWidget {
public:
    static constexpr int kFrame = 3;    // the frame round caption and client area
    static constexpr int kCaption = 18; // the caption's height
    AfxCaptionFrame(CWnd* wnd, QWidget* parent);
    // Where the client area lies in a window of `size`.
    static QRect ClientArea(QSize size);
    QRect CaptionArea() const;
    // The window follows the mouse until the left button is released.
    void StartDrag(QPoint global);

    CWnd* m_wnd;
    QPointer<QWidget> m_client;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Press(QPoint global, bool doubleClick);
    bool m_dragging = false;
    QPoint m_dragOffset; // from the window's top-left corner to the mouse, on the screen
};

// Where a screen point falls in a window: HTCAPTION or HTBORDER on a caption frame, HTCLIENT
// in the client area, HTNOWHERE outside.
UINT HitTest(CWnd* wnd, CPoint screen);
// The default processing of a press on the caption.
void BeginCaptionDrag(CWnd* wnd, CPoint screen);
// Asks the window with WM_MOUSEACTIVATE whether a press at `hitTest` activates it (raised,
// its client area given the focus); false when the answer eats the press.
bool MouseActivate(CWnd* wnd, UINT hitTest, UINT message);

// The outer window of a frame: a menu bar above the client area.
class AfxMainWindow : public QMainWindow {
public:
    AfxMainWindow(CWnd* wnd, QWidget* parent);
    CWnd* m_wnd;

protected:
    void closeEvent(QCloseEvent* e) override;
};

// The outer window of an MDI child frame.
class AfxMdiSubWindow : public QMdiSubWindow {
public:
    explicit AfxMdiSubWindow(CWnd* wnd);
    CWnd* m_wnd;

protected:
    void closeEvent(QCloseEvent* e) override;
};

// Where a window of `size` (its client area) stands centred over `owner` (over the work area
// without one), as the place of its frame's top-left corner, which is what moving a window
// sets; kept wholly within the work area, as a window manager places a dialog. A window
// manager's frame is taken to be as wide as the owner's (or the main window's).
QPoint CentredOver(QSize size, const QWidget* owner);
// The area (client area) of `window` centred over `owner`'s area (over the work area without
// one), with its frame kept wholly within the work area: its own frame once a window manager
// has framed it, else guessed as CentredOver does.
QRect CentredAreaOver(const QWidget* window, const QWidget* owner);
// The largest area (client area) `window` may have with its frame wholly within the work area:
// its own frame once framed, else guessed as CentredOver does.
QSize LargestAreaOnScreen(const QWidget* window, const QWidget* owner);
// The frame a window manager put around a shown window; none before it shows.
QMargins FrameMargins(const QWidget* framed);

// Brings the widget to the top of its siblings, or a window above the others. A platform
// that stacks no windows (the offscreen one) is not asked: it would only warn.
void RaiseWidget(QWidget* widget);

// The widget that owns a top-level window made with `owner` as its parent: the owner's
// top-level window (a child window cannot own one), or none.
QWidget* OwnerWidget(const CWnd* owner);
// The flags of a top-level window with an owner: a window manager keeps a window above its
// owner only when it is a transient kind, so a plain window becomes a dialog with the same
// title-bar buttons.
Qt::WindowFlags OwnedWindowFlags(Qt::WindowFlags flags);

// Cuts our widgets off from the CWnd they carried, so their late events reach nothing.
void DisownWidgets(QWidget* window, QWidget* client);
// Makes `window` (and `client`) the window of `wnd`, registers its handle.
void AttachWidget(CWnd* wnd, QWidget* window, QWidget* client, bool owns);
// The CWnd that handles a widget's messages, or null.
CWnd* WndFromWidget(const QWidget* widget);
QWidget* WindowWidget(const CWnd* wnd);
QWidget* ClientWidget(const CWnd* wnd);
// Sends a control's notification to its parent as WM_COMMAND (code, control id).
void NotifyParent(QWidget* control, int code);
// Sends a WM_NOTIFY to the control's parent; returns the handler's result.
LRESULT NotifyParent(QWidget* control, NMHDR* header);
// Counts every handled event, so a window deleted inside its own handler is deleted later.
struct DispatchScope {
    DispatchScope();
    ~DispatchScope();
    static bool Active();
};
void DeleteWidgetSafely(QWidget* widget);

// Handles: registered while a window exists.
uintptr_t RegisterHandle(QWidget* widget);
void UnregisterHandle(uintptr_t id);
QWidget* WidgetFromHandle(HWND hWnd);
bool PostToHandle(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
bool TranslateEvent(CWnd* wnd, QWidget* widget, QEvent* e, bool own);
// Runs the window's paint pass over its invalid parts into its kept picture.
void RunPaint(CWnd* wnd);
void EnsureBacking(CWnd* wnd);

// One modal run (a dialog's loop, a message box, a pop-up menu) while it lasts: the
// application's idle pass waits for the main loop, while the run's owner is told
// WM_ENTERIDLE with `idleReason` instead; a quit or a close of the main window ends the run at
// once through `cancel`, which makes it answer Cancel. `modal` is the dialog the run is for
// (null for a box or a menu). The owner told is `idleOwner` when given, else the dialog's
// parent, else the innermost dialog running, else the main window.
class ModalRun {
public:
    ModalRun(CWnd* modal, std::function<void()> cancel, UINT idleReason = MSGF_DIALOGBOX,
             CWnd* idleOwner = nullptr);
    ~ModalRun();
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

    // False while a quit or a close of the main window waits: a new modal run then answers
    // Cancel at once, without showing.
    static bool MayStart();
    // Whether a menu is open (a run of MSGF_MENU).
    static bool MenuOpen();
    CWnd* Window() const { return m_modal; }
    UINT IdleReason() const { return m_idleReason; }
    // The owner given, while its window exists; else null.
    CWnd* IdleOwner() const;
    void Cancel();

private:
    CWinApp* m_app;
    CWnd* m_modal;
    UINT m_idleReason;
    HWND m_idleOwner;
    std::function<void()> m_cancel;
    bool m_cancelled = false;
};

// A box shown: the box standing (BoxTurn.h) from construction until End() or destruction.
// `box` comes to the front when another box waits for its turn.
class StandingBox {
public:
    explicit StandingBox(QWidget* box);
    ~StandingBox();
    StandingBox(const StandingBox&) = delete;
    StandingBox& operator=(const StandingBox&) = delete;
    // Answered: the box stands no more, though its loop may still be unwinding.
    void End();

private:
    bool m_ended = false;
};

// Runs a modal loop for `modal` until EndModalEventLoop; returns the result it was given
// (IDCANCEL when a quit or a close ended it).
int RunModalEventLoop(CWnd* modal);
void EndModalEventLoop(CWnd* modal, int result);

// Installs the application-wide hooks (posted messages, pre-translation, idle activity).
void EnsureHooks();
// Called for each message, timer or input event: starts a new idle period.
void NoteActivity();

// Paints the window now if it has invalid parts and returns its current picture.
QImage RenderClient(CWnd* wnd);
// Paints into the window's kept picture from outside a paint pass (client DCs).
QImage* BackingImage(CWnd* wnd);
void ShowBackingChange(CWnd* wnd, const QRect& rect);

// The printer a print dialog holds, and the range of pages it offers.
class PrinterImpl {
public:
    PrinterImpl();
    ~PrinterImpl();
    std::unique_ptr<QPrinter> printer;
    UINT minPage = 1;
    UINT maxPage = 1;
};
// The default printer (a PDF file when MOR_DEFAULT_PRINTER_PDF names one), or null.
std::unique_ptr<QPrinter> MakeDefaultPrinter();
QPrinter* PrinterOf(const CPrintDialog& dialog);
// Makes dc a printer DC on printer (which must outlive it); StartDoc opens the output.
void AttachPrinter(CDC& dc, QPrinter* printer);

} // namespace mor::afx

// Refuses a window call made off the GUI thread: reports it and runs `action` (a return).
#define MOR_CHECK_GUI_THREAD(action) MOR_CHECK(::mor::afx::OnGuiThread(), action)
