#pragma once
// The one line of a point's event: "ALARM 12 On\tFront door". Built on the serial thread as a
// report arrives, from the sites the GUI thread published, so the line says what the point was
// when the unit reported it.

#include "console/devices/SerialSiteSnapshot.h"

#include <cstdint>
#include <string>

namespace mor::devices {

// "ALARM %u" (or "Access %u"), the suffix and the name of the site that holds the number: the
// access point first when the word says the number is one, else the alarm site (with
// "(Standby)" when the word is in standby), the access point, an alarm site off every map, or
// "Not Valid Alarm Site".
std::string PointEventLine(const SerialSiteSnapshot& sites, int point, const char* suffix,
                           uint32_t word);

} // namespace mor::devices
