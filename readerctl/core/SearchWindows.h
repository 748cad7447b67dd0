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
    virtual bool Visible() const { return false; }
    virtual void Show() {}
    virtual void ClearList() {}
    virtual void Init60D() {}
    // "RetailSearch" or "AdSearch": which dialog its Search button brings back.
    virtual void SetParent(const std::string& parent) { (void)parent; }
    virtual void BlockUpdate() {}
    virtual void Add60DItem(const RawSearchHit& hit) { (void)hit; }
    virtual void FreeUpdate() {}
    // Handles the first row as if it had been clicked.
    virtual void SelectFirstItem() {}
};

class SearchProgressWindow {
public:
    virtual ~SearchProgressWindow() = default;
    // The window shows itself after delayMs unless it is closed before.
    virtual void ShowQuick(int16_t delayMs) { (void)delayMs; }
    // 0-100; other values are limited to that range.
    virtual void UpdateProgressbar(int16_t value) { (void)value; }
};

class SearchWindows {
public:
    virtual ~SearchWindows() = default;

    // The raw-file results window: made when missing (created is then true).
    virtual FileSearchResultsWindow& OpenFileSearch60D(bool& created) {
        created = !m_resultsMade;
        m_resultsMade = true;
        return m_nullResults;
    }
    // The window when it exists; null otherwise.
    virtual FileSearchResultsWindow* FindFileSearch60D() {
        return m_resultsMade ? &m_nullResults : nullptr;
    }
    // The progress window, made and loaded when missing.
    virtual SearchProgressWindow& OpenSearchProgress60D() { return m_nullProgress; }
    // Unloads it and empties the member; nothing when there is none.
    virtual void CloseSearchProgress60D() {}
    // Unloads the retail search dialog when it is loaded (it saves its settings as it goes).
    virtual void UnloadRetailSearch() {}
    // Empties the grid of the event search results window when it exists.
    virtual void ClearEventSearchResults() {}
    // Lets the message loop run once, so that windows stay live and Cancel can be pressed.
    virtual void Yield() {}
    // A page of a unit's search results is in the table: unless the results are held for the
    // container, the event search results window shows the last ten stored and plays the first.
    virtual void ShowUnitSearchResults() {}
    // The unit's progress of its search (0-100) on the unit search's progress window.
    virtual void UnitSearchProgress(uint8_t percent) { (void)percent; }
    // Closes the unit search's progress window when it is open.
    virtual void CloseUnitSearchProgress() {}

private:
    bool m_resultsMade = false;
    FileSearchResultsWindow m_nullResults;
    SearchProgressWindow m_nullProgress;
};

} // namespace mor::readerctl
