/*
 * Checks the events, the recursive lock and the worker thread that the Windows layer offers, using
 * real threads. An event is tested alone first, since a worker's body is handed one as its stop
 * signal and ends when it sees it set. The worker tests then follow a body from start through a
 * stop request to a bounded join, along with the destructor, a thrown exception and a detached
 * body. Results that cross threads are read after a join, through atomics, or by polling with a
 * generous limit, so a slow machine does not fail a test.
 */
#include "platform/win/CriticalSection.h"
#include "platform/win/Event.h"
#include "platform/win/Warning.h"
#include "platform/win/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

using mor::win::CCriticalSection;
using mor::win::CEvent;
using mor::win::CSingleLock;
using mor::win::EventReset;
using mor::win::kInfiniteMs;
using mor::win::WaitResult;
using mor::win::WorkerThread;

namespace {

// Waits for a condition with a generous bound (no timing is asserted).
template <class Condition>
bool Eventually(Condition condition) {
    // Sleeps at least 1 ms between tries, so it gives up after some ten seconds or more. The
    // condition is asked once more at the end and must therefore bear being called repeatedly.
    for (int i = 0; i < 10000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

TEST(Event, ManualResetStaysSetUntilReset) {
    CEvent event(EventReset::Manual);
    EXPECT_EQ(event.Wait(0), WaitResult::Timeout);
    EXPECT_EQ(event.Wait(20), WaitResult::Timeout);
    event.Set();
    EXPECT_EQ(event.Wait(0), WaitResult::Signalled);
    EXPECT_EQ(event.Wait(kInfiniteMs), WaitResult::Signalled);
    event.Reset();
    EXPECT_EQ(event.Wait(0), WaitResult::Timeout);
}

TEST(Event, AutoResetReleasesOneWaitAndResetsItself) {
    // The second argument creates the event already set, so the first wait succeeds without a Set
    // and uses the signal up.
    CEvent event(EventReset::Auto, true);
    EXPECT_EQ(event.Wait(0), WaitResult::Signalled);
    EXPECT_EQ(event.Wait(0), WaitResult::Timeout);
    event.Set();
    event.Set(); // not counted: one set, one release
    EXPECT_EQ(event.Wait(0), WaitResult::Signalled);
    EXPECT_EQ(event.Wait(0), WaitResult::Timeout);
}

TEST(Event, SetFromAnotherThreadWakesAWaiter) {
    for (EventReset reset : {EventReset::Manual, EventReset::Auto}) {
        CEvent event(reset);
        std::atomic<int> result{0};
        std::thread waiter([&] { result = event.Wait(kInfiniteMs) == WaitResult::Signalled; });
        // The set may come before or after the waiter has begun to wait. Both orders must wake it,
        // since an event stays set until a wait takes it or it is reset.
        event.Set();
        waiter.join();
        EXPECT_EQ(result.load(), 1);
    }
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
    CCriticalSection section;
    {
        CSingleLock outer(section);
        CSingleLock inner(section); // the same thread enters again
        bool otherGotIn = true;
        // The try has to come from another thread, as this one would simply enter again. Joining
        // at once makes the plain bool fit to read on the next line.
        std::thread([&] { otherGotIn = section.TryLock(); }).join();
        EXPECT_FALSE(otherGotIn);
        inner.Unlock();
        std::thread([&] { otherGotIn = section.TryLock(); }).join();
        EXPECT_FALSE(otherGotIn); // still held once by outer
    }
    // Starts false so that only a successful try can pass. The thread that got in also leaves,
    // because a critical section belongs to the thread that entered it.
    bool otherGotIn = false;
    std::thread([&] {
        otherGotIn = section.TryLock();
        if (otherGotIn) {
            section.Unlock();
        }
    }).join();
    EXPECT_TRUE(otherGotIn);
}

TEST(CriticalSection, SerialisesUpdatesFromManyThreads) {
    CCriticalSection section;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                CSingleLock lock(section);
                // A plain long on purpose: reading and writing it back are separate steps, so
                // without the lock two threads could lose an update and the sum would fall short
                // of 4 x 20000 = 80000.
                counter = counter + 1;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 80000);
}

TEST(WorkerThread, StopsByItsEventAndIsJoined) {
    WorkerThread worker;
    std::atomic<int> ticks{0};
    ASSERT_TRUE(worker
                    .Start([&](CEvent& stop) {
                        // A timeout means that no stop was asked for, so the body ticks about
                        // every 5 ms. The stop event ends the wait early and with it the loop.
                        while (stop.Wait(5) == WaitResult::Timeout) {
                            ++ticks;
                        }
                    })
                    .ok());
    ASSERT_TRUE(Eventually([&] { return ticks.load() > 2; }));
    EXPECT_TRUE(worker.IsRunning());
    worker.RequestStop();
    EXPECT_TRUE(worker.Join(10000));
    EXPECT_FALSE(worker.IsRunning());

    // A joined worker can run again, with a fresh stop event.
    std::atomic<bool> ran{false};
    // The body sees a timeout only if its stop event is unset. Had the event of the first run been
    // kept, still set by RequestStop, ran would stay false.
    ASSERT_TRUE(
        worker.Start([&](CEvent& stop) { ran = stop.Wait(0) == WaitResult::Timeout; }).ok());
    EXPECT_TRUE(worker.Join(10000));
    EXPECT_TRUE(ran.load());
}

TEST(WorkerThread, JoinIsBoundedAndASecondStartIsRefusedWhileRunning) {
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([](CEvent& stop) { stop.Wait(kInfiniteMs); }).ok());
    EXPECT_FALSE(worker.Join(10)); // still waiting for its stop event
    // The refused start must leave the first body alone: the stop request below still reaches it
    // and the join succeeds.
    EXPECT_FALSE(worker.Start([](CEvent&) {}).ok());
    worker.RequestStop();
    EXPECT_TRUE(worker.Join(10000));
}

TEST(WorkerThread, TheDestructorStopsARunningBody) {
    std::atomic<bool> ended{false};
    {
        WorkerThread worker;
        ASSERT_TRUE(worker
                        .Start([&](CEvent& stop) {
                            stop.Wait(kInfiniteMs);
                            ended = true;
                        })
                        .ok());
    }
    // Read straight after the scope, without polling: the destructor must both set the stop event
    // and wait for the body to finish. The flag lives outside the scope because the body writes it
    // by reference.
    EXPECT_TRUE(ended.load());
}

TEST(WorkerThread, AnExceptionInTheBodyIsReportedAndEndsTheThread) {
    std::vector<std::string> warnings;
    // Installed before the worker is made, so it is destroyed after it and stays in place for as
    // long as the body may report.
    mor::win::ScopedWarningHandler handler(
        [&](std::string_view text) { warnings.emplace_back(text); });
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([](CEvent&) { throw std::runtime_error("port vanished"); }).ok());
    EXPECT_TRUE(worker.Join(10000));
    // The list is read only after the join, when the body's thread can no longer be adding to it.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("port vanished"), std::string::npos);
}

