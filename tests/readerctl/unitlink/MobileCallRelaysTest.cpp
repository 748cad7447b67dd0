// The control's handlers of the mobile-unit call handler's, its listener's and the mobile-unit
// database's events.

#include "readerctl/FakeControlContext.h"

#include "platform/win/Warning.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/unitlink/MobileCallRelays.h"
#include "readerctl/unitlink/UnitLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;
using mor::readerctl::test::EventRow;
namespace row = mor::readerctl::test::row;
using Strings = std::vector<std::string>;

// One list shared by the call handler, the reply handlers and the neighbours, so a test can
// compare the order of calls across all three.
struct Log {
    Strings calls;
};

struct LoggingCallHandler : FakeMobileCallHandler {
    explicit LoggingCallHandler(Log& log) : log(log) {}
    void ShowCallerList() override { log.calls.push_back("ShowCallerList"); }
    // Logs before it decides, so a refused call still leaves its entry. A negative request id is
    // the test's way to make it fail: -1 gives the error, 4 succeeds.
    mor::Result<void> HandleIncomingCall(int32_t requestId, clsSocketsDLL*) override {
        log.calls.push_back("HandleIncomingCall " + std::to_string(requestId));
        if (requestId < 0) {
            return mor::MakeError("no free call window");
        }
        return mor::Ok();
    }
    Log& log;
};

struct LoggingHandlers : FakeUnitReplyHandlers {
    explicit LoggingHandlers(Log& log) : log(log) {}
    // Only the length is logged, which is why the tests give each packet a different size.
    bool HandleImagePacket(std::span<const uint8_t> d) override {
        log.calls.push_back("Image " + std::to_string(d.size()));
        return true;
    }
    bool HandleImageWithAudio(std::span<const uint8_t> d, int16_t source) override {
        log.calls.push_back("ImageWithAudio " + std::to_string(d.size()) + " from " +
                            std::to_string(source));
        return true;
    }
    void RefreshTimeOverlay() override { log.calls.push_back("RefreshTimeOverlay"); }
    bool Playing() const override { return playing; }
    // Set by a test to choose the answer of Playing(); false at the start.
    bool playing = false;
    void StepOneField(bool forward) override {
        log.calls.push_back(forward ? "StepOneField forward" : "StepOneField back");
    }
    Log& log;
};

struct LoggingNeighbours : FakeUnitLinkNeighbours {
    explicit LoggingNeighbours(Log& log) : log(log) {}
    void StopPlaying() override { log.calls.push_back("Stop_Play"); }
    Log& log;
};

// The relays are reached through a real link on a fake control, with its neighbours and reply
// handlers replaced by logging ones. Nothing is connected: the tests call the relays directly, as
// the events would.
class RelaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLibraryStateForTests();
        link.SetNeighbours(&neighbours);
        link.SetReplyHandlers(&handlers);
        // The factory counts what it makes, so a test can tell a reused call handler from a new
        // one. Each handler writes to the fixture's log by reference.
        relays().SetCallHandlerFactory([this] {
            ++handlersMade;
            return std::make_unique<LoggingCallHandler>(log);
        });
    }
    MobileCallRelays& relays() { return link.Relays(); }

    mor::win::ScopedWarningHandler quiet{
        [this](std::string_view text) { warnings.emplace_back(text); }};
    Strings warnings;
    Log log;
    test::FakeControlContext context;
    LoggingHandlers handlers{log};
    LoggingNeighbours neighbours{log};
    // Declared after the context, handlers and neighbours it is given, so it is destroyed before
    // them.
    UnitLink link{context};
    int handlersMade = 0;
};

// Both effects are needed: the neighbour is stopped, and exactly one event, command 11, reaches
// the container.
TEST_F(RelaysTest, StopPlayStopsAndTellsTheContainer) {
    relays().StopPlay();
    EXPECT_EQ(log.calls, Strings{"Stop_Play"});
    EXPECT_EQ(context.events.rows, std::vector<EventRow>{row::GenericCommand{11}});
}

// The mode is set after the link was built, so the 12 laid out must have been read from the layout
// at the time of the call.
TEST_F(RelaysTest, ClearScreenLaysTheCurrentLayoutOutAgain) {
    context.display.Layout().ScreenMode = 12;
    relays().ClearScreen();
    EXPECT_EQ(context.display.layouts, std::vector<int>{12});
}

// The type picks the path within class 101: 100 goes to the plain image handler and is followed by
// an overlay refresh, while 102 goes to the audio one as source 2. The last two packets leave no
// log entry, and none of the five raises an event.
TEST_F(RelaysTest, PacketsOfACallGoWhereAUnitsWould) {
    relays().MessageDataReceived(100, 1, {'V', 'A', 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(context.titles[0], "VAN");
    relays().MessageDataReceived(101, 100, std::vector<uint8_t>(9));
    relays().MessageDataReceived(101, 102, std::vector<uint8_t>(7));
    relays().MessageDataReceived(101, 0, std::vector<uint8_t>(5)); // not a call's packet
    relays().MessageDataReceived(105, 1, std::vector<uint8_t>(5));
    EXPECT_EQ(log.calls, (Strings{"Image 9", "RefreshTimeOverlay", "ImageWithAudio 7 from 2"}));
    EXPECT_TRUE(context.events.rows.empty());
}

// With ShowRq9Menus unset the call is dropped before the factory runs, so CallHandler() stays
// null. Once it is set, two calls share one handler, and each shows the caller list before the
// call is handled. The failure of the second ends up as a single warning holding the error's text.
TEST_F(RelaysTest, ACallIsHandledOnlyWithTheMobileMenusAndReusesItsHandler) {
    relays().CallReceived(4);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(handlersMade, 0);
    EXPECT_EQ(relays().CallHandler(), nullptr);

    context.settings.Bandwidth.ShowRq9Menus = true;
    relays().CallReceived(4);
    relays().CallReceived(-1); // its error is logged, nothing more
    EXPECT_EQ(handlersMade, 1);
    EXPECT_EQ(log.calls, (Strings{"ShowCallerList", "HandleIncomingCall 4", "ShowCallerList",
                                  "HandleIncomingCall -1"}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no free call window"), std::string::npos);
}

// The two halves tell the rounding rules apart: rounding half up would turn 42.5 into 43, and
// cutting off the fraction would turn 43.5 into 43. Both are exact as floats, so they are true
// ties. 0.4 and 99.6 check the ends, 0 and 100.
TEST_F(RelaysTest, PositionIsRoundedHalfToEven) {
    for (float value : {42.5f, 43.5f, 0.4f, 99.6f}) {
        relays().PositionAsPercentage(value);
    }
    EXPECT_EQ(context.events.rows, (std::vector<EventRow>{row::New2MBBlockLoaded{42, 0, 0},
                                                          row::New2MBBlockLoaded{44, 0, 0},
                                                          row::New2MBBlockLoaded{0, 0, 0},
                                                          row::New2MBBlockLoaded{100, 0, 0}}));
}

// The log is not cleared between the calls, so the same single entry at the end shows that the
// second call added nothing.
TEST_F(RelaysTest, APickedHitStepsOneFieldUnlessPlaying) {
    relays().PositionFilePlay();
    EXPECT_EQ(log.calls, Strings{"StepOneField forward"});
    handlers.playing = true;
    relays().PositionFilePlay();
    EXPECT_EQ(log.calls, Strings{"StepOneField forward"});
}

} // namespace
