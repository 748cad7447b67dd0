/*
 * Builds the state word of each alarm point from the site data, the user's rights and the current
 * map. The full initialisation collects all words in a local array first, lets auxiliary sites
 * claim points still free, then writes each word once and only after that asks the unit for its
 * inputs. The refresh is the light variant: it adds the view bits to the existing words and queues
 * nothing.
 */
#include "console/devices/AlarmInitialization.h"

#include "platform/base/Format.h"

#include <algorithm>
#include <array>

namespace mor::devices {
namespace {

using namespace AlarmState;

// The bits a site's map gives for the current user and map.
uint32_t ViewBits(const std::string& mapName, const AlarmInitContext& context) {
    uint32_t bits = 0;
    // Program rights make every map count as monitored, even one missing from the user's own set.
    if (context.programRights || context.userMaps.count(mapName) != 0) {
        bits |= Monitored;
    }
    if (context.currentMap && *context.currentMap == mapName) {
        bits |= OnCurrentMap;
    }
    return bits;
}

uint32_t AlarmSiteBits(const AlarmSiteData& site) {
    uint32_t bits = IsAlarmPoint;
    if (site.words[SiteWord::ShowMapOnAlarm] == 1) {
        bits |= ShowMapOnAlarm;
    }
    // A priority above 7 sets no priority bits at all rather than being cut to fit.
    if (site.words[SiteWord::Priority] <= 7) {
        bits |= PriorityBits(site.words[SiteWord::Priority]);
    }
    if (site.iconCode >= 109 && site.iconCode <= 113) {
        bits |= DeferredActions;
    }
    if (site.iconCode >= 121 && site.iconCode <= 124) {
        bits |= CallOnRestore;
    }
    // Only the high byte counts, and it must be exactly 1: 0x0105 sets the bit, 0x0205 does not.
    if ((site.words[SiteWord::StatusContactFlag] >> 8) == 1) {
        bits |= StatusContact;
    }
    return bits;
}

uint32_t AccessPointBits(const AuxSiteData& site) {
    uint32_t bits = IsAccessPoint;
    // An access point has no priority of its own: it gets 7 together with the map display, and
    // none without it.
    if (site.words[SiteWord::ShowMapOnAlarm] == 1) {
        bits |= ShowMapOnAlarm | PriorityBits(7);
    }
    return bits;
}

// True for 61, 62, 64, 65, 67 and 68.
bool ImageFollowsContacts(uint16_t iconCode) {
    return iconCode >= 61 && iconCode <= 68 && iconCode != 63 && iconCode != 66;
}

// Keeps a configured count within the table, which also bounds the local array: -3 becomes 0, and
// anything above the table's size becomes that size.
int Limit(int count) {
    return std::clamp(count, 0, AlarmStateTable::Size);
}

} // namespace

AlarmInitResult InitializeAllAlarms(AlarmStateTable& alarms, ModuleStateTable& modules,
                                    SendQueue& queue, const SerialSiteSnapshot& sites,
                                    const AlarmInitContext& context) {
    AlarmInitResult result;
    modules.Clear();

    const int alarmCount = Limit(context.alarms);
    // The configuration of every point first, then one rewrite per word.
    std::array<uint32_t, AlarmStateTable::Size> config{};
    for (int n = 0; n < alarmCount; ++n) {
        // An alarm site takes precedence over an access point with the same number. With neither,
        // the entry stays 0, and the final rewrite clears all but Shunted.
        if (const AlarmSiteData* site = sites.FindAlarmSite(n)) {
            config[n] = AlarmSiteBits(*site) | ViewBits(site->mapName, context);
        } else if (const AuxSiteData* access = sites.FindAccessPoint(n)) {
            config[n] = AccessPointBits(*access) | ViewBits(access->mapName, context);
        }
    }

    // Status contacts of auxiliary sites: the linked point (word 7, counted from 1).
    for (const auto& [number, aux] : sites.auxSites) {
        if (number < 0 || number >= std::min(context.cameras, AlarmStateTable::Size)) {
            continue;
        }
        if (ImageFollowsContacts(aux.iconCode)) {
            const uint16_t word = aux.words[SiteWord::AuxMode];
            const int mode = word >> 8;
            // The mode is the high byte, and the low byte is carried over: 0x0205 becomes 0x0305,
            // and 0x0405 becomes 0x0105. Other modes produce no change entry.
            const int rest = mode == 2 ? 3 : mode == 4 ? 1 : mode;
            if (rest != mode) {
                result.auxModeChanges.push_back({number, uint16_t((rest << 8) | (word & 0xFF))});
            }
        }
        const int linked = aux.words[SiteWord::AuxStatusAlarm];
        if (linked < 1 || linked > alarmCount) {
            continue; // 0 names no point
        }
        const int point = linked - 1;
        // The point must be free, which is why the alarm and access sites were entered before this
        // loop. Of two auxiliary sites naming one point, the first in the map's order gets it. A
        // linked value of 12 means point 11, and the clash message shows that 11.
        if ((config[point] & (IsAlarmPoint | IsAccessPoint | StatusContact)) == 0) {
            config[point] |= StatusContact | StatusSiteBits(number);
        } else if (context.reportStatusClashes) {
            result.messages.push_back(
                Format("Two Alarms Are Assigned To The Same Number\t\t\t\t\t\t\t\t\nStatus Alarm # "
                       "%u Is Not Executable",
                       unsigned(point)));
        }
    }

    for (int n = 0; n < alarmCount; ++n) {
        const uint32_t bits = config[n];
        // Everything outside Shunted and the new bits is dropped, Active included; Shunted is
        // taken from the word as it stands at the moment of the update.
        alarms.Update(n, [bits](uint32_t word) { return (word & Shunted) | bits; });
    }
    // Only now may the unit report every input anew: an answer applied before a word was
    // rewritten would lose its Active.
    queue.QueueInitialStateCommand();
    return result;
}

// Since bits are only added, a point that has left the current map keeps OnCurrentMap until
// InitializeAllAlarms rebuilds its word.
void RefreshMonitoredBits(AlarmStateTable& alarms, const SerialSiteSnapshot& sites,
                          const AlarmInitContext& context) {
    const int alarmCount = Limit(context.alarms);
    for (int n = 0; n < alarmCount; ++n) {
        uint32_t bits = 0;
        if (const AlarmSiteData* site = sites.FindAlarmSite(n)) {
            bits = ViewBits(site->mapName, context);
        } else if (const AuxSiteData* access = sites.FindAccessPoint(n)) {
            bits = ViewBits(access->mapName, context);
        } else {
            // Points without a site of their own, including those used only as status contacts,
            // are left as they are.
            continue;
        }
        if (bits != 0) {
            alarms.SetBits(n, bits);
        }
    }
}

} // namespace mor::devices
