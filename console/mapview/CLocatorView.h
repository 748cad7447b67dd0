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

#include "console/devices/SerialCommand.h"
#include "console/mapview/AlarmArming.h"
#include "console/mapview/AlarmCounters.h"
#include "console/mapview/BlinkCycle.h"
#include "console/mapview/MapLayer.h"
#include "platform/afx/ScrollView.h"
#include "platform/imaging/Picture.h"
#include "platform/win/WorkerThread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class BlinkWorkerHost;
class DomeCommandPacer;
class CCmdUI;
class CComboBox;
class CMenu;
class CLocatorDoc;
class CMor3App;
class CPlan;
class CSite;
class CUnivMux;
class CRecorderLinkDlg;
class CVorn;

// Ticks of the view timer: one count for the process, kept when the map window is opened
// again.
std::atomic<int>& ViewTickCount();

// What a dome key sends: one letter, or two for the keypad's corners with their two stops.
struct DomeKeyLetters {
    char first = 0;
    char second = 0;
    char stop = 0;
    char secondStop = 0;
};

class CLocatorView : public CScrollView {
public:
    // The view's background, the white stock brush: what shows where no map picture is (a
    // monitor screen whose picture is "Default" shows its icons on white).
    static constexpr COLORREF kBackgroundColour = RGB(255, 255, 255);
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
    static constexpr UINT ID_ALARM_GROUP_SHUNT = 32845;
    static constexpr UINT ID_ALARM_GROUP_ARM = 32846;
    static constexpr UINT ID_ALARM_LIST_GROUP = 32847;
    static constexpr UINT ID_ALARM_INSTRUCTIONS = 32848;
    static constexpr UINT ID_SITE_DELETE = 32849;
    static constexpr UINT ID_SITE_RENUMBER = 32850;
    static constexpr UINT ID_SITE_PROPERTIES = 32851;
    static constexpr UINT ID_ADD_MACRO = 32886;
    // The monitor screen of a right-clicked camera, and the recorder windows' commands
    // (CLocatorView_Recorders.cpp).
    static constexpr UINT ID_MONITOR_SCREEN = 33178;
    static constexpr UINT ID_VORN_PLAYBACK = 33179;
    static constexpr UINT ID_SEARCH_LAST_1_MINUTE = 33128;
    static constexpr UINT ID_SEARCH_LAST_5_MINUTES = 33129;
    static constexpr UINT ID_SEARCH_LAST_15_MINUTES = 33130;
    static constexpr UINT ID_SEARCH_FROM_START = 33131;
    // The close request of a recorder window: WPARAM the window.
    static constexpr UINT WM_RECORDER_WND_CLOSED = WM_USER + 2;
    // Sub-menus of menu 7: the linked camera's ("MonitorScreen", "Vorn Playback") and
    // "Search".
    static constexpr int kRecorderCameraSubMenu = 0;
    static constexpr int kRecorderSearchSubMenu = 5;
    // The menu of a right-clicked camera linked to a recorder ("MonitorScreen", "Vorn
    // Playback").
    static constexpr UINT kRecorderMenu = 7;
    // The special map shown in monitor-plan mode.
    static constexpr const char* kMonitorMapName = "monitormap";

