#include "console/services/AppFlags.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class AppFlagsTest : public ::testing::Test {
protected:
    void SetUp() override { AppFlagWord() = 0; }
    void TearDown() override { AppFlagWord() = 0; }
};

TEST_F(AppFlagsTest, BitsChangedByTwoThreadsAtOnceAreNeverLost) {
    // The main thread sets and clears one request while the serial thread sets and clears
    // another; a plain load-modify-store would now and then undo the other thread's change.
    SetAppFlags(AppFlag::LongLog);
    auto toggler = [](uint32_t bit) {
        for (int i = 0; i < 200000; ++i) {
            SetAppFlags(bit);
            ClearAppFlags(bit);
        }
        SetAppFlags(bit);
    };
    std::thread main(toggler, AppFlag::SyncClock);
    std::thread serial(toggler, AppFlag::DownloadSwitchers);
    main.join();
    serial.join();
    EXPECT_EQ(AppFlags(), AppFlag::LongLog | AppFlag::SyncClock | AppFlag::DownloadSwitchers);
}

TEST_F(AppFlagsTest, ClearingTellsWhetherTheRequestWasThere) {
    SetAppFlags(AppFlag::SyncClock | AppFlag::RepaintView);
    // The thread that serves a request takes it exactly once.
    EXPECT_TRUE(ClearAppFlags(AppFlag::SyncClock) & AppFlag::SyncClock);
    EXPECT_FALSE(ClearAppFlags(AppFlag::SyncClock) & AppFlag::SyncClock);
    EXPECT_TRUE(TestAppFlags(AppFlag::RepaintView));
    EXPECT_FALSE(TestAppFlags(AppFlag::SyncClock | AppFlag::ShowAbout));
    EXPECT_EQ(SetAppFlags(AppFlag::ShowAbout), AppFlag::RepaintView);
}

} // namespace
