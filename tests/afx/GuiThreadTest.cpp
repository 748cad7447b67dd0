// Window calls belong to the GUI thread: made from a worker they are refused and reported, and
// the window stays as it was; a message posted from a worker still arrives.

#include "AfxTestSupport.h"

#include "platform/afx/Wnd.h"
#include "platform/base/Check.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace mor::afx;

namespace {

// WM_USER and above is the range left to a program's own messages, so this one does not collide
// with a system message.
constexpr UINT WM_PING = WM_USER + 7;
constexpr UINT IDC_CHILD = 3;

// Counts the messages and creations that reach it, so a refused call shows as a counter that did
// not move.
class CCallsWnd : public CWnd {
public:
    CCallsWnd() { MapMessage(WM_PING, &CCallsWnd::OnPing); }
    LRESULT OnPing(WPARAM, LPARAM) {
        ++pings;
        return 0;
    }
    int OnCreate(CREATESTRUCT*) override {
        // Zero lets the creation go on; -1 would make it fail.
        ++creates;
        return 0;
    }
    int pings = 0;
    int creates = 0;
};

class GuiThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        // Created without WS_VISIBLE and with a known title, so a worker's call that did get
        // through would show.
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "before", WS_POPUP, CRect(0, 0, 80, 60), nullptr, 0));
        // Clears the area still to be painted after creation. Any update area found later then
        // comes from the call under test.
        wnd.ValidateRect(nullptr);
        // Installed after the window exists, so only the tests' own calls are recorded. The
        // handler can run on the worker, hence the lock.
        previous = mor::SetCheckHandler([this](std::string_view condition, std::string_view, int) {
            std::lock_guard lock(m_lock);
            m_reports.emplace_back(condition);
        });
    }
    // The handler holds a pointer to this fixture, so it must be replaced before the fixture is
    // destroyed.
    void TearDown() override { mor::SetCheckHandler(previous); }

    // Waits for the worker to end, so the call is complete and its effects can be read here
    // without a lock.
    void FromWorker(const std::function<void()>& call) {
        std::thread worker(call);
        worker.join();
    }
    std::vector<std::string> Reports() {
        std::lock_guard lock(m_lock);
        return m_reports;
    }

    CCallsWnd wnd;
    CCallsWnd child;
    mor::CheckHandler previous;

private:
    std::mutex m_lock;
    std::vector<std::string> m_reports;
};

TEST_F(GuiThreadTest, WindowCallsFromAWorkerAreRefusedAndReported) {
    struct Case {
        const char* name;
        std::function<void(CCallsWnd& wnd, CCallsWnd& child)> call;
        // Checked on the GUI thread afterwards: the window is as it was.
        std::function<bool(CCallsWnd& wnd, CCallsWnd& child)> untouched;
    };
    // The cases share one window and each must leave it untouched, or those after it start from a
    // changed state. KillTimer returning false is the proof that no timer was running.
    const Case cases[] = {
        {"a sent message reaches no handler", [](auto& w, auto&) { w.SendMessage(WM_PING); },
         [](auto& w, auto&) { return w.pings == 0; }},
        {"the title stays", [](auto& w, auto&) { w.SetWindowText("changed"); },
         [](auto& w, auto&) { return w.GetWindowText() == "before"; }},
        {"nothing is marked for repainting",
         [](auto& w, auto&) { w.InvalidateRect(nullptr, TRUE); },
         [](auto& w, auto&) { return !w.GetUpdateRect(nullptr); }},
        {"a hidden window stays hidden", [](auto& w, auto&) { w.ShowWindow(SW_SHOW); },
         [](auto& w, auto&) { return !w.IsWindowVisible(); }},
        {"no timer starts", [](auto& w, auto&) { w.SetTimer(5, 10); },
         [](auto& w, auto&) { return !w.KillTimer(5); }},
        {"no child window is made",
         [](auto& w, auto& c) {
             c.Create(nullptr, "child", WS_CHILD, CRect(0, 0, 10, 10), &w, IDC_CHILD);
         },
         [](auto& w, auto& c) { return !c.m_hWnd && c.creates == 0 && !w.GetDlgItem(IDC_CHILD); }},
        {"the window is not destroyed", [](auto& w, auto&) { w.DestroyWindow(); },
         [](auto& w, auto&) { return w.m_hWnd && IsWindow(w.m_hWnd); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports pile up over the cases, so only those from this index on belong to the present
        // call. One call may trip the check more than once.
        const size_t before = Reports().size();
        FromWorker([&] { c.call(wnd, child); });
        const std::vector<std::string> reports = Reports();
        ASSERT_GT(reports.size(), before);
        for (size_t i = before; i < reports.size(); ++i) {
            EXPECT_NE(reports[i].find("OnGuiThread"), std::string::npos) << reports[i];
        }
        EXPECT_TRUE(c.untouched(wnd, child));
    }
}

// The counterpart: without it, the refusals above would also pass if the calls never worked at
// all.
TEST_F(GuiThreadTest, TheSameCallsOnTheGuiThreadPassTheCheck) {
    wnd.SendMessage(WM_PING);
    wnd.SetWindowText("changed");
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD, CRect(0, 0, 10, 10), &wnd, IDC_CHILD));
    EXPECT_EQ(wnd.pings, 1);
    EXPECT_EQ(wnd.GetWindowText(), "changed");
    EXPECT_EQ(child.creates, 1);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(GuiThreadTest, AMessagePostedFromAWorkerArrivesWithoutAReport) {
    BOOL posted = FALSE;
    FromWorker([&] { posted = wnd.PostMessage(WM_PING); });
    EXPECT_TRUE(posted);
    // The GUI thread was blocked in join while the worker posted, so the message is still queued
    // and is handled only once the loop is pumped.
    EXPECT_TRUE(test::PumpUntil([&] { return wnd.pings == 1; }));
    EXPECT_TRUE(Reports().empty());
}

} // namespace
