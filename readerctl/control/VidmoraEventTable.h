#pragma once
// The event interface __Vidmora as a table (ids, names, argument types, in their order), and
// the way back from a raised event to its typed call.

#include "platform/com/EventSink.h"
#include "platform/com/MemberTable.h"
#include "readerctl/core/VidmoraEvents.h"

#include <vector>

namespace mor::readerctl {

// The events of __Vidmora, in their order.
std::vector<com::EventInfo> VidmoraEventTable();

// Calls the typed method of a raised event; false for an event the table does not hold or
// arguments that do not fit it.
bool DeliverVidmoraEvent(const com::EventCall& call, VidmoraEvents& to);

} // namespace mor::readerctl
