// The map view's mouse in programming mode: an icon carried from the site-type tool bar and
// dropped on the map (or refused), an icon dragged to a new place, a click on an icon, the
// double click whose button up opens the "Dbl" menu, and guard mode from the tool bar's last
// button. The document places and moves; the view decides where and tells the operator why not.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/capture/KorStillCap.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/MapViewResources.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CSite.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/Cursor.h"
#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Prompts.h"

#include <cstdlib>

namespace {

constexpr int kIcon = MapIcon::kSize;
// A press becomes a drag once the pointer is this far from it in x or y.
constexpr int kDragThreshold = 5;
// The part of the client area an icon may be dropped in: not the last pixels at the right, nor
// the strip at the bottom.
constexpr int kDropRightMargin = 20;
constexpr int kDropBottomMargin = 95;
constexpr int kGuardButton = 10;
constexpr int kAuxButton = 9;
constexpr int kMonitorPlanCodeBase = 96;
constexpr int kCodesPerType = 12;
constexpr uint16_t kLeaveMonitorScreenIcon = CMonitorSite::kLeaveMonitorScreenIconCode;
constexpr const char* kOverlapRefused = "Move Rejected To Avoid Overlap\nof Existing Site.";
constexpr const char* kOutsideRefused = "Please, Place Icon Inside Of NonScrolled Map Area";
constexpr UINT kKeysAndButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL;

// The video window goes while an icon is carried or dragged over the map, with the capture
// object's live preview where there is one.
void HideVideo(CMor3App& app) {
    app.SetVideoMode(DisplayMode::Map);
    if (app.MainFrame() && app.MainFrame()->m_wndVideo.m_hWnd) {
        ShowVideoWindow(app.MainFrame()->m_wndVideo, app.CaptureObject(), SW_HIDE);
    }
}

} // namespace

void CLocatorView::ConnectSiteBar(bool connect) {
    CMor3App* app = GetMor3App();
    if (!app || !app->MainFrame()) {
        return;
    }
    CSiteToolBar& bar = app->MainFrame()->m_wndSiteBar;
    if (connect) {
        bar.m_placementHook = [this](int ordinal, UINT cursor) { StartPlacement(ordinal, cursor); };
    } else {
        bar.m_placementHook = nullptr;
    }
}

// ---- helpers ----

CPoint CLocatorView::ScreenPoint(CPoint logical) {
    CClientDC dc(this);
    OnPrepareDC(&dc);
    CRect at(logical, CSize(1, 1));
    dc.LPtoDP(&at);
    CPoint screen = at.TopLeft();
    ClientToScreen(&screen);
    return screen;
}

bool CLocatorView::IconFitsClient(CPoint logical) {
    CClientDC dc(this);
    OnPrepareDC(&dc);
    CRect icon(logical, CSize(kIcon, kIcon));
    dc.LPtoDP(&icon);
    CRect client;
    GetClientRect(&client);
    return client.left <= icon.left && client.top <= icon.top && icon.right <= client.right &&
           icon.bottom <= client.bottom;
}

CRect CLocatorView::DropClip() {
    CRect clip;
    GetClientRect(&clip);
    clip.right -= kIcon;
    clip.bottom -= kIcon;
    ClientToScreen(&clip);
    return clip;
}

void CLocatorView::ReleaseDrag() {
    SetCursor(nullptr);
    ClipCursor(nullptr);
}

// ---- placing ----

void CLocatorView::StartPlacement(int ordinal, UINT cursor) {
    CMor3App* app = GetMor3App();
    if (!app || app->InProgrammingMode() == 0 || ordinal <= 0) {
        return;
    }
    SetCapture();
    m_bPlacing = 1;
    m_bMoveTracking = 1;
    if (cursor != 0) {
        if (HCURSOR picture = app->LoadCursor(cursor)) {
            SetCursor(picture);
        }
        const CRect clip = DropClip();
        ClipCursor(&clip);
    }
}

