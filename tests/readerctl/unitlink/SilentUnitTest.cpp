// A unit that goes silent with its link open, against tools/recorder-unit as a process, with the
// control's timers and clock on virtual time: while pictures are asked of it the link ends
// after 30 s without a byte (60 s on a slow link), as when the unit closes it; any byte clears
// the measure; a link on which nothing is asked, or play is paused, is never cut.

#include "readerctl/unitlink/LinkFixture.h"

#include "platform/win/Clock.h"
#include "readerctl/unitlink/UnitLink.h"
#include "readerctl/unitlink/UnitSilenceWatch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;
using linkfixture::UnitLinkTest;

// A packet that no request waits for: a late answer that ends nothing.
constexpr const char* kLateAnswer = "FF FF 64 07 00 00 00 00";

class SilentUnitTest : public UnitLinkTest {
protected:
    void TearDown() override {
        UnitLinkTest::TearDown();
        std::filesystem::remove_all(m_folder);
    }
    // A unit that answers the connection request and then nothing; what it holds back for an
    // image request is a packet no request waits for.
    void StartSilentUnit(std::vector<std::string> options = {}) {
        std::filesystem::create_directories(m_folder);
        std::ofstream(m_folder / "late.hex") << kLateAnswer;
        const std::string late = (m_folder / "late.hex").string();
        options.insert(options.end(), {"--silent-after", "1", "--reply", "1/0=" + late});
        StartUnit(options);
        ASSERT_EQ(ConnectToUnit(), kConnected);
        Pass(100); // the connection's own reply wait is over
        ASSERT_FALSE(link->RequestPending());
        context.events.rows.clear();
    }
    // Asks as the engine does for `ms`, or until the link ends: while play runs, an image
    // request whenever none waits; otherwise, when `askAnyway`, the status.
    void Ask(int ms, bool askAnyway = false) {
        for (int t = 0; t < ms && link->LinkUp(); t += 100) {
            if (!link->RequestPending() && neighbours.playing) {
                link->SendPreparedRequest(true);
            } else if (!link->RequestPending() && askAnyway) {
                link->ArmRequestTimeout(10000);
                link->SendUnitCommand(102, 0, 0);
            }
            Pass(100);
        }
    }
    void ExpectUp(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(link->LinkUp());
        EXPECT_TRUE(Messages().empty());
        EXPECT_TRUE(Commands().empty());
    }
    // The link ended as when a unit closes it, with the silence's text.
    void ExpectEnded(const std::string& text) {
        EXPECT_FALSE(link->LinkUp());
        EXPECT_EQ(Messages(), std::vector<std::string>{text});
        EXPECT_EQ(Commands(), (std::vector<int16_t>{11, 0}));
        EXPECT_EQ(neighbours.playStops, 1);
        EXPECT_FALSE(link->RequestPending());
    }

    // The watch reads the suite's clock: the virtual one, in force.
    mor::win::ScopedClock m_clockInForce{clock};
    const std::filesystem::path m_folder =
        std::filesystem::path(::testing::TempDir()) / ("silent-unit-" + std::to_string(::getpid()));
};

TEST_F(SilentUnitTest, PicturesAskedOfASilentUnitEndItsLinkAfterThirtySeconds) {
    ASSERT_NO_FATAL_FAILURE(StartSilentUnit());
    neighbours.playing = true;
    Ask(29'900);
    ExpectUp("at 29.9 s");
    Ask(1'000);
    ExpectEnded("The unit has not answered for 30 seconds");
    EXPECT_FALSE(neighbours.playing);
    // Its sockets are closed: the unit sees the connection end, and its late answer reaches
    // nothing.
    EXPECT_TRUE(peer->WaitForLine(" closed"));
    peer->Command("answer");
    Pass(10'000);
    EXPECT_TRUE(neighbours.handlers.replies.empty());
    EXPECT_EQ(Messages().size(), 1u);
    // Asked again, nothing goes out.
    const size_t sent = peer->Requests().size();
    link->SendPreparedRequest(true);
    Pass(100);
    EXPECT_EQ(peer->Requests().size(), sent);
}

TEST_F(SilentUnitTest, AnyByteOfTheUnitStartsTheMeasureAgain) {
    ASSERT_NO_FATAL_FAILURE(StartSilentUnit());
    neighbours.playing = true;
    Ask(25'000);
    // Late, and answering no request: it is the unit's, and the unit is there. Like every
    // arrival it restarts the request's time-out, so the next request goes out at 35 s and the
    // measure starts there.
    peer->Command("answer");
    Ask(39'900);
    ExpectUp("30 s after the first request, 29.9 s after the first after the answer");
    Ask(1'000);
    ExpectEnded("The unit has not answered for 30 seconds");
}

TEST_F(SilentUnitTest, ASlowMobileLinkWaitsSixtySeconds) {
    ASSERT_NO_FATAL_FAILURE(StartSilentUnit({"--connect-reply", "01 10 00 40"}));
    ASSERT_EQ(link->UnitKind(), '@');
    neighbours.playing = true;
    Ask(59'900);
    ExpectUp("at 59.9 s");
    Ask(1'000);
    ExpectEnded("The unit has not answered for 60 seconds");
}

TEST_F(SilentUnitTest, ALinkOnWhichNoPicturesAreAskedIsNeverCut) {
    ASSERT_NO_FATAL_FAILURE(StartSilentUnit());
    Pass(40'000);
    ExpectUp("nothing asked");
    Ask(70'000, true);
    ExpectUp("the status asked and never answered");
    // Paused after 20 s of pictures unanswered: the requests that go on are not the pictures'.
    neighbours.playing = true;
    Ask(20'000, true);
    neighbours.playing = false;
    Ask(70'000, true);
    ExpectUp("paused");
    EXPECT_GE(peer->Requests().size(), 12u);
}

TEST(UnitSilenceWatch, MeasuresFromTheFirstUnansweredRequestAcrossTheTickWrap) {
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0), 0xFFFF'F000u);
    mor::win::ScopedClock inForce(clock);
    UnitSilenceWatch watch;
    EXPECT_FALSE(watch.Passed(0));
    watch.RequestSent();
    clock.Advance(std::chrono::milliseconds(20'000));
    watch.RequestSent(); // a later request moves nothing
    clock.Advance(std::chrono::milliseconds(9'999));
    EXPECT_FALSE(watch.Passed(UnitSilenceWatch::LimitMs(false)));
    clock.Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(watch.SilentMs(), 30'000u);
    EXPECT_TRUE(watch.Passed(UnitSilenceWatch::LimitMs(false)));
    EXPECT_FALSE(watch.Passed(UnitSilenceWatch::LimitMs(true)));
    watch.Clear();
    EXPECT_FALSE(watch.Passed(0));
    EXPECT_EQ(watch.SilentMs(), 0u);
}

} // namespace
