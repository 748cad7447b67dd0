#pragma once
// Bars laid out by their frame around its view: status bar, tool bars, dialog bars. On the first
// idle pass each bar updates its items through the frame's update handlers.

#include "platform/afx/Wnd.h"

class CFrameWnd;

class CControlBar : public CWnd {
public:
    CControlBar();
    ~CControlBar() override;

    // The size the bar wants; the frame stretches it along its side.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    void EnableDocking(DWORD) {}
    BOOL IsVisible() const;
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
    // Sets the size CalcFixedLayout gives (0 keeps the bar's own).
    void SetFixedSize(CSize size) { m_fixedSize = size; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

protected:
    // Makes the bar's window in the parent frame and joins its layout.
    BOOL CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID);

    DWORD m_dwStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
    CSize m_fixedSize;
};
