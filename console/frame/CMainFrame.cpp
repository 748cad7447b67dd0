#include "console/frame/CMainFrame.h"

#include "console/app/CMor3App.h"
#include "console/devices/AlarmStateTable.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/ModuleStateTable.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/devices/SerialSiteSnapshot.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/CLocatorView.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CAuxSite.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <string>

namespace {

constexpr UINT kMainFrameIcon = 128;
constexpr const char* kPortWarning = "COM port initialization error";

// The image state (high byte of word 1) after a status contact's V or W; others stay.
int ImageStateAfter(int state, char letter) {
    if (letter == 'V') {
        return state == 1 ? 4 : state == 3 ? 2 : state;
    }
    if (letter == 'W') {
        return state == 4 ? 1 : state == 2 ? 3 : state;
    }
    return state;
}

bool IsPoint(WPARAM number) {
    return number < static_cast<WPARAM>(mor::devices::AlarmStateTable::Size);
}
} // namespace

CMainFrame::CMainFrame()
    : m_wndBreachNotice([](int result) {
          // The watchdog shows the next notice only after this one's result.
          CMor3App* app = GetMor3App();
          if (app && app->SerialLink()) {
              app->SerialLink()->SetBreachBoxResult(result);
          }
      }) {
    m_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    namespace Msg = mor::devices::SerialLinkMessage;
    MapMessage(Msg::ShowAbout, &CMainFrame::OnShowAbout);
    MapMessage(Msg::LinkBreach, &CMainFrame::OnLinkBreach);
    MapMessage(Msg::LinkOk, &CMainFrame::OnLinkOk);
    MapMessage(Msg::ModuleReport, &CMainFrame::OnModuleReport);
    MapMessage(Msg::GoToMap, &CMainFrame::OnGoToMap);
    MapMessage(Msg::RedrawPoint, &CMainFrame::OnRedrawPoint);
    MapMessage(Msg::AuxImageState, &CMainFrame::OnAuxImageState);
    MapMessage(Msg::AlarmActivated, &CMainFrame::OnAlarmActivated);
    MapMessage(Msg::PortState, &CMainFrame::OnPortState);
    MapMessage(AppMessage::EventsWaiting, &CMainFrame::OnEventsWaiting);
    MapMessage(AppMessage::LinkNoticesWaiting, &CMainFrame::OnLinkNoticesWaiting);
    MapFrameCommands();
    MapMessage(AppMessage::GuiTasksWaiting, &CMainFrame::OnGuiTasksWaiting);
}

CMainFrame::~CMainFrame() {
    if (CMor3App* app = GetMor3App(); app && app->MainFrame() == this) {
        app->ForgetMainFrame(this);
        app->NoteMainFrame(nullptr);
    }
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    CWinApp* app = AfxGetApp();
    cs.lpszClass =
        AfxRegisterWndClass(0, app ? app->LoadStandardCursor(IDC_ARROW) : nullptr,
                            RGB(255, 255, 255), app ? app->LoadIcon(kMainFrameIcon) : nullptr);
    cs.style = WS_CLIPCHILDREN;
    return CMDIFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(CREATESTRUCT* lpCreateStruct) {
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    // The message pane keeps its width; the user and time panes get 150 pixels more.
    static constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_USER, ID_INDICATOR_TIME};
    if (!m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)))) {
        return -1;
    }
    m_wndStatusBar.SetPaneStyle(0, SBPS_NORMAL);
    for (int pane = 1; pane <= 2; ++pane) {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        m_wndStatusBar.GetPaneInfo(pane, id, style, width);
        m_wndStatusBar.SetPaneInfo(pane, id, style, width + 150);
    }
    // 3: the site-type tool bar, hidden until programming mode.
    if (!CreateSiteBar()) {
        return -1;
    }
    // 4: the dialog bar at the right, 157 wide, its Tour and auxiliary buttons taken over.
    if (!m_wndDialogBar.Create(this, CDomeBar::Template(), CBRS_RIGHT | CBRS_TOOLTIPS,
                               kDialogBarId)) {
        return -1;
    }
    m_wndDialogBar.SetFixedSize(CSize(m_nDialogBarWidth, 480));
    m_wndDialogBar.LayoutButtons();
    if (!m_wndDialogBar.SubclassButtons()) {
        return -1;
    }
    // 5: the title window, hidden.
    if (!m_wndSplash.Create(this, m_nScreenHeight == 480 ? 640 : 800, 600)) {
        return -1;
    }
    // 6: the video window, hidden until a video mode shows it.
    if (!m_wndVideo.Create(nullptr, "Video", WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION,
                           CRect(0, 78, 641, 582), this, 0)) {
        return -1;
    }
    m_hVideoWnd = m_wndVideo.m_hWnd;
    m_wndVideo.SetCornerArea([this] {
        CMor3App* app = GetMor3App();
        CRect area =
            app ? app->GetVideoWindowRect(0, 0, CMor3App::VideoRect::FullBelowToolBar) : CRect();
        area.OffsetRect(m_ptOrigin.x, m_ptOrigin.y);
        return area;
    });
    AttachCardToVideoWindow();
    if (!CreateMonitorBar()) {
        return -1;
    }
    RecalcLayout();
    return 0;
}

