#pragma once
// CWnd: a window of the framework, drawn and driven by Qt underneath. A CWnd either owns its
// window (Create, CreateEx, dialogs, frames, views) or wraps one that exists (a dialog control
// reached by GetDlgItem, or subclassed with SubclassDlgItem / DDX_Control so that a derived
// class sees its messages). Standard messages arrive at the virtual On... handlers; command ids,
// notifications and message numbers reach handlers registered with the Map... calls of
// CCmdTarget. A handler that wants the default processing calls Default(), as in the framework.

#include "platform/afx/AfxTypes.h"
#include "platform/afx/CmdTarget.h"
#include "platform/afx/Geometry.h"

#include <memory>
#include <string>

class CDC;
class CFont;
class CFrameWnd;
class CMenu;
class CScrollBar;
struct CCreateContext;
namespace mor::afx {
class WndImpl;
} // namespace mor::afx
namespace mor::com {
class IUnknown;
class PropertyBag;
class Variant;
struct EventCall;
} // namespace mor::com

struct CREATESTRUCT {
    DWORD style = 0;
    DWORD dwExStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    class CWnd* hwndParent = nullptr;
    UINT id = 0;
    std::string lpszName;
    std::string lpszClass;
    CCreateContext* lpCreateParams = nullptr;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    CPoint pt;
};

