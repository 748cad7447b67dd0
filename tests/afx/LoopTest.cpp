// The event loop: messages posted from other threads, timers by id, the idle hook.

#include "AfxTestSupport.h"

#include "platform/afx/WinApp.h"
#include "platform/afx/Wnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace mor::afx;

namespace {

// These cases drive a real window through the event loop and check what its handlers logged.
// CMessageWnd appends each message, timer id and paint to plain members, and the fixture makes a
// new one for each case. Handlers run when a case pumps or calls Run, so a case posts or starts
// timers first, pumps, and then reads the log. The log has no lock and relies on delivery
// happening on the GUI thread. CIdleApp does the same for idle passes and ends its own Run.
class CMessageWnd : public CWnd {
public:
    CMessageWnd() {
        MapMessage(WM_APP + 2, &CMessageWnd::OnAboutRequest);
        MapMessage(WM_USER + 4, &CMessageWnd::OnRedrawSites);
    }
    LRESULT OnAboutRequest(WPARAM w, LPARAM l) {
        received.push_back({WM_APP + 2, w, l, std::this_thread::get_id()});
        return 0;
    }
    LRESULT OnRedrawSites(WPARAM w, LPARAM l) {
        received.push_back({WM_USER + 4, w, l, std::this_thread::get_id()});
        return 0;
    }
    void OnTimer(UINT_PTR id) override { timers.push_back(id); }
    void OnPaint() override {
        ++paints;
        CWnd::OnPaint();
    }

    struct Received {
        UINT message;
        WPARAM w;
        LPARAM l;
        std::thread::id thread;
    };
    std::vector<Received> received;
    std::vector<UINT_PTR> timers;
    int paints = 0;
};

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        // Without WS_VISIBLE the window starts hidden, so a case that counts paints has to show it
        // first. A failure here is fatal and skips the case body.
        ASSERT_TRUE(
            wnd.CreateEx(0, nullptr, "messages", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    }
    CMessageWnd wnd;
};

TEST_F(LoopTest, MessagesPostedFromAnotherThreadArriveOnTheGuiThreadInOrder) {
    const std::thread::id gui = std::this_thread::get_id();
    HWND target = wnd.m_hWnd;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        ::PostMessage(target, WM_APP + 2, 0, 0);
        wnd.PostMessage(WM_USER + 4, 7, -3);
        posted = true;
    });
    // Joining before the first pump means both messages are already queued when delivery starts,
    // so the order check does not depend on thread timing.
    worker.join();
    ASSERT_TRUE(posted);
    ASSERT_TRUE(test::PumpUntil([&] { return wnd.received.size() >= 2; }));
    // The wait is satisfied by two or more, and this exact count catches a message delivered
    // twice. It also guards the indexing below.
    ASSERT_EQ(wnd.received.size(), 2u);
    EXPECT_EQ(wnd.received[0].message, WM_APP + 2);
    EXPECT_EQ(wnd.received[1].message, WM_USER + 4);
    EXPECT_EQ(wnd.received[1].w, 7u);
    EXPECT_EQ(wnd.received[1].l, -3);
    for (const auto& r : wnd.received) {
        EXPECT_EQ(r.thread, gui);
    }
}

TEST_F(LoopTest, PostingToAClosedWindowIsRefused) {
    // The handle is copied now because destroying the window clears m_hWnd, and the later post
    // needs the old value.
    HWND gone = wnd.m_hWnd;
    wnd.PostMessage(WM_USER + 4, 1, 1);
    wnd.DestroyWindow();
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_FALSE(::PostMessage(gone, WM_USER + 4, 2, 2));
    test::Pump();
    // What was queued before the window went is dropped with it.
    EXPECT_TRUE(wnd.received.empty());
}

TEST_F(LoopTest, ATimerFiresByItsIdUntilKilled) {
    EXPECT_EQ(wnd.SetTimer(4, 5), 4u);
    ASSERT_TRUE(test::PumpUntil([&] { return wnd.timers.size() >= 3; }));
    EXPECT_TRUE(wnd.KillTimer(4));
    EXPECT_FALSE(wnd.KillTimer(4));
    for (UINT_PTR id : wnd.timers) {
        EXPECT_EQ(id, 4u);
    }
    // Timer 4 is dead by now, so any growth past this count must come from timer 3. With three
    // ticks logged, the wait ends at the fourth, whose id has to be 3.
    size_t count = wnd.timers.size();
    wnd.SetTimer(3, 1);
    ASSERT_TRUE(test::PumpUntil([&] { return wnd.timers.size() > count; }));
    EXPECT_EQ(wnd.timers.back(), 3u);
    wnd.KillTimer(3);
}

TEST_F(LoopTest, PumpingFromAHandlerRunsWhatWaitsAndReturns) {
    wnd.ShowWindow(SW_SHOW);
    test::Pump();
    // Taken after the first showing has been pumped, so a higher count later comes from the
    // Invalidate below and not from the initial paint.
    const int paints = wnd.paints;
    std::thread worker([target = wnd.m_hWnd] { ::PostMessage(target, WM_APP + 2, 1, 2); });
    worker.join();
    wnd.PostMessage(WM_USER + 4, 3, 4);
    wnd.SetTimer(6, 1);
    wnd.Invalidate();
    // Long enough for the timer to be due; what is asserted is only that the pump ran it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));

    AfxPumpPendingMessages();
    ASSERT_EQ(wnd.received.size(), 2u);
    EXPECT_EQ(wnd.received[0].message, WM_APP + 2);
    EXPECT_EQ(wnd.received[1].message, WM_USER + 4);
    ASSERT_FALSE(wnd.timers.empty());
    EXPECT_EQ(wnd.timers.front(), 6u);
    EXPECT_GT(wnd.paints, paints);
    wnd.KillTimer(6);

    // Nothing waiting: it returns at once.
    AfxPumpPendingMessages();
    EXPECT_EQ(wnd.received.size(), 2u);
}

// An application that records its idle passes.
class CIdleApp : public CWinApp {
public:
    // TRUE asks for another pass with the next count, and FALSE ends the idle period. Passes 0 and
    // 1 return TRUE and pass 2 ends the period: the first time it posts a message that wakes the
    // loop, the second time it quits with code 5. Without a target the first period quits at once.
    BOOL OnIdle(LONG lCount) override {
        CWinApp::OnIdle(lCount);
        counts.push_back(lCount);
        if (lCount < 2) {
            return TRUE;
        }
        ++periods;
        if (periods == 1 && target) {
            // New input starts a new idle period.
            target->PostMessage(WM_USER + 4, 0, 0);
        } else {
            AfxPostQuitMessage(5);
        }
        return FALSE;
    }
    std::vector<LONG> counts;
    int periods = 0;
    CWnd* target = nullptr;
};

TEST_F(LoopTest, OnIdleCountsZeroOneTwoInEachIdlePeriod) {
    CIdleApp app;
    app.target = &wnd;
    EXPECT_EQ(app.Run(), 5);
    EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2, 0, 1, 2}));
    // The one message that started the second period was also delivered to its window.
    ASSERT_EQ(wnd.received.size(), 1u);
}

TEST_F(LoopTest, WaitCursorNests) {
    CWinApp app;
    app.DoWaitCursor(1);
    app.DoWaitCursor(1);
    app.DoWaitCursor(-1);
    EXPECT_EQ(app.WaitCursorDepth(), 1);
    app.DoWaitCursor(-1);
    app.DoWaitCursor(-1); // one end too many does no harm
    EXPECT_EQ(app.WaitCursorDepth(), 0);
}

} // namespace
