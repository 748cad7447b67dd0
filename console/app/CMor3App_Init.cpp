// InitInstance: the console comes up in a fixed order and refuses to start on a site another
// console has open or on an unsuitable display.

#include "console/app/CMor3App.h"
#include "console/app/PlacementDialogs.h"

#include "console/devices/CPresetPanel.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SendQueue.h"
#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMDIMemo.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CPlanWnd.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/CLocatorView.h"
#include "console/mapview/CMemoView.h"
#include "console/services/BuildRole.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleSettings.h"
#include "console/services/SiteHold.h"
#include "console/site/CSite.h"
#include "platform/afx/ControlContainer.h"
#include "platform/afx/DC.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/MultiDocTemplate.h"
#include "platform/afx/Prompts.h"
#include "platform/base/TerminalLine.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kLargeFonts =
    "Application Does Not Run With Large Fonts.\nPlease Set Up Small Fonts Option At Control Panel";
constexpr const char* kColourDepth = "Please use the Control Panel display settings to\nincrease "
                                     "the color depth to 16, 24 or 32-bit colors.";
constexpr const char* kResolution =
    " Video card does not support this resolution.\nSwitch to 800x600 and open Korvane again.";

// The template of the map windows and of the report windows (resource 129).
constexpr UINT kDocTemplateResource = 129;
// The main frame's resource: menu, icon, title.
constexpr UINT kMainFrameResource = 128;
constexpr UINT_PTR kViewTimerId = 4;
constexpr UINT kViewTimerMs = 300;
// The computer display monitor on the monitor screen.
constexpr uint16_t kDisplayMonitorIconCode = 102;

} // namespace

BOOL CMor3App::InitInstance() {
    RegisterConsoleResources();
    // One console to a site: a second one ends here, before it has written anything.
    if (!HoldSite()) {
        return FALSE;
    }
    // The capture cards first: a card build refuses to start on the other FlashPoint card.
    if (!ProbeCaptureCards()) {
        return FALSE;
    }
    // Control hosting (the recorder windows' video reader control) and this build's
    // registry key.
    AfxEnableControlContainer();
    Enable3dControls();
    SetRegistryKey(ConsoleRegistryKey());
    // The console's windows are laid out for small system fonts: it refuses large ones.
    if (!CheckSystemFont()) {
        return FALSE;
    }
    // The start state: the map shown, no programming, the start-up login still to come.
    LoadStdProfileSettings(0);
    m_nVideoMode = DisplayMode::ThirdVideo;
    m_bMonitorPlanMode = 0;
    m_bProgramMode = 0;
    m_strLastMap.clear();
    m_bLoggedIn = 1;
    m_bStationClosed = 1;
    m_bFirstLogin = 1;
    m_nFlags.store(0);
    // The grid kit of the recorder setup grids needs no start-up here.
    RegisterTemplates();
    if (!CreateMainFrame()) {
        return FALSE;
    }
    // It refuses a 256-colour display, and a card build a screen not 600 lines high.
    if (!CheckDisplay()) {
        AbandonMainFrame();
        return FALSE;
    }
    // The frame and its companions (top bar, preset panel) stand before the site is read.
    ShowMainFrame();
    CreateCompanions();
    ReadDataFileNames();
    // A site that cannot be read has been reported; nobody could log in to a console without
    // it, so it ends here as a program whose document does not open.
    if (!OpenSiteDocument()) {
        m_bSiteUnread = true;
        return FALSE;
    }
    ApplyInitialSetup();
    // The long log is switched on or off now; the switch line is written in any case.
    SetAppFlags(AppFlag::LongLog);
    InitLongLogSwitch(Settings());
    // The site was read before the log was switched on: its repairs reach the log now.
    if (m_pDoc != nullptr) {
        for (const std::string& repair : m_pDoc->Repairs()) {
            CLogEntry entry(repair);
        }
    }
    // The send queue and its lock exist before anything can queue a command.
    static_cast<void>(mor::devices::TheSendQueue());
    // The start-up login, then the serial link: a port that cannot be opened is told now;
    // the idle pass reports a dead port later.
    LogIn();
    m_pRole->OpenSerialLinkAtStart(*this);
    StartViewTimer();
    BuildCameraRecorderTable();
    m_pScheduleRunner = MakeScheduleRunner();
    AddressCommandTemplates();
    m_pRole->AfterCommandTemplates(*this);
    // The unit's clock is set from ours at start unless the profile turns that off.
    if (m_nClockSyncOff == 0) {
        SetAppFlags(AppFlag::SyncClock);
    }
    // The dome keys' speed and the macro delay are written back as read, so both stand in
    // the store.
    static_cast<void>(Settings().WriteBackStartupValues());
    m_pCapture->AfterStartupSettings(*this);
    // The blink thread starts last, once everything it reads is in place.
    if (CLocatorView* view = MapView()) {
        view->StartBlinkThread();
    }
    m_pRole->AfterBlinkThread(*this);
    if (m_bExitAfterStart && m_pMainFrame) {
        m_pMainFrame->PostMessage(WM_CLOSE);
    }
    return TRUE;
}

