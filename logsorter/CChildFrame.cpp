#include "logsorter/CChildFrame.h"

#include "logsorter/CSortavoApp.h"
#include "platform/afx/Document.h"

namespace mor::logsorter {

void CChildFrame::ActivateFrame(int) {
    CMDIChildWnd::ActivateFrame(SW_SHOWMAXIMIZED);
    ShowTitle();
}

void CChildFrame::ShowTitle() {
    CWnd* main = AfxGetMainWnd();
    CDocument* doc = GetActiveDocument();
    if (main && main->m_hWnd) {
        main->SetWindowText(doc && !doc->GetTitle().empty()
                                ? std::string(kAppTitle) + " - [" + doc->GetTitle() + "]"
                                : std::string(kAppTitle));
    }
}

void CChildFrame::OnDestroy() {
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) {
        main->SetWindowText(kAppTitle);
    }
    CMDIChildWnd::OnDestroy();
}

} // namespace mor::logsorter
