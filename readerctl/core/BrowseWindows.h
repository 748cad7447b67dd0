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
    virtual bool HasAtmTextLog() const { return false; }
    virtual void AddAtmText(const std::string& text, int16_t disk, int32_t block, uint8_t field,
                            uint32_t unitTime, uint8_t camera) {
        (void)text;
        (void)disk;
        (void)block;
        (void)field;
        (void)unitTime;
        (void)camera;
    }
    // A file was opened or a unit connected: the text log starts empty.
    virtual void ClearAtmTextLog() {}
    // The disk analysis window exists and shows a clip's header file.
    virtual void SetPlayMarker(int32_t block) { (void)block; }

    // The disk view of a unit's disk, as the image packets and the disk map keep it in step.
    virtual bool HasDiskView() const { return false; }
    // Bits 0 and 1 of an image's flags: the disk holds new data.
    virtual void NewDataFlags(uint8_t flags) { (void)flags; }
    // Where the unit records now, as a position of the disk view (1-based; 0 is none).
    virtual void SetRecordMarker(int32_t position) { (void)position; }
    // The disk block table changed: the view analyses it again.
    virtual void ShowDiskView() {}
    // Playback reached the end of the unit's recorded data.
    virtual void SetPlayMarkerToEnd() {}
};

} // namespace mor::readerctl
