#pragma once
// What the discovery tests share: a free UDP port of the machine for the test's own units and
// listeners, and message boxes that let a test act while one stands open.

#include "platform/afx/ScriptedPrompts.h"
#include "readerctl/unitlink/DiscoveryPorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>

namespace discoverytest {

// Through the system's sockets, not the control's layer: a program that loads the control from
// its library has no layer of its own.
inline int32_t FreeUdpPort() {
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t size = sizeof address;
    int32_t port = 0;
    if (probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    if (probe >= 0) {
        ::close(probe);
    }
    return port;
}

// While it lives, the controls of the test discover units on free ports of the test's own (the
// units' port and the answer port, told to the control through its environment), never on the
// machine's: a container elsewhere on the machine hears none of the test's questions, answers
// or units, and the test none of its.
class ScopedDiscoveryPorts {
public:
    ScopedDiscoveryPorts() : unitPort(FreeUdpPort()), answerPort(FreeUdpPort()) {
        while (answerPort == unitPort) {
            answerPort = FreeUdpPort();
        }
        ::setenv(mor::readerctl::kUnitDiscoveryPortVariable, std::to_string(unitPort).c_str(), 1);
        ::setenv(mor::readerctl::kDiscoveryAnswerPortVariable, std::to_string(answerPort).c_str(),
                 1);
    }
    ~ScopedDiscoveryPorts() {
        ::unsetenv(mor::readerctl::kUnitDiscoveryPortVariable);
        ::unsetenv(mor::readerctl::kDiscoveryAnswerPortVariable);
    }
    ScopedDiscoveryPorts(const ScopedDiscoveryPorts&) = delete;
    ScopedDiscoveryPorts& operator=(const ScopedDiscoveryPorts&) = delete;

    int32_t unitPort;
    int32_t answerPort;
};

// Message boxes answered at once, or after `whileOpen` ran as the box stood open.
struct OpenBoxes : mor::afx::ScriptedPrompts {
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override {
        if (whileOpen) {
            auto run = std::move(whileOpen);
            whileOpen = nullptr;
            run();
        }
        return ScriptedPrompts::MessageBox(text, caption, type);
    }
    std::function<void()> whileOpen;
};

} // namespace discoverytest
