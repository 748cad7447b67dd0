/*
 * Runs the console's map window: it sets the view up and tears it down, keeps the selected site,
 * repaints sites and writes the status bar texts. Changes of the document come in through
 * OnUpdate, whose hint decides between dropping pointers, repainting one site and loading the
 * picture anew. Sites lie in logical coordinates, so they pass through DeviceRect on the way to
 * the window, and mouse points through LogicalPoint on the way back. The view only borrows its
 * site pointers, so it has to hear of a site's end while the site still exists. Counters shared
 * with the blink thread are kept here too.
 */
#include "console/mapview/CLocatorView.h"

#include "console/dialogs/recorders/CRecorderLinkDlg.h"

#include "console/app/CMor3App.h"
#include "console/dialogs/sites/DomeCommandPacer.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CAuxSite.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/DC.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/Menu.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"

#include <cstdlib>

// The static is made on the first call, and the language makes that first call sound from
// whichever thread it comes.
std::atomic<int>& ViewTickCount() {
    // One for the process: the count goes on when the map view is made again.
    static std::atomic<int> value{0};
    return value;
}

std::atomic<int>& NoOfAckedAlarms() {
    // One for the process (AlarmCounters.h).
    static std::atomic<int> value{0};
    return value;
}

std::atomic<int>& NoOfShuntedAlarms() {
    // One for the process (AlarmCounters.h).
    static std::atomic<int> value{0};
    return value;
}

namespace {

constexpr uint16_t kMultiplexerIcon = 104;
constexpr uint16_t kUniversalMultiplexerIcon = 105;
constexpr uint16_t kVcrIcon = 80;

// The monitor letter of a multiplexer's m_Word3.
const char* MonitorLetter(uint16_t word3) {
    // The letters lie 64 apart: 128 is two steps from 0 and gives "C". A value between the steps
    // or above 448 gives an empty text, and the status line then ends after "Monitor".
    switch (word3) {
    case 0:
        return "A";
    case 64:
        return "B";
    case 128:
        return "C";
    case 192:
        return "D";
    case 256:
        return "E";
    case 320:
        return "F";
    case 384:
        return "G";
    case 448:
        return "H";
    default:
        return "";
    }
}

} // namespace

// The handlers are registered while there is no window yet, so the first messages to reach the
// window already find them.
CLocatorView::CLocatorView() {
    MapMessage(WM_REDRAW_MAP_SITES, &CLocatorView::OnRedrawMapSites);
    MapMessage(WM_BLINK_CYCLE, &CLocatorView::OnBlinkCycle);
    MapUpdateUI(ID_INDICATOR_TIME, &CLocatorView::OnUpdateTime);
    MapUpdateUI(ID_INDICATOR_USER, &CLocatorView::OnUpdateUser);
    // The framework's printing of the view: the report it shows, on paper or previewed.
    MapCommand(ID_FILE_PRINT, &CView::OnFilePrint);
    MapCommand(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview);
    MapUpdateUI(ID_FILE_PRINT, &CLocatorView::OnUpdateFilePrint);
    MapArmingCommands();
    MapDeviceCommands();
    MapProgrammingCommands();
    MapMacroCommands();
    MapRecorderCommands();
    // No alarm holds the map while no view shows one.
    if (CMor3App* app = GetMor3App()) {
        app->AlarmStates().ReleaseMapAlarm();
    }
}

CLocatorView::~CLocatorView() {
    // The blink thread ends at its wait: it is stopped by its event and joined, never left
    // running on a view that is gone.
    StopBlinkThread();
}

// Null without a document or with one of another type, so the callers test the result before using
// it.
CLocatorDoc* CLocatorView::GetDocument() const {
    return dynamic_cast<CLocatorDoc*>(CScrollView::GetDocument());
}

BOOL CLocatorView::PreCreateWindow(CREATESTRUCT& cs) {
    m_strWndClass =
        AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, nullptr, kBackgroundColour);
    // The structure holds only a pointer to the class name, so the name is kept in a member that
    // outlives this call. CS_DBLCLKS in the class is what lets the window receive double clicks.
    cs.lpszClass = m_strWndClass;
    cs.style |= WS_CHILD | WS_MAXIMIZE;
    return CScrollView::PreCreateWindow(cs);
}

