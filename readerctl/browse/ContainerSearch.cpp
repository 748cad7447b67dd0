/*
 * Turns the container's stored search properties into a unit search and reads the answers back
 * from the shared result table. Starting a search fills the shared parameters, empties the results
 * and raises request flags; the step forward then sets the engine going so that the request can be
 * sent. Reading or playing a result rebuilds its camera list, which also moves the thread's first
 * camera, and playback uses that camera when a single view is shown.
 */
#include "readerctl/browse/ContainerSearch.h"

#include "platform/base/Format.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/UserTexts.h"

#include <string>

namespace mor::readerctl {

namespace {

// The results a container can read and the count at which no further page is asked for; the table
// itself has one entry more.
constexpr int kResultsShown = 100;

// Lists the set bits among the lowest 16 as camera numbers from 1 up, shifted by `offset`: mask 5
// with offset 16 gives "17,19". `first` is shared between calls, so the lowest camera of both
// masks is noted once, zero-based, here 16.
std::string CameraListOfMask(uint32_t mask, int offset, bool& first) {
    std::string list;
    for (int bit = 0; bit < 16; ++bit) {
        if ((mask >> bit & 1U) == 0) {
            continue;
        }
        if (first) {
            FirstCameraInCameraMap() = int16_t(bit + offset);
            first = false;
        }
        if (!list.empty()) {
            list += ",";
        }
        list += std::to_string(bit + 1 + offset);
    }
    return list;
}

} // namespace

void StoreSearchMasks16(int32_t alarmMask, int32_t eventMask, std::string_view text) {
    SearchParameters& search = Tables().Search;
    search.SearchMask16 = alarmMask;
    search.EventMask16 = eventMask;
    search.SearchText = TrimSpaces(text);
}

void StoreSearchMasks32(int32_t alarmMask, int32_t eventMask) {
    SearchParameters& search = Tables().Search;
    search.SearchMask32 = alarmMask;
    search.EventMask32 = eventMask;
}

void ResetContainerSearchForInitialize() {
    SearchTimeRange() = {};
    ResultsForContainer() = false;
}

int16_t& FirstCameraInCameraMap() {
    thread_local int16_t camera = 0;
    return camera;
}

// Both masks carry their cameras in the low 16 bits. Masks 3 and 1 give "1,2,17" with first camera
// 0; masks 0 and 1 give "17" with first camera 16. The low mask must be read first for this to
// hold.
std::string BuildCameraMapString32(uint32_t mask16, uint32_t mask32) {
    bool first = true;
    const std::string low = CameraListOfMask(mask16, 0, first);
    if ((mask32 & 0xFFFFU) == 0) {
        return low;
    }
    const std::string high = CameraListOfMask(mask32, 16, first);
    return low.empty() ? high : low + "," + high;
}

std::string ResultTypeName(uint8_t type) {
    switch (type) {
    case 1:
        return GetResText(TextId::Alarm);
    case 2:
        return GetResText(TextId::Motion);
    case 3:
        return GetResText(TextId::Event);
    default:
        return GetResText(TextId::Normal);
    }
}

ContainerSearch::ContainerSearch(ControlContext& control, ContainerSearchPlay play)
    : m_control(control), m_play(std::move(play)) {}

// A property that cannot be read as a number counts as an empty mask.
int32_t ContainerSearch::Mask(std::string_view property) const {
    com::DispResult<int32_t> mask = m_control.StoredProperty(property).ToLong();
    return mask.ok() ? mask.value() : 0;
}

void ContainerSearch::SetAvailable(int value) {
    m_control.SetStoredProperty("Search_Results_Are_Available", com::Variant::Byte(uint8_t(value)));
}

// The order matters: availability drops first, so that a container waiting on it does not take the
// last search's 1 for this one, and the parameters are complete before the request flags go up.
void ContainerSearch::Start(ContainerSearchKind kind) {
    SetAvailable(0);
    if (kind != ContainerSearchKind::Event && Mask("Search_Camera_Mask_16") == 0 &&
        Mask("Search_Camera_Mask_32") == 0) {
        // Without a chosen camera, an alarm or text search takes camera 1. The choice is written
        // back to the property, so the container sees it too, and the masks are read after it.
        m_control.SetStoredProperty("Search_Camera_Mask_16", com::Variant::Long(1));
    }
    const int32_t mask16 = Mask("Search_Camera_Mask_16");
    const int32_t mask32 = Mask("Search_Camera_Mask_32");
    std::string text;
    if (kind == ContainerSearchKind::Text) {
        com::DispResult<std::string> stored = m_control.StoredProperty("Search_Text").ToString();
        text = stored.ok() ? stored.value() : std::string();
    }
    // The same camera properties serve as event masks for an event search and as alarm masks
    // otherwise; the unused pair is zeroed so that nothing of an earlier search remains.
    if (kind == ContainerSearchKind::Event) {
        StoreSearchMasks16(0, mask16, text);
        StoreSearchMasks32(0, mask32);
    } else {
        StoreSearchMasks16(mask16, 0, text);
        StoreSearchMasks32(mask32, 0);
    }

    SearchParameters& search = Tables().Search;
    const ContainerSearchTimes range = SearchTimeRange();
    com::DispResult<int32_t> useRange =
        m_control.StoredProperty("Search_Using_Time_And_Date_Range").ToLong();
    // The range counts when the container switched it on, it is in order and it was set at all. A
    // begin of 500 with an end of 400 searches the whole recording instead.
    if (useRange.ok() && useRange.value() != 0 && range.end >= range.begin &&
        !(range.begin == 0 && range.end == 0)) {
        search.SearchStartTime = range.begin;
        search.SearchStopTime = range.end;
    } else {
        search.SearchStartTime = 0;
        search.SearchStopTime = kWholeRecordingStop;
    }

    ResultsForContainer() = true;
    ResetSearchResults();
    UnitRequests& requests = m_control.UnitLink().Requests();
    // A request for a further page may be left from the previous search; this one has to begin
    // with its first page.
    requests.Clear(RequestFlag::MoreResults);
    requests.Set(RequestFlag::EventSearch);
    if (m_play.stepForward) {
        m_play.stepForward();
    }
}

namespace {

// The slot is written after the conversion succeeds, so a refused time leaves the earlier one in
// place.
Result<void> StoreTime(UnitTime& slot, int16_t hours, int16_t minutes, int16_t seconds, int16_t day,
                       int16_t month, int16_t year) {
    std::optional<UnitTime> time = UnitTimeOfDate(year, month, day, hours, minutes, seconds);
    if (!time) {
        return MakeError("a time past the last unit time");
    }
    slot = *time;
    return Ok();
}

} // namespace

Result<void> ContainerSearch::SetBeginTime(int16_t hours, int16_t minutes, int16_t seconds,
                                           int16_t day, int16_t month, int16_t year) {
    return StoreTime(SearchTimeRange().begin, hours, minutes, seconds, day, month, year);
}

Result<void> ContainerSearch::SetEndTime(int16_t hours, int16_t minutes, int16_t seconds,
                                         int16_t day, int16_t month, int16_t year) {
    return StoreTime(SearchTimeRange().end, hours, minutes, seconds, day, month, year);
}

std::string ContainerSearch::GetResult(int16_t& number) {
    if (number < 1 || number > kResultsShown) {
        return "Invalid Index";
    }
    const int entry = number - 1;
    // The caller's variable changes: 5 becomes 4, while the line returned still begins with 5. A
    // caller reading in a loop must set the number anew before each call.
    number = int16_t(entry);
    const SearchResult& result = Tables().SearchResultTable[size_t(entry)];
    // InUse holds -1 for an entry with a result.
    if (result.InUse != -1) {
        return "";
    }
    // The results window's first camera follows the result read.
    const std::string cameras =
        BuildCameraMapString32(uint16_t(result.CameraMask16), uint16_t(result.CameraMask32));
    const std::string joint = " * ";
    return std::to_string(entry + 1) + joint + UnitTimeText(result.BeginTime) + joint +
           UnitTimeText(result.EndTime) + joint + cameras + joint +
           ResultTypeName(result.EventType) + joint + result.Text;
}

Result<void> ContainerSearch::GoToResultNumber(int32_t& number) {
    if (number < 0 || number > kSearchResultEntries) {
        return MakeError("a result number outside 0-101: " + std::to_string(number));
    }
    // Numbers 0 and 1 both lead to entry 0, and 101 to entry 100, the last one.
    if (number == 0) {
        number = 1;
    }
    const int entry = number - 1;
    number = entry;
    const SearchResult& result = Tables().SearchResultTable[size_t(entry)];
    if (result.InUse != -1) {
        // A freed entry still holds its last result's position; playing it would show
        // something the operator did not pick.
        win::ReportWarning("Vidmora: search result " + std::to_string(entry + 1) +
                           " holds no result; play stays where it is");
        return Ok();
    }
    // Called for its side effect: it moves FirstCameraInCameraMap, which setPlayCamera gets below.
    // The list itself is not needed.
    BuildCameraMapString32(uint16_t(result.CameraMask16), uint16_t(result.CameraMask32));
    if (m_play.jumpTo) {
        m_play.jumpTo(result.ResultBlock, result.ResultField);
    }
    // The jump is marked before the step, and the step is needed just when play stands still; a
    // running engine is already in motion.
    if (m_play.playing && !m_play.playing() && m_play.stepForward) {
        m_play.stepForward();
    }
    if (m_play.oneCameraShown && m_play.oneCameraShown() && m_play.setPlayCamera) {
        m_play.setPlayCamera(FirstCameraInCameraMap());
    }
    return Ok();
}

void ContainerSearch::ForMoreResults() {
    if (Tables().ResultCount >= kResultsShown) {
        // The table is full: a further page would have nowhere to go.
        SetAvailable(1);
        return;
    }
    UnitRequests& requests = m_control.UnitLink().Requests();
    requests.Set(RequestFlag::MoreResults);
    requests.Set(RequestFlag::EventSearch);
    // Lowered before the step forward, so the container waits for the new page and does not read
    // the last page's 1.
    SetAvailable(0);
    if (m_play.stepForward) {
        m_play.stepForward();
    }
}

} // namespace mor::readerctl
