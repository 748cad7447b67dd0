/*
 * Fills plain records from site objects and looks them up by number. The From functions take over
 * the fields the records hold, cutting the description to its first line. The Find functions each
 * search one map of the snapshot and give nullptr for a number it does not hold.
 */
#include "console/devices/SerialSiteSnapshot.h"

#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"

namespace mor::devices {
namespace {

// The pointer leads into the map itself, so it is good only as long as the snapshot lives; a
// caller keeps its shared_ptr while using the result.
template <class Map>
const typename Map::mapped_type* Find(const Map& map, int number) {
    const auto found = map.find(number);
    return found == map.end() ? nullptr : &found->second;
}

} // namespace

std::string_view FirstLine(std::string_view text) {
    // "Gate\rNorth" gives "Gate". Without a '\r' find returns npos and the whole text is kept. The
    // result views the caller's characters and must not outlive them.
    return text.substr(0, text.find('\r'));
}

// These six codes match the icons listed for AuxImageState in SerialLinkMessages.h; a change to
// one list needs the same change in the other.
bool ImageFollowsStatusContact(uint16_t iconCode) {
    switch (iconCode) {
    case 61:
    case 62:
    case 64:
    case 65:
    case 67:
    case 68:
        return true;
    default:
        return false;
    }
}

AlarmSiteData AlarmSiteData::From(const CAlarmSite& site) {
    AlarmSiteData data;
    data.iconCode = site.m_Word1;
    data.callUpNumber = site.m_Word4;
    data.mapName = site.m_String2;
    data.description = std::string(FirstLine(site.m_String3));
    data.words = site.m_Words;
    return data;
}

AuxSiteData AuxSiteData::From(const CAuxSite& site) {
    AuxSiteData data;
    data.iconCode = site.m_Word1;
    data.mapName = site.m_String2;
    data.description = std::string(FirstLine(site.m_String3));
    data.words = site.m_Words;
    return data;
}

const AlarmSiteData* SerialSiteSnapshot::FindAlarmSite(int number) const {
    return Find(alarmSites, number);
}

const AlarmSiteData* SerialSiteSnapshot::FindOffMapAlarm(int number) const {
    return Find(offMapAlarms, number);
}

const AuxSiteData* SerialSiteSnapshot::FindAccessPoint(int number) const {
    return Find(accessPoints, number);
}

const AuxSiteData* SerialSiteSnapshot::FindAuxSite(int number) const {
    return Find(auxSites, number);
}

} // namespace mor::devices