int CLocatorView::OnCreate(CREATESTRUCT* lpCreateStruct) {
    if (CScrollView::OnCreate(lpCreateStruct) == -1) {
        // Returning -1 makes the creation of the window fail, so the application is told of an
        // active view only after the base class has succeeded.
        return -1;
    }
    if (CMor3App* app = GetMor3App()) {
        app->NoteViewActive(true);
    }
    return 0;
}

void CLocatorView::OnDestroy() {
    if (CMor3App* app = GetMor3App()) {
        app->NoteViewActive(false);
    }
    // The thread is stopped while the window still exists. The destructor stops it again, so
    // StopBlinkThread has to bear a second call.
    StopBlinkThread();
    ConnectSiteBar(false);
    DestroyRecorderWindows();
    CScrollView::OnDestroy();
}

void CLocatorView::OnInitialUpdate() {
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->ShowWindow(SW_SHOWMAXIMIZED);
    }
    GetClientRect(&m_rcClient);
    // Laid out for one screen: it never scrolls.
    SetScrollSizes(MM_TEXT, CSize(m_rcClient.Width() - 1, m_rcClient.Height() - 1));
    // From here on m_rcClient holds screen coordinates, no longer client ones.
    ClientToScreen(&m_rcClient);
    ConnectSiteBar(true);
    if (CMor3App* app = GetMor3App()) {
        m_bAlarmDiag = app->Settings().Get(Profile::AlarmDiag);
    }
    CScrollView::OnInitialUpdate();
}

void CLocatorView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    if (bActivate) {
        ShowWindow(SW_SHOWMAXIMIZED);
        if (CFrameWnd* frame = GetParentFrame()) {
            frame->ShowWindow(SW_SHOWMAXIMIZED);
        }
    }
    CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

int CLocatorView::OnMouseActivate(CWnd*, UINT, UINT) {
    // The click that activates the window is also passed on as a mouse message, so it still acts
    // on the map.
    return MA_ACTIVATE;
}

void CLocatorView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    // The two hints about things going away are dealt with first, before pHint is taken for a site
    // to repaint: all that is wanted then is to let go of pointers.
    if (lHint == CLocatorDoc::kContentsGoingHint) {
        DropSitePointers();
        return;
    }
    if (lHint == CLocatorDoc::kSiteGoingHint) {
        DropSitePointer(pHint);
        return;
    }
    auto* site = dynamic_cast<CSite*>(pHint);
    if (!site) {
        RebindRecorderWindows();
        // A new map, or a map drawn anew: what blinked belongs to the old picture.
        {
            // The lock covers only the clearing of the list and is released before the picture is
            // loaded, so a thread waiting for it is not held up by the load.
            std::lock_guard guard(m_blinkLock);
            m_Blinking.clear();
        }
        LoadMapPicture();
        Invalidate(TRUE);
        return;
    }
    if (lHint == 1) {
        Deselect();
    }
    // Hint 1 comes through here too, after the deselection. With a site, hints 0 to 3 repaint only
    // its rectangle; any other value repaints the whole view.
    if (lHint >= 0 && lHint <= 3) {
        const CRect rect = DeviceRect(site);
        InvalidateRect(&rect, TRUE);
        return;
    }
    Invalidate(TRUE);
}

void CLocatorView::DropSitePointers() {
    // The recorder windows stay open across a new reading of the sites (a login): they let go
    // of their recorder until it is read again.
    for (const auto& window : m_RecorderWnds) {
        window->ForgetRecorder();
    }
    // Cleared without Deselect, which would read the site for its rectangle; the whole view is
    // repainted below instead.
    m_pSelectedSite = nullptr;
    m_pRightClickedCamera = nullptr;
    {
        std::lock_guard guard(m_blinkLock);
        m_Blinking.clear();
    }
    // Without a window there is nothing to repaint, but the pointers above still have to go.
    if (m_hWnd) {
        Invalidate(TRUE);
    }
}

