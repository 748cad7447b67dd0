// The display modes (the map; full-screen video or a still; the map with a third-screen live
// window) and the application's own video and serial commands: "Full Screen ", "Video Off",
// "1/3 Screen", "Freeze/Unfreeze  Video" and "Reinitialize Serial Comm.".

#include "console/app/CMor3App.h"

#include "console/capture/KorStillCap.h"
#include "console/devices/CPresetPanel.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SendQueue.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CLocatorView.h"
#include "console/mapview/CShowCapture.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/Prompts.h"

#include <algorithm>

namespace {

constexpr int kCardVideoSource = 2;

// Null until the frame exists and its video window has been created. Callers rely on this: after a
// non-null result they use m_pMainFrame without a check of its own.
CWnd* VideoWindow(const CMor3App& app) {
    CMainFrame* frame = app.MainFrame();
    return frame && frame->m_wndVideo.m_hWnd ? &frame->m_wndVideo : nullptr;
}

} // namespace

void CMor3App::MapVideoCommands() {
    MapCommand(kFullScreenCommand, &CMor3App::OnFullScreen);
    MapCommandFn(kVideoOffCommand, CN_COMMAND, [this] {
        if (VideoCommandsAllowed()) {
            OnVideoOff();
        }
    });
    MapCommandFn(kThirdScreenCommand, CN_COMMAND, [this] {
        if (VideoCommandsAllowed()) {
            ShowThirdVideo();
        }
    });
    // The range takes in each command id from the first to the last, so a new id placed between
    // them is enabled by the video rule too.
    MapUpdateUIRange(kFullScreenCommand, kThirdScreenCommand, &CMor3App::OnUpdateVideoCommand);
    MapCommand(kReinitializeSerialCommand, &CMor3App::OnReinitializeSerial);
    MapCommand(kFreezeCommand, &CMor3App::OnFreeze);
    MapUpdateUI(kFreezeCommand, &CMor3App::OnUpdateFreeze);
    MapCommand(kBrightnessCommand, &CMor3App::OnBrightness);
    MapUpdateUI(kBrightnessCommand, &CMor3App::OnUpdateBrightness);
}

// Works out the rectangle relative to the frame's m_ptOrigin, which callers add with OffsetRect
// before they move the window. x and y matter for the small window alone; the two full kinds start
// at the left edge and ignore them.
CRect CMor3App::GetVideoWindowRect(int x, int y, int kind) const {
    const bool directShow = Capture().BackEnd() == CaptureBackEnd::DirectShow;
    const int screenHeight = m_pMainFrame ? m_pMainFrame->m_nScreenHeight : 600;
    const int top = !directShow && screenHeight == 480 ? 39 : 78;
    if (kind != VideoRect::Full && kind != VideoRect::FullBelowToolBar) {
        return directShow ? CRect(x, y, x + 328, y + 266) : CRect(x, y, x + 320, y + 241);
    }
    // Full-screen video and stills stop where the status bar starts, so that its prompts and
    // clock stay in sight.
    int bottom = 582;
    if (CWnd* video = VideoWindow(*this); video && video->GetParent() &&
                                          m_pMainFrame->m_wndStatusBar.m_hWnd &&
                                          m_pMainFrame->m_wndStatusBar.IsWindowVisible()) {
        CRect bar;
        m_pMainFrame->m_wndStatusBar.GetWindowRect(&bar);
        video->GetParent()->ScreenToClient(&bar);
        // The bar's screen position is first converted to the video parent's client area, then
        // made relative to the origin. With the origin at 0, a bar at 560 gives a bottom of 560,
        // while one at 600 leaves 582.
        bottom = std::min(bottom, bar.top - m_pMainFrame->m_ptOrigin.y);
    }
    if (kind == VideoRect::Full) {
        return CRect(0, top, 641, bottom);
    }
    // The corners of the small window lie in the area the site-type tool bar leaves: below it,
    // as it stands below the top bar.
    int areaTop = top;
    if (CWnd* video = VideoWindow(*this);
        video && video->GetParent() && m_bSiteToolBarShown && m_pMainFrame->m_wndSiteBar.m_hWnd) {
        CRect bar;
        m_pMainFrame->m_wndSiteBar.GetWindowRect(&bar);
        video->GetParent()->ScreenToClient(&bar);
        // The lower of the two edges wins, so a site bar that ends above the top bar's edge cannot
        // pull the area up under the top bar.
        areaTop = std::max(top, static_cast<int>(bar.bottom - m_pMainFrame->m_ptOrigin.y));
    }
    return CRect(0, areaTop, 641, std::min(bottom, m_bSiteToolBarShown ? 550 : 582));
}

