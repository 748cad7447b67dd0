#pragma once
// The ports of discovery: the units' port, where the question goes and where mobile units
// announce themselves, and the control's own, where the units' answers come. The product's are
// fixed (1024 and 1026). A test picks free ones of its own through the environment
// (MOR_UNIT_DISCOVERY_PORT, MOR_DISCOVERY_ANSWER_PORT), so that its simulated units and a
// container elsewhere on the machine never hear each other.

#include <cstdint>
#include <string>

namespace mor::readerctl {

inline constexpr int32_t kUnitDiscoveryPort = 1024;
inline constexpr int32_t kDiscoveryAnswerPort = 1026;

struct DiscoveryPorts {
    int32_t unitPort = kUnitDiscoveryPort;
    int32_t answerPort = kDiscoveryAnswerPort;
};

inline constexpr const char* kUnitDiscoveryPortVariable = "MOR_UNIT_DISCOVERY_PORT";
inline constexpr const char* kDiscoveryAnswerPortVariable = "MOR_DISCOVERY_ANSWER_PORT";

// Where the question goes instead of the network's broadcast address: a test's loopback
// broadcast (127.255.255.255), so that its question stays on the machine.
inline constexpr const char* kDiscoveryBroadcastVariable = "MOR_DISCOVERY_BROADCAST_ADDRESS";

// The ports in use: each variable's port when it holds one (1 to 65535), else the fixed one; a
// value that is no port is logged and passed over.
DiscoveryPorts DiscoveryPortsInUse();
// The address the question goes to: the variable's when it holds an IPv4 address in dotted
// form, else `network` (the socket layer's broadcast address); a value that is no such
// address is logged and passed over.
std::string DiscoveryBroadcastAddress(const std::string& network);

} // namespace mor::readerctl
