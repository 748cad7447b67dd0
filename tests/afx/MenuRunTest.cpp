// A menu is a modal run while it is tracked, as the system's menu loop is: a menu of the menu
// bar opened by the mouse, the bar lit by Alt for the keyboard, and a pop-up menu tracked for
// the frame all hold the application's idle pass; the frame hears WM_ENTERIDLE with MSGF_MENU
// once an idle period instead, and disabling the frame (what the automatic logout does) closes
// the menu, after which the idle pass runs again.

#include "AfxTestSupport.h"

#include "platform/afx/FrameWnd.h"
#include "platform/afx/Menu.h"
#include "platform/afx/MenuTemplate.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace mor::afx;

namespace {

constexpr UINT WM_OPEN_MENU = WM_APP + 9;
constexpr UINT kTickTimer = 4;
constexpr UINT ID_LOG_OUT = 32820;
constexpr UINT ID_REINITIALIZE = 32862;
// Idle periods the menu stays open: each tick of the frame's timer starts one.
constexpr int kIdlePeriodsOpen = 20;

const MenuTemplate kMenu{
    .id = 0,
    .items = {
        {.text = "Log", .items = {{.text = "Log-Out", .id = ID_LOG_OUT}}},
        {.text = "Help", .items = {{.text = "Reinitialize Serial Comm.", .id = ID_REINITIALIZE}}}}};

struct Seen {
    bool open = false;
    int passesWhileOpen = 0;
    int passesAfter = 0;
    int menuIdles = 0;
    int otherIdles = 0;
    bool shownWhenDisabled = false;
    bool shownAfterDisabled = true;
    int commands = 0;
    bool closeWithEscape = false;
};

QMenuBar* BarOf(CWnd* frame) {
    auto* outer = qobject_cast<QMainWindow*>(WindowWidget(frame));
    return outer ? outer->menuBar() : nullptr;
}

// A menu of the bar open, or the bar lit for the keyboard, or a pop-up menu up.
bool MenuShown(CWnd* frame) {
    QMenuBar* bar = BarOf(frame);
    return QApplication::activePopupWidget() != nullptr ||
           (bar && bar->hasFocus() && bar->activeAction());
}

class CMenuFrame : public CFrameWnd {
public:
    CMenuFrame(Seen& seen, std::function<void(CMenuFrame&)> open)
        : m_seen(seen), m_open(std::move(open)) {
        MapMessage(WM_OPEN_MENU, &CMenuFrame::OnOpenMenu);
        MapCommandFn(ID_LOG_OUT, 0, [this] { ++m_seen.commands; });
        MapCommandFn(ID_REINITIALIZE, 0, [this] { ++m_seen.commands; });
    }
    LRESULT OnOpenMenu(WPARAM, LPARAM) {
        SetTimer(kTickTimer, 2);
        m_seen.open = true;
        m_open(*this);
        return 0;
    }
    void OnEnterIdle(UINT nWhy, CWnd*) override {
        ++(nWhy == MSGF_MENU ? m_seen.menuIdles : m_seen.otherIdles);
        if (m_seen.open && m_seen.menuIdles >= kIdlePeriodsOpen) {
            m_seen.open = false;
            m_seen.shownWhenDisabled = MenuShown(this);
            if (m_seen.closeWithEscape) {
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                return;
            }
            // As the automatic logout closes a menu.
            EnableWindow(FALSE);
            EnableWindow(TRUE);
            m_seen.shownAfterDisabled = MenuShown(this);
        }
    }
    void OnTimer(UINT_PTR) override {
        // Far more ticks than the idle periods wanted: the menu held nothing, the case fails.
        if (m_seen.open && ++m_ticks > kTicksAtMost) {
            m_seen.open = false;
            AfxPostQuitMessage(0);
        }
    }

private:
    static constexpr int kTicksAtMost = 5000;
    Seen& m_seen;
    std::function<void(CMenuFrame&)> m_open;
    int m_ticks = 0;
};

class CMenuApp : public CWinApp {
public:
    explicit CMenuApp(Seen& seen) : CWinApp("MenuRun"), m_seen(seen) {}
    BOOL OnIdle(LONG lCount) override {
        CWinApp::OnIdle(lCount);
        if (lCount == 2 && m_seen.open) {
            ++m_seen.passesWhileOpen;
        } else if (lCount == 2 && m_seen.menuIdles > 0 && ++m_seen.passesAfter == 1) {
            AfxPostQuitMessage(0);
        }
        return lCount < 2;
    }

private:
    Seen& m_seen;
};

QAction* BarItem(CWnd* frame, const char* text) {
    for (QAction* action : BarOf(frame)->actions()) {
        if (action->text() == QLatin1String(text)) {
            return action;
        }
    }
    return nullptr;
}

struct Case {
    const char* name;
    std::function<void(CMenuFrame&)> open;
    // Else the frame is disabled and enabled.
    bool closeWithEscape = false;
};

const Case kCases[] = {
    {"a menu of the bar opened by the mouse",
     [](CMenuFrame& frame) { BarOf(&frame)->setActiveAction(BarItem(&frame, "Help")); }},
    {"the bar lit by Alt, then a menu opened from the keys",
     [](CMenuFrame& frame) {
         QWidget* window = WindowWidget(&frame);
         QTest::keyClick(window, Qt::Key_Alt, Qt::AltModifier);
         QTest::keyClick(window, Qt::Key_Down);
     }},
    {"a menu opened from the keys and closed with Escape, which ends the keyboard mode too",
     [](CMenuFrame& frame) {
         QWidget* window = WindowWidget(&frame);
         QTest::keyClick(window, Qt::Key_Alt, Qt::AltModifier);
         QTest::keyClick(window, Qt::Key_Down);
     },
     true},
    {"the bar lit by Alt alone",
     [](CMenuFrame& frame) {
         QTest::keyClick(WindowWidget(&frame), Qt::Key_Alt, Qt::AltModifier);
     }},
    {"a pop-up menu tracked for the frame",
     [](CMenuFrame& frame) {
         frame.GetMenu()->FindPopup("Log")->TrackPopupMenu(TPM_LEFTALIGN, 20, 60, &frame);
     }},
};

TEST(MenuRunTest, AMenuHoldsTheIdlePassAndTheFrameClosesItByBeingDisabled) {
    test::EnsureQtApp();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        seen.closeWithEscape = c.closeWithEscape;
        CMenuApp app(seen);
        auto* frame = new CMenuFrame(seen, c.open); // deletes itself with its window
        ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 40, 400, 300),
                                  nullptr, &kMenu));
        frame->ShowWindow(SW_SHOW);
        WindowWidget(frame)->activateWindow();
        app.m_pMainWnd = frame;
        frame->PostMessage(WM_OPEN_MENU);
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(seen.passesWhileOpen, 0);
        EXPECT_GE(seen.menuIdles, kIdlePeriodsOpen);
        EXPECT_EQ(seen.otherIdles, 0);
        EXPECT_TRUE(seen.shownWhenDisabled);
        if (!c.closeWithEscape) {
            EXPECT_FALSE(seen.shownAfterDisabled);
        }
        EXPECT_FALSE(MenuShown(frame));
        // Closed, not chosen from.
        EXPECT_EQ(seen.commands, 0);
        EXPECT_EQ(seen.passesAfter, 1);
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        frame->DestroyWindow();
        test::Pump();
    }
}

} // namespace
