/*
 * Wraps a document frame in a Qt subwindow of the main frame's MDI area. LoadFrame leads through
 * Create to CreateWindowWidgets, which finds the frame, builds the widgets and reports the child
 * as active; OnDestroy reports it gone. Activation goes through the frame, which holds the
 * active-child pointer.
 */
#include "platform/afx/MDIChildWnd.h"

#include "platform/afx/MDIFrameWnd.h"
#include "platform/afx/Resources.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"

#include <QMdiArea>

using namespace mor::afx;

CMDIChildWnd::CMDIChildWnd() = default;

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                             CCreateContext* pContext) {
    m_nIDResource = nIDResource;
    std::string title = AfxLoadString(nIDResource);
    // Only the part before the first newline becomes the title: "Doc\nType" gives "Doc". Without a
    // newline, find returns npos and substr keeps the whole string.
    title = title.substr(0, title.find('\n'));
    // The menu of a child's resource belongs to the main frame's bar; the child shows none.
    return Create(nullptr, title.c_str(), dwDefaultStyle | WS_CHILD, CRect(),
                  pParentWnd ? pParentWnd : AfxGetMainWnd(), nullptr, 0, pContext);
}

BOOL CMDIChildWnd::CreateWindowWidgets(const CREATESTRUCT& cs) {
    m_pMDIFrame = dynamic_cast<CMDIFrameWnd*>(cs.hwndParent);
    if (!m_pMDIFrame) {
        m_pMDIFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    }
    auto* area =
        m_pMDIFrame ? qobject_cast<QMdiArea*>(WindowWidget(m_pMDIFrame->MDIClient())) : nullptr;
    if (!area) {
        return FALSE;
    }
    auto* sub = new AfxMdiSubWindow(this);
    auto* client = new AfxWidget(this, nullptr);
    client->setFocusPolicy(Qt::NoFocus);
    sub->setWidget(client);
    // Closing must not let Qt delete the subwindow, since this object is still attached to it.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    area->addSubWindow(sub);
    // LoadFrame passes an empty rectangle, so its children get three quarters of the area: 800 by
    // 600 gives 600 by 450, and never less than 200 by 150.
    if (cs.cx > 0 && cs.cy > 0) {
        sub->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    } else {
        sub->resize(std::max(200, area->width() * 3 / 4), std::max(150, area->height() * 3 / 4));
    }
    AttachWidget(this, sub, client, true);
    m_pMDIFrame->NoteChildActivated(this);
    return TRUE;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    return m_pMDIFrame;
}

void CMDIChildWnd::MDIActivate() {
    if (m_pMDIFrame) {
        m_pMDIFrame->MDIActivate(this);
    }
}

void CMDIChildWnd::MDIMaximize() {
    ShowWindow(SW_SHOWMAXIMIZED);
}

void CMDIChildWnd::MDIRestore() {
    ShowWindow(SW_RESTORE);
}

void CMDIChildWnd::OnDestroy() {
    if (m_pMDIFrame) {
        // The frame drops its pointer to this child before the base class tears the window down.
        m_pMDIFrame->NoteChildGone(this);
    }
    CFrameWnd::OnDestroy();
}