// Call this while the site still exists: Deselect asks it for its bounding rectangle. Sites are
// matched by address, so one the view does not hold changes nothing.
void CLocatorView::DropSitePointer(const CObject* site) {
    if (site == nullptr) {
        return;
    }
    if (m_pSelectedSite == site) {
        Deselect();
    }
    if (m_pRightClickedCamera == site) {
        m_pRightClickedCamera = nullptr;
    }
}

void CLocatorView::DropSelection() {
    Deselect();
    m_pRightClickedCamera = nullptr;
}

CRect CLocatorView::DeviceRect(const CSite* site) {
    CRect rect = site->GetBoundingRect();
    CClientDC dc(this);
    // Sets the view's mapping on the device context; without it LPtoDP would convert with the
    // defaults of a fresh context.
    OnPrepareDC(&dc);
    dc.LPtoDP(&rect);
    return rect;
}

std::string CLocatorView::CurrentMapName() const {
    const CLocatorDoc* doc = GetDocument();
    return doc && doc->m_pCurrentMap ? doc->m_pCurrentMap->m_String2 : std::string();
}

bool CLocatorView::OnCurrentMap(const CSite* site) const {
    const CLocatorDoc* doc = GetDocument();
    // Matched by the map's name, whereas Select looks for the site itself in the map's list.
    return site && doc && doc->m_pCurrentMap && site->m_String2 == doc->m_pCurrentMap->m_String2;
}

void CLocatorView::InvalidateSite(const CSite* site, int alarm) {
    if (!OnCurrentMap(site)) {
        return;
    }
    const CRect rect = DeviceRect(site);
    // FALSE leaves the background unerased, so the icon is drawn over the picture already there.
    InvalidateRect(&rect, FALSE);
    CMor3App* app = GetMor3App();
    if (app && alarm == 1) {
        MoveVideoOutOfTheWay(*app, *site);
    }
    // On the master the paint is done at once; elsewhere it waits until the message queue gets to
    // it.
    if (app && app->Role().Role() == ConsoleRole::Master) {
        UpdateWindow();
    }
}

void CLocatorView::MoveVideoOutOfTheWay(CMor3App& app, const CSite& site) {
    const CaptureBackEnd backEnd = app.Capture().BackEnd();
    if ((backEnd != CaptureBackEnd::DirectShow && backEnd != CaptureBackEnd::FlashPoint128) ||
        app.VideoMode() != DisplayMode::ThirdVideo ||
        app.Settings().Get(Profile::MoveVideoOnAlarm) == 0 || !app.MainFrame()) {
        return;
    }
    CVideoScreen& video = app.MainFrame()->m_wndVideo;
    if (!video.m_hWnd) {
        return;
    }
    // In screen coordinates, because GetWindowRect gives the video window's place on the screen.
    const CPoint at = ScreenPoint(site.m_Location);
    // Two corners at most: the next one may still cover the site.
    for (int move = 0; move < 2; ++move) {
        // Read anew on each turn, since MoveToNextCorner has changed it. If the first corner also
        // covers the site, the second move is made and its result is not checked.
        CRect window;
        video.GetWindowRect(&window);
        if (!window.PtInRect(at)) {
            return;
        }
        video.MoveToNextCorner();
    }
}

