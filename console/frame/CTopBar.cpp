#include "console/frame/CTopBar.h"

#include "console/app/CMor3App.h"
#include "console/frame/CMainFrame.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/Menu.h"

namespace {

constexpr int kButtonTop = 20;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 35;
constexpr int kBarWidth = 800;
constexpr int kBarHeight = 79;
// The main frame sits this far below the bar's top.
constexpr int kFrameBelowBar = 40;
constexpr COLORREF kGrey = RGB(192, 192, 192);
// Where the View button pops up its menu, from the frame's origin.
constexpr int kViewMenuRight = 350;
constexpr int kMenuDown = 50;

DialogControl BarButton(UINT id, const char* text, int x) {
    return PushButton(id, text, {x, kButtonTop, kButtonWidth, kButtonHeight});
}

} // namespace

const DialogTemplate& CTopBar::Template() {
    static const DialogTemplate kTemplate{
        .id = kTemplateId,
        .caption = "",
        .cx = kBarWidth,
        .cy = kBarHeight,
        .units = TemplateUnits::Pixels,
        .controls =
            {
                BarButton(IDC_MAPS, "Maps", 14),
                BarButton(IDC_EVENTS, "Events", 82),
                BarButton(IDC_MONITOR, "Monitor", 150),
                BarButton(IDC_LOGIN, "Logout", 218),
                BarButton(IDC_CAPTURE, "Capture", 286),
                BarButton(IDC_VIEW, "View", 354),
                BarButton(IDC_PROGRAM, "Program", 422),
                BarButton(IDC_PENDING, "Pending", 490),
                BarButton(IDC_HELP, "Help", 558),
                PushButton(IDCANCEL, "Cancel", {700, 0, 60, 14}).Hidden(),
                Combo(IDC_MODULES, {651, 31, 120, 70}, CBS_DROPDOWNLIST | WS_VSCROLL).Hidden(),
            },
        // A bar, not a window to move or close: no title bar, above the frame, at the screen's
        // corner until the application places it. A press on it leaves the keyboard with the
        // main frame, whose map window it gives the focus to: were the bar the active window,
        // the pressed button would keep the keys, Return and Space pressing it again and the
        // arrows meant for a dome walking to the next button.
        .style = WS_POPUP | DS_ABSALIGN,
        .exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE};
    return kTemplate;
}

CTopBar::CTopBar(CWnd* pParent) : CDialog(Template(), pParent) {
    MapCommandRange(IDC_CAPTURE, IDC_LOGIN, &CTopBar::OnButton);
    Create(pParent);
}

CTopBar::~CTopBar() {
    m_dcLogo.DeleteDC();
    if (m_hWnd) {
        DestroyWindow();
    }
}

BOOL CTopBar::OnInitDialog() {
    CDialog::OnInitDialog();
    m_wndModules = GetDlgItem<CComboBox>(IDC_MODULES);
    if (!m_bLogoReady) {
        m_bLogoReady = true;
        if (m_bmpLogo.LoadBitmap(kLogoBitmap) && m_dcLogo.CreateCompatibleDC(nullptr)) {
            m_dcLogo.SelectObject(&m_bmpLogo);
        }
    }
    return TRUE;
}

CRect CTopBar::ButtonRect(UINT id) const {
    CRect rect;
    if (CWnd* button = GetDlgItem(static_cast<int>(id))) {
        button->GetWindowRect(&rect);
        ScreenToClient(&rect);
    }
    return rect;
}

void CTopBar::RepaintFlash() {
    CRect rect = ButtonRect(IDC_PENDING);
    rect.left -= 6;
    rect.top -= 6;
    rect.right += 3;
    rect.bottom += 3;
    InvalidateRect(&rect, TRUE);
}

void CTopBar::ClearModuleReports() {
    if (!m_wndModules || !m_wndModules->m_hWnd) {
        return;
    }
    for (int line = m_wndModules->GetCount() - 1; line >= 0; --line) {
        if (m_wndModules->GetLBText(line).find("Mod ") != std::string::npos) {
            m_wndModules->DeleteString(static_cast<UINT>(line));
        }
    }
    if (m_wndModules->GetCount() > 0) {
        m_wndModules->SetCurSel(m_wndModules->GetCount() - 1);
    } else {
        m_wndModules->ShowDropDown(FALSE);
        m_wndModules->ShowWindow(SW_HIDE);
        m_bModuleDown.store(0);
    }
    Invalidate();
}