void CMainFrame::RecalcLayout(BOOL bNotify) {
    m_nCoveredTop = RowsUnderTopBar();
    CMDIFrameWnd::RecalcLayout(bNotify);
}

int CMainFrame::RowsUnderTopBar() const {
    CMor3App* app = GetMor3App();
    const CWnd* bar = app ? app->TopBar() : nullptr;
    if (!bar || !bar->m_hWnd || !m_hWnd || !bar->IsWindowVisible()) {
        return 0;
    }
    CRect over;
    bar->GetWindowRect(&over);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    if (over.right <= client.left || over.left >= client.right || over.top > client.top) {
        return 0;
    }
    return std::clamp(static_cast<int>(over.bottom - client.top), 0,
                      static_cast<int>(client.Height()));
}

void CMainFrame::AttachCardToVideoWindow() {
    CMor3App* app = GetMor3App();
    if (!app || app->CaptureKindFound() == CaptureKind::None) {
        return;
    }
    CaptureVariant& card = app->Capture();
    CRect screen;
    m_wndVideo.GetWindowRect(&screen);
    card.SetVideoWindow(static_cast<int16_t>(screen.left), static_cast<int16_t>(screen.top),
                        static_cast<int16_t>(screen.Width()), static_cast<int16_t>(screen.Height()),
                        1);
    if (const int32_t flags = card.AutoWindowFlags()) {
        card.AutoWindow(m_hVideoWnd, flags);
    }
    card.VideoLive(1, 2);
    m_wndVideo.ShowWindow(SW_SHOW);
    m_wndVideo.ShowWindow(SW_HIDE);
}

bool CMainFrame::CreateMonitorBar() {
    // "Done", "Mon All", "Mon Exit", a button without a command, then monitors 1 to 64 in four
    // rows of 16.
    constexpr UINT kDone = 32898;
    constexpr UINT kAll = 32896;
    constexpr UINT kExit = 32897;
    constexpr UINT kSpare = 32899;
    constexpr UINT kFirstMonitor = 32900;
    constexpr int kMonitors = 64;
    std::array<UINT, 4 + kMonitors> ids{kDone, kAll, kExit, kSpare};
    for (int monitor = 0; monitor < kMonitors; ++monitor) {
        ids[static_cast<size_t>(4 + monitor)] = kFirstMonitor + static_cast<UINT>(monitor);
    }
    if (!m_wndMonitorBar.Create(this, WS_CHILD | CBRS_TOP) ||
        !m_wndMonitorBar.SetButtons(ids.data(), static_cast<int>(ids.size()))) {
        return false;
    }
    m_wndMonitorBar.LoadBitmap(171);
    m_wndMonitorBar.SetSizes(CSize(39, 28), CSize(32, 22));
    for (int slot = 0; slot < static_cast<int>(ids.size()); ++slot) {
        m_wndMonitorBar.SetButtonText(slot, slot < 4 ? " " : std::to_string(slot - 3));
        if (slot == 3 || slot == 19 || slot == 35 || slot == 51) {
            m_wndMonitorBar.SetButtonStyle(slot,
                                           m_wndMonitorBar.GetButtonStyle(slot) | TBBS_WRAPPED);
        }
        if (slot >= 4) {
            // A monitor not selected shows image 5, a selected one image 4.
            UINT id = 0;
            UINT style = 0;
            int image = 0;
            m_wndMonitorBar.GetButtonInfo(slot, id, style, image);
            m_wndMonitorBar.SetButtonInfo(slot, id, style, 5);
        }
    }
    m_wndMonitorBar.ShowWindow(SW_HIDE);
    return true;
}

void CMainFrame::ShowDialogBar() {
    ShowControlBar(&m_wndDialogBar, TRUE, FALSE);
}

