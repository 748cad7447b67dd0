#pragma once
// Frame windows: a menu bar above a client area that holds the control bars (status bar, tool
// bars, dialog bars) around the view. Commands route from the active view (and its document)
// through the frame to the application. A frame deletes itself when its window is destroyed;
// the main frame's end ends the program.

#include "platform/afx/Menu.h"
#include "platform/afx/Wnd.h"

#include <vector>

class CControlBar;
class CDocument;
class CView;
struct CCreateContext;

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame with the menu, title and icon of resource nIDResource.
    virtual BOOL LoadFrame(UINT nIDResource,
                           DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(const char* className, const char* windowName, DWORD style = WS_OVERLAPPEDWINDOW,
                const CRect& rect = CRect(), CWnd* pParentWnd = nullptr,
                const MenuTemplate* menu = nullptr, DWORD exStyle = 0,
                CCreateContext* pContext = nullptr);

    CMenu* GetMenu() const override;
    // Shows changes made to the menu bar's items.
    void DrawMenuBar();

    virtual CView* GetActiveView() const;
    virtual void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    // Shows the frame and brings it to the top; -1 keeps it maximised when it is. Frames that
    // always come up in one state override it.
    virtual void ActivateFrame(int nCmdShow = -1);
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    // Lays the bars out around the client area and gives the rest to the view (or MDI area):
    // the bars along the bottom first, then those at the sides (they keep the whole height
    // between the covered rows and the bottom bars), then those along the top, between the
    // side bars.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // Client rows at the top that another window of the program stands over (the console's
    // top bar over its main frame): no bar is laid under them, so none is hidden there. The
    // view still runs up to the client's top while no bar is docked along the top.
    void SetCoveredTop(int rows);
    int GetCoveredTop() const { return m_nCoveredTop; }
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    CControlBar* GetControlBar(UINT nID) const;
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    void EnableDocking(DWORD) {}
    void DockControlBar(CControlBar* pBar) { RecalcLayout(); }
    const std::vector<CControlBar*>& ControlBars() const { return m_controlBars; }

    // Text of the status bar's first pane.
    void SetMessageText(const std::string& text);
    void SetMessageText(UINT nID);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra,
                  AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override;
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void PostNcDestroy() override;
    virtual BOOL OnCreateClient(CREATESTRUCT* lpcs, CCreateContext* pContext);

    // The rectangle left for the view after the bars, in client coordinates.
    CRect GetPaneRect() const { return m_rectPane; }

protected:
    // The outer window with its menu bar and the client area; MDI children replace it.
    BOOL CreateWindowWidgets(const CREATESTRUCT& cs) override;
    // Lays the bars out before the frame first shows.
    void ShowCreatedWindow(const CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CMenu m_menu;
    CView* m_pViewActive = nullptr;
    std::vector<CControlBar*> m_controlBars;
    CRect m_rectPane;
    bool m_inRecalc = false;
    int m_nCoveredTop = 0;
    UINT m_nIDResource = 0;
};
