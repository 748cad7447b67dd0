#include "readerctl/calls/AlarmMonitor.h"
#include "readerctl/calls/frmRQSetup.h"
#include "readerctl/core/ControlContext.h"

#include <memory>

// The generic entries' commands of the calls part: the alarm monitor (CustomWithString 132),
// whose result goes back to the container, and the mobile-unit settings window (Custom 163).

namespace mor::readerctl {

CommandRows AlarmMonitor::Commands() {
    return {
        {CommandEntry::CustomWithString, 132, SourceBranch::Any,
         [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             std::string text(call.str);
             return AlarmMonitorCommand(call.param1, text);
         }},
    };
}

CommandRow RqSetupCommandRow() {
    // The control keeps its window after it closes: the next 163 shows the same one again.
    auto window = std::make_shared<std::unique_ptr<frmRQSetup>>();
    return {CommandEntry::Custom, 163, SourceBranch::Any,
            [window](ControlContext& control, const CommandCall&) -> Result<int32_t> {
                if (!*window) {
                    *window = std::make_unique<frmRQSetup>(control.Settings());
                }
                (*window)->Show();
                return 0;
            }};
}

} // namespace mor::readerctl