void CLocatorView::Select(CSite* site) {
    if (m_pSelectedSite == site) {
        return;
    }
    CLocatorDoc* doc = GetDocument();
    // Only a site the operator sees is selected: the commands on the selection would act on a
    // site of another map, unseen. The monitor screen shows sites of no map.
    const CMor3App* app = GetMor3App();
    const bool monitorPlan = app && app->InMonitorPlanMode() != 0;
    // A null site skips this test, so Select(nullptr) simply clears the selection. On a map the
    // site must be in the current map's own list.
    if (site && !monitorPlan &&
        !(doc && doc->m_pCurrentMap &&
          doc->m_pCurrentMap->m_SiteList.Find(site) != doc->m_pCurrentMap->m_SiteList.end())) {
        return;
    }
    // Comes after the refusals above, so a site that is turned down leaves the old selection
    // standing.
    Deselect();
    if (site && doc && (site->m_Byte == 5 || site->m_Byte == 9)) {
        MakeCurrentCamera(site);
        // The empty text makes SetStatusText ask the document for the current site's caption, so
        // the camera has to be made current first.
        SetStatusText("");
    } else if (auto* aux = dynamic_cast<CAuxSite*>(site); aux && doc) {
        doc->m_pCurrentAuxSite = aux;
        // Held video keeps its camera.
        if (doc->m_nVideoHold == 0) {
            doc->m_pLiveCamera = nullptr;
        }
        // When no command can be made for the address, value_or keeps the command as it was.
        m_AuxCommand =
            mor::devices::SetCommandAddress(aux->m_Word2, m_AuxCommand).value_or(m_AuxCommand);
        // Points into the aux site itself and is good only as long as that site lives; a site
        // without buttons gives null, not an empty list.
        doc->m_pCurrentButtons = aux->m_Buttons.IsEmpty() ? nullptr : &aux->m_Buttons;
    }
    m_pSelectedSite = site;
    if (site) {
        const CRect rect = DeviceRect(site);
        InvalidateRect(&rect, TRUE);
    }
}

// Only the selection goes: the document's current camera, aux site and buttons stay as Select left
// them.
void CLocatorView::Deselect() {
    CSite* old = m_pSelectedSite;
    m_pSelectedSite = nullptr;
    if (old) {
        const CRect rect = DeviceRect(old);
        InvalidateRect(&rect, TRUE);
    }
}

LRESULT CLocatorView::OnRedrawMapSites(WPARAM, LPARAM) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (app && doc && !app->LastMap().empty()) {
        // LastMap is a name looked up among the plans; when no plan has it, nothing is redrawn,
        // yet the pause below still ends.
        if (auto* plan = dynamic_cast<CPlan*>(doc->m_Plans.Get(app->LastMap()))) {
            for (CObject* object : plan->m_SiteList) {
                if (auto* site = dynamic_cast<CSite*>(object)) {
                    const CRect rect = DeviceRect(site);
                    InvalidateRect(&rect, FALSE);
                }
            }
        }
    }
    // BlinkCycle asks for this redraw when the pause stands at 1; zero ends the pause whether or
    // not its own countdown got there.
    BlinkPauseCount().store(0);
    return 0;
}

// ---- status texts ----

void CLocatorView::SetStatusText(const std::string& text) {
    CMor3App* app = GetMor3App();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    if (!frame) {
        return;
    }
    if (!text.empty()) {
        frame->SetStatusText(text);
        return;
    }
    // An empty text stands for the current site. A caption such as "Cam. 3" becomes "Current Cam.
    // 3", while one containing "No Current" is shown as it is.
    const CLocatorDoc* doc = GetDocument();
    const std::string caption = doc ? doc->GetCurrentSiteCaption() : std::string("No Current Site");
    frame->SetStatusText(caption.find("No Current") == std::string::npos ? "Current " + caption
                                                                         : caption);
}

std::string CLocatorView::SiteStatusText(const CSite* site) {
    // No site gives an empty text, which SetStatusText turns into the current site's caption. That
    // is how the bar goes back to it when the mouse leaves a site.
    if (!site) {
        return {};
    }
    // The number carries its own trailing space, so the texts below that add one more show two, as
    // in "Multiplexer 2  Monitor B" for m_Word2 2 and m_Word3 64.
    const std::string number = mor::Format("%u ", site->m_Word2);
    switch (site->m_Byte) {
    case 1:
        if (site->m_Word1 == kMultiplexerIcon || site->m_Word1 == kUniversalMultiplexerIcon) {
            return "Multiplexer " + number + " Monitor " + MonitorLetter(site->m_Word3);
        }
        return "Monitor " + number;
    case 2:
        return "Vorn " + site->m_String4;
    case 3:
        return "Switch Map To " + site->m_String3;
    case 4:
        if (site->m_Word1 == kVcrIcon) {
            // Recorders are stored from 0 and shown from 1: m_Word2 0 reads "VCR # 1".
            return "VCR # " + mor::Format("%u", site->m_Word2 + 1u);
        }
        return "Target: " + std::string(" Cam. ") + number + " Preset " +
               mor::Format("%u", site->m_Word3);
    case 5:
    case 9:
        return "Cam. " + number + site->m_String3;
    case 12:
        return "Site " + number + site->m_String3;
    case 14:
        // Only the instructions up to their first carriage return fit the one-line pane; text
        // without one is shown whole.
        return "Alarm " + number + site->m_String3.substr(0, site->m_String3.find('\r'));
    default:
        return number;
    }
}

