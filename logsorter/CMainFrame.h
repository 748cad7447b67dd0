#pragma once
// The sorter's main window: the documents' child windows, and the status bar whose first pane
// tells what the sorter is doing.

#include "platform/afx/MDIFrameWnd.h"
#include "platform/afx/StatusBar.h"

namespace mor::logsorter {

class CMainFrame : public CMDIFrameWnd {
public:
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;
    // The menu with a document's commands (129) while a log is open, else the short one (128).
    void ShowDocumentMenu(bool documentOpen);
    CStatusBar m_wndStatusBar;

private:
    UINT m_nShownMenu = 128;
};

} // namespace mor::logsorter
