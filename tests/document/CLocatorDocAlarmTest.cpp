// The list of active alarms: each number once, the count raised once per number, and the list
// shared by the serial thread and the main thread.

#include "document/CLocatorDocTest.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace doctest;

namespace {

TEST(LocatorDocAlarms, AddingAnAlarmTwiceCountsItOnce) {
    CLocatorDoc doc;
    const int before = NoOfActiveAlarms.load();

    EXPECT_EQ(doc.AddActiveAlarm(7), 1);
    EXPECT_EQ(doc.AddActiveAlarm(7), 0);

    EXPECT_EQ(NoOfActiveAlarms.load(), before + 1);
    EXPECT_EQ(doc.IsActiveAlarm(7), 1);
    EXPECT_EQ(doc.IsActiveAlarm(8), 0);
    EXPECT_EQ(doc.m_ActiveAlarms.GetSize(), 1);
}

TEST(LocatorDocAlarms, ClearingEmptiesTheListAndKeepsTheCount) {
    CLocatorDoc doc;
    doc.AddActiveAlarm(1);
    doc.AddActiveAlarm(2);
    const int count = NoOfActiveAlarms.load();

    doc.ClearActiveAlarms();

    EXPECT_TRUE(doc.m_ActiveAlarms.IsEmpty());
    EXPECT_EQ(doc.IsActiveAlarm(1), 0);
    EXPECT_EQ(NoOfActiveAlarms.load(), count);
}

TEST(LocatorDocAlarms, TwoThreadsAddingTheSameAlarmsKeepEachOnce) {
    constexpr int kAlarms = 512;
    CLocatorDoc doc;
    const int before = NoOfActiveAlarms.load();
    std::atomic<int> added{0};
    std::atomic<bool> done{false};

    auto adder = [&](bool upwards) {
        for (int i = 0; i < kAlarms; ++i) {
            const int alarm = upwards ? i : kAlarms - 1 - i;
            added.fetch_add(doc.AddActiveAlarm(static_cast<uint16_t>(alarm)));
        }
    };
    // A reader asks all the while, as the view's threads do.
    std::thread reader([&] {
        while (!done.load()) {
            for (int i = 0; i < kAlarms; i += 37) {
                const int active = doc.IsActiveAlarm(static_cast<uint16_t>(i));
                ASSERT_TRUE(active == 0 || active == 1);
            }
        }
    });
    std::thread serial(adder, true);
    std::thread main(adder, false);
    serial.join();
    main.join();
    done.store(true);
    reader.join();

    EXPECT_EQ(added.load(), kAlarms);
    EXPECT_EQ(NoOfActiveAlarms.load(), before + kAlarms);
    std::vector<uint16_t> alarms(doc.m_ActiveAlarms.begin(), doc.m_ActiveAlarms.end());
    std::sort(alarms.begin(), alarms.end());
    ASSERT_EQ(alarms.size(), size_t(kAlarms));
    for (int i = 0; i < kAlarms; ++i) {
        EXPECT_EQ(alarms[size_t(i)], i);
    }
}

// Clearing the document empties the active list only while somebody is logged in.
TEST(LocatorDocAlarms, ClearingTheDocumentEmptiesTheListOnlyWhenLoggedIn) {
    for (bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn ? "logged in" : "nobody logged in");
        SetLoggedInQuery([loggedIn] { return loggedIn; });
        CLocatorDoc doc;
        doc.AddActiveAlarm(12);

        doc.DeleteContents();

        EXPECT_EQ(doc.IsActiveAlarm(12), loggedIn ? 0 : 1);
    }
    SetLoggedInQuery(nullptr);
}

TEST(LocatorDocAlarms, TheRegisteredDocumentIsTheOneReturned) {
    EXPECT_EQ(GetLocatorDoc(), nullptr);
    {
        CLocatorDoc doc;
        SetLocatorDoc(&doc);
        EXPECT_EQ(GetLocatorDoc(), &doc);
    }
    // A document that goes takes its registration with it.
    EXPECT_EQ(GetLocatorDoc(), nullptr);
}

} // namespace
