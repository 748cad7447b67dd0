/*
 * Settles the ports and the address discovery uses, each a default that an environment variable
 * can replace. The variables are read anew at each call. An unset or empty one gives the default
 * silently, an unusable one gives it with a warning, so a bad setting does not stop discovery.
 */
#include "readerctl/unitlink/DiscoveryPorts.h"

#include "platform/win/SocketErrors.h"
#include "platform/win/Warning.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace mor::readerctl {

namespace {

int32_t PortOrFixed(const char* variable, int32_t fixed) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') {
        return fixed;
    }
    const std::string_view text(value);
    int32_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars stops at the first character that is no digit, so the end is compared too:
    // "1024x" parses as 1024 but is refused. A number too large for int32_t comes back as an
    // error.
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        win::ReportWarning("discovery: " + std::string(variable) + "=\"" + std::string(text) +
                           "\" is no port from 1 to 65535; port " + std::to_string(fixed) +
                           " is used");
        return fixed;
    }
    return port;
}

} // namespace

std::string DiscoveryBroadcastAddress(const std::string& network) {
    const char* value = std::getenv(kDiscoveryBroadcastVariable);
    if (value == nullptr || *value == '\0') {
        return network;
    }
    if (!win::ParseIpv4(value)) {
        win::ReportWarning("discovery: " + std::string(kDiscoveryBroadcastVariable) + "=\"" +
                           value + "\" is no IPv4 address; " + network + " is used");
        return network;
    }
    return value;
}

DiscoveryPorts DiscoveryPortsInUse() {
    return {PortOrFixed(kUnitDiscoveryPortVariable, kUnitDiscoveryPort),
            PortOrFixed(kDiscoveryAnswerPortVariable, kDiscoveryAnswerPort)};
}

} // namespace mor::readerctl
