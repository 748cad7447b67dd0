#pragma once
// The sorter's main window: the documents' child windows, and the status bar whose first pane
// tells what the sorter is doing.

#include "platform/afx/MDIFrameWnd.h"
#include "platform/afx/StatusBar.h"

namespace mor::logsorter {

class CMainFrame : public CMDIFrameWnd {
public:
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;
    CStatusBar m_wndStatusBar;
};

} // namespace mor::logsorter