bool CMor3App::HoldSite() {
    SiteHold hold = HoldSiteFolder(mor::win::DriveRoot());
    if (!hold.refusal.empty()) {
        const std::string text =
            hold.refusal + "\nOnly one console runs on a site at a time: this one does not start.";
        // Without a display a box would wait unseen: the terminal is told instead.
        if (mor::afx::PromptsReachSomeone()) {
            AfxMessageBox(text);
        } else {
            mor::PrintLine(stderr, "", text);
        }
        return false;
    }
    m_SiteLock = std::move(hold.lock);
    return true;
}

bool CMor3App::ProbeCaptureCards() {
    m_nCaptureKind = CaptureKind::None;
    if (!m_pCapture->ProbesCards()) {
        return true;
    }
    if (ProbeFlashPoint3DCard() == 0) {
        m_nCaptureKind = CaptureKind::FlashPoint3D;
    } else if (ProbeFlashPointVgaCard() == 0) {
        m_nCaptureKind = CaptureKind::FlashPointVga;
    }
    if (const char* refusal = m_pCapture->CardRefusal(m_nCaptureKind)) {
        AfxMessageBox(refusal);
        return false;
    }
    if (m_nCaptureKind != CaptureKind::None && !m_pCapture->OpenCard(m_nCaptureKind)) {
        // A card that answered the probe but cannot be set up is no card.
        m_nCaptureKind = CaptureKind::None;
    }
    return true;
}

bool CMor3App::CheckSystemFont() {
    if (std::abs(mor::afx::CurrentDisplay().systemFontHeight) > 16) {
        AfxMessageBox(kLargeFonts);
        return false;
    }
    return true;
}

void CMor3App::RegisterTemplates() {
    // The map template first: OpenDocumentFile of the application uses it. Its documents get
    // the data-file paths before they read anything.
    auto map = std::make_unique<CMultiDocTemplate>(
        kDocTemplateResource,
        [this]() -> CDocument* {
            auto* doc = new CLocatorDoc;
            doc->m_strUserFile = m_strUserFile;
            doc->m_strDataFile = m_strDataFile;
            doc->m_str3rdFile = m_str3rdFile;
            doc->m_strUserLogFolder = Settings().Get(Profile::UserLogFolder);
            doc->m_nTestSitesMaps = Settings().Get(Profile::TestSitesMaps);
            // The first map document is the one the other threads reach; a second one
            // opened later must not take its place.
            mor::win::CSingleLock lock(AlarmLock());
            if (!GetLocatorDoc()) {
                SetLocatorDoc(doc);
                // Whatever changes its sites is seen by the serial thread: each change
                // publishes a new snapshot, while the document is the one the threads reach.
                doc->SetCollectionsChangedHandler([](const CLocatorDoc& changed) {
                    CMor3App* app = GetMor3App();
                    if (app && &changed == GetLocatorDoc()) {
                        // A camera renumbered, deleted or given a macro calls through its
                        // own route from now on, never through a former holder's.
                        app->BuildCameraRecorderTable();
                        app->PublishSiteSnapshot();
                    }
                });
                doc->SetDomeCallUp([](CPTZCmraSite& dome, uint16_t number, uint8_t mode, int single,
                                      int preset, const std::string& text) {
                    CMor3App* app = GetMor3App();
                    return app ? app->CallUpDome(dome, number, mode, single, preset, text) : 0;
                });
                if (CMor3App* app = GetMor3App()) {
                    app->InstallWindowHost(*doc);
                }
                doc->SetPlacementDialogs([](CLocatorDoc::PlacementStep step,
                                            const CLocatorDoc::PlacementRequest& request,
                                            CLocatorDoc::PlacementAnswer& answer) {
                    CMor3App* app = GetMor3App();
                    return app &&
                           RunPlacementDialog(*app, app->m_pMainFrame, step, request, answer);
                });
            }
            return doc;
        },
        [] { return static_cast<CFrameWnd*>(new CPlanWnd); },
        [] { return static_cast<CView*>(new CLocatorView); });
    m_pMapTemplate = AddDocTemplate(std::move(map));
    m_pReportTemplate = AddDocTemplate(
        CMultiDocTemplate::Make<CLocatorDoc, CMDIMemo, CMemoView>(kDocTemplateResource));
}

bool CMor3App::CreateMainFrame() {
    m_pMainFrame = new CMainFrame;
    CMainFrame* frame = m_pMainFrame;
    if (!frame->LoadFrame(kMainFrameResource, WS_CLIPCHILDREN | WS_BORDER)) {
        // A frame whose window was made deleted itself on the way out.
        if (m_pMainFrame == frame) {
            delete frame;
        }
        m_pMainFrame = nullptr;
        return false;
    }
    NoteMainFrame(frame->m_hWnd);
    PlugSetupDialogs(*frame);
    return true;
}

