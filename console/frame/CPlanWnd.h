#pragma once
// The child frame of the map windows: made maximised with a caption, system menu and thick
// frame, and always activated maximised.

#include "platform/afx/MDIChildWnd.h"

class CPlanWnd : public CMDIChildWnd {
public:
    static constexpr DWORD kStyle =
        WS_CHILD | WS_MAXIMIZE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | FWS_ADDTOTITLE;

    CPlanWnd() = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Whatever show command is asked for, the map window comes up maximised.
    void ActivateFrame(int nCmdShow = -1) override;
};
