#pragma once
// The console's application object. There is one, theApp, made before the program's entry
// code runs: it owns the document templates, the main frame's companions (top bar, dome preset
// panel), the serial link, the display mode, the login state, the limits of the initial-setup
// record, the data-file names and the flag word m_nFlags through which the main thread asks
// the serial thread for work.
//
// InitInstance brings the console up in a fixed order and refuses to start on a site another
// console has open (console/services/SiteHold.h) or on an unsuitable display; ExitInstance takes
// the companions down and stops the serial link. What differs between the seven programs comes from
// the role and capture objects given to the constructor (BuildVariant.h).
//
// The class is split by topic: CMor3App.cpp (construction, the serial link's host),
// CMor3App_Init.cpp, CMor3App_Exit.cpp, CMor3App_Probes.cpp (the card probes),
// CMor3App_Setup.cpp (the initial-setup record, the camera table), CMor3App_Login.cpp (login,
// logout, the alarm states of a login, the current map), CMor3App_Events.cpp (events and
// activities), CMor3App_Idle.cpp (the idle passes: alarm scan, automatic logout),
// CMor3App_Services.cpp (what the dialogs ask of it, ConsoleServices), CMor3App_About.cpp (the
// About box), CMor3App_Brightness.cpp (the brightness dialog over the live video),
// CMor3App_Capture.cpp (stills of the DirectShow builds), CMor3App_Download.cpp (the serial
// link's download hook), CMor3App_MapSizes.cpp ("Test Map Sizes"), CMor3App_Placement.cpp
// (the placement setup dialogs), CMor3App_Reports.cpp (the system programming reports),
// CMor3App_Resources.cpp (menus, strings, the logo), CMor3App_Schedules.cpp (the time
// schedules' view of the application), CMor3App_SetupCommands.cpp (what the setup commands
// open), CMor3App_TopBar.cpp (the top bar's buttons by login and rights) and
// CMor3App_Video.cpp (the display modes and the video commands).

#include "console/app/BuildVariant.h"
#include "console/devices/AlarmInitialization.h"
#include "console/devices/AlarmStateTable.h"
#include "console/devices/ModuleStateTable.h"
#include "console/devices/SerialLinkHost.h"
#include "console/devices/SiteSnapshotPublisher.h"
#include "console/devices/SwitcherDownloader.h"
#include "console/mapview/BlinkWorkerHost.h"
#include "console/services/AppFlags.h"
#include "console/services/ConsoleServices.h"
#include "console/services/LoginBrake.h"
#include "platform/afx/WinApp.h"
#include "platform/win/ExclusiveFolderLock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class SwitcherDownloadRequest;
class CInitSetup;
class CLocatorDoc;
class CLocatorView;
class CMainFrame;
class CCmdUI;
class CMDIChildWnd;
class CMultiDocTemplate;
class CPlan;
class CPresetPanel;
class CPTZCmraSite;
class CTimeScheduleRunner;
class CTopBar;
class CUserSetup;
class ConsoleSettings;
class KorStillCap;

namespace mor::win {
class SoundPlayer;
} // namespace mor::win

namespace mor::devices {
class CSerialLink;
} // namespace mor::devices

// The messages the application posts to its own main frame.
namespace AppMessage {
// Events recorded on another thread wait in the application until this message reaches the
// GUI thread.
inline constexpr UINT EventsWaiting = WM_APP + 0x30;
// The serial link's messages wait in the application until this message reaches the GUI
// thread: one post for many of them.
inline constexpr UINT LinkNoticesWaiting = WM_APP + 0x31;
// Work other threads handed to the GUI thread (CMor3App::PostGuiTask) waits in the
// application until this message reaches the GUI thread.
inline constexpr UINT GuiTasksWaiting = WM_APP + 0x32;
} // namespace AppMessage