    // Commands to the switcher, monitors, multiplexers, VCRs and domes
    // (CLocatorView_Commands.cpp).
    static constexpr UINT ID_SITE_SELECT = 32828;
    static constexpr UINT ID_SEQUENCE_1 = 32829;
    static constexpr UINT ID_SEQUENCE_2 = 32838;
    static constexpr UINT ID_SEQUENCE_4 = 32840;
    static constexpr UINT ID_ALARM_ON_OFF = 32830;
    static constexpr UINT ID_MULTIPLEXER_SELECT = 32865;
    static constexpr UINT ID_MULTIPLEXER_MONITOR = 32877;
    static constexpr UINT ID_REFRESH_SCREEN = 32885;
    static constexpr UINT ID_VIDEO_HOLD = 32856;
    static constexpr UINT ID_CLEAR_SETUP = 32861;
    // The timer of paced dome programming.
    static constexpr UINT_PTR kPacerTimerId = 5;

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
    // The document's sites are about to go: no pointer into them is kept (the selection, the
    // right-clicked camera, the blinking icons).
    void DropSitePointers();
    // One site is about to go: the selection and the right-clicked camera let go of it.
    void DropSitePointer(const CObject* site);
    // A login: the selected site is let go and repainted, the right-clicked camera forgotten.
    void DropSelection();
    void OnTimer(UINT_PTR nIDEvent) override;
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // Clicks outside programming mode (CLocatorView_Mouse.cpp).
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    // The click action of a site; (x, y) the click in screen coordinates.
    void OnSiteClicked(CSite* site, int x, int y);
    // Takes every occurrence of the alarm off the document's active list.
    void RemoveActiveAlarm(int number);
    // The map a map-link icon names becomes the current map.
    void FindMapByName(const CSite* site);

    // What an alarm does when it comes on (CLocatorView_Actions.cpp): switcher function or
    // macro, camera call-up to a monitor, dome preset. `site` is an alarm or auxiliary site.
    void DoActionOnAlarm(const CSite* site);
    // The map of an alarm site that takes the map on alarm becomes the current map.
    void GoToMap(const CSite* site);
    // An interface module's down and restored reports: the top bar's module list and events.
    void ReportModuleDown(int position);
    void ReportModuleOk(int position);
    // The Pending button's alarm diagnostics, as events.
    void DumpAlarmDiagnostics();
    // The text a module report names: "Master Mod %u" or "Slave%u Mod %u".
    static std::string ModuleText(int position);

    // The keyboard (CLocatorView_DomeKeys.cpp): the numeric camera and alarm entry and the
    // dome keys.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    // The letters of a dome key by its virtual key and flags; none for other keys.
    static DomeKeyLetters DomeKeyFor(UINT nChar, UINT nFlags);
    enum class DigitEntry { None = 0, Camera, Alarm };
    DigitEntry m_nDigitEntry = DigitEntry::None;
    int m_nDigitCount = 0;
    char m_DigitBuffer[4] = {};
    // The dome key held, whether its motion waits for a stop, and its repeat speed.
    UINT m_nHeldKey = 0;
    bool m_bDomeKeyMoving = false;
    bool m_bSecondStopPending = false;
    int m_nPtzSpeed = 5;

    // The view's own copies of the command templates: their addresses follow the selected
    // camera or auxiliary site, their parameter the console's monitor.
    mor::devices::SerialCommand m_DomeCommand = mor::devices::DomeCommandTemplate;
    mor::devices::SerialCommand m_StopCommand = mor::devices::StopTemplate;
    mor::devices::SerialCommand m_SecondStopCommand = mor::devices::SecondStopTemplate;
    mor::devices::SerialCommand m_AuxCommand = mor::devices::AuxCommandTemplate;
    // The camera last right-clicked, until a monitor has been chosen for it.
    CSite* m_pRightClickedCamera = nullptr;
    // Menu 7, loaded at the first right click on a camera linked to a recorder.
    std::unique_ptr<CMenu> m_pRecorderMenu;
    // The sub-menu `index` of menu 7, loaded on first use; null when there is none.
    CMenu* RecorderSubMenu(int index);

