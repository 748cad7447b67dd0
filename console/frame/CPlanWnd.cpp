/*
 * Overrides the style before creation and the show command at activation.
 */
#include "console/frame/CPlanWnd.h"

BOOL CPlanWnd::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style = kStyle;
    return CMDIChildWnd::PreCreateWindow(cs);
}

void CPlanWnd::ActivateFrame(int) {
    CMDIChildWnd::ActivateFrame(SW_SHOWMAXIMIZED);
}