void CLocatorView::BuildSiteStatusText() {
    // Remembers where the text was built, so that RefreshStatusText can tell how far the mouse has
    // gone since.
    m_ptLastButtonDown = m_ptLastMouse;
    CMor3App* app = GetMor3App();
    const CLocatorDoc* doc = GetDocument();
    const CSite* site = nullptr;
    // Before a login no site is looked up, so the bar names none under the mouse.
    if (doc && app && app->LoginFlag()) {
        site = doc->FindSiteAt(m_ptLastMouse, app->InMonitorPlanMode() != 0);
    }
    SetStatusText(SiteStatusText(site));
}

// The way back from DeviceRect. DPtoLP is given a rectangle of one pixel, and its top left corner
// is the converted point.
CPoint CLocatorView::LogicalPoint(CPoint point) {
    CClientDC dc(this);
    OnPrepareDC(&dc);
    CRect at(point, CSize(1, 1));
    dc.DPtoLP(&at);
    return at.TopLeft();
}

void CLocatorView::RefreshStatusText() {
    // BuildSiteStatusText keeps the point of its text in m_ptLastButtonDown.
    constexpr int kMovePixels = 5;
    // Either axis is enough: from (100, 100) a move to (105, 105) builds nothing, one to (106,
    // 100) does. This catches the moves that EditingMouseMove took in programming mode, which
    // change m_ptLastMouse without building a text.
    if (std::abs(m_ptLastMouse.x - m_ptLastButtonDown.x) > kMovePixels ||
        std::abs(m_ptLastMouse.y - m_ptLastButtonDown.y) > kMovePixels) {
        BuildSiteStatusText();
    }
}

void CLocatorView::OnMouseMove(UINT nFlags, CPoint point) {
    // Stored before the editing branch, so the position is up to date even when the move ends
    // there. EditingMouseMove itself gets the point in window coordinates.
    m_ptLastMouse = LogicalPoint(point);
    CMor3App* app = GetMor3App();
    if (app && app->InProgrammingMode() != 0 && EditingMouseMove(nFlags, point)) {
        return;
    }
    // The idle pass builds the text when the mouse has moved; until it does, the move does.
    BuildSiteStatusText();
    CScrollView::OnMouseMove(nFlags, point);
}

void CLocatorView::OnUpdateTime(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    pCmdUI->SetText(mor::FormatTime("%H:%M:%S, %m/%d/%Y", mor::win::CurrentClock().LocalTime()));
    CMor3App* app = GetMor3App();
    // "Ready" is the framework's idle text; as soon as it turns up in the first pane, the current
    // site's caption takes its place.
    if (app && app->MainFrame() && app->MainFrame()->m_wndStatusBar.GetPaneText(0) == "Ready") {
        SetStatusText("");
    }
}

void CLocatorView::OnUpdateUser(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    const CLocatorDoc* doc = GetDocument();
    pCmdUI->SetText(doc ? doc->m_strUserName : std::string());
}

void CLocatorView::OnUpdateFilePrint(CCmdUI* pCmdUI) {
    // Only the system-information report is printed.
    const CLocatorDoc* doc = GetDocument();
    pCmdUI->Enable(doc && doc->m_nReportState != 0 ? TRUE : FALSE);
}