struct MINMAXINFO {
    CPoint ptReserved;
    CPoint ptMaxSize;
    CPoint ptMaxPosition;
    CPoint ptMinTrackSize;
    CPoint ptMaxTrackSize;
};

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // Insert-after markers for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The CWnd that handles a window's messages (GUI thread only); null for a closed window.
    static CWnd* FromHandle(HWND hWnd);

    // Creation. `className` is empty or a name from AfxRegisterWndClass. A WS_CHILD window lives
    // in pParent; WS_POPUP and overlapped windows are top-level windows owned by pParent.
    // CreateEx is the one way a window that gets WM_CREATE is made, frames included:
    // PreCreateWindow, the widgets (CreateWindowWidgets), WM_CREATE, the first showing
    // (ShowCreatedWindow). FALSE when a step refuses, or when the window was destroyed (or the
    // object deleted) while WM_CREATE ran.
    virtual BOOL Create(const char* className, const char* windowName, DWORD style,
                        const CRect& rect, CWnd* pParent, UINT nID,
                        CCreateContext* pContext = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                          const CRect& rect, CWnd* pParent, UINT nID,
                          CCreateContext* pContext = nullptr);
    virtual BOOL DestroyWindow();
    // Hosts an ActiveX-style control by its class identifier inside pParent, made by the
    // installed control host (see SetActiveXHost); without one creation fails.
    virtual BOOL CreateControl(const std::string& classId, const char* windowName, DWORD style,
                               const CRect& rect, CWnd* pParent, UINT nID);
    // The same, from saved state (the control's ReadProperties instead of InitProperties).
    BOOL CreateControl(const std::string& classId, const char* windowName, DWORD style,
                       const CRect& rect, CWnd* pParent, UINT nID,
                       const mor::com::PropertyBag* pPersist);

    // Late-bound calls of the hosted control (ControlContainer.h has the type codes): a method
    // or property of `dwDispID` as `wFlags` (DISPATCH_METHOD, ...), its result stored through
    // pvRet as `vtRet`, the arguments after pbParamInfo as its VTS_ list says. A failed call is
    // logged with its error number and text and gives FALSE; nothing is thrown.
    BOOL InvokeHelper(long dwDispID, WORD wFlags, WORD vtRet, void* pvRet, const BYTE* pbParamInfo,
                      ...);
    BOOL GetProperty(long dwDispID, WORD vtProp, void* pvProp) const;
    // The type is taken as an unsigned int: what comes before the variable arguments must not
    // be a type that widens when passed.
    BOOL SetProperty(long dwDispID, unsigned vtProp, ...);
    // The hosted control's object (null for other windows), for calls by name and its sinks.
    std::shared_ptr<mor::com::IUnknown> GetControlUnknown() const;
    // Saves the hosted control's state (its WriteProperties); FALSE for other windows.
    BOOL SaveControlState(mor::com::PropertyBag& bag) const;

    // Container side, called on the parent of hosted controls: each event a control raises
    // (before the control goes on; arguments by reference), each property-changed notice, and
    // the ambient properties it asks for (FALSE: the framework's default, run mode and the
    // dialog font).
    virtual void OnControlEvent(UINT nCtrlId, const mor::com::EventCall& call);
    virtual void OnControlPropertyChanged(UINT nCtrlId, long dispid, const std::string& name);
    virtual BOOL OnAmbientProperty(UINT nCtrlId, long dispid, mor::com::Variant* pvar);
    // Takes over the messages of a dialog control (derived control classes).
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    BOOL SubclassWindow(HWND hWnd);
    HWND UnsubclassWindow();

    // Text.
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    void GetWindowText(std::string& text) const { text = GetWindowText(); }
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, const std::string& text);
    std::string GetDlgItemText(int nID) const;
    int GetDlgItemText(int nID, std::string& text) const;
    void SetDlgItemInt(int nID, UINT value, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* pTranslated = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nID, UINT nCheck);
    UINT IsDlgButtonChecked(int nID) const;
    void CheckRadioButton(int nFirst, int nLast, int nCheck);
    int GetCheckedRadioButton(int nFirst, int nLast) const;

    // State and place.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const CRect& rect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetClientRect(CRect* pRect) const;
    // In screen coordinates.
    void GetWindowRect(CRect* pRect) const;
    void ClientToScreen(CPoint* pPoint) const;
    void ClientToScreen(CRect* pRect) const;
    void ScreenToClient(CPoint* pPoint) const;
    void ScreenToClient(CRect* pRect) const;
    void BringWindowToTop();
    void SetForegroundWindow();
    CWnd* SetActiveWindow();

    // Painting: invalid parts are repainted by OnPaint on the next paint pass; bErase has the
    // background erased first (OnEraseBkgnd).
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const CRect* pRect, BOOL bErase = TRUE);
    void ValidateRect(const CRect* pRect);
    void UpdateWindow();
    // Saves what the window shows as a PNG file, with the visible windows it owns (tool
    // windows, modeless dialogs) drawn over it where they stand on the screen.
    BOOL SaveScreenshot(const std::string& path) const;
    BOOL GetUpdateRect(CRect* pRect, BOOL bErase = FALSE) const;

    // Focus and mouse capture. The window that loses the capture to another one, or through
    // ReleaseCapture, gets WM_CAPTURECHANGED.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // Family.
    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;
    CFrameWnd* GetParentFrame() const;
    CWnd* GetDlgItem(int nID) const;
    // The control as its wrapper class, or null when the id is missing or of another kind.
    template <class T>
    T* GetDlgItem(int nID) const {
        return dynamic_cast<T*>(GetDlgItem(nID));
    }
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    CWnd* GetNextDlgTabItem(CWnd* pCtl, BOOL bPrevious = FALSE) const;
    void GotoDlgCtrl(CWnd* pCtl);

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    virtual CMenu* GetMenu() const;

    // Timers by id: OnTimer(id) is called on the GUI thread; setting an id again restarts it.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapseMs, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Messages by number. SendMessage runs the handler now (GUI thread); PostMessage may be
    // called from any thread and the handler runs later on the GUI thread. Every other call
    // that touches the window belongs to the GUI thread too: from another thread it is refused
    // and reported (MOR_CHECK).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  BOOL bDeep = TRUE);

    int MessageBox(const std::string& text, const char* caption = nullptr, UINT nType = MB_OK);

    // Hooks.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing of the message now being handled.
    LRESULT Default();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Standard message handlers.
    virtual int OnCreate(CREATESTRUCT* lpCreateStruct);
    virtual void OnDestroy();
    // Called after the window is gone; frames and views delete themselves here.
    virtual void PostNcDestroy();
    virtual void OnClose();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* pDC);
    virtual void OnTimer(UINT_PTR nIDEvent);
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnShowWindow(BOOL bShow, UINT nStatus);
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    virtual void OnMButtonDown(UINT nFlags, CPoint point);
    virtual void OnMButtonUp(UINT nFlags, CPoint point);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    virtual int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    // The non-client area. A child window whose style holds WS_CAPTION gets a caption above
    // its client area and a thin frame round both; a press there asks WM_NCHITTEST where it
    // fell (screen point), WM_MOUSEACTIVATE whether it activates the window, then sends
    // WM_NCLBUTTONDOWN (or WM_NCLBUTTONDBLCLK) with the hit-test code. The default processing
    // of a press on the caption drags the window until the button is released.
    virtual LRESULT OnNcHitTest(CPoint point);
    virtual void OnNcLButtonDown(UINT nHitTest, CPoint point);
    virtual void OnNcLButtonUp(UINT nHitTest, CPoint point);
    virtual void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSetFocus(CWnd* pOldWnd);
    virtual void OnKillFocus(CWnd* pNewWnd);
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    virtual void OnEnterIdle(UINT nWhy, CWnd* pWho);

    // The Qt side of the window; used inside platform/ only.
    mor::afx::WndImpl& Impl() const { return *m_pImpl; }

protected:
    // Makes the window's widgets for `cs`; frames make an outer window and a client area.
    virtual BOOL CreateWindowWidgets(const CREATESTRUCT& cs);
    // Shows the new window when its style asks; frames lay their bars out first.
    virtual void ShowCreatedWindow(const CREATESTRUCT& cs);

private:
    std::unique_ptr<mor::afx::WndImpl> m_pImpl;
};

// Free-function forms of the platform calls the console makes with handles.
BOOL IsWindow(HWND hWnd);
// Ends the mouse capture of whichever window holds it.
BOOL ReleaseCapture();
// Thread-safe: FALSE when the window no longer exists.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Registers a window class by its looks; returns the class name to pass to Create.
std::string AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                COLORREF background = RGB(255, 255, 255), HICON hIcon = nullptr);
