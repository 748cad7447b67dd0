#pragma once
// The main frame of a multiple-document program: child frames live in its MDI area.

#include "platform/afx/FrameWnd.h"

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd();
    // The active child frame, or null.
    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);
    void MDIMaximize(CWnd* pWnd);
    void MDICascade();
    void MDITile();
    CFrameWnd* GetActiveFrame() override;
    CView* GetActiveView() const override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra,
                  AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;
    BOOL OnCreateClient(CREATESTRUCT* lpcs, CCreateContext* pContext) override;

    // Framework side: the MDI area and the child bookkeeping.
    void NoteChildActivated(CMDIChildWnd* child);
    void NoteChildGone(CMDIChildWnd* child);
    CWnd* MDIClient() { return &m_wndMDIClient; }

private:
    CWnd m_wndMDIClient;
    CMDIChildWnd* m_pActiveChild = nullptr;
};
