#pragma once
// The results window of the recording database searches as the database class uses it; the
// window itself is the control's (frmFileSearchResults) and a test's fake stands in for it.

#include <cstdint>
#include <functional>
#include <string>

namespace mor::readerctl {

class FileSearchResults {
public:
    virtual ~FileSearchResults() = default;
    virtual void ClearList() = 0;
    virtual void InitRDB() = 0;
    virtual void SetParent(const std::string& ownerName) = 0;
    virtual void AddItem(const std::string& timestr, int32_t camnum, const std::string& evtType,
                         const std::string& atmText, int32_t recId) = 0;
    virtual void Show() = 0;
    // Clicks the first row when there is one (the window then raises ItemClicked).
    virtual void SelectFirstItem() = 0;

    // Raised when a row is chosen, with the row's record id; the database class that made
    // the window handles it.
    std::function<void(int32_t recId)> ItemClicked;
};

// What the control keeps for Search: the trimmed search text and the four camera masks, bit i
// for camera i (or 16 + i).
struct RecordSearchSettings {
    std::string text;
    uint16_t alarmCameras1To16 = 0;
    uint16_t eventCameras1To16 = 0;
    uint16_t alarmCameras17To32 = 0;
    uint16_t eventCameras17To32 = 0;
};

} // namespace mor::readerctl