    // The open recorder windows, in the order they were made: at most one per recorder.
    std::vector<std::unique_ptr<CRecorderLinkDlg>> m_RecorderWnds;
    // The window made for `recorder`; null for none.
    CRecorderLinkDlg* FindRecorderWindow(const CSite* recorder) const;
    // Shows the recorder's window (0) or makes it (1); the window goes to `window`.
    int OpenOrShowRecorderWindow(CVorn* recorder, CRecorderLinkDlg*& window);
    // The window shown with all cameras, connected, and playing once connected. `input` is
    // the camera's input for "Vorn Playback", -1 for a click on the recorder.
    void OpenRecorderWindow(CVorn* recorder, int input);
    LRESULT OnRecorderWndClosed(WPARAM wParam, LPARAM lParam);
    // Every recorder window goes (the view's end).
    void DestroyRecorderWindows();
    // After the sites were read anew: each window takes its recorder again; a window whose
    // recorder is gone (or not the logged-in user's) is closed.
    void RebindRecorderWindows();
    // "MonitorScreen": the monitor screen, where the right-clicked camera goes to a monitor.
    void EnterMonitorScreen();
    // Whether the window is there and connected.
    static bool IsConnectedWindow(const CRecorderLinkDlg* window);

    // Invalidates the site's rectangle, without erasing, when it lies on the current map. For an
    // alarm (`alarm` 1) the small live window moves out of the site's way where the builds and
    // "movevideoonalarm" ask for it.
    void InvalidateSite(const CSite* site, int alarm);
    // The selected site, framed in green; null for none.
    void Select(CSite* site);
    void Deselect();
    CSite* m_pSelectedSite = nullptr;
    // A dome called up from its icon: selected, and called to the console's monitor through
    // its receiver (and its macro) when it has one, else at the dome command's last address.
    void CallUpDomeSite(CSite* dome, int number);

    // Programming mode's mouse (CLocatorView_Editing.cpp): an icon carried from the site-type
    // tool bar and dropped, an icon dragged to a new place, the double click that opens "Dbl".
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    // The tool bar's press: its button `ordinal` is carried to the map with `cursor` (0: the
    // cursor stays).
    void StartPlacement(int ordinal, UINT cursor);
    // The button up of a carried icon at a logical point: 1 when it handled the button up
    // (placed, refused, or guard mode), 0 when no tool-bar button was pressed.
    int DropNewIcon(CPoint point);
    // The last tool-bar button: programming mode ends.
    void EnterGuardMode();
    int m_bPlacing = 0;
    int m_bMoveArmed = 0;
    int m_bMoveTracking = 0;
    int m_bMoved = 0;
    int m_bDblClickTrack = 0;
    int m_bDblClicked = 0;
    int m_nPlaceButton = 0;
    HCURSOR m_hDragCursor = nullptr;

    // Pane 0 of the status bar: `text`, or the document's current-site text.
    void SetStatusText(const std::string& text);
    // The status text of the site under the last mouse point.
    void BuildSiteStatusText();
    // The same, once the mouse has moved more than 5 pixels from where the text was built.
    void RefreshStatusText();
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
    // Whether a talk icon is held down.
    bool TalkKeyHeld() const { return m_bTalkKeyDown; }

private:
    // Logical points of the last mouse move and of the last left button press.
    CPoint m_ptLastMouse;
    CPoint m_ptLastButtonDown;
    bool m_bTalkKeyDown = false;

    // Pictures.
    void LoadMapPicture();
    bool LoadPicture(mor::imaging::Picture& picture, const std::string& name, bool newName);
    // Drawing, in OnDraw's order.
    void DrawMonitorIcons(CDC* pDC);
    // The marks over the shown map's picture, appended in drawing order.
    void CollectSiteIcons(std::vector<MapMark>& marks) const;
    void CollectSelection(std::vector<MapMark>& marks) const;
    void CollectAlarmMarks(std::vector<MapMark>& marks) const;
    void DrawBlinking(CDC* pDC);
    // The site of an alarm number: its alarm site, else its access point; null when none.
    const CSite* AlarmPointSite(int point) const;
    // A point of the client area in logical coordinates.
    CPoint LogicalPoint(CPoint point);
    // The top bar's list of modules that are down; null while there is none.
    CComboBox* ModuleList() const;
    // The rectangle of a site in device coordinates.
    CRect DeviceRect(const CSite* site);
    bool OnCurrentMap(const CSite* site) const;
    std::string CurrentMapName() const;

