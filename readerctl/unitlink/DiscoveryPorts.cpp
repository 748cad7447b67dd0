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

bool IsDottedAddress(std::string_view text) {
    for (int part = 0; part < 4; ++part) {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || value < 0 || value > 255 || end == text.data()) {
            return false;
        }
        text.remove_prefix(size_t(end - text.data()));
        if (part < 3) {
            if (!text.starts_with('.')) {
                return false;
            }
            text.remove_prefix(1);
        }
    }
    return text.empty();
}

} // namespace

std::string DiscoveryBroadcastAddress(const std::string& network) {
    const char* value = std::getenv(kDiscoveryBroadcastVariable);
    if (value == nullptr || *value == '\0') {
        return network;
    }
    if (!IsDottedAddress(value)) {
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