int CLocatorView::DropNewIcon(CPoint point) {
    ReleaseCapture();
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc || !app->MainFrame()) {
        return 0;
    }
    CSiteToolBar& bar = app->MainFrame()->m_wndSiteBar;
    const int button = bar.m_nPressedButton;
    if (button == 0) {
        return 0;
    }
    bar.m_nPressedButton = 0;
    // The carried icon is let go whatever becomes of it: a refused drop must not leave the
    // next button up dropping nothing.
    m_bPlacing = 0;
    m_bMoveTracking = 0;
    if (button == kGuardButton) {
        EnterGuardMode();
        return 1;
    }
    const CPoint screen = ScreenPoint(point);
    // The area is the view's own client area: the map below the strip at the bottom.
    CRect client;
    GetClientRect(&client);
    if (point.x > client.right - kDropRightMargin || point.y < 0 ||
        point.y > client.bottom - kDropBottomMargin) {
        SetCursorPos(screen.x, screen.y);
        Deselect();
        AfxMessageBox(kOutsideRefused);
        return 1;
    }
    const bool monitorPlan = app->InMonitorPlanMode() != 0;
    // Button 9, and a monitor plan's buttons 2 to 4, leave the selection to the dialog they
    // open; every other drop drops it (without a repaint: the dialog comes first).
    const bool keepsSelection = button == kAuxButton || (monitorPlan && button >= 2 && button <= 4);
    if (!keepsSelection) {
        m_pSelectedSite = nullptr;
        m_bDblClickTrack = 0;
    }
    m_bMoveArmed = 0;
    m_nPlaceButton = button;
    const int code =
        monitorPlan ? button + kMonitorPlanCodeBase : bar.SiteType() * kCodesPerType + button;
    CPoint at = point;
    const bool collides = doc->AdjustPlacement(at, CSize(kIcon, kIcon)) != 0;
    if (collides || (at != point && !IconFitsClient(at))) {
        AfxMessageBox(kOverlapRefused);
        SetCursorPos(screen.x, screen.y);
        Deselect();
        return 1;
    }
    // Where the icon goes, framed while its dialog asks for the site's data.
    CRect frame(at, CSize(kIcon, kIcon));
    {
        CClientDC dc(this);
        OnPrepareDC(&dc);
        CPen pen(PS_SOLID, 3, RGB(0, 0, 255));
        CPen* oldPen = dc.SelectObject(&pen);
        CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
        CRect mark = frame;
        mark.DeflateRect(1, 1);
        dc.Rectangle(&mark);
        dc.SelectObject(oldPen);
        if (oldBrush) {
            dc.SelectObject(oldBrush);
        }
        dc.LPtoDP(&frame);
    }
    if (doc->PlaceIconOnMap(nullptr, at.x, at.y, static_cast<uint16_t>(code), 1) == 0) {
        InvalidateRect(&frame, TRUE);
    }
    return 1;
}

void CLocatorView::EnterGuardMode() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc || !doc->m_pCurrentMap) {
        return;
    }
    app->SetProgrammingMode(0);
    // Out of programming mode the site-type tool bar goes, whatever the video mode.
    app->ApplyModeToBars(app->VideoMode(), 0);
    app->AddEvent("Guard mode");
    app->Role().ReportToMaster('G', 0);
    app->InitializeAllAlarms();
}

// ---- the mouse handlers' programming-mode steps ----

void CLocatorView::EditingButtonDown(CPoint point) {
    // A carried icon is dropped where the button goes up.
    if (m_bPlacing) {
        return;
    }
    CSite* site = PressedSite(point);
    if (!site) {
        return;
    }
    m_bDblClickTrack = 0;
    m_bMoved = 0;
    m_bMoveArmed = 1;
    m_bMoveTracking = 1;
    Deselect();
    Select(site);
}

