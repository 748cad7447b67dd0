// The application's idle pass runs from the main loop only: while a message box, a dialog or a
// pop-up menu runs its own loop, only the run's owner hears of the idle time (WM_ENTERIDLE),
// so an idle pass that opens a box cannot open another one inside it.

#include "AfxTestSupport.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/Menu.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace mor::afx;

namespace {

constexpr UINT WM_OPEN_RUN = WM_APP + 7;
constexpr UINT kTickTimer = 3;
constexpr UINT kMenuItem = 700;
// Idle periods the run lasts: each tick of the frame's timer starts one.
constexpr int kIdlePeriodsInRun = 20;

const DialogTemplate kTemplate{.id = 2600,
                               .caption = "Setup",
                               .cx = 120,
                               .cy = 60,
                               .controls = {PushButton(IDOK, "OK", {60, 40, 50, 14})}};

struct Seen {
    bool inRun = false;
    int passesInRun = 0;
    int passesAfterRun = 0;
    int ownerIdles = 0;
    int ticks = 0;
    UINT why = 0xFFFF;
    bool whoIsNull = false;
    bool whoIsTheDialog = false;
    CWnd* told = nullptr;
};

// The dialog a case runs, while it runs.
CDialog* g_dialog = nullptr;

class CIdleOwnerFrame : public CFrameWnd {
public:
    CIdleOwnerFrame(Seen& seen, std::function<void(CIdleOwnerFrame&)> open)
        : m_seen(seen), m_open(std::move(open)) {
        MapMessage(WM_OPEN_RUN, &CIdleOwnerFrame::OnOpenRun);
    }
    LRESULT OnOpenRun(WPARAM, LPARAM) {
        SetTimer(kTickTimer, 2);
        m_seen.inRun = true;
        m_open(*this);
        m_seen.inRun = false;
        KillTimer(kTickTimer);
        return 0;
    }
    void OnEnterIdle(UINT nWhy, CWnd* pWho) override {
        ++m_seen.ownerIdles;
        m_seen.why = nWhy;
        m_seen.whoIsNull = pWho == nullptr;
        m_seen.whoIsTheDialog = pWho && pWho == g_dialog;
        m_seen.told = this;
    }
    void OnTimer(UINT_PTR) override {
        // Enough idle periods went by, whoever heard of them (or far more ticks): the run ends.
        ++m_seen.ticks;
        if (m_seen.inRun && (m_seen.ownerIdles >= kIdlePeriodsInRun ||
                             m_seen.passesInRun >= kIdlePeriodsInRun || m_seen.ticks > 5000)) {
            if (m_end) {
                std::function<void()> end = std::move(m_end);
                end();
            }
        }
    }
    std::function<void()> m_end;

private:
    Seen& m_seen;
    std::function<void(CIdleOwnerFrame&)> m_open;
};

class CIdleApp : public CWinApp {
public:
    explicit CIdleApp(Seen& seen) : CWinApp("ModalIdle"), m_seen(seen) {}
    BOOL OnIdle(LONG lCount) override {
        CWinApp::OnIdle(lCount);
        if (lCount == 2) {
            (m_seen.inRun ? m_seen.passesInRun : m_seen.passesAfterRun) += 1;
            if (!m_seen.inRun && m_seen.passesAfterRun == 1) {
                AfxPostQuitMessage(0);
            }
        }
        return lCount < 2;
    }

private:
    Seen& m_seen;
};

QWidget* ShownBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

struct Case {
    const char* name;
    // Opens the run from the frame's handler; sets the frame's m_end to what ends it.
    std::function<void(CIdleOwnerFrame&)> open;
    UINT why;
    bool whoIsTheDialog;
};

const Case kCases[] = {
    {"a message box",
     [](CIdleOwnerFrame& frame) {
         frame.m_end = [] {
             if (auto* box = qobject_cast<QMessageBox*>(ShownBox())) {
                 box->done(QMessageBox::Ok);
             }
         };
         AfxMessageBox("For Proper Operation Maps Must Be Assigned.");
     },
     MSGF_DIALOGBOX, false},
    {"a dialog",
     [](CIdleOwnerFrame& frame) {
         CDialog dialog(kTemplate, &frame);
         g_dialog = &dialog;
         frame.m_end = [&dialog] { dialog.EndDialog(IDOK); };
         dialog.DoModal();
         g_dialog = nullptr;
     },
     MSGF_DIALOGBOX, true},
    {"a pop-up menu",
     [](CIdleOwnerFrame& frame) {
         CMenu menu;
         menu.CreatePopupMenu();
         menu.AppendMenu(MF_STRING, kMenuItem, "Log-Out");
         frame.m_end = [] {
             if (QWidget* popup = QApplication::activePopupWidget()) {
                 popup->close();
             }
         };
         menu.TrackPopupMenu(TPM_LEFTALIGN, 20, 60, &frame);
     },
     MSGF_MENU, false},
};

TEST(ModalIdleTest, OnlyTheOwnerHearsOfIdleTimeWhileAModalRunIsUp) {
    test::EnsureQtApp();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        CIdleApp app(seen);
        auto* frame = new CIdleOwnerFrame(seen, c.open); // deletes itself with its window
        ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 40, 400, 300)));
        frame->ShowWindow(SW_SHOW);
        app.m_pMainWnd = frame;
        frame->PostMessage(WM_OPEN_RUN);
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(seen.passesInRun, 0);
        EXPECT_GE(seen.ownerIdles, kIdlePeriodsInRun);
        EXPECT_EQ(seen.told, frame);
        EXPECT_EQ(seen.why, c.why);
        EXPECT_EQ(seen.whoIsTheDialog, c.whoIsTheDialog);
        EXPECT_EQ(seen.whoIsNull, !c.whoIsTheDialog);
        // Back in the main loop, the idle pass runs again.
        EXPECT_EQ(seen.passesAfterRun, 1);
        frame->DestroyWindow();
        test::Pump();
    }
}

} // namespace
