#pragma once
// The console's multiple-document frame: the status bar, the dialog bar docked at the right,
// the title (splash) window and the video window of the capture card. The application places
// it 40 pixels below the top bar, 800 by 560.
//
// The class is split by topic: CMainFrame.cpp (creation, the serial link's messages),
// CMainFrame_Commands.cpp (the setup commands and their rights, the logout inside dialogs),
// CMainFrame_Monitors.cpp (the monitor tool bar), CMainFrame_SiteToolBar.cpp.

#include "console/dialogs/progress/CProgressDlg.h"
#include "console/dialogs/splash/CSplashWnd.h"
#include "console/frame/CBreachNotice.h"
#include "console/frame/CDomeBar.h"
#include "console/frame/CMonitorToolBar.h"
#include "console/frame/CSiteToolBar.h"
#include "console/frame/CVideoScreen.h"
#include "console/frame/ConsoleDialogs.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/MDIFrameWnd.h"
#include "platform/afx/StatusBar.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class CMapWordToOb;

class CMainFrame : public CMDIFrameWnd {
public:
    static constexpr UINT kDialogBarId = 0xE801;
    static constexpr UINT ID_INDICATOR_USER = 32859;
    static constexpr UINT ID_INDICATOR_TIME = 32860;

    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;
    void OnClose() override;
    // The bars stand below the top bar, which covers the frame's top rows.
    void RecalcLayout(BOOL bNotify = TRUE) override;
    // The frame's client rows the top bar stands over (0 without the bar).
    int RowsUnderTopBar() const;

    // Shows the dialog bar (start-up and the full-screen video).
    void ShowDialogBar();
    // Pane 0 of the status bar.
    void SetStatusText(const std::string& text);
    // The dialog bar's tour and auxiliary buttons for the live camera or the current
    // auxiliary site: the captions of `buttons` (a site's CAuxiliaryBttn by index 0 to 7), or
    // the default captions without one.
    void SetAuxButtonTexts(const CMapWordToOb* buttons);
    // A command from a menu, a key or a tool bar is asked again at the action whether it is
    // enabled now (a menu drawn before a logout or a change of user must not act): the
    // setup commands by the user's rights, every other by its update handler. While nobody
    // is logged in only the "Log" menu's commands and the About box pass.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // While nobody is logged in the menus show every item greyed but those.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Whether command `id` of a menu or key acts while nobody is logged in.
    static bool OpenWhileLoggedOut(UINT id);
    // No camera or auxiliary site chosen (a login): "Tour" and "Aux. 1" to "Aux. 8".
    void ResetAuxButtonTexts();
    // The serial link's breach notice: whether it shows, and ending it when the link is back
    // (its result 0 goes to the link).
    bool BreachNoticeShown() const { return m_wndBreachNotice.IsShown(); }
    void CloseBreachNotice();
    // Runs a dialog of m_dialogs, or tells the operator that `name` is not available
    // (IDCANCEL).
    template <class Dialog, class... Args>
    static int RunDialog(const Dialog& dialog, const char* name, Args&&... args) {
        if (!dialog) {
            NotAvailable(name);
            return IDCANCEL;
        }
        return dialog(std::forward<Args>(args)...);
    }
    static void NotAvailable(const char* name);
    // Whether the logged-in user's rights enable a setup command (33000 to 33023).
    bool SetupCommandEnabled(UINT id) const;
    // The switcher programming's heading and target for a choice of monitors among the
    // first `monitors`; none when no monitor is chosen.
    static std::optional<ConsoleDialogs::SwitcherTarget>
    SwitcherTargetOf(const std::array<int, 64>& selected, int monitors);
    // The monitor tool bar hidden and its choice cleared ("Mon Exit", and the logout).
    void EndMonitorSelection();
    // A capture file in full-screen video; the top bar's Help button closes it.
    void ShowCaptureFile(const std::string& capture);
    void OnEnterIdle(UINT nWhy, CWnd* pWho) override;
    // On a screen not 600 pixels high the frame keeps 800 x 560 whatever is asked.
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;
    // A double click on the frame does nothing.
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;

    // The dialogs of the commands, plugged in by their libraries.
    ConsoleDialogs m_dialogs;
    // A capture file shows in the video window (the Help button reads "Close Cap.").
    bool m_bShowCaptureFile = false;
    void EnterMapMode();
    // The site-type tool bar of programming mode, and its list's font.
    CSiteToolBar m_wndSiteBar;
    CFont m_fontCombo;

    CStatusBar m_wndStatusBar;
    CDomeBar m_wndDialogBar;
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

    // The downloads (33016-33018) and what the serial thread tells of them, shown in the
    // progress dialog; an error ends it with its message box.
    void OnDownload(UINT id);
    void ShowDownloadStatus(const std::string& text);
    void ShowDownloadProgress(int percent);
    void ShowDownloadError(const std::string& text);
    void EndDownloadProgress();
    bool DownloadShown() const { return m_pDownloadProgress != nullptr; }

private:
    std::unique_ptr<CProgressDlg> m_pDownloadProgress;
    LRESULT OnShowAbout(WPARAM wParam, LPARAM lParam);
    LRESULT OnEventsWaiting(WPARAM wParam, LPARAM lParam);
    // The serial link's messages handed over in batches: each runs its handler, in order.
    LRESULT OnLinkNoticesWaiting(WPARAM wParam, LPARAM lParam);
    LRESULT OnGuiTasksWaiting(WPARAM wParam, LPARAM lParam);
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
    bool CreateSiteBar();

    // CMainFrame_Commands.cpp
    void MapFrameCommands();
    void OnUpdateSetupCommand(CCmdUI* pCmdUI);
    void OnActivityLog();
    void OnAlarmResponses();
    void OnEditMap();
    void OnInitialSetup();
    void OnMonitorPlan();
    void OnNewMap();
    void OnTimeSchedule();
    void OnIgnoreHandshaking();
    // "Open On Log-In" (33007 to 33009): flips the file choice of the next login.
    void OnOpenOnLogin(UINT id);
    void OnUsers();
    // CMainFrame_Monitors.cpp
    void MapMonitorCommands();
    // The image of a monitor's button (-1 without the button), and setting it.
    int MonitorImage(UINT id) const;
    void SetMonitorImage(UINT id, int image);
    void OnSelectMonitors();
    void OnMonitorButton(UINT id);
    void OnMonitorAll();
    void OnMonitorExit();
    void OnMonitorsDone();
    void OnUpdateCountedMonitor(CCmdUI* pCmdUI);
    // CMainFrame_SiteToolBar.cpp
    void MapSiteBarCommands();
    void OnUpdateIconButton(CCmdUI* pCmdUI);
    // Invalidates the map view without erasing, when there is one.
    void RedrawMapView();
};