bool CMor3App::CheckDisplay() {
    {
        CClientDC dc(m_pMainFrame);
        if (dc.GetDeviceCaps(BITSPIXEL) == 8) {
            AfxMessageBox(kColourDepth);
            return false;
        }
    }
    if (m_pCapture->RequiresScreenHeight600() && GetSystemMetrics(SM_CYSCREEN) != 600) {
        AfxMessageBox(kResolution);
        return false;
    }
    return true;
}

void CMor3App::AbandonMainFrame() {
    if (m_pMainFrame) {
        NoteMainFrame(nullptr);
        // The frame deletes itself with its window.
        m_pMainFrame->DestroyWindow();
        m_pMainFrame = nullptr;
    }
}

void CMor3App::ShowMainFrame() {
    m_pMainWnd = m_pMainFrame;
    // Dropped files and the shell's open command: "Mor3.Document" files open in the console.
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);
    // Map mode 2 with programming off: the site-type tool bar stays hidden.
    m_pMainFrame->ShowDialogBar();
    m_pMainFrame->MoveWindow(0, 40, 800, 560);
    m_pMainFrame->ShowWindow(SW_SHOW);
    m_pMainFrame->UpdateWindow();
}

void CMor3App::CreateCompanions() {
    const int height = Settings().Get(Profile::TopbarHeight);
    m_pTopBar = std::make_unique<CTopBar>(m_pMainFrame);
    m_pTopBar->MoveWindow(0, 0, 800, height);
    m_pTopBar->ShowWindow(SW_SHOW);
    // The bar keeps its rows of the screen: dialogs are placed below it.
    CRect workArea;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &workArea, 0);
    workArea.top = std::max<int>(workArea.top, height);
    SystemParametersInfo(SPI_SETWORKAREA, 0, &workArea, 0);
    // The bars of the frame go below the top bar, which stands over the frame's top rows.
    m_pMainFrame->RecalcLayout();

    m_pPresetPanel = std::make_unique<CPresetPanel>(m_pMainFrame, this);
    m_pPresetPanel->m_focusLiveVideo = [this] { FocusVideoWindow(); };
    const int width = m_pMainFrame->m_nDialogBarWidth;
    CRect panel;
    m_pPresetPanel->GetWindowRect(&panel);
    m_pPresetPanel->MoveWindow(800 - width, height + 5, width - 3, panel.Height());
}

void CMor3App::ReadDataFileNames() {
    const ConsoleSettings settings = Settings();
    m_strDataFile = settings.Get(Profile::DataFilePath);
    m_strUserFile = settings.Get(Profile::UserFilePath);
    m_str3rdFile = settings.Get(Profile::ThirdFilePath);
    m_strResourceFile = settings.Get(Profile::ResourceRelease);
    m_strGraphicsFolder = settings.Get(Profile::GraphicsFolder);
    // The library is always "resdll.dll" whatever the profile says. It lies outside the suite
    // and is not on this machine: the dialogs carry their templates themselves, and the
    // handle stays empty as it does where the library is missing.
    m_hResources = nullptr;
}

bool CMor3App::OpenSiteDocument() {
    // A data file that cannot be read has told the operator so; the console does not run on
    // empty files that a save would write over the old.
    m_pDoc =
        static_cast<CLocatorDoc*>(m_pMapTemplate->OpenDocumentFile(m_strDataFile.c_str(), TRUE));
    m_pMapFrame = m_pDoc ? m_pMainFrame->MDIGetActive() : nullptr;
    return m_pDoc != nullptr;
}

CLocatorView* CMor3App::MapView() const {
    if (!m_pMapFrame || !m_pMapFrame->m_hWnd) {
        return nullptr;
    }
    return dynamic_cast<CLocatorView*>(m_pMapFrame->GetActiveView());
}

void CMor3App::StartViewTimer() {
    if (CLocatorView* view = MapView()) {
        view->SetTimer(kViewTimerId, kViewTimerMs);
    }
}

void CMor3App::AddressCommandTemplates() {
    int number = 0;
    if (CLocatorDoc* doc = GetLocatorDoc()) {
        for (CObject* object : doc->m_MonitorScreen) {
            const auto* site = dynamic_cast<const CSite*>(object);
            if (site && site->m_Word1 == kDisplayMonitorIconCode) {
                number = site->m_Word2 - 1;
                break;
            }
        }
    }
    SetCommandTemplatesAddress(number);
}

// ---- what the roles do by default ----

bool CMor3App::OpenSerialLink() {
    auto opened = m_pSerialLink->OpenSerialLink();
    if (opened) {
        return true;
    }
    // The link has logged the failure (the event "COM port initialization\tError ..." when
    // the port did not open); the box tells the operator the same.
    AfxMessageBox(opened.error().message, MB_OK);
    return false;
}

void RoleVariant::OpenSerialLinkAtStart(CMor3App& app) {
    app.OpenSerialLink();
}

void RoleVariant::AfterSerialLinkDeleted(CMor3App& app) {
    CLogEntry("Serial Deleted");
}
