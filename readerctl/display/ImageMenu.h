#pragma once
// The camera-map menu's items: the camera items put another camera into the cell the menu was
// opened on (the two cells exchange cameras when the other one shows it), the adjustment items
// keep per-camera levels in CameraTable, and the audio item switches the sound off and on. The
// adjustment items and the audio item stay hidden: nothing of the control shows them.

#include "platform/com/Variant.h"

#include <cstdint>

namespace mor::vb {
struct VbMenuItem;
}

namespace mor::readerctl {

class ControlContext;

class ImageMenu {
public:
    // Hooks the Click of each item of `mnuCameraMap`.
    ImageMenu(ControlContext& control, vb::VbMenuItem& mnuCameraMap);

    // The cell the menu was last opened on; the picture's right click sets it.
    uint8_t MenuCell = 0;

    // Camera index n (0 to 31) into MenuCell.
    void mnuCam_Click(int index);
    void mnuCam2_Click(int index) { mnuCam_Click(index + 16); }
    void mnuZoomIn_Click() {}
    void mnuZoomOut_Click() {}
    void mnuContrastAdd_Click();
    void mnuContrastSub_Click();
    void mnuIntensityAdd_Click();
    void mnuIntensityRed_Click();
    void mnuEnhance_Click();
    void mnuSharpen_Click();
    void mnuBlur_Click();
    void mnuNormal_Click();
    void mnuRestoreAll_Click();
    void mnuAudio_Click();

    void ShowAdjustItems(int32_t camera);
    void HideAdjustItems();
    // The processing of an adjustment: nothing draws the levels, so it does nothing.
    com::Variant ApplyImageAdjustment(int32_t kind, int32_t& value);

private:
    void RelayOut();
    vb::VbMenuItem* Item(const char* name);

    ControlContext& m_control;
    vb::VbMenuItem& m_menu;
};

} // namespace mor::readerctl