void CMainFrame::SetAuxButtonTexts(const CMapWordToOb* buttons) {
    constexpr UINT kTourButton = CDomeBar::IDC_TOUR;
    constexpr UINT kFirstAuxButton = CDomeBar::IDC_FIRST_AUX;
    CMor3App* app = GetMor3App();
    const CLocatorDoc* doc = app ? app->SiteDocument() : nullptr;
    if (!doc || (!doc->m_pLiveCamera && !doc->m_pCurrentAuxSite)) {
        return;
    }
    if (doc->m_pLiveCamera) {
        // A new dome starts from its first tour.
        m_wndDialogBar.m_nTourIndex = 0;
        m_wndDialogBar.SetDlgItemText(
            kTourButton,
            doc->m_pLiveCamera->GetWord1() == CPTZCmraSite::kHelixDomeIcon ? "Tour 1" : "Tour");
    }
    for (uint16_t button = 0; button < 8; ++button) {
        CObject* found = nullptr;
        const auto* entry = buttons && buttons->Lookup(button, found)
                                ? dynamic_cast<const CAuxiliaryBttn*>(found)
                                : nullptr;
        m_wndDialogBar.SetDlgItemText(kFirstAuxButton + button,
                                      entry ? entry->GetString2()
                                            : mor::Format("Aux. %u", unsigned(button + 1)));
    }
}

void CMainFrame::ResetAuxButtonTexts() {
    if (!m_wndDialogBar.m_hWnd) {
        return;
    }
    m_wndDialogBar.m_nTourIndex = 0;
    m_wndDialogBar.SetDlgItemText(CDomeBar::IDC_TOUR, "Tour");
    for (unsigned button = 0; button < 8; ++button) {
        m_wndDialogBar.SetDlgItemText(CDomeBar::IDC_FIRST_AUX + button,
                                      mor::Format("Aux. %u", button + 1));
    }
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    CMDIFrameWnd::OnGetMinMaxInfo(lpMMI);
    if (lpMMI && m_nScreenHeight != 600) {
        lpMMI->ptMinTrackSize = CPoint(800, 560);
        lpMMI->ptMaxTrackSize = CPoint(800, 560);
    }
}

void CMainFrame::OnLButtonDblClk(UINT, CPoint) {}

void CMainFrame::SetStatusText(const std::string& text) {
    m_wndStatusBar.SetPaneText(0, text);
}

void CMainFrame::OnClose() {
    CMor3App* app = GetMor3App();
    if (!app || app->m_pMainWnd != this) {
        CMDIFrameWnd::OnClose();
        return;
    }
    if (!app->SaveAllModified()) {
        return;
    }
    // A close by the window manager or a signal ends the session on the record first: the
    // user's activity log gets its "Log Out" line, as for a logout from the menu.
    if (app->UserLoggedIn()) {
        app->LogOut();
    }
    // The serial thread lets the document go before the document goes.
    app->ReleaseDocumentFromThreads();
    app->CloseAllDocuments(FALSE);
    if (m_hWnd) {
        DestroyWindow();
    }
}

LRESULT CMainFrame::OnShowAbout(WPARAM, LPARAM) {
    CMor3App* app = GetMor3App();
    if (!app) {
        return 0;
    }
    app->OnAppAbout();
    return 0;
}

LRESULT CMainFrame::OnEventsWaiting(WPARAM, LPARAM) {
    if (CMor3App* app = GetMor3App()) {
        app->RecordWaitingEvents();
    }
    return 0;
}

LRESULT CMainFrame::OnGuiTasksWaiting(WPARAM, LPARAM) {
    if (CMor3App* app = GetMor3App()) {
        app->RunGuiTasks();
    }
    return 0;
}

LRESULT CMainFrame::OnLinkNoticesWaiting(WPARAM, LPARAM) {
    CMor3App* app = GetMor3App();
    // One at a time: a handler that runs a modal loop meets the later ones in their order.
    while (const auto notice = app ? app->TakeLinkNotice() : std::nullopt) {
        SendMessage(notice->message, notice->wParam, notice->lParam);
    }
    return 0;
}

// ---- the serial link's messages ----

void CMainFrame::RedrawMapView() {
    CMor3App* app = GetMor3App();
    if (CLocatorView* view = app ? app->MapView() : nullptr) {
        view->Invalidate(FALSE);
    }
}