TEST(WorkerThread, ADetachedBodyGoesOnByItselfAndJoinStillTellsWhenItEnded) {
    // What the body uses it holds itself: it outlives the worker.
    auto release = std::make_shared<CEvent>(EventReset::Manual);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto body = [release, ended](CEvent&) {
        release->Wait(kInfiniteMs);
        ended->store(true);
    };
    WorkerThread worker;
    ASSERT_TRUE(worker.Start(body).ok());
    worker.Detach();
    EXPECT_FALSE(worker.Join(10));
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_FALSE(worker.Start([](CEvent&) {}).ok()); // not while the detached body runs
    release->Set();
    EXPECT_TRUE(worker.Join(10000));
    EXPECT_TRUE(ended->load());

    // A worker that goes while its detached body still runs does not wait for it.
    release->Reset();
    // The event is manual and still set from the first run. Without the reset above, the second
    // body would end at once and the check after the scope would fail.
    ended->store(false);
    {
        WorkerThread gone;
        ASSERT_TRUE(gone.Start(body).ok());
        gone.Detach();
    }
    EXPECT_FALSE(ended->load());
    release->Set();
    // No worker is left to join, so the end of the body shows only in the flag it shares with the
    // test, and that is polled.
    EXPECT_TRUE(Eventually([&] { return ended->load(); }));
}

} // namespace
