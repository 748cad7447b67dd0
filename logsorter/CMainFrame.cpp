#include "logsorter/CMainFrame.h"

namespace mor::logsorter {
namespace {

constexpr UINT kIndicators[] = {ID_SEPARATOR, 0xE701, 0xE702, 0xE703};
const char* const kIndicatorTexts[] = {"CAP", "NUM", "SCRL"};

} // namespace

int CMainFrame::OnCreate(CREATESTRUCT* lpCreateStruct) {
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 4)) {
        return -1;
    }
    for (int i = 1; i < 4; ++i) {
        m_wndStatusBar.SetPaneText(i, kIndicatorTexts[i - 1]);
    }
    m_wndStatusBar.SetPaneText(0, "Ready");
    return 0;
}

void CMainFrame::ShowDocumentMenu(bool documentOpen) {
    const UINT id = documentOpen ? 129 : 128;
    if (m_nShownMenu == id) {
        return;
    }
    m_nShownMenu = id;
    m_menu.LoadMenu(id);
    DrawMenuBar();
}

} // namespace mor::logsorter