LRESULT CMainFrame::OnLinkBreach(WPARAM wParam, LPARAM) {
    // The event is recorded already; slave builds report 'B' to the master.
    if (CMor3App* app = GetMor3App(); app && wParam == 1) {
        app->Role().OnSerialLinkState(*app, false);
    }
    // It stands beside the console's windows without holding them; its result reaches the
    // link when it ends.
    if (!m_wndBreachNotice.IsShown() && !m_wndBreachNotice.Show(this)) {
        CMor3App* app = GetMor3App();
        if (app && app->SerialLink()) {
            app->SerialLink()->SetBreachBoxResult(IDCANCEL);
        }
    }
    return 0;
}

void CMainFrame::CloseBreachNotice() {
    m_wndBreachNotice.End(0);
}

LRESULT CMainFrame::OnLinkOk(WPARAM, LPARAM) {
    // "Serial Link OK" is recorded by the link itself; recording it here would write it twice.
    // Slave builds report 'b' to the master.
    if (CMor3App* app = GetMor3App()) {
        app->Role().OnSerialLinkState(*app, true);
    }
    return 0;
}

LRESULT CMainFrame::OnModuleReport(WPARAM wParam, LPARAM lParam) {
    // The link has counted the report already; the map view shows it in the module list.
    CLogEntry(lParam != 0 ? "Module down report, position" : "Module restored report, position",
              static_cast<unsigned>(wParam));
    CMor3App* app = GetMor3App();
    CLocatorView* view = app ? app->MapView() : nullptr;
    if (view && wParam < static_cast<WPARAM>(mor::devices::ModuleStateTable::Size)) {
        const int position = static_cast<int>(wParam);
        if (lParam != 0) {
            view->ReportModuleDown(position);
        } else {
            view->ReportModuleOk(position);
        }
    }
    return 0;
}

LRESULT CMainFrame::OnGoToMap(WPARAM wParam, LPARAM lParam) {
    if (!IsPoint(wParam)) {
        return 0;
    }
    CLogEntry("Alarm takes the map, point", static_cast<unsigned>(wParam));
    CMor3App* app = GetMor3App();
    CLocatorView* view = app ? app->MapView() : nullptr;
    CLocatorDoc* doc = app ? app->SiteDocument() : nullptr;
    if (!view || !doc) {
        return 0;
    }
    const auto point = static_cast<uint16_t>(wParam);
    const CSite* site = nullptr;
    if (static_cast<mor::devices::PointSite>(lParam) == mor::devices::PointSite::AccessPoint) {
        const auto found = doc->m_AlarmToAuxSite.find(point);
        site = found != doc->m_AlarmToAuxSite.end() ? found->second : nullptr;
    } else {
        site = dynamic_cast<const CSite*>(doc->m_AlarmSites.Get(point));
    }
    view->GoToMap(site);

    return 0;
}

LRESULT CMainFrame::OnRedrawPoint(WPARAM wParam, LPARAM) {
    if (!IsPoint(wParam)) {
        return 0;
    }
    // Icons are not drawn yet, so the whole view stands for the point's icon.
    RedrawMapView();
    return 0;
}

LRESULT CMainFrame::OnAuxImageState(WPARAM wParam, LPARAM lParam) {
    // The only carrier of a status contact's change of an auxiliary site: applied here, on the
    // GUI thread, where the document's sites may be changed.
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = app ? app->SiteDocument() : nullptr;
    if (!doc || !IsPoint(wParam)) {
        return 0;
    }
    auto* site = dynamic_cast<CAuxSite*>(doc->m_AuxSites.Get(static_cast<uint16_t>(wParam)));
    if (!site || !mor::devices::ImageFollowsStatusContact(site->m_Word1)) {
        return 0;
    }
    const uint16_t word = site->m_Words[1];
    const int state = ImageStateAfter(word >> 8, static_cast<char>(lParam));
    if (state != (word >> 8)) {
        CLocatorDoc::CollectionChange change(*doc);
        site->m_Words[1] = static_cast<uint16_t>((state << 8) | (word & 0xFF));
        RedrawMapView();
    }
    return 0;
}

LRESULT CMainFrame::OnAlarmActivated(WPARAM wParam, LPARAM) {
    if (!IsPoint(wParam)) {
        return 0;
    }
    // The map view's alarm display fills this in (the busy login button frees the frame).
    CLogEntry("Alarm activated, point", static_cast<unsigned>(wParam));
    return 0;
}

LRESULT CMainFrame::OnPortState(WPARAM wParam, LPARAM) {
    // The link has logged the change; a port that keeps failing is told to the operator as a
    // dead port is. Commands stay queued meanwhile.
    if (wParam == 0) {
        AfxMessageBox(kPortWarning);
    }
    return 0;
}
