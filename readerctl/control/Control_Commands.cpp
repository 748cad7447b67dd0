// The control's own rows of the generic entries (the no-operations, the alarm search switch,
// the dated databases, the address-book setting, minimising the library's forms, the link
// entry), CustomWithManyStrings and Go_To_Time_Date; and the numbers whose rows land later,
// which answer 0 and are logged until they do.
#include "readerctl/control/Vidmora.h"

#include "readerctl/browse/ContainerSearch.h"

#include "platform/afx/AfxTypes.h"
#include "platform/vb/VbForm.h"
#include "platform/win/Warning.h"
#include "readerctl/core/UnitTimeText.h"

#include <chrono>
#include <optional>

namespace mor::readerctl {

namespace {

// The unit time of a calendar date and a time of day: a date before 1960 counts as 1960's
// first day, so only the time of day stays. None for a date that is none (30 February) and for
// a moment before the first or past the last unit time.
std::optional<UnitTime> GoToTimeOf(int16_t hours, int16_t minutes, int16_t seconds, int16_t day,
                                   int16_t month, int16_t year) {
    using namespace std::chrono;
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                              std::chrono::day{unsigned(day)}};
    if (!date.ok()) {
        return std::nullopt;
    }
    return UnitTimeOfDate(year, month, day, hours, minutes, seconds);
}

Result<int32_t> Nothing(ControlContext&, const CommandCall&) {
    return 0;
}

} // namespace

CommandRows Vidmora::ControlCommands() {
    using E = CommandEntry;
    using B = SourceBranch;
    return {
        // ShowVidmoraStudio's number: the enhancement window is never shown.
        {E::Custom, 135, B::Any, Nothing},
        {E::Custom, 142, B::Any, Nothing},
        {E::Custom, 152, B::Any,
         [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             m_unitLink->Requests().AlarmSearch = call.param1 != 0;
             return 0;
         }},
        // Recording databases of mobile units named by date; without an audio output the
        // container hears GenericCommand 130.
        {E::Custom, 170, B::Any,
         [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             m_playback->SetDatedRq9Database(call.param1 == 1);
             if (AudioOutput() == nullptr) {
                 Raise().GenericCommand(ContainerCommand::NoAudioOutput);
             }
             return 0;
         }},
        {E::Custom, 180, B::Any,
         [this](ControlContext&, const CommandCall&) -> Result<int32_t> {
             return int32_t(m_settings.Registry.AddrBook);
         }},
        // Every form of the library on the screen goes to the task bar.
        {E::Custom, 182, B::Any,
         [](ControlContext&, const CommandCall&) -> Result<int32_t> {
             for (vb::VbForm* form : vb::VbForm::LoadedForms()) {
                 if (form->IsWindowVisible()) {
                     form->ShowWindow(SW_MINIMIZE);
                 }
             }
             return 0;
         }},
        // The link entry: dial-up when param1 is not 0; the text is its description and its
        // number.
        {E::CustomWithString, 141, B::Any,
         [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             readerctl::UnitLink* link = Link();
             if (!link) {
                 return MakeError("no unit link");
             }
             link->UseDialUp = call.param1 != 0 ? "1" : "0";
             link->LinkDescription = std::string(call.str);
             link->LinkAddress = std::string(call.str);
             return 0;
         }},
    };
}

void Vidmora::CustomWithManyStrings(int32_t messageType, int32_t p1, int32_t p2, int32_t p3,
                                    const std::string& str1, const std::string& str2,
                                    const std::string& str3, const std::string& str4) {
    readerctl::UnitLink* link = Link();
    switch (messageType) {
    case 0:
        if (link) {
            link->TakeConnectionSet({.fast = p1 != 0,
                                     .dialUp = str1 == "POTS",
                                     .description = str2,
                                     .dialNumber = str3,
                                     .password = str4,
                                     .siteCameraMask16 = p2,
                                     .siteCameraMask32 = p3});
        }
        return;
    case 2:
        if (link) {
            link->LinkFlags().callBadgeID = str1;
            link->LinkFlags().callBadgeText = str2;
        }
        return;
    case 100:
        // The search and recording time range, kept with the container's search members.
        SearchTimeRange() = {UnitTime(uint32_t(p1)), UnitTime(uint32_t(p2))};
        return;
    default:
        return;
    }
}

void Vidmora::Go_To_Time_Date(int16_t hours, int16_t minutes, int16_t seconds, int16_t day,
                              int16_t month, int16_t year) {
    const std::optional<UnitTime> time = GoToTimeOf(hours, minutes, seconds, day, month, year);
    if (!time) {
        win::ReportWarning("Vidmora: Go_To_Time_Date: no unit time for " + std::to_string(day) +
                           "/" + std::to_string(month) + "/" + std::to_string(year) + " " +
                           std::to_string(hours) + ":" + std::to_string(minutes) + ":" +
                           std::to_string(seconds) + ": nothing done");
        return;
    }
    // The time's bits go on as they are: the handlers read them as a UnitTime.
    Custom(kGoToTimeCommand, int32_t(*time), 0);
}

} // namespace mor::readerctl