bool CLocatorView::EditingMouseMove(UINT nFlags, CPoint point) {
    CMor3App* app = GetMor3App();
    if (!app) {
        return false;
    }
    // A move without the button alone ends a drag. A carried icon stays on the pointer: the
    // tool bar's button is let go before the icon reaches the map.
    if (m_bDblClickTrack == 0 && m_bPlacing == 0 && (nFlags & kKeysAndButtons) != MK_LBUTTON) {
        m_bMoveTracking = 0;
        m_bMoveArmed = 0;
        Deselect();
        ReleaseDrag();
    }
    if (m_bPlacing) {
        HideVideo(*app);
        Deselect();
        return true;
    }
    if (m_bMoveTracking == 0) {
        return false;
    }
    if (m_bMoveArmed == 0) {
        return true;
    }
    const CPoint at = LogicalPoint(point);
    const int dx = at.x - m_ptLastButtonDown.x;
    const int dy = at.y - m_ptLastButtonDown.y;
    if ((std::abs(dx) < kDragThreshold && std::abs(dy) < kDragThreshold) || !m_pSelectedSite) {
        return true;
    }
    m_hDragCursor = app->LoadCursor(MapIcon::kDragCursorBase + m_pSelectedSite->m_Word1);
    HideVideo(*app);
    if (m_bMoved == 0) {
        // From here on the pointer stands for the icon's corner.
        const CPoint corner = ScreenPoint(
            CPoint(m_pSelectedSite->m_Location.x + dx, m_pSelectedSite->m_Location.y + dy));
        SetCursorPos(corner.x, corner.y);
    }
    if (m_hDragCursor) {
        SetCursor(m_hDragCursor);
    }
    const CRect clip = DropClip();
    ClipCursor(&clip);
    m_bMoved = 1;
    return true;
}

void CLocatorView::EditingButtonUp(CPoint point) {
    ClipCursor(nullptr);
    CPoint screen = point;
    ClientToScreen(&screen);
    const CPoint logical = LogicalPoint(point);
    if (m_bDblClicked) {
        m_bDblClicked = 0;
        ShowDblMenu();
        return;
    }
    SetCursor(nullptr);
    if (DropNewIcon(logical) != 0 || m_bMoveArmed == 0) {
        return;
    }
    m_bMoveArmed = 0;
    m_bMoveTracking = 0;
    if (m_bMoved) {
        FinishMove(logical, screen);
    } else if (m_pSelectedSite) {
        OnSiteClicked(m_pSelectedSite, screen.x, screen.y);
    }
}

void CLocatorView::FinishMove(CPoint logical, CPoint screen) {
    CLocatorDoc* doc = GetDocument();
    CSite* site = m_pSelectedSite;
    if (!doc || !site) {
        return;
    }
    CPoint at = logical;
    const bool collides = doc->AdjustMove(at, site) != 0;
    if (collides || (at != logical && !IconFitsClient(at))) {
        AfxMessageBox(kOverlapRefused);
        SetCursorPos(screen.x, screen.y);
        Deselect();
        return;
    }
    doc->MoveSite(site, at);
    Deselect();
}

void CLocatorView::OnLButtonDblClk(UINT nFlags, CPoint point) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    // Only programming mode has a menu for the button up after a double click.
    if (!app || !doc || app->InProgrammingMode() == 0) {
        CScrollView::OnLButtonDblClk(nFlags, point);
        return;
    }
    m_bDblClicked = 1;
    m_bDblClickTrack = 0;
    if (m_bPlacing) {
        // The carried icon is put back: no later button up drops it.
        m_bPlacing = 0;
        m_bMoveTracking = 0;
        if (app->MainFrame()) {
            app->MainFrame()->m_wndSiteBar.m_nPressedButton = 0;
        }
        ReleaseCapture();
        ReleaseDrag();
    } else if (m_bMoveArmed) {
        m_bMoveArmed = 0;
        ReleaseDrag();
        Deselect();
    } else if (app->UserLoggedIn()) {
        if (CSite* site = doc->FindSiteAt(LogicalPoint(point), app->InMonitorPlanMode() != 0)) {
            Deselect();
            Select(site);
            m_bDblClickTrack = 1;
        }
    }
    CScrollView::OnLButtonDblClk(nFlags, point);
}

void CLocatorView::ShowDblMenu() {
    CMor3App* app = GetMor3App();
    if (!app || app->PresetPanelShown() != 0 || !m_pSelectedSite ||
        m_pSelectedSite->m_Word1 == kLeaveMonitorScreenIcon) {
        return;
    }
    const CPoint at =
        ConsolePoint(CPoint(m_pSelectedSite->m_Location.x, m_pSelectedSite->m_Location.y + 32));
    CWnd* owner = app->MainFrame() ? static_cast<CWnd*>(app->MainFrame()) : this;
    if (!TrackMainMenuPopup("Dbl", at, owner)) {
        Deselect();
    }
}
