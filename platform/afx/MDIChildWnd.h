/*
 * Declares the child frame, which remembers the MDI frame it lives in and sends activation and
 * closing news there.
 */
#pragma once
// A document window inside the MDI frame.

#include "platform/afx/FrameWnd.h"

class CMDIFrameWnd;

class CMDIChildWnd : public CFrameWnd {
public:
    CMDIChildWnd();
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();
    void MDIDestroy() { DestroyWindow(); }
    BOOL LoadFrame(UINT nIDResource,
                   DWORD dwDefaultStyle = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    void OnDestroy() override;

protected:
    BOOL CreateWindowWidgets(const CREATESTRUCT& cs) override;

private:
    // Not owned. Null until CreateWindowWidgets finds the frame, so methods that use it test it
    // first.
    CMDIFrameWnd* m_pMDIFrame = nullptr;
};
