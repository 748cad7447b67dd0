#pragma once
// The sorter's main window: the documents' child windows, the tool bar, and the status bar whose
// first pane tells what the sorter is doing.

#include "platform/afx/MDIFrameWnd.h"
#include "platform/afx/StatusBar.h"
#include "platform/afx/ToolBar.h"

namespace mor::logsorter {

inline constexpr UINT kToolBarBitmap = 128;

class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame();
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;
    // The menu with a document's commands (129) while a log is open, else the short one (128).
    void ShowDocumentMenu(bool documentOpen);
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;

    // The tool bar's images: Open, Save As, Print, Filter and About, 16 by 15 each.
    static void DrawToolBarImages(CDC& dc);

private:
    // View, Toolbar and View, Status Bar: show or hide the bar, ticked while shown.
    void OnBarCheck(UINT nID);
    void OnUpdateBar(CCmdUI* pCmdUI);

    UINT m_nShownMenu = 128;
};

} // namespace mor::logsorter
