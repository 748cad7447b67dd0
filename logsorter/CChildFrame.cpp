/*
 * Keeps the main window's title and document menu in step with the child windows: activating one
 * writes its log's name and shows the menu, and destroying the last one puts back the bare title
 * and hides the menu.
 */
#include "logsorter/CChildFrame.h"

#include "logsorter/CMainFrame.h"
#include "logsorter/CSortavoApp.h"
#include "platform/afx/DocTemplate.h"
#include "platform/afx/Document.h"

namespace mor::logsorter {

void CChildFrame::ActivateFrame(int) {
    CMDIChildWnd::ActivateFrame(SW_SHOWMAXIMIZED);
    ShowTitle();
}

void CChildFrame::ShowTitle() {
    CWnd* main = AfxGetMainWnd();
    CDocument* doc = GetActiveDocument();
    if (auto* frame = dynamic_cast<CMainFrame*>(main)) {
        frame->ShowDocumentMenu(true);
    }
    if (main && main->m_hWnd) {
        main->SetWindowText(doc && !doc->GetTitle().empty()
                                ? std::string(kAppTitle) + " - [" + doc->GetTitle() + "]"
                                : std::string(kAppTitle));
    }
}

void CChildFrame::OnDestroy() {
    // The last log's window going: the title and menu of no document.
    CDocument* doc = GetActiveDocument();
    CDocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr;
    // A count of 1 is the closing document alone; a count of 2 means another log is open, so title
    // and menu stay. Without a document or template this window counts as the last.
    bool last = !tmpl || tmpl->GetDocuments().size() <= 1;
    CWnd* main = AfxGetMainWnd();
    if (last && main && main->m_hWnd) {
        main->SetWindowText(kAppTitle);
        if (auto* frame = dynamic_cast<CMainFrame*>(main)) {
            frame->ShowDocumentMenu(false);
        }
    }
    CMDIChildWnd::OnDestroy();
}

} // namespace mor::logsorter
