// The alarm monitor's timer while a unit is linked to the listening control: the connection
// request, the alarm history and the read pointer, one a tick, none while a reply is awaited.
#include "readerctl/calls/AlarmMonitorUpdate.h"
#include "readerctl/SeamFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mor::readerctl::test {
namespace {

// Records what is armed and sent; a request stays outstanding until the test answers it.
class RecordingRequests : public FakeUnitRequests {
public:
    bool RequestPending() const override { return pending; }
    void ArmRequestTimeout(int32_t intervalMs) override {
        pending = true;
        log.push_back("arm " + std::to_string(intervalMs));
    }
    void SendUnitCommand(int16_t code, int32_t param1, int32_t param2) override {
        log.push_back("send " + std::to_string(code) + " " + std::to_string(param1) + " " +
                      std::to_string(param2));
    }
    bool pending = false;
    std::vector<std::string> log;
};

struct Rig {
    RecordingRequests requests;
    bool historyWanted = false;
    int layouts = 0;
    AlarmMonitorUpdate update;
    AlarmMonitorUpdate::Unit Unit(bool listening = true) {
        AlarmMonitorUpdate::Unit unit;
        unit.listening = listening;
        unit.requests = &requests;
        unit.historyWanted = &historyWanted;
        unit.clearAndLayOut = [this] { ++layouts; };
        return unit;
    }
};

TEST(AlarmMonitorUpdateTest, AHandedOverUnitGetsItsThreeRequestsOneATick) {
    Rig rig;
    rig.update.MarkConnectWanted();
    rig.update.MarkPosition(77, 5);

    EXPECT_EQ(rig.update.Tick(rig.Unit()), 118);
    EXPECT_EQ(rig.update.Tick(rig.Unit()), 0) << "the connection reply is awaited";
    rig.requests.pending = false; // the connection reply came and asked for the history
    rig.historyWanted = true;
    EXPECT_EQ(rig.update.Tick(rig.Unit()), 130);
    EXPECT_FALSE(rig.historyWanted);
    rig.requests.pending = false;
    EXPECT_EQ(rig.layouts, 0);
    EXPECT_EQ(rig.update.Tick(rig.Unit()), 103);
    EXPECT_EQ(rig.layouts, 1) << "the picture is cleared after the read pointer";
    rig.requests.pending = false;
    EXPECT_EQ(rig.update.Tick(rig.Unit()), 0) << "nothing is left";

    EXPECT_EQ(rig.requests.log,
              (std::vector<std::string>{"arm 3000", "send 118 3 0", "arm 3000", "send 130 0 0",
                                        "arm 100", "send 103 77 5"}));
}

TEST(AlarmMonitorUpdateTest, NothingGoesUnlessTheControlListens) {
    Rig rig;
    rig.update.MarkConnectWanted();
    rig.historyWanted = true;
    EXPECT_EQ(rig.update.Tick(rig.Unit(false)), 0);
    EXPECT_TRUE(rig.requests.log.empty());
    EXPECT_TRUE(rig.update.ConnectWanted()) << "kept for when the control listens";
    EXPECT_EQ(rig.update.Tick(rig.Unit(true)), 118);
}

TEST(AlarmMonitorUpdateTest, AnOutstandingRequestHoldsEveryItem) {
    Rig rig;
    rig.requests.pending = true; // a request of the engine is outstanding
    rig.update.MarkPosition(1, 2);
    rig.historyWanted = true;
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(rig.update.Tick(rig.Unit()), 0);
    }
    EXPECT_TRUE(rig.requests.log.empty());
    rig.requests.pending = false;
    EXPECT_EQ(rig.update.Tick(rig.Unit()), 130) << "the history before the position";
}

} // namespace
} // namespace mor::readerctl::test
