#pragma once
// The console's multiple-document frame: the status bar, the dialog bar docked at the right,
// the title (splash) window and the video window of the capture card. The application places
// it 40 pixels below the top bar, 800 by 560.
//
// Here the frame is made with what start-up needs; the setup commands of its menus and the
// bars of programming mode come with their own operations.

#include "console/dialogs/splash/CSplashWnd.h"
#include "console/frame/CBreachNotice.h"
#include "console/frame/CMonitorToolBar.h"
#include "console/frame/CVideoScreen.h"
#include "platform/afx/DialogBar.h"
#include "platform/afx/MDIFrameWnd.h"
#include "platform/afx/StatusBar.h"

#include <array>

class CMainFrame : public CMDIFrameWnd {
public:
    static constexpr UINT kDialogBarTemplate = 134;
    static constexpr UINT kDialogBarId = 0xE801;
    static constexpr UINT ID_INDICATOR_USER = 32859;
    static constexpr UINT ID_INDICATOR_TIME = 32860;

    static const DialogTemplate& DialogBarTemplate();

    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;
    void OnClose() override;

    // Shows the dialog bar (start-up and the full-screen video).
    void ShowDialogBar();
    // Pane 0 of the status bar.
    void SetStatusText(const std::string& text);
    // The serial link's breach notice: whether it shows, and ending it when the link is back
    // (its result 0 goes to the link).
    bool BreachNoticeShown() const { return m_wndBreachNotice.IsShown(); }
    void CloseBreachNotice();

    CStatusBar m_wndStatusBar;
    CDialogBar m_wndDialogBar;
    int m_nDialogBarWidth = 157;
    // Monitor selection for switcher programming, hidden until it is asked for.
    CMonitorToolBar m_wndMonitorBar;
    CSplashWnd m_wndSplash;
    // The serial link's breach notice; a breach reported again while it shows waits for the
    // next one.
    CBreachNotice m_wndBreachNotice;
    // The window the capture card paints its live picture into.
    CVideoScreen m_wndVideo;
    HWND m_hVideoWnd = nullptr;
    // Screen position of the top bar; menus pop up and the video window is placed relative
    // to it.
    CPoint m_ptOrigin{0, 0};
    int m_nScreenHeight = 0;
    std::array<int, 64> m_bMonitorSelected{};

private:
    LRESULT OnShowAbout(WPARAM wParam, LPARAM lParam);
    LRESULT OnEventsWaiting(WPARAM wParam, LPARAM lParam);
    // The serial link's messages handed over in batches: each runs its handler, in order.
    LRESULT OnLinkNoticesWaiting(WPARAM wParam, LPARAM lParam);
    // The serial link's other messages (SerialLinkMessages.h).
    LRESULT OnLinkBreach(WPARAM wParam, LPARAM lParam);
    LRESULT OnLinkOk(WPARAM wParam, LPARAM lParam);
    LRESULT OnModuleReport(WPARAM wParam, LPARAM lParam);
    LRESULT OnGoToMap(WPARAM wParam, LPARAM lParam);
    LRESULT OnRedrawPoint(WPARAM wParam, LPARAM lParam);
    LRESULT OnAuxImageState(WPARAM wParam, LPARAM lParam);
    LRESULT OnAlarmActivated(WPARAM wParam, LPARAM lParam);
    LRESULT OnPortState(WPARAM wParam, LPARAM lParam);
    void AttachCardToVideoWindow();
    bool CreateMonitorBar();
    // Invalidates the map view without erasing, when there is one.
    void RedrawMapView();
};