    LRESULT OnRedrawMapSites(WPARAM wParam, LPARAM lParam);
    LRESULT OnBlinkCycle(WPARAM wParam, LPARAM lParam);
    void OnUpdateTime(CCmdUI* pCmdUI);
    void OnUpdateUser(CCmdUI* pCmdUI);
    void OnUpdateFilePrint(CCmdUI* pCmdUI);

    // Programming mode's "Dbl" menu commands on the selected site
    // (CLocatorView_Programming.cpp).
    void MapProgrammingCommands();
    // The menu bar offers the "Dbl" commands too: they edit the map only in programming mode,
    // which only a logged-in user with the right to program enters.
    bool EditingMap() const;
    // A dome's factory reset: in programming mode, by a user who holds its right now.
    bool ProgrammingDomes() const;
    void OnUpdateEditingCommand(CCmdUI* pCmdUI);
    void OnDeleteSelected();
    void OnSiteProperties();
    void OnUpdateSiteProperties(CCmdUI* pCmdUI);
    void OnRenumber();
    void OnUpdateRenumber(CCmdUI* pCmdUI);
    // "Add Macro": the selected camera's macro and switcher camera (CLocatorView_Macro.cpp).
    void MapMacroCommands();
    void OnAddMacro();
    void OnUpdateAddMacro(CCmdUI* pCmdUI);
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
    void OnGroupShunt();
    void OnGroupArm();
    void OnListGroup();
    void OnInstructions();
    void OnUpdateGroupShunt(CCmdUI* pCmdUI);
    void OnUpdateGroupArm(CCmdUI* pCmdUI);
    void OnUpdateAlways(CCmdUI* pCmdUI);

    // Programming mode's steps of the mouse handlers (CLocatorView_Editing.cpp); a move
    // answers whether it was taken.
    // The site-type tool bar's presses come to this view while it lives.
    void ConnectSiteBar(bool connect);
    void EditingButtonDown(CPoint point);
    bool EditingMouseMove(UINT nFlags, CPoint point);
    void EditingButtonUp(CPoint point);
    void FinishMove(CPoint logical, CPoint screen);
    void ShowDblMenu();
    // Screen point of a logical point of the view.
    CPoint ScreenPoint(CPoint logical);
    // The small live window moved on, one corner or two, while it covers the site.
    void MoveVideoOutOfTheWay(CMor3App& app, const CSite& site);
    // Whether a 24 by 24 icon at a logical point lies inside the client area.
    bool IconFitsClient(CPoint logical);
    // The client area less an icon at the right and the bottom, in screen coordinates.
    CRect DropClip();
    void ReleaseDrag();

    // The recorder windows' commands (CLocatorView_Recorders.cpp).
    void MapRecorderCommands();
    void OnVornPlayback();
    void OnRecorderSearch(UINT nID);
    // A click on a recorder icon; true when it showed the "Search" menu or opened a window.
    bool OnRecorderClicked(CSite* site, int x, int y);