// Brings the site-type tool bar in line with the display mode and records the outcome in
// m_bSiteToolBarShown, which GetVideoWindowRect reads. Mode 1 hides the bar even while
// programming. Without a bar window the flag is cleared, so no layout leaves room for it.
void CMor3App::ApplyModeToBars(int mode, int programming) {
    if (!m_pMainFrame || !m_pMainFrame->m_wndSiteBar.m_hWnd) {
        m_bSiteToolBarShown = false;
        return;
    }
    CSiteToolBar& bar = m_pMainFrame->m_wndSiteBar;
    const bool show = mode != 1 && programming != 0;
    if (show) {
        // Filled before the bar appears, and again on each call that shows it, because the list
        // depends on whether the monitor plan is being edited.
        bar.FillTypeList(m_bMonitorPlanMode.load() != 0);
    }
    // The frame is asked only when the visibility really changes, which spares it a new layout on
    // each mode switch.
    if (bar.IsVisible() != show) {
        m_pMainFrame->ShowControlBar(&bar, show ? TRUE : FALSE, FALSE);
    }
    m_bSiteToolBarShown = show;
}

// Has no effect in monitor plan mode. Otherwise the mode and the bars change first, even when
// there is no video window to place.
void CMor3App::ShowThirdVideo() {
    if (m_bMonitorPlanMode.load() != 0) {
        return;
    }
    m_nVideoMode = DisplayMode::ThirdVideo;
    ApplyModeToBars(DisplayMode::ThirdVideo, m_bProgramMode.load());
    CWnd* video = VideoWindow(*this);
    if (!video) {
        return;
    }
    const int screenHeight = m_pMainFrame->m_nScreenHeight;
    CPoint corner(350, 79);
    CLocatorDoc* doc = GetLocatorDoc();
    if (doc && doc->m_pCurrentMap) {
        corner = doc->m_pCurrentMap->m_Location;
        // A y of 0 in the map's stored corner counts as not set and is replaced by a position
        // below the top bar: 39 on a 480-line screen, 79 on others. The stored x is kept.
        if (corner.y == 0) {
            corner.y = screenHeight == 480 ? 39 : 79;
        }
    }
    CRect rect = GetVideoWindowRect(corner.x, corner.y, VideoRect::Third);
    rect.OffsetRect(m_pMainFrame->m_ptOrigin.x, m_pMainFrame->m_ptOrigin.y);
    video->MoveWindow(rect);
    // Live video is restarted only if a capture device is there and the picture is frozen; a
    // running picture is just moved.
    if (m_nCaptureKind != CaptureKind::None && !m_bVideoLive) {
        Capture().VideoLive(1, kCardVideoSource);
        m_bVideoLive = true;
        video->Invalidate();
    }
    video->ShowWindow(SW_SHOW);
    // The focus goes back to the map, so that keys keep working there after the video window has
    // been shown.
    if (m_pMapFrame && m_pMapFrame->m_hWnd) {
        m_pMapFrame->SetFocus();
    }
}

void CMor3App::SetVideoCaption(const std::string& text) {
    ShowThirdVideo();
    if (CWnd* video = VideoWindow(*this)) {
        video->SetWindowText(text);
    }
}

