#pragma once
// Unit times (whole seconds since 01/01/1960 00:00:00, the units' own clock) as the system's
// general date text: "M/D/YYYY h:mm:ss AM" (or PM), and the date alone at exactly midnight,
// as the kit's general date format shows them. No time zone: the units count local time.

#include <cstdint>
#include <string>

namespace mor::readerctl {

std::string GeneralDateText(int64_t unitTime);

} // namespace mor::readerctl