class CMor3App : public CWinApp,
                 public mor::devices::SerialLinkHost,
                 public BlinkWorkerHost,
                 public ConsoleServices {
public:
    // The framework's application name (resource 57344).
    static constexpr const char* kAppName = "Mor3";
    // The default of every limit without an initial-setup record, and the caps.
    static constexpr int kMaxMonitors = 64;
    static constexpr int kMaxCameras = 511;
    static constexpr int kMaxAlarms = 511;
    static constexpr int kDefaultCameras = 512;
    static constexpr int kDefaultAlarms = 512;
    static constexpr int kDefaultKeypads = 64;
    // The key of the initial-setup record in the document's m_Keypads.
    static constexpr int kInitialSetupKey = 64;
    // The "Log" menu's commands.
    static constexpr UINT kLogOutCommand = 32820;
    static constexpr UINT kCloseStationCommand = 32821;
    // "About Korvane" of the "Help" menu.
    static constexpr UINT kAboutCommand = 57664;
    static constexpr UINT kTestMapSizesCommand = 33030;
    // The video and serial commands (CMor3App_Video.cpp).
    static constexpr UINT kFullScreenCommand = 32773;
    static constexpr UINT kVideoOffCommand = 32774;
    static constexpr UINT kThirdScreenCommand = 32775;
    static constexpr UINT kReinitializeSerialCommand = 32862;
    static constexpr UINT kFreezeCommand = 33031;
    static constexpr UINT kBrightnessCommand = 32776;
    // Idle pass 2 warns of a dead port every this many view-timer ticks.
    static constexpr int kPortWarningTicks = 40;
    // The no-map warning comes at the first idle pass and every this many after it.
    static constexpr int kNoMapWarningPasses = 100;
    // The kinds of GetVideoWindowRect.
    enum VideoRect : int {
        Full = 1,
        FullBelowToolBar = 2,
        Third = 3,
    };
    // "Reconnect Net/List Slaves": the role's network command.
    static constexpr UINT kNetworkCommand = 32784;

    CMor3App(std::unique_ptr<RoleVariant> role, std::unique_ptr<CaptureVariant> capture);
    ~CMor3App() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // The idle work (CMor3App_Idle.cpp): pass 0 the alarm scan, pass 1 the automatic logout,
    // pass 2 the dead port, the status text and the user without maps.
    BOOL OnIdle(LONG lCount) override;
    // A mouse move or key press while logged in puts off the automatic logout.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // 0 when the card library loads and reports a card, -1 otherwise. A found model's text
    // goes into its slot (FlashPoint3DModel, FlashPointVgaModel).
    int ProbeFlashPoint3DCard();
    int ProbeFlashPointVgaCard();
    // The FlashPoint model slots: 3D Plus, Lite, Pro; VGA ISA, 128 2MB, Lite PCI, 128 4MB,
    // PCI 2MB. Null where no such card was found, and for a slot out of range.
    const char* FlashPoint3DModel(int slot) const {
        return slot >= 0 && slot < 3 ? m_FlashPoint3DModels[slot] : nullptr;
    }
    const char* FlashPointVgaModel(int slot) const {
        return slot >= 0 && slot < 5 ? m_FlashPointVgaModels[slot] : nullptr;
    }
    // Fills CameraCallTable from the document's cameras.
    void BuildCameraRecorderTable();
    // The initial-setup record (key 64 of the document's m_Keypads), or the defaults without
    // one; also gives the card its video standard and brightness.
    void ApplyInitialSetup() override;

    // The About box of this build, shown modally under the console's modal flag.
    void ShowAboutBox();
    // The About command and the serial thread's About request: the box on the GUI thread, so
    // it appears while the serial link is down too; then the link's state is asked afresh
    // when the settings say the link is fine.
    void OnAppAbout();
    // "Test Map Sizes": every map whose picture cannot be read or is larger than the map
    // area is reported in the event list (a bad file in the activity list too).
    void OnTestMapSizes();
    // "Users" (33023), "Initial Setup" (33003), "Edit Map" (33002), "New Map" (33011) and
    // "Time Schedule" (33020): the frame's commands open these dialogs
    // (CMor3App_SetupCommands.cpp).
    void PlugSetupDialogs(CMainFrame& frame);

    // The login and logout (CMor3App_Login.cpp). LogIn runs the login box at start-up and
    // for "Close Station"; the top bar's login button logs in with the login box when nobody
    // is logged in, else pops up the "Log" menu. A login re-reads the data files for the user
    // and is refused, and recorded as a logout, when the re-read no longer holds the user.
    void LogIn();
    void LogOut() override;
    void OnLoginButton();
    // Commands "Close Station" (32821) and "Log-Out" (32820).
    void OnCloseStation();
    void OnLogOut();
    // Whether a user is logged in now: between a login and the next logout or "Close
    // Station" (m_bLoggedIn alone is set before the first login too).
    bool UserLoggedIn() const { return m_bLoggedIn != 0 && m_tLogin != 0; }
    void InitializeAllAlarms();
    void RefreshMonitoredBits();
    // The document's current map (none: the start map), with the OnCurrentMap bits of the
    // alarm states following it.
    void SetCurrentMap(CPlan* map);

    // Events and activities (CMor3App_Events.cpp): stamped lines for the event list, the
    // logged-in user's activity log and, with the long log, the log file. An event while
    // nobody is logged in waits in the event list for the next user's file.
    void AddEvent(const std::string& text) override;
    void AddActivity(const std::string& text, std::time_t when) override;
    void AddLoginFailure(const std::string& text) override;

    // The parameter of the shared command templates (the computer display monitor's number
    // minus 1); the document's template operations write it into the templates.
    void SetCommandTemplatesAddress(int number) { m_nCommandTemplatesAddress = number; }
    int CommandTemplatesAddress() const { return m_nCommandTemplatesAddress; }

    // Ends the program at the first pass of the event loop after start-up, as a close of the
    // main frame would (tests and headless runs).
    void RequestExitAfterStart() { m_bExitAfterStart = true; }

    // The console's menus and strings in the framework's resource table (once per process).
    static void RegisterConsoleResources();

    // The map view of the map window, or null.
    CLocatorView* MapView() const;

    RoleVariant& Role() const { return *m_pRole; }
    CaptureVariant& Capture() const { return *m_pCapture; }
    ConsoleSettings Settings() const override;

    // Start-up step 21 (and the master's opening): opens the serial link; a port that cannot
    // be opened is told to the operator with the system's text, and the event is logged.
    bool OpenSerialLink();

    // SerialLinkHost.
    void PostToGui(unsigned message, uintptr_t wParam, intptr_t lParam) override;
    // Keeps the notices for the main frame and posts one LinkNoticesWaiting for as many as
    // wait before the GUI thread gets to them.
    void PostBatchToGui(std::span<const mor::devices::GuiNotice> notices) override;
    int PortChoice() const override;
    std::optional<int> BaudChoice() const override;
    mor::win::SerialPortLookup PortLookup() const override;
    mor::devices::SerialLinkSettings LinkSettings() const override;
    bool AddActiveAlarm(int point) override;
    void RemoveActiveAlarm(int point) override;
    int ActiveAlarmCount() const override;
    std::shared_ptr<const mor::devices::SerialSiteSnapshot> SiteSnapshot() const override;
    bool InProgrammingMode() const override;
    bool HasActiveView() const override;
    void OnReportRaised(char letter, int number) override;
    std::string TestReplyCommand() const override;

    // Any thread: work for the GUI thread (a message box, a redraw a worker asks for), run in
    // the order posted when the main frame gets GuiTasksWaiting.
    void PostGuiTask(std::function<void()> task);
    // GUI thread: runs the tasks posted so far.
    void RunGuiTasks();
    // Command 32784.
    void OnNetworkCommand();
    void OnUpdateNetworkCommand(CCmdUI* pCmdUI);

    // BlinkWorkerHost (with InProgrammingMode, the active-alarm members, AlarmStates,
    // AlarmCount, SiteSnapshot and HasActiveView).
    std::vector<uint16_t> ActiveAlarms() const override;
    bool InMonitorPlanMode() const override { return m_bMonitorPlanMode.load() != 0; }
    bool IsMasterBuild() const override;
    bool ModuleDown() const override;
    bool TakeRepaintRequest() override;
    std::atomic<int>& CaptureCountdown() override { return m_nCaptureCountdown; }
    mor::win::SoundPlayer& Sounds() override { return *m_pSoundPlayer; }
    std::optional<TopBarState> TopBarStateNow() const override;
    std::optional<TopBarButtons> TopBarButtonsShown() const override;

    // The top bar's buttons (CMor3App_TopBar.cpp): what they depend on now; that state handed
    // to the blink thread (each idle period, and at once on a login or logout); the buttons
    // enabled as worked out; and whether a press of button `id` is taken now.
    TopBarState CurrentTopBarState() const;
    void PublishTopBarState();
    void ApplyTopBarButtons(const TopBarButtons& buttons);
    void UpdateTopBarButtons();
    bool TopBarButtonTakesPress(unsigned id) const;

    // ConsoleServices.
    int MonitorCount() const override { return m_nMonitors; }
    int CameraCount() const override { return m_nCameras; }
    int AlarmCount() const override { return m_nAlarms; }
    CLocatorDoc* Document() const override;
    CUserSetup* CurrentUser() const override;
    mor::devices::SendQueue& LinkSendQueue() const override;
    mor::win::Clock& ConsoleClock() const override;
    LoginBrake& LoginFailures() override { return m_LoginFailures; }
    int ConsoleMonitor() const override { return CommandTemplatesAddress(); }
    void SwitchVideoStandard(int ntsc) override;
    int VideoMode() const override { return m_nVideoMode; }
    void SetVideoMode(int mode) override { m_nVideoMode = mode; }
    void SetStatusText(const std::string& text) override;

    // Builds the serial thread's copy of the document's sites and publishes it.
    void PublishSiteSnapshot() override;
    // GUI thread: records the events other threads handed over.
    void RecordWaitingEvents();
    // GUI thread: the serial link's oldest waiting notice, if any.
    std::optional<mor::devices::GuiNotice> TakeLinkNotice();
    // The main frame's window, for messages posted from other threads (null when gone).
    void NoteMainFrame(HWND frame);
    // The map view exists (module reports go to it).
    void NoteViewActive(bool active);
    // At exit, before the documents close: other threads no longer reach the document.
    void ReleaseDocumentFromThreads();

    // The display modes (CMor3App_Video.cpp). The video window's rectangle of `kind` in
    // frame client coordinates (a third-screen window at corner (x, y)).
    CRect GetVideoWindowRect(int x, int y, int kind) const;
    // The site-type tool bar for display `mode` and `programming`: shown, with the type list
    // of monitor plans or of sites, while programming outside full-screen video; hidden
    // otherwise. m_bSiteToolBarShown follows it.
    void ApplyModeToBars(int mode, int programming);
    // Mode 2: the live window over the map, at the current map's corner.
    void ShowThirdVideo();
    // Mode 2 with `text` as the live window's caption.
    void SetVideoCaption(const std::string& text);
    // Mode 2 back to the map; otherwise the live window of the current camera.
    void ToggleVideo();
    // Mode 0: the map window alone.
    void ShowMapWindow() override;
    // Mode 1: the video window over the map area, captioned `text`; `still` 1 when the
    // caption names a still to show.
    void ShowFullVideo(const std::string& text, int still);
    void ShowPresetPanel(int show) override;
    // The live window moved to `point` of the frame, its size kept (a dome's status pages).
    void MoveVideoWindowTo(CPoint point);
    // Map mode: the video window hidden, the capture's preview with it.
    void HideVideoWindow();
    // The live window enabled and given the keys (the operator steers the camera from there).
    void FocusVideoWindow();
    // The document's dome call-up: the dome selected and called, its video full size and the
    // preset panel filled in `mode`; 0, nothing changed, without a map view.
    int CallUpDome(CPTZCmraSite& dome, uint16_t number, uint8_t mode, int single, int preset,
                   const std::string& text);
    // "Full Screen ", "Video Off" and "1/3 Screen" act only on a live camera, outside
    // monitor-plan mode, with no report, monitor tool bar or preset panel on the screen.
    bool VideoCommandsAllowed() const;
    void OnUpdateVideoCommand(CCmdUI* pCmdUI);
    void OnFullScreen();
    void OnVideoOff();
    void OnReinitializeSerial();
    void OnFreeze();
    void OnUpdateFreeze(CCmdUI* pCmdUI);
    void OnBrightness();
    // The capture device's property dialog ("ShowVideoSetup"): applied through the capture; the
    // device's standard is stored after it, with the brightness and input chosen.
    void ShowCaptureProperties(CLocatorDoc& doc, CInitSetup& record);
    // The Capture button of the DirectShow builds: a still of the live camera, recorded as
    // "Video Capture" once it is saved.
    void CaptureLiveStill();
    void OnUpdateBrightness(CCmdUI* pCmdUI);
    // The "System Info" commands (CMor3App_Reports.cpp): a report of its kind shown in the
    // report window, or the report window hidden ("Exit System Info").
    void OnSystemInfo(UINT id);
    void OnExitSystemInfo();
    void OnUpdateSystemInfo(CCmdUI* pCmdUI);
    void OnUpdateExitSystemInfo(CCmdUI* pCmdUI);
    // The report window and the video window's place, as the document asks for them.
    void InstallWindowHost(CLocatorDoc& doc);

    // The runner with the application as its host (CMor3App_Schedules.cpp).
    std::unique_ptr<CTimeScheduleRunner> MakeScheduleRunner();
    // The link's download hook with these waits (tests shorten them).
    void UseDownloadWaits(const mor::devices::DownloadWaits& waits);
    // The switcher dialog's one-monitor download, on the same road.
    std::unique_ptr<SwitcherDownloadRequest> MakeSwitcherDownloadRequest();

    // The application's companions, for the rooms that work with them (null while absent).
    CMainFrame* MainFrame() const { return m_pMainFrame; }
    // The main frame going away forgets itself here.
    void ForgetMainFrame(const CMainFrame* frame);
    // The document the application opened at start-up, up to exit (Document() is the one the
    // other threads reach, released earlier at exit).
    CLocatorDoc* SiteDocument() const { return m_pDoc; }
    CTopBar* TopBar() const { return m_pTopBar.get(); }
    CPresetPanel* PresetPanel() const { return m_pPresetPanel.get(); }
    CTimeScheduleRunner* ScheduleRunner() const { return m_pScheduleRunner.get(); }
    mor::devices::CSerialLink* SerialLink() const { return m_pSerialLink.get(); }
    // The switcher downloads: the GUI thread posts the plan here and sets the request bit;
    // the serial thread's status, progress and errors come back as GUI tasks for the frame.
    mor::devices::DownloadMailbox& DownloadMailbox() { return m_downloadMailbox; }
    // The map window: its template, and the frame the top bar opened it in again.
    CMultiDocTemplate* MapTemplate() const { return m_pMapTemplate; }
    CMDIChildWnd* MapFrame() const { return m_pMapFrame; }
    void NoteMapFrame(CMDIChildWnd* frame) { m_pMapFrame = frame; }
    // The DirectShow builds: the stored-still view's template and the capture object, which
    // the capture variant makes after start-up and drops at exit.
    CMultiDocTemplate* CaptureTemplate() const { return m_pCaptureTemplate; }
    void NoteCaptureTemplate(CMultiDocTemplate* capture) { m_pCaptureTemplate = capture; }
    KorStillCap* CaptureObject() const { return m_pCaptureObject.get(); }
    KorStillCap& InstallCaptureObject(std::unique_ptr<KorStillCap> capture);
    void DropCaptureObject();
    // The card the probes found (CaptureKind).
    int CaptureKindFound() const { return m_nCaptureKind; }
    bool RunsOnWinNT() const { return m_bWinNT; }

    // The display state. Programming mode and monitor-plan mode are entered and left by the
    // top bar and the map view; the other threads read them.
    void SetProgrammingMode(bool on) { m_bProgramMode.store(on ? 1 : 0); }
    void SetMonitorPlanMode(bool on) { m_bMonitorPlanMode.store(on ? 1 : 0); }
    bool PresetPanelShown() const { return m_bPresetPanelShown != 0; }
    bool SiteToolBarShown() const { return m_bSiteToolBarShown; }

    // The session: the login flag (set before the first login too, see UserLoggedIn), the
    // time of the login (the identity check's period starts again from `now` when it asks),
    // the last operator activity, "Close Station".
    int LoginFlag() const { return m_bLoggedIn; }
    std::time_t LoginTime() const { return m_tLogin; }
    void RestartIdentityPeriod(std::time_t now) { m_tLogin = now; }
    std::time_t LastActivity() const { return m_tLastActivity; }
    bool StationClosed() const { return m_bStationClosed != 0; }
    // The map the operator left last (the "Maps" list starts there) and the overview map
    // picked from the list.
    const std::string& LastMap() const { return m_strLastMap; }
    void NoteLastMap(const std::string& name) { m_strLastMap = name; }
    void SelectOverviewMap(const std::string& name) { m_strSelectedMap = name; }
    // The files "Open On Log-In" reads again at each login: a bit per file.
    int OpenOnLogin() const { return m_nOpenOnLogin; }
    void ToggleOpenOnLogin(int bit) { m_nOpenOnLogin ^= bit; }
    void SetOpenOnLogin(int bits) { m_nOpenOnLogin = bits; }

    // What the initial-setup record gave (its defaults without one).
    int KeypadCount() const { return m_nKeypads; }
    int BaudSetting() const { return m_nBaudChoice; }
    int VideoFormat() const { return m_nVideoFormat; }
    int ClockSyncOff() const { return m_nClockSyncOff; }
    int AutoLogoutMinutes() const { return m_nAutoLogoutMinutes; }
    int IdCheckMinutes() const { return m_nIdCheckMinutes; }
    bool InitialSetupFound() const { return m_bInitialSetupFound; }
    // One entry per camera number: low half the receiver address + 1, high half the macro.
    const std::vector<uint32_t>& CameraCalls() const { return CameraCallTable; }

    // The data files and folders of the site.
    const std::string& DataFile() const { return m_strDataFile; }
    const std::string& UserFile() const { return m_strUserFile; }
    const std::string& ThirdFile() const { return m_str3rdFile; }
    const std::string& ResourceFile() const { return m_strResourceFile; }
    const std::string& GraphicsFolder() const { return m_strGraphicsFolder; }

    mor::devices::AlarmStateTable& AlarmStates() override { return m_AlarmStates; }
    mor::devices::ModuleStateTable& ModuleStates() { return m_ModuleStates; }

private:
    // Tests and benchmarks set up states no command reaches directly.
    friend struct AppTestAccess;

    // Members of the application, by their system names.
    const char* m_FlashPoint3DModels[3] = {};
    const char* m_FlashPointVgaModels[5] = {};
    CMultiDocTemplate* m_pMapTemplate = nullptr;
    CMultiDocTemplate* m_pReportTemplate = nullptr;
    // The DirectShow builds' stored-still view (CShowCapture); null in the others.
    CMultiDocTemplate* m_pCaptureTemplate = nullptr;
    CLocatorDoc* m_pDoc = nullptr;
    std::unique_ptr<CTopBar> m_pTopBar;
    CMDIChildWnd* m_pMapFrame = nullptr;
    std::unique_ptr<CTimeScheduleRunner> m_pScheduleRunner;
    CMainFrame* m_pMainFrame = nullptr;
    std::unique_ptr<mor::devices::CSerialLink> m_pSerialLink;
    mor::devices::DownloadMailbox m_downloadMailbox;
    std::atomic<uint32_t>& m_nFlags;
    std::unique_ptr<mor::devices::DownloadObserver> m_pDownloadObserver;

    int m_nVideoMode = DisplayMode::Map;
    // Read by the blink thread too.
    std::atomic<int> m_bMonitorPlanMode{0};
    // Read by the serial thread too.
    std::atomic<int> m_bProgramMode{0};
    int m_nCaptureKind = CaptureKind::None;
    int m_bLoggedIn = 0;
    int m_bStationClosed = 0;
    std::string m_strLastMap;
    std::time_t m_tLastActivity = 0;
    std::string m_strSelectedMap;
    int m_nMonitors = kMaxMonitors;
    int m_nCameras = kDefaultCameras;
    int m_nKeypads = kDefaultKeypads;
    int m_nAlarms = kDefaultAlarms;
    int m_nComPort = 1;
    int m_nBaudChoice = 0;
    int m_nVideoFormat = 0;
    int m_nClockSyncOff = 0;
    int m_nAutoLogoutMinutes = 0;
    int m_nIdCheckMinutes = 0;
    int m_bFirstLogin = 0;
    std::string m_strDataFile;
    std::string m_strResourceFile;
    std::string m_strGraphicsFolder;
    std::string m_strUserFile;
    std::string m_str3rdFile;
    std::time_t m_tLogin = 0;
    std::unique_ptr<CPresetPanel> m_pPresetPanel;
    int m_bPresetPanelShown = 0;
    // The card's live video: the frame switches it on when it takes the video window.
    bool m_bVideoLive = true;
    // Whether the site-type tool bar of programming mode shows.
    bool m_bSiteToolBarShown = false;
    // The full-screen video window shows a still (its caption names the file).
    int m_bShowCaptureFile = 0;
    // The console's resource library "resdll.dll": outside the suite, so never found here;
    // the dialogs built from it carry their templates themselves.
    void* m_hResources = nullptr;
    std::array<uint8_t, 5> m_EpromReply{};
    mor::devices::AlarmStateTable* m_pAlarmStates = nullptr;
    int m_nOpenOnLogin = 0;
    // Whether the initial-setup record was found (the serial speed follows it).
    bool m_bInitialSetupFound = false;

    std::vector<uint32_t> CameraCallTable;

    // The system sounds: the wave file of each name, played on the sound device (a test may
    // put another player in place before the start).
    std::unique_ptr<mor::win::SoundPlayer> m_pSoundPlayer;
    // The countdown to the still of an alarm's camera, counted by the blink thread.
    std::atomic<int> m_nCaptureCountdown{0};

    // The DirectShow builds' capture object.
    std::unique_ptr<KorStillCap> m_pCaptureObject;
    // Whether the system is Windows NT or later (the DirectShow builds note it).
    bool m_bWinNT = true;

    LoginBrake m_LoginFailures;

    // The steps of InitInstance, in their order; each false ends the start.
    bool HoldSite();
    bool ProbeCaptureCards();
    bool CheckSystemFont();
    void RegisterTemplates();
    bool CreateMainFrame();
    bool CheckDisplay();
    void AbandonMainFrame();
    void ShowMainFrame();
    void CreateCompanions();
    void ReadDataFileNames();
    bool OpenSiteDocument();
    void StartViewTimer();
    void AddressCommandTemplates();

    // The login's steps shared by LogIn and the login button: the user becomes the current
    // one and the login is recorded.
    void BeginSession(CLocatorDoc& doc, const std::string& name, CUserSetup* user);
    // The user's data files (the document's OpenUserDataFiles, with the file choices of
    // "Open On Log-In"); false when the login is refused. A password that matched as clear
    // text is then stored hashed.
    bool OpenUserDataFiles(CLocatorDoc& doc);
    void ChooseDataFiles(CLocatorDoc& doc);
    // A login whose user the re-read no longer holds: recorded as a logout, nobody logged in.
    void RefuseLogin(CLocatorDoc& doc);
    // After a logout or "Close Station": no current user (so no right is held), no selection,
    // no programming bars, the top bar's buttons by the new state.
    void EndSession(CLocatorDoc& doc);
    // A login: no selected or right-clicked site, no live camera or auxiliary site, the
    // dialog bar's texts back to their defaults.
    void ForgetSelection(CLocatorDoc& doc);
    // Every alarm state word below the alarm count to 0, shunts included: each shunt lifted
    // is recorded and the shunted count follows the words.
    void ClearAlarmStates();
    // Idle pass 0: every alarm's reports (their events recorded as they came) turned into its
    // actions and a standby point's end; one alarm per pass compared with the active list;
    // the count logged when it differs from NoOfActiveAlarms.
    void ScanAlarms();
    // While logged in, the alarm's site (or access point) drawn again on the map.
    void RedrawAlarmSite(int alarm);
    // The actions of an alarm reported on: none for a deferred or standby alarm.
    void DoAlarmActions(int alarm, uint32_t word);
    // The site's programmed actions.
    void DoActionOnAlarm(int alarm);
    // Idle pass 1.
    void CheckAutomaticLogout();
    // Idle pass 2.
    void WarnOfDeadPortAndMissingMaps();
    void MapVideoCommands();
    void MapReportCommands();
    // The alarm initialisation's view of the current user and map.
    mor::devices::AlarmInitContext AlarmContext() const;

    std::unique_ptr<RoleVariant> m_pRole;
    std::unique_ptr<CaptureVariant> m_pCapture;
    mor::devices::AlarmStateTable m_AlarmStates;
    mor::devices::ModuleStateTable m_ModuleStates;
    mor::devices::SiteSnapshotPublisher m_SiteSnapshot;
    int m_nCommandTemplatesAddress = 0;
    // The alarm the next idle pass compares with the active list (0 to the alarm count).
    int m_nReconcileIndex = 0;
    // Idle passes while logged in (the no-map warning's count).
    int m_nNoMapPasses = 0;
    bool m_bExitAfterStart = false;
    // The start ended because the site's data files could not be read; the exit code says so.
    bool m_bSiteUnread = false;
    // The site's folder, this console's alone from the start to the end of ExitInstance.
    mor::win::ExclusiveFolderLock m_SiteLock;

    std::atomic<HWND> m_hMainFrameWnd{nullptr};
    std::atomic<bool> m_bViewActive{false};

    // An event recorded on another thread, stamped when it happened.
    struct WaitingEvent {
        std::tm when{};
        std::string text;
    };
    void QueueEventForGui(const std::string& text);
    // What waits in the event list while no user is logged in: the usual events only after a
    // logout (and not all of them); a failed login always, whole.
    enum class EventKeeping { Usual, ForNextUser };
    // GUI thread: the event's line, stamped `when`, to the event list, the activity log and
    // the log file.
    void RecordEvent(const std::string& text, const std::tm& when,
                     EventKeeping keeping = EventKeeping::Usual);
    static bool OnGuiThread();
    mutable std::mutex m_eventLock;
    std::deque<WaitingEvent> m_waitingEvents;

    std::mutex m_taskLock; // guards the two below
    std::deque<std::function<void()>> m_guiTasks;
    bool m_bTasksPosted = false;

    mutable std::mutex m_topBarLock; // guards the two below
    std::optional<TopBarState> m_publishedTopBar;
    std::optional<TopBarButtons> m_shownTopBar; // what the bar's buttons show now

    std::mutex m_noticeLock; // guards the two below
    std::deque<mor::devices::GuiNotice> m_linkNotices;
    // A LinkNoticesWaiting is on its way and the GUI thread has not yet found the queue empty.
    bool m_bNoticesPosted = false;
};

// The console's modal flag: 1 while one of its modal windows of the top bar, the About box,
// the brightness dialog or the alarm pop-up is up (the blink thread reads it too).
std::atomic<int>& ConsoleModal();
// 1 while the login button works (and set by the "Arm" command's update); the alarm state
// change reads it.
std::atomic<int>& LoginBusy();

// The application object as the console's class; null before it exists.
CMor3App* GetMor3App();
