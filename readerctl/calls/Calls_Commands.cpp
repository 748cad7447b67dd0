#include "readerctl/calls/AlarmMonitor.h"
#include "readerctl/calls/clsRQ9CallHandler.h"
#include "readerctl/calls/frmRQSetup.h"
#include "readerctl/core/ControlContext.h"

#include <memory>

// The generic entries' commands of the calls part: the alarm monitor (CustomWithString 132),
// whose result goes back to the container, the mobile-unit settings window (Custom 163) and the
// mobile units' call list (Custom 185).

namespace mor::readerctl {

CommandRows AlarmMonitor::Commands() {
    return {
        {CommandEntry::CustomWithString, 132, SourceBranch::Any,
         [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             std::string text(call.str);
             const int32_t result = AlarmMonitorCommand(call.param1, text);
             // Command 4 answers with the alarm database's name in the caller's text.
             if (call.strBack != nullptr) {
                 *call.strBack = text;
             }
             return result;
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

// The call list comes up on the container's request once a unit has called; before, nothing.
CommandRows CallListCommands(std::function<MobileCallHandler*()> callHandler) {
    return {
        {CommandEntry::Custom, 185, SourceBranch::Any,
         [callHandler = std::move(callHandler)](ControlContext&,
                                                const CommandCall&) -> Result<int32_t> {
             if (MobileCallHandler* handler = callHandler ? callHandler() : nullptr) {
                 handler->ShowCallerList();
             }
             return 0;
         }},
    };
}

} // namespace mor::readerctl
