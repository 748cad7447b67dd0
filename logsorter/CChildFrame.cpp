#include "logsorter/CChildFrame.h"

namespace mor::logsorter {

void CChildFrame::ActivateFrame(int) {
    CMDIChildWnd::ActivateFrame(SW_SHOWMAXIMIZED);
}

} // namespace mor::logsorter
