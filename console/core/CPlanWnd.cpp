#include "console/core/CPlanWnd.h"

BOOL CPlanWnd::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style = kStyle;
    return CMDIChildWnd::PreCreateWindow(cs);
}

int CPlanWnd::OnCreate(CREATESTRUCT* lpCreateStruct) {
    if (CMDIChildWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    // Take the maximised state now, while hidden, so the framework's activation of the new
    // frame (which keeps a frame's state) shows it maximised too.
    ShowWindow(SW_SHOWMAXIMIZED);
    ShowWindow(SW_HIDE);
    return 0;
}

void CPlanWnd::ActivateFrame(int) {
    CMDIChildWnd::ActivateFrame(SW_SHOWMAXIMIZED);
}
