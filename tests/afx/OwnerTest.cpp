// Owned windows: a top-level window made with an owner (or a dialog made without one, which the
// main window owns) is a transient kind of window for the owner's top-level window, so a window
// manager keeps it above its owner; destroying the owner destroys its owned windows first.

#include "AfxTestSupport.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace mor::afx;

namespace {

// These cases check window ownership on the Qt widgets behind the classes. The fixture builds an
// application, a shown main frame registered as m_pMainWnd, and a child view inside it. Cases
// create windows owned by the frame, by the view or by nobody, then inspect the widget's transient
// parent, kind and flags, or destroy the frame and see what went with it. Teardown reaches the
// frame through m_pMainWnd, so a case that destroys the frame itself must clear that pointer.
class CCountedWnd : public CWnd {
public:
    explicit CCountedWnd(int& destroys) : m_destroys(destroys) {}
    void OnDestroy() override {
        ++m_destroys;
        CWnd::OnDestroy();
    }
    int& m_destroys;
};

// The static template is built on first use and lives until the process ends, so the returned
// reference stays valid for dialogs made from it.
const DialogTemplate& ModelessTemplate() {
    static const DialogTemplate t{.caption = "Recorder",
                                  .cx = 120,
                                  .cy = 60,
                                  .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER};
    return t;
}

class OwnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        app = std::make_unique<CWinApp>("Owner");
        frame = new CFrameWnd; // deletes itself with its window
        ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 40, 400, 300)));
        frame->ShowWindow(SW_SHOW);
        // Must be set before a case makes a dialog with no owner, since the main window is what
        // then owns it.
        app->m_pMainWnd = frame;
        // A child can't be a top-level owner itself. Cases pass it as one to check that ownership
        // climbs to the main frame.
        ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), frame,
                                AFX_IDW_PANE_FIRST));
    }
    void TearDown() override {
        if (app->m_pMainWnd) {
            app->m_pMainWnd->DestroyWindow();
        }
        // Whatever the destruction left queued runs while the application object still exists.
        test::Pump();
        app.reset();
    }
    // The window the main frame is on the desktop.
    QWindow* MainWindowHandle() const { return WindowWidget(frame)->window()->windowHandle(); }

    std::unique_ptr<CWinApp> app;
    CFrameWnd* frame = nullptr;
    CWnd view;
};

// Shown, the window's handle names the main window as its transient parent, and its kind is
// one a window manager keeps above that parent.
void ExpectKeptAboveMainWindow(CWnd& owned, QWindow* main) {
    QWidget* widget = WindowWidget(&owned);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isWindow());
    // Qt creates the native window handle on showing, and before that windowHandle() can be null.
    // A failed ASSERT here leaves only this helper, so the caller still destroys the window.
    widget->show();
    test::Pump();
    ASSERT_NE(widget->windowHandle(), nullptr);
    EXPECT_EQ(widget->windowHandle()->transientParent(), main);
    const Qt::WindowType kind = widget->windowType();
    EXPECT_TRUE(kind == Qt::Dialog || kind == Qt::Tool) << "window kind " << kind;
}

TEST_F(OwnerTest, OwnedWindowsStayAboveTheMainWindow) {
    struct Case {
        const char* name;
        std::function<bool(CWnd&, CFrameWnd*, CWnd&)> make;
    };
    const Case cases[] = {
        {"a modeless dialog made without an owner",
         [](CWnd& w, CFrameWnd*, CWnd&) {
             // The cast holds only because the loop below builds a CDialog for this case.
             return static_cast<CDialog&>(w).Create(nullptr) != FALSE;
         }},
        {"a modeless dialog made with a child window as its owner",
         [](CWnd& w, CFrameWnd*, CWnd& child) {
             return static_cast<CDialog&>(w).Create(&child) != FALSE;
         }},
        {"an overlapped window made with a child window as its owner",
         [](CWnd& w, CFrameWnd*, CWnd& child) {
             return w.CreateEx(0, nullptr, "Form", WS_OVERLAPPEDWINDOW, CRect(10, 10, 200, 120),
                               &child, 0) != FALSE;
         }},
        {"a pop-up window owned by the main frame",
         [](CWnd& w, CFrameWnd* main, CWnd&) {
             return w.CreateEx(0, nullptr, "", WS_POPUP, CRect(10, 10, 60, 40), main, 0) != FALSE;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name picks the class: a name containing "dialog" gets a CDialog, any other a
        // plain CWnd. A new case whose make casts to CDialog must therefore have that word in its
        // name, or the cast is undefined behaviour.
        const bool dialog = std::string(c.name).find("dialog") != std::string::npos;
        std::unique_ptr<CWnd> owned =
            dialog ? std::make_unique<CDialog>(ModelessTemplate()) : std::make_unique<CWnd>();
        ASSERT_TRUE(c.make(*owned, frame, view));
        ExpectKeptAboveMainWindow(*owned, MainWindowHandle());
        owned->DestroyWindow();
        test::Pump();
    }
}

TEST_F(OwnerTest, AnOwnedWindowKeepsTheTitleBarButtonsItAskedFor) {
    CWnd form;
    ASSERT_TRUE(
        form.CreateEx(0, nullptr, "Form", WS_OVERLAPPEDWINDOW, CRect(10, 10, 200, 120), frame, 0));
    // An owned window becomes a dialog or tool kind, yet the minimize, maximize and close buttons
    // that WS_OVERLAPPEDWINDOW asks for must survive the change.
    const Qt::WindowFlags flags = WindowWidget(&form)->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    form.DestroyWindow();
}

TEST_F(OwnerTest, AWindowWithoutOwnerStandsAlone) {
    CFrameWnd* other = new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(other->Create(nullptr, "Other", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
    other->ShowWindow(SW_SHOW);
    test::Pump();
    QWidget* widget = WindowWidget(other);
    // A main window is registered at this point, but a frame made without an owner is not attached
    // to it as an ownerless dialog would be.
    EXPECT_EQ(widget->parentWidget(), nullptr);
    EXPECT_EQ(widget->windowType(), Qt::Window);
    other->DestroyWindow();
}

TEST_F(OwnerTest, DestroyingTheOwnerDestroysItsOwnedWindowsFirst) {
    // Declared before the window that holds a reference to it, so it outlives that window.
    int destroys = 0;
    CCountedWnd owned(destroys);
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "Owned", WS_OVERLAPPEDWINDOW, CRect(10, 10, 200, 120),
                               &view, 0));
    CDialog dialog(ModelessTemplate());
    ASSERT_TRUE(dialog.Create(nullptr));
    frame->DestroyWindow(); // deletes the frame
    // The frame object is gone and this raw pointer would dangle. Clearing it keeps TearDown from
    // destroying the frame a second time.
    app->m_pMainWnd = nullptr;
    EXPECT_EQ(destroys, 1);
    // Both objects live on the stack and outlast their windows, so a null handle shows that the
    // window went while its object stayed.
    EXPECT_EQ(owned.m_hWnd, nullptr);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    test::Pump();
}

} // namespace
