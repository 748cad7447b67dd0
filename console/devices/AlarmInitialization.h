#pragma once
// The alarm initialisation of the application (CMor3App::InitializeAllAlarms, run at every
// login, by the Program button, guard mode and "Clear All Alarms") and RefreshMonitoredBits,
// as functions over the state tables and a site snapshot, for the application to call on the
// GUI thread. The application does the rest around them: NoOfActiveAlarms and the acknowledged
// count to 0, ClearActiveAlarms, the top bar's module list, the messages returned here, and
// the auxiliary sites' image states.
//
// Each word is rewritten with one atomic read-modify-write, so a report the serial thread
// applies meanwhile is either before the rewrite or kept after it, never half lost.

#include "console/devices/AlarmStateTable.h"
#include "console/devices/ModuleStateTable.h"
#include "console/devices/SendQueue.h"
#include "console/devices/SerialSiteSnapshot.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mor::devices {

struct AlarmInitContext {
    int alarms = AlarmStateTable::Size;    // m_nAlarms
    int cameras = AlarmStateTable::Size;   // m_nCameras: auxiliary sites below it are looked at
    std::set<std::string> userMaps;        // the logged-in user's m_Maps
    bool programRights = false;            // the user's m_Rights hold "Program Button"
    std::optional<std::string> currentMap; // the current map's name; nullopt without one
    bool reportStatusClashes = false;      // profile "StatusAlarm"/"StatusAlarm" is not 0
};

// An auxiliary site whose image state goes back to rest (2 to 3, 4 to 1): its new word 1.
struct AuxModeChange {
    int site = 0;
    uint16_t modeWord = 0;
};

struct AlarmInitResult {
    // "Two Alarms Are Assigned To The Same Number ..." messages to show, in order.
    std::vector<std::string> messages;
    std::vector<AuxModeChange> auxModeChanges;
};

// Clears the module counters, rebuilds the configuration bits of every point below the alarm
// count, keeping only Shunted of its report state, and then queues "000+63~", so the unit's
// answers land on the rebuilt words.
AlarmInitResult InitializeAllAlarms(AlarmStateTable& alarms, ModuleStateTable& modules,
                                    SendQueue& queue, const SerialSiteSnapshot& sites,
                                    const AlarmInitContext& context);

// Sets (never clears) Monitored and OnCurrentMap for the current user and map.
void RefreshMonitoredBits(AlarmStateTable& alarms, const SerialSiteSnapshot& sites,
                          const AlarmInitContext& context);

} // namespace mor::devices
