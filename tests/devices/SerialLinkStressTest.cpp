// The GUI thread acknowledges, shunts, arms and puts points in standby while the unit sends
// bursts of V and W frames for the same points: both threads change the same state words, and
// no report may be lost to the other's change, nor any change of the operator's.
#include "devices/SerialLinkTestSupport.h"

#include "platform/base/Format.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace mor::devices;
using namespace mor::devices::AlarmState;

constexpr uint32_t kWatched = Monitored | IsAlarmPoint;
constexpr int kPoints = 8; // points 0-7 get V, points 8-15 get W
constexpr int kRounds = 30;

using SerialLinkStress = SimulatedUnitLink;

TEST_F(SerialLinkStress, EveryReportLandsWhileTheOperatorActs) {
    auto sites = std::make_shared<SerialSiteSnapshot>();
    for (int point = 0; point < 2 * kPoints; ++point) {
        sites->alarmSites[point].mapName = "Lobby";
        m_table.Store(point, kWatched);
    }
    m_host.publisher.Publish(sites);
    OpenLink();
    Sync();

    // The operator's side, round and round. On the V points: acknowledge, shunt and arm, none
    // of which clears Active, which every V sets. On the W points: standby on and off, which
    // no report touches.
    std::atomic<bool> stop{false};
    std::atomic<long> sweeps{0};
    std::thread operatorThread([&] {
        while (!stop.load()) {
            for (int point = 0; point < kPoints; ++point) {
                m_table.Update(point, [](uint32_t w) { return w | Acknowledged; });
                m_table.SetBits(point, Shunted);
                m_table.ClearBits(point, Shunted | Acknowledged);
                m_table.SetBits(kPoints + point, Standby);
                m_table.ClearBits(kPoints + point, Standby);
            }
            sweeps.fetch_add(1);
        }
    });

    std::string burst = "frame ";
    std::vector<std::string> acks;
    for (int point = 0; point < kPoints; ++point) {
        burst += mor::Format("@V%03d@W%03d", point, kPoints + point);
        acks.push_back(mor::Format("%03d+01~", point));
        acks.push_back(mor::Format("%03d+00~", kPoints + point));
    }
    int lostV = 0;
    int lostW = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int point = 0; point < kPoints; ++point) {
            m_table.Update(point, [](uint32_t w) { return w & ~ReportState; });
            m_table.Update(kPoints + point, [](uint32_t w) { return (w & ~ReportState) | 0x11; });
        }
        Unit(burst);
        // Frames are handled in order: once the test frame behind them is answered, each of
        // them has been applied.
        Sync();
        for (int point = 0; point < kPoints; ++point) {
            lostV += (m_table.Get(point).value() & Active) == 0;
            lostW += (m_table.Get(kPoints + point).value() & ReportState) != 0x33;
        }
    }
    stop.store(true);
    operatorThread.join();

    EXPECT_EQ(lostV, 0);
    EXPECT_EQ(lostW, 0);
    int standbyLeft = 0;
    for (int point = kPoints; point < 2 * kPoints; ++point) {
        standbyLeft += (m_table.Get(point).value() & Standby) != 0;
    }
    EXPECT_EQ(standbyLeft, 0); // every standby the operator cleared stays cleared
    std::vector<std::string> expected;
    for (int round = 0; round < kRounds; ++round) {
        expected.insert(expected.end(), acks.begin(), acks.end());
    }
    EXPECT_EQ(Commands(), expected);
    EXPECT_GT(sweeps.load(), kRounds);
}

} // namespace
