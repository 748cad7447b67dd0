#pragma once
// The image log (frmImageLog) as playback uses it: the list of a mobile unit's recorded images,
// filled when the recording opens, whose checked rows playback walks, and which marks each
// image as it is shown. The window is the browsing part's; tests put a fake in its place.

#include <cstdint>
#include <string>

namespace mor::readerctl {

class ImageLogWindow {
public:
    virtual ~ImageLogWindow() = default;

    // One row: the camera's title, the image's UnitTime, its camera (0-based) and record ID.
    virtual void AddText(const std::string& description, uint32_t unitTime, uint8_t camera,
                         int32_t recId) = 0;
    // The row of that record becomes the only selected one.
    virtual void SetMarker(int32_t recId) = 0;
    // Rows are checked (not zero) or none are (0).
    virtual int32_t GetSel() = 0;
    // The record ID of the next (previous) checked row, wrapping; -1 when none or on a fault.
    virtual int32_t GetNextSelRecID() = 0;
    virtual int32_t GetPreviousSelRecID() = 0;
    // The same among the checked rows of one camera (0-based); 0 when none, -1 on a fault.
    virtual int32_t GetNextSelRecIDByCam(int32_t camera) = 0;
    virtual int32_t GetPreviousSelRecIDByCam(int32_t camera) = 0;
    // Shown modeless, normal size, on top.
    virtual void Show() = 0;
};

} // namespace mor::readerctl
