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
    const int before = CLocatorDoc::NoOfActiveAlarms();

    EXPECT_EQ(doc.AddActiveAlarm(7), 1);
    EXPECT_EQ(doc.AddActiveAlarm(7), 0);

    EXPECT_EQ(CLocatorDoc::NoOfActiveAlarms(), before + 1);
    EXPECT_EQ(doc.IsActiveAlarm(7), 1);
    EXPECT_EQ(doc.IsActiveAlarm(8), 0);
    EXPECT_EQ(doc.ActiveAlarms().size(), 1u);
}

TEST(LocatorDocAlarms, ClearingEmptiesTheListAndKeepsTheCount) {
    CLocatorDoc doc;
    doc.AddActiveAlarm(1);
    doc.AddActiveAlarm(2);
    const int count = CLocatorDoc::NoOfActiveAlarms();

    doc.ClearActiveAlarms();

    EXPECT_TRUE(doc.ActiveAlarms().empty());
    EXPECT_EQ(doc.IsActiveAlarm(1), 0);
    EXPECT_EQ(CLocatorDoc::NoOfActiveAlarms(), count);
}

TEST(LocatorDocAlarms, TwoThreadsAddingTheSameAlarmsKeepEachOnce) {
    constexpr int kAlarms = 512;
    CLocatorDoc doc;
    const int before = CLocatorDoc::NoOfActiveAlarms();
    std::atomic<int> added{0};
    std::atomic<bool> done{false};

    auto adder = [&](bool upwards) {
        for (int i = 0; i < kAlarms; ++i) {
            const int alarm = upwards ? i : kAlarms - 1 - i;
            added.fetch_add(doc.AddActiveAlarm(static_cast<uint16_t>(alarm)));
        }
    };
    // A reader asks all the while, as the view's threads do, and takes copies of the list.
    std::thread reader([&] {
        while (!done.load()) {
            for (int i = 0; i < kAlarms; i += 37) {
                const int active = doc.IsActiveAlarm(static_cast<uint16_t>(i));
                ASSERT_TRUE(active == 0 || active == 1);
            }
            std::vector<uint16_t> copy = doc.ActiveAlarms();
            std::sort(copy.begin(), copy.end());
            ASSERT_EQ(std::adjacent_find(copy.begin(), copy.end()), copy.end());
        }
    });
    std::thread serial(adder, true);
    std::thread main(adder, false);
    serial.join();
    main.join();
    done.store(true);
    reader.join();

    EXPECT_EQ(added.load(), kAlarms);
    EXPECT_EQ(CLocatorDoc::NoOfActiveAlarms(), before + kAlarms);
    std::vector<uint16_t> alarms = doc.ActiveAlarms();
    std::sort(alarms.begin(), alarms.end());
    ASSERT_EQ(alarms.size(), size_t(kAlarms));
    for (int i = 0; i < kAlarms; ++i) {
        EXPECT_EQ(alarms[size_t(i)], i);
    }
}

// The list handed out is the list at that moment: what the other threads add or remove later
// does not reach it, and changing it does not reach the document.
TEST(LocatorDocAlarms, TheActiveListHandedOutIsACopy) {
    CLocatorDoc doc;
    doc.AddActiveAlarm(3);
    doc.AddActiveAlarm(9);
    std::vector<uint16_t> copy = doc.ActiveAlarms();

    doc.AddActiveAlarm(11);
    doc.RemoveActiveAlarm(3);
    EXPECT_EQ(copy, (std::vector<uint16_t>{3, 9}));

    copy.clear();
    EXPECT_EQ(doc.ActiveAlarms(), (std::vector<uint16_t>{9, 11}));
    doc.ClearActiveAlarms();
    EXPECT_TRUE(doc.ActiveAlarms().empty());
}

// Removing lowers the count once per listed alarm; the count never goes below 0, even for an
// alarm still listed after the count was set to 0 at login.
TEST(LocatorDocAlarms, RemovingLowersTheCountOnceAndNeverBelowZero) {
    CLocatorDoc doc;
    CLocatorDoc::ResetNoOfActiveAlarms();
    EXPECT_EQ(doc.AddActiveAlarm(4), 1);
    EXPECT_EQ(doc.AddActiveAlarm(5), 1);
    EXPECT_EQ(CLocatorDoc::NoOfActiveAlarms(), 2);

    EXPECT_EQ(doc.RemoveActiveAlarm(4), 1);
    EXPECT_EQ(CLocatorDoc::NoOfActiveAlarms(), 1);
    EXPECT_EQ(doc.RemoveActiveAlarm(4), 0);
    EXPECT_EQ(CLocatorDoc::NoOfActiveAlarms(), 1);

    CLocatorDoc::ResetNoOfActiveAlarms();
    EXPECT_EQ(doc.RemoveActiveAlarm(5), 1);
    EXPECT_EQ(CLocatorDoc::NoOfActiveAlarms(), 0);
    EXPECT_TRUE(doc.ActiveAlarms().empty());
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
