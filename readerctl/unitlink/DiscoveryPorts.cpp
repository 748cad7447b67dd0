#include "readerctl/unitlink/DiscoveryPorts.h"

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
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        win::ReportWarning("discovery: " + std::string(variable) + "=\"" + std::string(text) +
                           "\" is no port from 1 to 65535; port " + std::to_string(fixed) +
                           " is used");
        return fixed;
    }
    return port;
}

} // namespace

DiscoveryPorts DiscoveryPortsInUse() {
    return {PortOrFixed(kUnitDiscoveryPortVariable, kUnitDiscoveryPort),
            PortOrFixed(kDiscoveryAnswerPortVariable, kDiscoveryAnswerPort)};
}

} // namespace mor::readerctl
