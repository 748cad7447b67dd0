#pragma once
// control-host's window and script runner in the test's process, as the composition tests drive
// the control: every line they print, and every warning of the layers as "log: ...", goes to
// the test's list of lines.

#include "tools/control-host/CControlHostWnd.h"
#include "tools/control-host/ControlHostScript.h"

#include "platform/win/Warning.h"

#include <memory>
#include <string>
#include <vector>

namespace readerctltest {

struct ScriptedHost {
    std::unique_ptr<mor::win::ScopedWarningHandler> log;
    std::unique_ptr<CControlHostWnd> host;
    // Null when the host window could not be made.
    std::unique_ptr<ControlHostScript> runner;
};

inline ScriptedHost OpenScriptedHost(std::vector<std::string>& lines) {
    ScriptedHost opened;
    opened.log = std::make_unique<mor::win::ScopedWarningHandler>(
        [&lines](std::string_view text) { lines.push_back("log: " + std::string(text)); });
    opened.host = std::make_unique<CControlHostWnd>(
        [&lines](const std::string& line) { lines.push_back(line); });
    if (opened.host->Create(nullptr)) {
        opened.runner = std::make_unique<ControlHostScript>(
            *opened.host, [&lines](const std::string& line) { lines.push_back(line); });
    }
    return opened;
}

} // namespace readerctltest