// Full-screen video is not switched off here but shrunk to the third-screen window, since only
// ThirdVideo counts as on. Without a live camera nothing changes.
void CMor3App::ToggleVideo() {
    if (m_nVideoMode == DisplayMode::ThirdVideo) {
        OnVideoOff();
        return;
    }
    CLocatorDoc* doc = GetLocatorDoc();
    if (doc && doc->m_pLiveCamera) {
        SetVideoCaption(doc->GetCurrentSiteCaption());
    }
}

// Returns before touching the mode if there is no map frame, so the video is not hidden with
// nothing to take its place.
void CMor3App::ShowMapWindow() {
    if (!m_pMapFrame || !m_pMapFrame->m_hWnd) {
        return;
    }
    m_nVideoMode = DisplayMode::Map;
    if (CWnd* video = VideoWindow(*this)) {
        video->ShowWindow(SW_HIDE);
    }
    ApplyModeToBars(DisplayMode::Map, m_bProgramMode.load());
    m_pMapFrame->ShowWindow(SW_SHOW);
}

// Shows the video window full size, with live video for a still of 0 and otherwise the stored
// picture whose file name is passed as the text. The mode and the bars change even if there is no
// video window.
void CMor3App::ShowFullVideo(const std::string& text, int still) {
    m_nVideoMode = DisplayMode::FullVideo;
    ApplyModeToBars(DisplayMode::FullVideo, m_bProgramMode.load());
    CWnd* video = VideoWindow(*this);
    if (!video) {
        return;
    }
    m_pMainFrame->ShowDialogBar();
    CRect rect = GetVideoWindowRect(0, 0, VideoRect::Full);
    video->SetWindowText(text);
    rect.OffsetRect(m_pMainFrame->m_ptOrigin.x, m_pMainFrame->m_ptOrigin.y);
    // The window paints the still its caption names, in place of live video; the document
    // keeps it for its capture view.
    m_bShowCaptureFile = still;
    // Set before the Invalidate below, so that the repaint already picks the right source. The
    // application's copy and the window's must agree.
    m_pMainFrame->m_wndVideo.m_bShowCaptureFile = still;
    if (CLocatorDoc* doc = GetLocatorDoc()) {
        doc->m_nDisplayKind = still ? CShowCapture::kStoredStill : 0;
        // Going back to live video empties the name, so the document does not hold on to the
        // previous still.
        doc->m_strCaptureFile = still ? text : std::string();
    }
    video->MoveWindow(rect);
    video->ShowWindow(SW_SHOW);
    video->Invalidate();
    if (text.find("Video Map") != std::string::npos) {
        video->SetFocus();
    }
}

// The point is relative to the frame's m_ptOrigin. The size is taken from the window as it stands,
// so either size of video window can be moved.
void CMor3App::MoveVideoWindowTo(CPoint point) {
    CWnd* video = VideoWindow(*this);
    if (!video) {
        return;
    }
    CRect now;
    video->GetWindowRect(&now);
    CRect rect(point, now.Size());
    rect.OffsetRect(m_pMainFrame->m_ptOrigin.x, m_pMainFrame->m_ptOrigin.y);
    video->MoveWindow(rect);
}

// Lighter than ShowMapWindow: the mode returns to Map, but the tool bars and the map frame are
// left as they are.
void CMor3App::HideVideoWindow() {
    if (CWnd* video = VideoWindow(*this)) {
        ShowVideoWindow(*video, m_pCaptureObject.get(), SW_HIDE);
    }
    m_nVideoMode = DisplayMode::Map;
}

void CMor3App::FocusVideoWindow() {
    if (CWnd* video = VideoWindow(*this)) {
        video->EnableWindow(TRUE);
        video->SetFocus();
    }
}

// Showing the panel also enables the video window; hiding it does not disable the window again.
// This only records the state, and the caller shows or hides the panel's own window.
void CMor3App::ShowPresetPanel(int show) {
    m_bPresetPanelShown = show;
    if (CWnd* video = VideoWindow(*this); video && show) {
        video->EnableWindow(TRUE);
    }
    // The buttons the panel holds follow now, not at the blink thread's next look.
    UpdateTopBarButtons();
}

