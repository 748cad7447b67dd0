#pragma once
// The container's search of a connected recorder unit, without any window of the control: it
// sets the search properties, starts an alarm, event or text search, waits for
// Search_Results_Are_Available, reads the results as text lines, asks for further pages and
// plays from a result. The unit link sends the request on the engine's next free tick and
// stores the pages in the shared result table; these members expose that table.

#include "platform/base/Result.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTimeText.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mor::readerctl {

class ControlContext;

enum class ContainerSearchKind : uint8_t { None = 0, Alarm, Event, Text };

// The request's "whole recording" range: the stop units have always been sent.
inline constexpr UnitTime kWholeRecordingStop = 0x7FFFFFFF;
// The longest search text a unit takes.
inline constexpr size_t kSearchTextChars = 50;

// The search masks and text of the unit searches and the query texts (CustomWithString 127 and
// 136): cameras 1-16 with the trimmed text, and cameras 17-32.
void StoreSearchMasks16(int32_t alarmMask, int32_t eventMask, std::string_view text);
void StoreSearchMasks32(int32_t alarmMask, int32_t eventMask);

// The container's time range (SearchTimeRange) lives in the shared tables: clip recording by
// time reads it too.
// What a control's initialisation clears of the container's search on its thread.
void ResetContainerSearchForInitialize();

// The zero-based lowest camera of the last camera list built from a result (0-31); it stays
// when a list had no camera. One per thread, as the results window it belongs to.
int16_t& FirstCameraInCameraMap();
// The camera list of a result's masks ("1,2,17"; "" for none), and FirstCameraInCameraMap
// moves to its lowest camera.
std::string BuildCameraMapString32(uint32_t mask16, uint32_t mask32);
// The type name of a result: "Normal" (0 and any other), "Alarm", "Motion", "Event".
std::string ResultTypeName(uint8_t type);

// What the members need of playback.
struct ContainerSearchPlay {
    // One field forward for the current source (it puts the engine in motion).
    std::function<void()> stepForward;
    // Marks a jump to a block and field for the play engine.
    std::function<void(int32_t block, int32_t field)> jumpTo;
    std::function<bool()> playing;
    // The control shows one chosen camera (its PlayCamera was written).
    std::function<bool()> oneCameraShown;
    std::function<void(int32_t camera)> setPlayCamera;
};

class ContainerSearch {
public:
    ContainerSearch(ControlContext& control, ContainerSearchPlay play);

    // Start_Alarm_Search, Start_Event_Search, Start_Text_Search.
    void Start(ContainerSearchKind kind);
    // Search_Begin_Time, Search_End_Time: an error (nothing stored) for a moment past the last
    // unit time.
    Result<void> SetBeginTime(int16_t hours, int16_t minutes, int16_t seconds, int16_t day,
                              int16_t month, int16_t year);
    Result<void> SetEndTime(int16_t hours, int16_t minutes, int16_t seconds, int16_t day,
                            int16_t month, int16_t year);
    // Search_Get_Result: the result line of result number (1-100), "" for a free entry,
    // "Invalid Index" outside 1-100. A valid number is lowered to its entry's index.
    std::string GetResult(int16_t& number);
    // Search_Go_To_Result_Number: plays from the result; number 0 counts as 1 and is lowered
    // to the entry's index. An error (nothing changed) outside 0-101; a free entry changes
    // nothing.
    Result<void> GoToResultNumber(int32_t& number);
    // Search_For_More_Results: the next page. With the table full (100 stored) nothing is
    // asked and Search_Results_Are_Available turns 1 at once, so the container's wait ends.
    void ForMoreResults();

private:
    int32_t Mask(std::string_view property) const;
    void SetAvailable(int value);

    ControlContext& m_control;
    ContainerSearchPlay m_play;
};

} // namespace mor::readerctl
