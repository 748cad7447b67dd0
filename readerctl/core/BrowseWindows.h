#pragma once
// What playback and the unit link tell the browsing windows: the ATM/POS text log takes each
// field's text, and the disk analysis window moves its play and record markers.
// The windows belong to the browsing part of the control; until it is part of it, nothing is
// shown.

#include <cstdint>
#include <string>

namespace mor::readerctl {

class BrowseWindows {
public:
    virtual ~BrowseWindows() = default;

    // The ATM/POS text log exists.
    virtual bool HasAtmTextLog() const = 0;
    virtual void AddAtmText(const std::string& text, int16_t disk, int32_t block, uint8_t field,
                            uint32_t unitTime, uint8_t camera) = 0;
    // A file was opened or a unit connected: the text log starts empty.
    virtual void ClearAtmTextLog() = 0;
    // The disk analysis window exists and shows a clip's header file.
    virtual void SetPlayMarker(int32_t block) = 0;

    // The disk view of a unit's disk, as the image packets and the disk map keep it in step.
    virtual bool HasDiskView() const = 0;
    // Bits 0 and 1 of an image's flags: the disk holds new data.
    virtual void NewDataFlags(uint8_t flags) = 0;
    // Where the unit records now, as a position of the disk view (1-based; 0 is none).
    virtual void SetRecordMarker(int32_t position) = 0;
    // The disk block table changed: the view analyses it again.
    virtual void ShowDiskView() = 0;
    // Playback reached the end of the unit's recorded data.
    virtual void SetPlayMarkerToEnd() = 0;
};

} // namespace mor::readerctl
