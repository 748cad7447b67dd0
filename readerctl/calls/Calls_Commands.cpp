#include "readerctl/calls/AlarmMonitor.h"
#include "readerctl/calls/clsRQ9CallHandler.h"

// The generic entries' commands of the calls part: the alarm monitor (CustomWithString 132),
// whose result goes back to the container, and the mobile units' call list (Custom 185).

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
