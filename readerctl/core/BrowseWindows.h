#pragma once
// What playback tells the browsing windows while a raw file plays: the ATM/POS text log takes
// each field's text, and the disk analysis window moves its play marker to the block in hand.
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
    // The disk analysis window exists and shows a clip's header file.
    virtual void SetPlayMarker(int32_t block) { (void)block; }
};

} // namespace mor::readerctl