// Returns 0 before anything has changed if the view, the document or the panel is missing, and 1
// once the panel is up.
int CMor3App::CallUpDome(CPTZCmraSite& dome, uint16_t number, uint8_t mode, int single, int preset,
                         const std::string& text) {
    CLocatorView* view = MapView();
    CLocatorDoc* doc = GetLocatorDoc();
    if (!view || !doc || !m_pPresetPanel) {
        return 0;
    }
    view->CallUpDomeSite(&dome, number);
    ShowFullVideo(single ? doc->GetCurrentSiteCaption() : text, 0);
    // The panel gets the preset only when single is exactly 1 and the mode is not kAreas;
    // otherwise it gets -1. m_nSinglePreset still keeps the number passed in.
    CPresetPanel& panel = *m_pPresetPanel;
    panel.CallUp(number, mode, dome.m_WordArray,
                 single == 1 && mode != CPresetPanel::kAreas ? preset : -1);
    panel.m_bSinglePreset = single;
    panel.m_nSinglePreset = preset;
    panel.m_bCloseVideoOnExit = 1;
    ShowPresetPanel(TRUE);
    panel.ShowWindow(SW_SHOW);
    return 1;
}

// One rule for the menu state and for the commands themselves. For example, after CallUpDome has
// opened the preset panel, the full, third and off commands stay disabled until ShowPresetPanel is
// called with 0.
bool CMor3App::VideoCommandsAllowed() const {
    CLocatorDoc* doc = GetLocatorDoc();
    const bool monitorBar = m_pMainFrame && m_pMainFrame->m_wndMonitorBar.m_hWnd &&
                            m_pMainFrame->m_wndMonitorBar.IsVisible();
    return doc && m_bMonitorPlanMode.load() == 0 && !doc->ReportShown() && doc->m_pLiveCamera &&
           !monitorBar && m_bPresetPanelShown == 0;
}

void CMor3App::OnUpdateVideoCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(VideoCommandsAllowed() ? TRUE : FALSE);
}

void CMor3App::OnFullScreen() {
    // Asked again here: the menu may have been drawn before the camera or the screen changed.
    if (!VideoCommandsAllowed()) {
        return;
    }
    CLocatorDoc* doc = GetLocatorDoc();
    ShowFullVideo(doc ? doc->GetCurrentSiteCaption() : std::string(), 0);
}

// Monitor plan mode ends even when there is no current map. The list is pointed at the map's own
// sites before UpdateAllViews, so the views are notified with the new list in place.
void CMor3App::OnVideoOff() {
    m_bMonitorPlanMode.store(0);
    CLocatorDoc* doc = GetLocatorDoc();
    if (!doc || !doc->m_pCurrentMap) {
        return;
    }
    doc->m_pCurrentList = &doc->m_pCurrentMap->m_SiteList;
    doc->UpdateAllViews(nullptr);
    ShowMapWindow();
}

void CMor3App::OnReinitializeSerial() {
    // The order of the tests matters: a link that is still running is never reopened, and the
    // command is queued only after the port has opened.
    if (m_pSerialLink && !m_pSerialLink->IsRunning() && OpenSerialLink()) {
        // What the unit reported while its port was away never arrived: it reports every
        // input anew, as after the start-up login.
        mor::devices::QueueInitialStateCommand();
    }
}

// Unfreezing happens at once, while freezing asks first because the operator loses the live
// picture.
void CMor3App::OnFreeze() {
    if (m_nCaptureKind == CaptureKind::None) {
        return;
    }
    if (!m_bVideoLive) {
        Capture().VideoLive(1, kCardVideoSource);
        m_bVideoLive = true;
        return;
    }
    if (AfxMessageBox("Do you really want to freeze the video?", MB_YESNO) != IDNO) {
        Capture().VideoLive(0, kCardVideoSource);
        m_bVideoLive = false;
    }
}

void CMor3App::OnUpdateFreeze(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_nCaptureKind != CaptureKind::None);
}
