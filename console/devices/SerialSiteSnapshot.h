#pragma once
// The site data the serial thread reads while it applies reports: alarm sites, access points,
// auxiliary sites and macro texts. The GUI thread builds a snapshot from the document and
// publishes it whenever those collections change; the serial thread only ever reads a
// published, immutable snapshot, so it never touches the document's collections.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CAlarmSite;
class CAuxSite;

namespace mor::devices {

struct AlarmSiteData {
    uint16_t iconCode = 0;     // m_Word1
    uint16_t callUpNumber = 0; // m_Word4
    std::string mapName;       // m_String2
    std::string description;   // m_String3 before its first carriage return
    std::array<uint16_t, 16> words{};

    static AlarmSiteData From(const CAlarmSite& site);
};

struct AuxSiteData {
    uint16_t iconCode = 0; // m_Word1
    std::string mapName;
    std::string description;
    std::array<uint16_t, 9> words{};

    static AuxSiteData From(const CAuxSite& site);
};

// Indexes into the words of the sites.
namespace SiteWord {
inline constexpr int AuxMode = 1;            // auxiliary site: high byte is the image state
inline constexpr int ShowMapOnAlarm = 6;     // 1: an alarm brings the site's map up
inline constexpr int RestoreMacro = 7;       // alarm site: macro reference (number + 512)
inline constexpr int AuxStatusAlarm = 7;     // auxiliary site: linked point number + 1
inline constexpr int SetMacro = 9;           // alarm site: macro reference (number + 512)
inline constexpr int Priority = 12;          // alarm site: 0-7, lower is more urgent
inline constexpr int StatusContactFlag = 13; // alarm site: high byte 1 makes a status contact
} // namespace SiteWord

// Auxiliary sites of these icon codes show a status contact's state in their image.
bool ImageFollowsStatusContact(uint16_t iconCode);

struct SerialSiteSnapshot {
    std::map<int, AlarmSiteData> alarmSites; // m_AlarmSites by alarm number
    // m_OffMapAlarms: contacts programmed without an icon, no alarm points
    std::map<int, AlarmSiteData> offMapAlarms;
    std::map<int, AuxSiteData> accessPoints; // m_AlarmToAuxSite: the auxiliary site of a point
    std::map<int, AuxSiteData> auxSites;     // m_AuxSites by site number
    std::vector<std::string> macros;         // m_Macros by macro number (0 unused)

    const AlarmSiteData* FindAlarmSite(int number) const;
    const AlarmSiteData* FindOffMapAlarm(int number) const;
    const AuxSiteData* FindAccessPoint(int number) const;
    const AuxSiteData* FindAuxSite(int number) const;
};

// The text before the first carriage return.
std::string_view FirstLine(std::string_view text);

} // namespace mor::devices
