#pragma once
// What the discovery tests share: a free UDP port of the machine for the test's own units and
// listeners, and message boxes that let a test act while one stands open.

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbWinsock.h"
#include "readerctl/unitlink/DiscoveryPorts.h"

#include <stdlib.h>

#include <functional>
#include <string>
#include <utility>

namespace discoverytest {

inline int32_t FreeUdpPort() {
    mor::vb::VbWinsock probe;
    probe.Protocol = mor::vb::VbProtocol::UDP;
    (void)probe.Bind(0);
    return probe.LocalPort;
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
