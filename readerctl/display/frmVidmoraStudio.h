#pragma once
// The still-image enhancement window. The control never shows it (ShowVidmoraStudio does
// nothing); it only answers the window's two events: a new image is asked for, and help.

#include "platform/vb/VbPictureBox.h"

#include <cstdint>

namespace mor::readerctl {

class ControlContext;

class frmVidmoraStudio {
public:
    explicit frmVidmoraStudio(ControlContext& control);

    // The window asks for the control's picture: its two imaging surfaces take Picture1's
    // image and back colour. A failure says so in a message box (text 6392).
    void LoadNewImage();
    // The window's help: the container shows the help of that context (event 5).
    void ShowHelp(int32_t contextId);

    // The window's imaging surfaces; the second is hidden.
    vb::VbPictureBox LEAD1;
    vb::VbPictureBox LEAD2;

private:
    ControlContext& m_control;
};

} // namespace mor::readerctl
