#pragma once
// The packet writer moved to the simulated units' own library; this name stays for its users.

#include "tools/unit-sim/UnitPacket.h"

namespace recorderunit {
using unitsim::Packet;
} // namespace recorderunit
