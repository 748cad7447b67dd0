#pragma once
// The site-map view: the view of the map template (CLocatorDoc in a CPlanWnd). It shows the
// current map's picture with an icon per site, marks the state of every alarm on the shown
// map and the selected site, owns the view timer (id 4, every 300 ms) that drives the
// console's periodic work, and the alarm blink thread.
//
// Split by topic: CLocatorView.cpp (creation, updates, status texts), CLocatorView_Draw.cpp
// (pictures, icons, alarm marks), CLocatorView_Timer.cpp (the view timer),
// CLocatorView_Blink.cpp (the blink thread and what it posts), CLocatorView_Arming.cpp (Shunt,
// Arm and Stand By on the selected alarm contact). The mouse, the other commands and
// programming mode come with their own operations.

#include "console/mapview/AlarmArming.h"
#include "console/mapview/AlarmCounters.h"
#include "console/mapview/BlinkCycle.h"
#include "platform/afx/ScrollView.h"
#include "platform/imaging/Picture.h"
#include "platform/win/WorkerThread.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class BlinkWorkerHost;
class CCmdUI;
class CLocatorDoc;
class CSite;

// Ticks of the view timer.
extern std::atomic<int> ViewTickCount;
// Logical points of the last mouse move and of the last left button press.
extern CPoint LastMousePoint;
extern CPoint LastButtonDownPoint;

class CLocatorView : public CScrollView {
public:
    static constexpr UINT_PTR kTimerId = 4;
    // The blink thread's cycle, and its cycle while programming mode is on.
    static constexpr unsigned kBlinkCycleMs = 200;
    static constexpr unsigned kBlinkPausedCycleMs = 1000;
    // Posted by the blink thread when the blink pause after a map change ends.
    static constexpr UINT WM_REDRAW_MAP_SITES = WM_USER + 4;
    // Posted by the blink thread when a cycle has something to show.
    static constexpr UINT WM_BLINK_CYCLE = WM_APP + 0x40;
    // Commands and status panes of the view.
    static constexpr UINT ID_FILE_PRINT = 57607;
    static constexpr UINT ID_FILE_PRINT_PREVIEW = 57608;
    static constexpr UINT ID_INDICATOR_USER = 32859;
    static constexpr UINT ID_INDICATOR_TIME = 32860;
    static constexpr UINT ID_ALARM_SHUNT = 32843;
    static constexpr UINT ID_ALARM_ARM = 32844;
    static constexpr UINT ID_ALARM_STANDBY = 32888;
    static constexpr UINT ID_CLEAR_ALL_ALARMS = 32863;
    // The special map shown in monitor-plan mode.
    static constexpr const char* kMonitorMapName = "monitormap";

    CLocatorView();
    ~CLocatorView() override;

    CLocatorDoc* GetDocument() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;
    void OnDestroy() override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

    // Invalidates the site's rectangle, without erasing, when it lies on the current map.
    void InvalidateSite(const CSite* site, int alarm);
    // The selected site, framed in green; null for none.
    void Select(CSite* site);
    void Deselect();
    CSite* m_pSelectedSite = nullptr;

    // Pane 0 of the status bar: `text`, or the document's current-site text.
    void SetStatusText(const std::string& text);
    // The status text of the site under LastMousePoint.
    void BuildSiteStatusText();
    // What the status bar says of a site under the mouse.
    static std::string SiteStatusText(const CSite* site);

    // "Clear All Alarms": the alarms start over from the interface unit's state.
    void ClearAllAlarms();

    // Starts the blink thread with the application as its host (none in a program without
    // one); 1 when it runs, else 0.
    int StartBlinkThread();
    // The same with the given host, which must outlive the thread (the view joins it).
    int StartBlinkThread(BlinkWorkerHost* host, BlinkTiming timing = {});
    bool BlinkThreadRunning() const { return m_pBlinkThread.IsRunning(); }
    // Stops the blink thread by its event and joins it.
    void StopBlinkThread();
    // GUI thread: shows what a blink cycle decided (the handler of WM_BLINK_CYCLE).
    void ApplyBlinkOutcome(const BlinkOutcome& outcome);
    // Whether the icon of alarm `point` blinks, and whether it shows inverted now.
    bool IsBlinking(int point) const;
    bool IsBlinkInverted(int point) const;

    std::string m_strMapPicture;
    std::string m_strMonitorPicture;
    CRect m_rcClient;
    CRect m_rcPicture;
    std::atomic<int> m_bStopBlink{0};
    std::string m_strWndClass;
    int m_bAlarmDiag = 0;

private:
    // Pictures.
    void LoadMapPicture();
    bool LoadPicture(mor::imaging::Picture& picture, const std::string& name, bool newName);
    // Drawing, in OnDraw's order.
    void DrawSiteIcons(CDC* pDC, bool monitorPlan);
    void DrawSelection(CDC* pDC);
    void DrawAlarmMarks(CDC* pDC);
    void DrawBlinking(CDC* pDC);
    // The site of an alarm number: its alarm site, else its access point; null when none.
    const CSite* AlarmPointSite(int point) const;
    // The rectangle of a site in device coordinates.
    CRect DeviceRect(const CSite* site);
    bool OnCurrentMap(const CSite* site) const;
    std::string CurrentMapName() const;

    LRESULT OnRedrawMapSites(WPARAM wParam, LPARAM lParam);
    LRESULT OnBlinkCycle(WPARAM wParam, LPARAM lParam);
    void OnUpdateTime(CCmdUI* pCmdUI);
    void OnUpdateUser(CCmdUI* pCmdUI);
    void OnUpdateFilePrint(CCmdUI* pCmdUI);

    // The arming commands of "H1" on the selected alarm contact (CLocatorView_Arming.cpp).
    void MapArmingCommands();
    void ArmSelected(mor::mapview::ArmingCommand command);
    // The logged-in user's shunt level; none while nobody is logged in.
    std::optional<uint16_t> UserShuntLevel() const;
    mor::mapview::ArmingMenuState ArmingMenu() const;
    void OnShunt();
    void OnArm();
    void OnStandBy();
    void OnUpdateShunt(CCmdUI* pCmdUI);
    void OnUpdateArm(CCmdUI* pCmdUI);
    void OnUpdateStandBy(CCmdUI* pCmdUI);

    // The timer's steps.
    void CloseBreachNoticeWhenLinkIsBack();
    void ClearAlarmsOnSchedule();
    void CheckIdentity();

    // The thread's procedure: it reaches the rest of the console only through `host`, and
    // the view only through PostOutcome.
    void DoBlink(BlinkWorkerHost* host, BlinkTiming timing, HWND view, mor::win::CEvent& stop);
    void PostOutcome(HWND view, BlinkOutcome outcome);

    mor::imaging::Picture m_MapPictureImage;
    mor::imaging::Picture m_MonitorMapImage;
    mor::win::WorkerThread m_pBlinkThread;

    // The blink thread's latest outcome waiting for the GUI thread; one post for many.
    std::mutex m_blinkLock;
    std::optional<BlinkOutcome> m_pendingBlink;
    // GUI thread: the icons that blink and whether they show inverted now.
    std::vector<uint16_t> m_Blinking;
    bool m_bBlinkInverted = false;
};