    // The mouse's steps (CLocatorView_Mouse.cpp).
    // The site a press at a client point picks (kept in m_ptLastButtonDown); a press beside
    // every site deselects and gives the video window back.
    CSite* PressedSite(CPoint point);
    void OnAlarmClicked(CSite* site, int number);
    void CallCameraToMonitor(CSite* site);
    void OnPresetIconClicked(CSite* site);
    void OnAuxSiteClicked(CSite* site);
    // The icon that leaves the monitor screen: back to the current map.
    void LeaveMonitorScreen();
    // The "UnivMux" pop-up of a universal multiplexer (CLocatorView_UnivMux.cpp): rebuilt for
    // its own menu entries and shown beneath it.
    void ShowUnivMuxMenu(const CUnivMux& mux);
    // Besides "Site Select", exactly the multiplexer's entries: functions 350 to 383 as
    // commands 32866 to 32899, those from 32880 on as 33063 to 33082.
    static void RebuildUnivMuxMenu(CMenu& popup, const CUnivMux& mux);
    // The pop-up of the main menu whose top-level item reads `name`, at a screen point; the
    // choice goes to `owner`. False when the main menu has no such item.
    bool TrackMainMenuPopup(const char* name, CPoint at, CWnd* owner);
    // The pop-up of the main menu whose top-level item reads `name`, or null.
    CMenu* MainMenuPopup(const char* name) const;
    // The keys of a multiplexer's model, from the main menu's "Mult".
    void TrackMultiplexerMenu(const CSite* site);
    // Screen point of a view point: plus the console's offset (the top bar's position).
    CPoint ConsolePoint(CPoint point) const;
    // The camera call of `camera` on `command` (letter and parameter set), through its
    // receiver when the camera table names one, with the camera's macro before or after it.
    // `repeatCall`: the call through the receiver goes twice.
    enum class MacroOrder { None = 0, After, Before };
    void QueueCameraCall(int camera, mor::devices::SerialCommand command, MacroOrder order,
                         bool repeatCall = false);
    // The dome command made the call of `camera` to the console's monitor ('#').
    mor::devices::SerialCommand CameraCallCommand(int camera);
    // Sends macro `index` of the document's list, when there is one.
    void SendDocumentMacro(int index);
    // The current camera and its buttons, shown in the dialog bar.
    void MakeCurrentCamera(CSite* camera);
    // The document's current button set on the dialog bar.
    void ShowCurrentButtons();
    // The map mode, then the current camera's live video in the third-screen window.
    void ShowCurrentCameraVideo();
    // The live video an alarm calls up leaves the alarm's icon in sight: when the window
    // covers it, it moves to the first corner of the map area where it does not.
    void KeepVideoClearOf(const CSite& site);
    void EnableVideoWindow();
    // The map the overview link leads to: the start map of the site.
    std::string OverviewMapName() const;
    // `plan` becomes the current map with its video flag set, the former one the previous
    // map; the view shows it after the blink pause.
    void SwitchToMap(CPlan* plan);

    // The device commands' steps.
    // A camera's entry of the camera call table: its receiver (0 none) and its macro.
    struct CameraCallEntry {
        int receiver = 0;
        int macro = 0;
    };
    CameraCallEntry CameraCallOf(int camera) const;
    void MapDeviceCommands();
    bool SwitcherCommandAllowed() const;
    void ReturnFromMonitorScreen();
    void OnSiteSelect();
    void OnUpdateSiteSelect(CCmdUI* pCmdUI);
    void OnSequence(UINT nID);
    void OnAlarmOnOff();
    void OnMultiplexerSelect();
    void OnMultiplexerMonitor();
    void OnMultiplexerKey(UINT nID);
    void OnVcrKey(UINT nID);
    void OnRefreshScreen();
    void OnVideoHold();
    void OnUpdateVideoHold(CCmdUI* pCmdUI);
    void OnClearSetup();
    void OnUpdateClearSetup(CCmdUI* pCmdUI);
    std::unique_ptr<DomeCommandPacer> m_pPacer;

    // The keyboard's steps.
    void StopDomeKey();
    void EndDigitEntry();
    void SelectAlarmByNumber(int number);
    void SelectCameraByNumber(int number);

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
    // The shown map's picture with its marks, and the marks of the paint going on.
    MapLayer m_MapLayer;
    std::vector<MapMark> m_MapMarks;
    mor::win::WorkerThread m_pBlinkThread;

    // The blink thread's latest outcome waiting for the GUI thread; one post for many.
    std::mutex m_blinkLock;
    std::optional<BlinkOutcome> m_pendingBlink;
    // GUI thread: the icons that blink and whether they show inverted now.
    std::vector<uint16_t> m_Blinking;
    bool m_bBlinkInverted = false;
};
