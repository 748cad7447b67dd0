#pragma once
// What programming mode's "Dbl" menu asks before deleting a site, and what a deletion leaves
// to the alarm states and the shunted count, which the document does not hold.

#include "console/devices/AlarmStateTable.h"
#include "console/document/CLocatorDoc.h"

#include <atomic>
#include <string>

class CSite;

namespace mor::mapview {

// The Yes/No question for deleting `site`, by its kind.
std::string DeleteQuestion(const CSite& site);

// The alarm of a deleted contact gets a state word of 0, a shunt lifted once lowering the
// shunted count (never below 0); a deleted auxiliary site's status alarm is a status contact
// no more.
void ApplySiteDeletion(const CLocatorDoc::SiteDeletion& deletion, devices::AlarmStateTable& states,
                       std::atomic<int>& shuntedCount);

} // namespace mor::mapview
