#pragma once
// A document's window: always opens maximised, and the main window's title names its log, as
// a maximised child's title does.

#include "platform/afx/MDIChildWnd.h"

namespace mor::logsorter {

class CChildFrame : public CMDIChildWnd {
public:
    void ActivateFrame(int nCmdShow = -1) override;
    void OnDestroy() override;
    // The main window's title with this window's document.
    void ShowTitle();
};

} // namespace mor::logsorter
