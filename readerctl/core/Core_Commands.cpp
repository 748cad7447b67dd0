#include "readerctl/core/CommandRow.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/UserTexts.h"

// The generic entries' commands that every part shares: the data folder, the settings files and
// the text provider.

namespace mor::readerctl {

CommandRows CoreCommands() {
    using E = CommandEntry;
    using B = SourceBranch;
    return {
        // Reads the settings files; refused, and reported, without a data folder.
        {E::Custom, 111, B::Any,
         [](ControlContext& control, const CommandCall&) -> Result<int32_t> {
             ControlSettings& settings = control.Settings();
             settings.Load();
             if (!settings.DataFolder.empty()) {
                 control.UnitLink().SetEngineBaseInterval(settings.Bandwidth.EngineBaseInterval);
             }
             return 0;
         }},
        {E::Custom, 112, B::Any,
         [](ControlContext& control, const CommandCall&) -> Result<int32_t> {
             control.Settings().Save();
             return 0;
         }},
        // The folder of the settings files and the unit's logs; named before Custom 111.
        {E::CustomWithString, 0, B::Any,
         [](ControlContext& control, const CommandCall& call) -> Result<int32_t> {
             control.Settings().DataFolder = std::string(call.str);
             return 0;
         }},
        // A text provider by ProgID; the menu takes its captions from it at once.
        {E::CustomWithString, 191, B::Any,
         [](ControlContext& control, const CommandCall& call) -> Result<int32_t> {
             SetTextProvider(std::string(call.str));
             control.LoadMenuCaptions();
             return 0;
         }},
    };
}

} // namespace mor::readerctl
