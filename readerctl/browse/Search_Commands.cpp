/*
 * Supplies the command rows through which the container starts searches: rows valid for any
 * source, and rows picked by the kind of source that is open. A search command first stores its
 * time range in the shared tables. For a unit it then sets a request flag on the link; for a raw
 * file or clip it schedules a scan on the timer. Either way the command returns 0 before any hit
 * exists, and the results come later through the search windows.
 */
#include "readerctl/browse/Searches.h"

#include "platform/win/Warning.h"
#include "readerctl/browse/ContainerSearch.h"
#include "readerctl/browse/RawSearchState.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/database/RecordStreamQuery.h"
#include "readerctl/database/clsDBAccess.h"

// The search commands: the retail search dialog (Custom 189), the search masks and text
// (CustomWithString 127 and 136), and the start of a search (Custom 127) of a linked unit, of
// an open raw recording and of an open recording database; the raw recording's go-to-time
// (Custom 122).

namespace mor::readerctl {

namespace {

void StoreTimeRange(const CommandCall& call) {
    SearchParameters& search = Tables().Search;
    // Unit times are unsigned: a stop after 2038 comes as a negative Long.
    search.SearchStartTime = UnitTime(call.param1);
    search.SearchStopTime = UnitTime(call.param2);
}

} // namespace

// Old results are dropped before a request flag is set, so that hits of two searches do not mix.
// Exactly one of the two search flags is set here, and an absent alarmSearchWanted hook means an
// event search.
Result<int32_t> Searches::Custom127ForUnit(const CommandCall& call) {
    StoreTimeRange(call);
    ResetSearchResults();
    UnitRequests& requests = m_control.UnitLink().Requests();
    // MoreResults marks a request for the next page, as SearchResults_RequestNextResults sets it;
    // a new search must start without it.
    requests.Clear(RequestFlag::MoreResults);
    ClearEventSearchResults();
    if (m_hooks.alarmSearchWanted && m_hooks.alarmSearchWanted()) {
        requests.Set(RequestFlag::AlarmSearch149);
    } else {
        requests.Set(RequestFlag::EventSearch);
    }
    // A dial-up link gets no progress window, and its two events are raised even during play; on
    // other links they are raised only when nothing plays.
    if (m_hooks.dialUpLink && m_hooks.dialUpLink()) {
        m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
        m_control.Raise().GenericCommand(ContainerCommand::PlayPositionMoved);
        return 0;
    }
    OpenUnitSearchProgress();
    if (!CurrentPlay().playing) {
        m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
        m_control.Raise().GenericCommand(ContainerCommand::PlayPositionMoved);
    }
    return 0;
}

Result<int32_t> Searches::Custom127ForRawFile(const CommandCall& call) {
    StoreTimeRange(call);
    if (m_hooks.stopPlay) {
        m_hooks.stopPlay();
    }
    m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
    // The flag outlives a scan, so a retail search run earlier would otherwise still govern this
    // one.
    RawSearch().retailMode = false;
    // Also returns 0 when the request is dropped because a scan is already scheduled or running.
    ScheduleFileSearch();
    return 0;
}

Result<int32_t> Searches::Custom122ForRawFile(const CommandCall& call) {
    if (!goToFilePosition) {
        return MakeError("no raw recording search is attached");
    }
    if (Result<void> done = goToFilePosition(UnitTime(call.param1)); !done) {
        return done.error();
    }
    return 0;
}

CommandRows Searches::Commands() {
    using E = CommandEntry;
    using B = SourceBranch;
    // The first handler captures this object, which must therefore outlive the rows; the two mask
    // handlers capture nothing.
    return {
        {E::Custom, 189, B::Any,
         [this](ControlContext&, const CommandCall&) -> Result<int32_t> {
             ShowRetailSearch();
             return 0;
         }},
        {E::CustomWithString, 127, B::Any,
         [](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             StoreSearchMasks16(call.param1, call.param2, call.str);
             return 0;
         }},
        {E::CustomWithString, 136, B::Any,
         [](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             StoreSearchMasks32(call.param1, call.param2);
             return 0;
         }},
    };
}

SourceHandlers Searches::SourceCommands() {
    using S = CommandSource;
    auto unitSearch = [this](ControlContext&, const CommandCall& call) {
        return Custom127ForUnit(call);
    };
    auto fileSearch = [this](ControlContext&, const CommandCall& call) {
        return Custom127ForRawFile(call);
    };
    auto fileTime = [this](ControlContext&, const CommandCall& call) {
        return Custom122ForRawFile(call);
    };
    // A clip is searched and positioned by the same handlers as a raw recording.
    return {
        {kSearchCommand, S::Unit, unitSearch}, {kSearchCommand, S::RawFile, fileSearch},
        {kSearchCommand, S::Clip, fileSearch}, {kGoToTimeCommand, S::RawFile, fileTime},
        {kGoToTimeCommand, S::Clip, fileTime},
    };
}

} // namespace mor::readerctl
