#pragma once
// What the control asks of its display, and the one writer of DisplayState. The screen layouts
// are the display's; until they are part of the control, laying out does nothing.

#include "readerctl/core/OwnedState.h"

namespace mor::readerctl {

class DisplayService {
public:
    virtual ~DisplayService() = default;

    // Lays the cells out for a layout number of Multi_Screen_Mode (0: the single view).
    virtual void LayOutScreens(int layout) { (void)layout; }

    // The cameras of the cells of the paged layouts.
    void InitArrays();
    // The picture's colour depth; bytes per pixel stay as they were for a depth other than 16,
    // 24 or 32 (the field drawing copes with 0).
    void SetDisplayFormat(int bitsPerPixel);
    void SetAdjustedDrawMask(int16_t mask);
    void SetFullScreenSizeCode(uint8_t code);

protected:
    static DisplayState& State() { return DisplaySlot::Write(); }
};

} // namespace mor::readerctl
