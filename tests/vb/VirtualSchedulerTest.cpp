// The kit's timers and waits on virtual time: timers fire in time order as time passes them,
// a wait that nothing ends comes to its deadline at once, and a modal form returns when a
// timer unloads it.

#include "afx/AfxTestSupport.h"

#include "platform/vb/VbForm.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbWait.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mor::vb;
using namespace std::chrono_literals;

namespace {

class VirtualSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { mor::afx::test::EnsureQtApp(); }

    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 14, 23, 59, 59), 1000};
    VirtualScheduler scheduler{clock};
    ScopedScheduler virtualTime{scheduler};
};

struct Fired {
    std::string timer;
    uint64_t atMs;
    bool operator==(const Fired&) const = default;
};

TEST_F(VirtualSchedulerTest, TimersFireInTimeOrderAndTiesInStartOrder) {
    VbForm form("timers");
    VbTimer five(form, 5);
    VbTimer seven(form, 7);
    std::vector<Fired> fired;
    five.onTimer = [&] { fired.push_back({"5", scheduler.ElapsedMs()}); };
    seven.onTimer = [&] { fired.push_back({"7", scheduler.ElapsedMs()}); };
    five.SetEnabled(true);
    seven.SetEnabled(true);
    // Nothing runs before the window exists.
    scheduler.Advance(100ms);
    EXPECT_TRUE(fired.empty());
    ASSERT_TRUE(form.Load());

    scheduler.Advance(35ms);
    const uint64_t t = 100;
    const std::vector<Fired> expected = {
        {"5", t + 5},  {"7", t + 7},  {"5", t + 10}, {"7", t + 14}, {"5", t + 15}, {"5", t + 20},
        {"7", t + 21}, {"5", t + 25}, {"7", t + 28}, {"5", t + 30}, {"5", t + 35}, {"7", t + 35},
    };
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.TickCountMs(), 1000u + 135u);
    EXPECT_EQ(clock.LocalTime().tm_sec, 59);

    // Stopped, restarted with a new interval, and gone with the window.
    fired.clear();
    five.SetEnabled(false);
    seven.SetInterval(3); // counts from now
    scheduler.Advance(7ms);
    EXPECT_EQ(fired, (std::vector<Fired>{{"7", t + 38}, {"7", t + 41}}));
    form.Unload();
    fired.clear();
    scheduler.Advance(1s);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(scheduler.RunningTimers(), 0u);
}

TEST_F(VirtualSchedulerTest, AWaitThatNothingEndsComesToItsDeadlineAtOnce) {
    const uint32_t tickBefore = clock.TickCountMs();
    int passes = 0;
    scheduler.onPump = [&] { ++passes; };
    EXPECT_FALSE(WaitPumping([] { return false; }, 10s));
    EXPECT_EQ(scheduler.ElapsedMs(), 10'000u);
    EXPECT_EQ(clock.TickCountMs() - tickBefore, 10'000u);
    EXPECT_EQ(passes, 1);
    scheduler.onPump = nullptr;

    // A timer that ends the wait ends it at its time; one that never does leaves the deadline.
    VbForm form("waits");
    ASSERT_TRUE(form.Load());
    VbTimer timer(form, 30);
    int ticks = 0;
    timer.onTimer = [&] { ++ticks; };
    timer.SetEnabled(true);
    EXPECT_TRUE(WaitPumping([&] { return ticks == 3; }, 10s));
    EXPECT_EQ(scheduler.ElapsedMs(), 10'090u);
    EXPECT_FALSE(WaitPumping([] { return false; }, 100ms));
    EXPECT_EQ(scheduler.ElapsedMs(), 10'190u);
    EXPECT_EQ(ticks, 6);
}

TEST_F(VirtualSchedulerTest, AModalFormReturnsWhenATimerUnloadsIt) {
    VbForm dialog("modal");
    VbTimer closeTimer(dialog, 250);
    bool unloaded = false;
    dialog.onUnload = [&] { unloaded = true; };
    closeTimer.onTimer = [&] { dialog.Unload(); };
    closeTimer.SetEnabled(true);
    EXPECT_TRUE(dialog.ShowModal());
    EXPECT_TRUE(unloaded);
    EXPECT_FALSE(dialog.Loaded());
    EXPECT_EQ(scheduler.ElapsedMs(), 250u);

    // A modal form nothing will unload cannot hold a test: the wait ends, the form stays.
    VbForm stuck("stuck");
    EXPECT_FALSE(stuck.ShowModal());
    EXPECT_TRUE(stuck.Loaded());
}

TEST_F(VirtualSchedulerTest, NestedWaitsShareOneTime) {
    VbForm form("nested");
    ASSERT_TRUE(form.Load());
    VbTimer outer(form, 10);
    VbTimer inner(form, 4);
    std::vector<Fired> fired;
    inner.onTimer = [&] { fired.push_back({"inner", scheduler.ElapsedMs()}); };
    outer.onTimer = [&] {
        fired.push_back({"outer", scheduler.ElapsedMs()});
        outer.SetEnabled(false);
        // A wait inside a timer's handler: the other timers go on meanwhile.
        WaitPumping([] { return false; }, 5ms);
    };
    outer.SetEnabled(true);
    inner.SetEnabled(true);
    EXPECT_FALSE(WaitPumping([] { return false; }, 12ms));
    EXPECT_EQ(fired,
              (std::vector<Fired>{{"inner", 4}, {"inner", 8}, {"outer", 10}, {"inner", 12}}));
    EXPECT_EQ(scheduler.ElapsedMs(), 15u); // the inner wait passed the outer deadline
}

} // namespace
