// Closing the program from outside: SIGTERM and SIGINT close the main window through its own
// close, as the window manager's close does; a close that comes while a message box or dialog
// runs ends that run first and closes once its handler has returned, so no handler has its
// window destroyed under it.

#include "AfxTestSupport.h"

#include "platform/afx/CloseOnSignals.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using namespace mor::afx;

namespace {

constexpr UINT WM_SHOW_BREACH = WM_APP + 5;

// What a SIGTERM would do at the moment the main window closed.
void (*g_termActionAtClose)(int) = nullptr;

class CMainTestFrame : public CFrameWnd {
public:
    explicit CMainTestFrame(std::vector<std::string>& log) : m_log(log) {
        MapMessage(WM_SHOW_BREACH, &CMainTestFrame::OnShowBreach);
    }
    void OnClose() override {
        struct sigaction now = {};
        ::sigaction(SIGTERM, nullptr, &now);
        g_termActionAtClose = now.sa_handler;
        m_log.push_back("close");
        CFrameWnd::OnClose();
    }
    LRESULT OnShowBreach(WPARAM, LPARAM) {
        m_answer = AfxMessageBox("Serial Link Breach!", MB_OK | MB_SYSTEMMODAL);
        // The frame is still whole here: the close waits for this handler.
        m_log.push_back("box returned " + std::to_string(m_answer));
        return 0;
    }
    std::vector<std::string>& m_log;
    int m_answer = 0;
};

QMessageBox* ShownBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

class CloseTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        app = std::make_unique<CWinApp>("Close");
        auto* frame = new CMainTestFrame(log); // deletes itself with its window
        ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 40, 400, 300)));
        frame->ShowWindow(SW_SHOW);
        app->m_pMainWnd = frame;
        // No box waits for ever when a close fails to end it.
        QObject::connect(&stuck, &QTimer::timeout, [] {
            if (QMessageBox* box = ShownBox()) {
                box->done(QDialog::Rejected);
            }
        });
        stuck.start(20000);
    }
    void TearDown() override {
        stuck.stop();
        if (app->m_pMainWnd) {
            app->m_pMainWnd->DestroyWindow();
        }
        test::Pump();
        app.reset();
    }
    // Runs `step` once the breach box shows.
    void WhenTheBoxShows(std::function<void()> step) {
        auto* poll = new QTimer(&context);
        QObject::connect(poll, &QTimer::timeout, [this, poll, step] {
            if (ShownBox()) {
                poll->stop();
                // Not modal for Qt: the other windows can still be closed by their manager.
                modalWhileShown = QApplication::activeModalWidget() != nullptr;
                step();
            }
        });
        poll->start(10);
    }

public:
    std::unique_ptr<CWinApp> app;
    std::vector<std::string> log;
    QObject context;
    QTimer stuck;
    bool modalWhileShown = false;
};

TEST_F(CloseTest, SignalsCloseTheMainWindowAndASecondOneWouldEndTheProgram) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        if (!app->m_pMainWnd) {
            auto* frame = new CMainTestFrame(log);
            ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 99, 99)));
            app = std::make_unique<CWinApp>("Close");
            app->m_pMainWnd = frame;
        }
        log.clear();
        CloseOnSignals closeOnSignals;
        ASSERT_TRUE(closeOnSignals.Installed());
        QTimer::singleShot(0, [signal] { ::raise(signal); });
        app->Run();
        EXPECT_EQ(log, std::vector<std::string>{"close"});
        EXPECT_EQ(app->m_pMainWnd, nullptr);
        // A second SIGTERM would have ended the program at once; SIGINT leaves it caught.
        EXPECT_EQ(g_termActionAtClose == SIG_DFL, signal == SIGTERM);
    }
    // Gone with the guard: the signals do what they did before.
    struct sigaction now = {};
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(CloseTest, ACloseWhileTheBreachBoxShowsEndsTheBoxThenClosesTheWindow) {
    struct Case {
        const char* name;
        std::function<void(CloseTest&)> close;
    };
    const Case cases[] = {
        {"SIGTERM", [](CloseTest&) { ::raise(SIGTERM); }},
        {"the window manager closes the main window",
         [](CloseTest& t) { WindowWidget(t.app->m_pMainWnd)->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!app->m_pMainWnd) {
            auto* frame = new CMainTestFrame(log);
            ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 99, 99)));
            frame->ShowWindow(SW_SHOW);
            app = std::make_unique<CWinApp>("Close");
            app->m_pMainWnd = frame;
        }
        log.clear();
        CloseOnSignals closeOnSignals;
        app->m_pMainWnd->PostMessage(WM_SHOW_BREACH);
        WhenTheBoxShows([this, &c] { c.close(*this); });
        app->Run();
        EXPECT_FALSE(modalWhileShown);
        // The box answered as closed without a button, then the window closed.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], "box returned 1");
        EXPECT_EQ(log[1], "close");
        EXPECT_EQ(ShownBox(), nullptr);
        EXPECT_EQ(app->m_pMainWnd, nullptr);
    }
}

TEST_F(CloseTest, ACloseAskedForDuringStartUpCancelsPromptsAndComesWithTheEventLoop) {
    app->CloseMainWindow();
    // Nothing shows while the close waits: the answer is Cancel at once.
    EXPECT_EQ(AfxMessageBox("Save changes?", MB_OKCANCEL), IDCANCEL);
    const DialogTemplate t{.id = 2526, .caption = "Users", .cx = 100, .cy = 50};
    CDialog dialog(t);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(log.empty());
    app->Run();
    EXPECT_EQ(log, std::vector<std::string>{"close"});
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}

} // namespace
