/*
 * Hosts child frames in a QMdiArea and tracks which one is active. m_pActiveChild is the shared
 * state: Qt's activation signal, MDIActivate and a new child's creation set it through
 * NoteChildActivated, and NoteChildGone replaces it when that child is destroyed. Command routing
 * and the active frame and view queries all read it, so it must never outlive its child.
 */
#include "platform/afx/MDIFrameWnd.h"

#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/View.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"

#include <QMdiArea>

using namespace mor::afx;

CMDIFrameWnd::CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::OnCreateClient(CREATESTRUCT*, CCreateContext*) {
    auto* area = new QMdiArea(ClientWidget(this));
    area->setViewMode(QMdiArea::SubWindowView);
    AttachWidget(&m_wndMDIClient, area, area, true);
    area->setProperty("morAfxId", static_cast<int>(AFX_IDW_PANE_FIRST));
    // Follows activations made in Qt itself, such as a click on a subwindow. m_pActiveChild
    // changes only when the widget belongs to a CMDIChildWnd; a signal without one leaves the last
    // child active.
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [this](QMdiSubWindow* sub) {
        if (auto* child = dynamic_cast<CMDIChildWnd*>(WndFromWidget(sub))) {
            NoteChildActivated(child);
        }
    });
    area->show();
    return TRUE;
}

void CMDIFrameWnd::NoteChildActivated(CMDIChildWnd* child) {
    m_pActiveChild = child;
}

void CMDIFrameWnd::NoteChildGone(CMDIChildWnd* child) {
    if (m_pActiveChild != child) {
        return;
    }
    m_pActiveChild = nullptr;
    if (auto* area = qobject_cast<QMdiArea*>(WindowWidget(&m_wndMDIClient))) {
        // Qt lists the subwindows with the latest activated last, so the walk runs backwards. With
        // A, B, C activated in that order and C going, B becomes active. The leaving child may
        // still be in the list and is skipped; if no other is found, the pointer stays null.
        const auto subs = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
            auto* other = dynamic_cast<CMDIChildWnd*>(WndFromWidget(*it));
            if (other && other != child) {
                m_pActiveChild = other;
                break;
            }
        }
    }
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
    if (pbMaximized) {
        *pbMaximized = m_pActiveChild && m_pActiveChild->IsZoomed() ? TRUE : FALSE;
    }
    return m_pActiveChild;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
    auto* child = dynamic_cast<CMDIChildWnd*>(pWndActivate);
    auto* area = qobject_cast<QMdiArea*>(WindowWidget(&m_wndMDIClient));
    if (!child || !area) {
        return;
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(WindowWidget(child))) {
        area->setActiveSubWindow(sub);
    }
    // Recorded here as well, because Qt sends no signal when the subwindow is already the active
    // one.
    NoteChildActivated(child);
}

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd) {
    if (pWnd) {
        pWnd->ShowWindow(SW_SHOWMAXIMIZED);
    }
}

void CMDIFrameWnd::MDICascade() {
    if (auto* area = qobject_cast<QMdiArea*>(WindowWidget(&m_wndMDIClient))) {
        area->cascadeSubWindows();
    }
}

void CMDIFrameWnd::MDITile() {
    if (auto* area = qobject_cast<QMdiArea*>(WindowWidget(&m_wndMDIClient))) {
        area->tileSubWindows();
    }
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    // With no child open the main frame counts as the active frame, so the result is never null.
    return m_pActiveChild ? static_cast<CFrameWnd*>(m_pActiveChild) : this;
}

CView* CMDIFrameWnd::GetActiveView() const {
    return m_pActiveChild ? m_pActiveChild->GetActiveView() : nullptr;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The active document window first, then the frame itself, then the application.
    if (m_pActiveChild && m_pActiveChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    // The explicit CWnd call handles the command with this frame's own handlers, leaving the
    // application to the step below.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) ? TRUE : FALSE;
}

void CMDIFrameWnd::RecalcLayout(BOOL bNotify) {
    CFrameWnd::RecalcLayout(bNotify);
}
