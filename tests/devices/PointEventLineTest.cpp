// The one line of a point's event, by what holds the number and what the word says.

#include "console/devices/PointEventLine.h"

#include "console/devices/AlarmState.h"

#include <gtest/gtest.h>

namespace mor::devices {
namespace {

using namespace AlarmState;

TEST(PointEventLine, NamesTheSiteThatHoldsTheNumber) {
    SerialSiteSnapshot sites;
    sites.alarmSites[1].description = "Lobby door";
    // Both an alarm site and an access point: the word says which it is.
    sites.alarmSites[7].description = "Stair door";
    sites.accessPoints[7].description = "Stair reader";
    sites.accessPoints[40].description = "Gate";
    sites.offMapAlarms[20].description = "Panic button";
    struct Case {
        int point;
        const char* suffix;
        uint32_t word;
        const char* line;
    };
    const Case cases[] = {
        {1, " On\t", IsAlarmPoint, "ALARM 1 On\tLobby door"},
        {1, " Off\t", IsAlarmPoint | Standby, "ALARM 1 Off\tLobby door(Standby)"},
        {1, " OK\t", IsAlarmPoint | Standby, "ALARM 1 OK\tLobby door(Standby)"},
        {7, " On\t", IsAlarmPoint, "ALARM 7 On\tStair door"},
        {7, " On\t", IsAccessPoint | Standby, "Access 7 On\tStair reader"},
        {40, " On\t", IsAccessPoint, "Access 40 On\tGate"},
        {40, " Trouble\t", 0, "Access 40 Trouble\tGate"},
        {20, " On\t", Standby, "ALARM 20 On\tPanic button"},
        {99, " Off\t", 0, "ALARM 99 Off\tNot Valid Alarm Site"},
        {600, " On\t", 0, "ALARM 600 On\tNot Valid Alarm Site"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(PointEventLine(sites, c.point, c.suffix, c.word), c.line);
    }
}

} // namespace
} // namespace mor::devices
