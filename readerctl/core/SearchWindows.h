#pragma once
// The windows a search of an open recording reports to: the file search results window of
// raw-file searches (the control's member frmFileSearch60D), the progress window of the
// searches the control runs itself (member SearchProgress60D) and the retail search dialog
// (member RetailSearch). They belong to the browsing part of the control; the null ones here
// show nothing, so a search runs the same with or without them.

#include <cstdint>
#include <string>

namespace mor::readerctl {

// The one cancel flag of the searches the control runs itself (the raw-file scan and the
// recording database searches): set by their progress window's Cancel or close box, read
// before each block or record. One per thread.
bool& SearchStopRequested();

// Unit search results are held for the container (its search members started the search) and
// not shown in the event search results window. False when a control of the thread is
// initialised; one per thread.
bool& ResultsForContainer();

// One row of a raw-file search: a text, motion, alarm or event hit. Times are UnitTime.
struct RawSearchHit {
    uint32_t startTime = 0;
    uint32_t endTime = 0;
    int32_t block = 0;
    uint8_t field = 0;
    // 0-based.
    uint8_t camera = 0;
    std::string text;
    std::string typeText;
    std::string cameraText;
    bool operator==(const RawSearchHit&) const = default;
};

class FileSearchResultsWindow {
public:
    virtual ~FileSearchResultsWindow() = default;
    virtual bool Visible() const = 0;
    virtual void Show() = 0;
    virtual void ClearList() = 0;
    virtual void Init60D() = 0;
    // "RetailSearch" or "AdSearch": which dialog its Search button brings back.
    virtual void SetParent(const std::string& parent) = 0;
    virtual void BlockUpdate() = 0;
    virtual void Add60DItem(const RawSearchHit& hit) = 0;
    virtual void FreeUpdate() = 0;
    // Handles the first row as if it had been clicked.
    virtual void SelectFirstItem() = 0;
};

class SearchProgressWindow {
public:
    virtual ~SearchProgressWindow() = default;
    // The window shows itself after delayMs unless it is closed before.
    virtual void ShowQuick(int16_t delayMs) = 0;
    // 0-100; other values are limited to that range.
    virtual void UpdateProgressbar(int16_t value) = 0;
};

class SearchWindows {
public:
    virtual ~SearchWindows() = default;

    // The raw-file results window: made when missing (created is then true).
    virtual FileSearchResultsWindow& OpenFileSearch60D(bool& created) = 0;
    // The window when it exists; null otherwise.
    virtual FileSearchResultsWindow* FindFileSearch60D() = 0;
    // The progress window, made and loaded when missing.
    virtual SearchProgressWindow& OpenSearchProgress60D() = 0;
    // Unloads it and empties the member; nothing when there is none.
    virtual void CloseSearchProgress60D() = 0;
    // Unloads the retail search dialog when it is loaded (it saves its settings as it goes).
    virtual void UnloadRetailSearch() = 0;
    // Empties the grid of the event search results window when it exists.
    virtual void ClearEventSearchResults() = 0;
    // Lets the message loop run once, so that windows stay live and Cancel can be pressed.
    virtual void Yield() = 0;
    // A page of a unit's search results is in the table: unless the results are held for the
    // container, the event search results window shows the last ten stored and plays the first.
    virtual void ShowUnitSearchResults() = 0;
    // The unit's progress of its search (0-100) on the unit search's progress window.
    virtual void UnitSearchProgress(uint8_t percent) = 0;
    // Closes the unit search's progress window when it is open.
    virtual void CloseUnitSearchProgress() = 0;
};

} // namespace mor::readerctl