void CTopBar::OnPaint() {
    CPaintDC dc(this);
    dc.SetBkMode(OPAQUE);
    dc.SelectStockObject(DEVICE_DEFAULT_FONT);
    CBrush grey(kGrey);
    CBrush* oldBrush = dc.SelectObject(&grey);
    const CRect& paint = dc.m_ps.rcPaint;
    const bool insideGrip = paint.left >= m_rcGrip.left && paint.top >= m_rcGrip.top &&
                            paint.right <= m_rcGrip.right && paint.bottom <= m_rcGrip.bottom;
    if (!insideGrip && ButtonRect(IDC_HELP).right >= ButtonRect(IDC_CAPTURE).right) {
        dc.RoundRect(3, 9, 631, 68, 10, 10);
    }
    if (m_bFlash == 1) {
        CBrush red(RGB(255, 0, 0));
        CRect frame = ButtonRect(IDC_PENDING);
        frame.InflateRect(3, 3);
        dc.FrameRect(&frame, &red);
        frame.InflateRect(1, 1);
        dc.FrameRect(&frame, &red);
    }
    const bool listHidden = !m_wndModules || !m_wndModules->IsWindowVisible();
    CRect logo;
    if (listHidden && m_bmpLogo.Data() && logo.IntersectRect(paint, m_rcLogo)) {
        dc.BitBlt(m_rcLogo.left, m_rcLogo.top, m_rcLogo.Width(), m_rcLogo.Height(), &m_dcLogo, 0, 0,
                  SRCCOPY);
    }
    dc.SelectObject(oldBrush);
}

void CTopBar::OnButton(UINT id) {
    // Every button first gives the keyboard focus back to the map window.
    CMor3App* app = GetMor3App();
    if (app && app->MapFrame() && app->MapFrame()->m_hWnd) {
        app->MapFrame()->SetFocus();
    }
    // The login state and the rights are asked again at the press: a button drawn enabled a
    // moment ago may no longer be meant to work.
    if (!app || !app->TopBarButtonTakesPress(id)) {
        return;
    }
    switch (id) {
    case IDC_MAPS:
        OnMaps();
        break;
    case IDC_EVENTS:
        OnEvents();
        break;
    case IDC_MONITOR:
        OnMonitor();
        break;
    case IDC_CAPTURE:
        OnCapture();
        break;
    case IDC_VIEW:
        PopUpMainMenu("Video", kViewMenuRight);
        break;
    case IDC_PROGRAM:
        OnProgram();
        break;
    case IDC_PENDING:
        OnPending();
        break;
    case IDC_HELP:
        OnHelp();
        break;
    case IDC_LOGIN:
        app->OnLoginButton();
        break;
    default:
        break;
    }
}

void CTopBar::PopUpMainMenu(const char* name, int right) {
    CMor3App* app = GetMor3App();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    CMenu* menu = frame && frame->GetMenu() ? frame->GetMenu()->FindPopup(name) : nullptr;
    if (!menu) {
        return;
    }
    menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, frame->m_ptOrigin.x + right,
                         frame->m_ptOrigin.y + kMenuDown, frame);
    // The chosen command may have raised the frame (a window manager that does not keep an
    // owned bar above its owner lets it): the bar stands over the frame's top rows again, or
    // the operator would be left without its buttons.
    if (m_hWnd && IsWindowVisible()) {
        SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void CTopBar::OnLButtonDown(UINT nFlags, CPoint point) {
    m_bDragging = m_rcGrip.PtInRect(point) ? 1 : 0;
    if (m_bDragging) {
        m_ptDrag = point;
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CTopBar::OnMouseMove(UINT nFlags, CPoint point) {
    CMor3App* app = GetMor3App();
    if ((nFlags & MK_LBUTTON) && m_bDragging && app && app->VideoMode() == DisplayMode::Map) {
        CRect bar;
        GetWindowRect(&bar);
        const int x = bar.left + point.x - m_ptDrag.x;
        const int y = bar.top + point.y - m_ptDrag.y;
        MoveWindow(x, y, kBarWidth, kBarHeight);
        if (CMainFrame* frame = app->MainFrame()) {
            frame->MoveWindow(x, y + kFrameBelowBar, 800, 560);
            frame->m_ptOrigin = CPoint(x, y);
        }
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CTopBar::OnLButtonUp(UINT nFlags, CPoint point) {
    if (CMor3App* app = GetMor3App(); app && app->MapFrame() && app->MapFrame()->m_hWnd) {
        app->MapFrame()->SetFocus();
    }
    CDialog::OnLButtonUp(nFlags, point);
}
