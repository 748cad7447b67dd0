/*
 * Picks the record that names a point and builds its event line from prefix, suffix and
 * description, trying the sources in a fixed order.
 */
#include "console/devices/PointEventLine.h"

#include "console/devices/AlarmState.h"
#include "platform/base/Format.h"

namespace mor::devices {

std::string PointEventLine(const SerialSiteSnapshot& sites, int point, const char* suffix,
                           uint32_t word) {
    const unsigned number = unsigned(point);
    const AuxSiteData* access = sites.FindAccessPoint(point);
    const auto accessLine = [&] {
        return Format("Access %u", number) + suffix + access->description;
    };
    if (access && (word & AlarmState::IsAccessPoint)) {
        return accessLine();
    }
    if (const AlarmSiteData* site = sites.FindAlarmSite(point)) {
        return Format("ALARM %u", number) + suffix + site->description +
               ((word & AlarmState::Standby) ? "(Standby)" : "");
    }
    // Reached when the word lacks the access point bit but no alarm site holds the number; the
    // access record still gives a better name than the fallback.
    if (access) {
        return accessLine();
    }
    if (const AlarmSiteData* contact = sites.FindOffMapAlarm(point)) {
        return Format("ALARM %u", number) + suffix + contact->description;
    }
    return Format("ALARM %u", number) + suffix + "Not Valid Alarm Site";
}

} // namespace mor::devices
