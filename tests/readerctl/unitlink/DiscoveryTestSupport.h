#pragma once
// What the discovery tests share: a free UDP port of the machine for the test's own units and
// listeners, and message boxes that let a test act while one stands open.

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbWinsock.h"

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
