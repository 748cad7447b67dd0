// The dialog bar's pad: drags steer the live dome through the shared steering object, with the
// pad's dead zone and speeds; and the bar's painting, the pad picture and the bands under it.

#include "console/frame/CDomeBar.h"

#include "console/app/CMor3App.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "platform/afx/Cursor.h"
#include "platform/afx/DC.h"
#include "platform/afx/Resources.h"

#include <algorithm>

namespace {

using mor::devices::SteeringButton;
using mor::devices::SteeringDome;

constexpr COLORREF kBandLine = RGB(0, 255, 255);
constexpr COLORREF kBandRed = RGB(240, 0, 0);
constexpr COLORREF kBandMagenta = RGB(240, 0, 240);
constexpr int kBandTops[] = {226, 322};
constexpr UINT kLinkDownIcon = 390;
constexpr UINT kLinkUpIcon = 391;
// Where the master link's icon and text stand, under the buttons.
constexpr CRect kMasterLinkArea{14, 481, 157, 521};

// One band: four cyan rows stepping left, each ended by a magenta and a red pixel, then a row
// of red and magenta dots.
void DrawBand(CDC& dc, int y0) {
    for (int k = 0; k < 4; ++k) {
        dc.MoveTo(8 - k, y0 + k);
        dc.LineTo(144 - k, y0 + k);
        dc.SetPixel(145 - k, y0 + k, kBandMagenta);
        dc.SetPixel(146 - k, y0 + k, kBandRed);
    }
    for (int x = 4; x <= 139; ++x) {
        dc.SetPixel(x, y0 + 4, x % 2 == 0 ? kBandRed : kBandMagenta);
    }
}

// The master link's line in the bar's small font, beside the lamp. A bar shorter than it was
// laid out for (the frame's status bar takes its last rows) would cut the line's foot: the line
// moves up, never onto the last buttons, and where even that is not enough (or the line is too
// wide) the font is made smaller until the line is whole inside the bar (`area`).
void DrawLinkText(CDC& dc, int x, const char* text, const CRect& area) {
    constexpr int kTop = 490;
    constexpr int kBelowButtons = 481;
    constexpr int kSmallestHeight = 8;
    const auto place = [&](bool last) {
        const CSize size = dc.GetTextExtent(text);
        const int top = std::max(kBelowButtons, std::min(kTop, area.bottom - size.cy));
        if (!last && (x + size.cx > area.right || top + size.cy > area.bottom)) {
            return false;
        }
        dc.TextOut(x, top, text);
        return true;
    };
    dc.SelectStockObject(ANSI_VAR_FONT);
    if (place(false)) {
        return;
    }
    LOGFONT smaller;
    smaller.lfFaceName = "MS Sans Serif";
    smaller.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    for (int height = 12; height >= kSmallestHeight; --height) {
        smaller.lfHeight = height;
        CFont font;
        font.CreateFontIndirect(smaller);
        CFont* old = dc.SelectObject(&font);
        const bool drawn = place(height == kSmallestHeight);
        dc.SelectObject(old);
        if (drawn) {
            return;
        }
    }
}

} // namespace

void CDomeBar::OnPaint() {
    CPaintDC dc(this);
    DoPaint(&dc);
}

void CDomeBar::DoPaint(CDC* pDC) {
    CRect clip;
    pDC->GetClipBox(&clip);
    CRect pad;
    if (pad.IntersectRect(clip, m_rcPad)) {
        // Taken when first painted: the pictures are registered after the frame is built.
        if (!m_bmpPad.GetSafeHandle()) {
            m_bmpPad.LoadBitmap(kPadBitmap);
        }
        CDC memory;
        if (m_bmpPad.GetSafeHandle() && memory.CreateCompatibleDC(pDC)) {
            memory.SelectObject(&m_bmpPad);
            pDC->BitBlt(m_rcPad.left, m_rcPad.top, m_rcPad.Width(), m_rcPad.Height(), &memory, 0, 0,
                        SRCCOPY);
        }
    }
    pDC->SetBkMode(OPAQUE);
    pDC->SelectStockObject(DEVICE_DEFAULT_FONT);
    CPen pen(PS_SOLID, 1, kBandLine);
    CPen* old = pDC->SelectObject(&pen);
    if (m_nMasterLink >= 0) {
        pDC->SetBkMode(TRANSPARENT);
        CRect client;
        GetClientRect(&client);
        if (m_nMasterLink == 1) {
            DrawLinkText(*pDC, 34, "Connected To Master", client);
        } else {
            DrawLinkText(*pDC, 33, "Not Connected", client);
        }
        pDC->DrawIcon(14, 489,
                      mor::afx::FindImage(mor::afx::ResourceKind::Icon,
                                          m_nMasterLink == 1 ? kLinkUpIcon : kLinkDownIcon));
    }
    for (int top : kBandTops) {
        DrawBand(*pDC, top);
    }
    pDC->SelectObject(old);
}

void CDomeBar::ShowMasterLink(bool up) {
    const int state = up ? 1 : 0;
    if (state == m_nMasterLink) {
        return;
    }
    m_nMasterLink = state;
    if (m_hWnd) {
        InvalidateRect(&kMasterLinkArea);
    }
}

// ---- the pad ----

void CDomeBar::StartDrag(SteeringButton button, UINT nFlags, UINT alone, CPoint centre,
                         const CRect& clip) {
    // A press that joins a drag, or comes with a key, ends it.
    if (nFlags != alone || m_steering.button() != SteeringButton::None) {
        EndDrag();
        return;
    }
    const CLocatorDoc* doc = GetLocatorDoc();
    const CMor3App* app = GetMor3App();
    // A console nobody is logged into steers no dome.
    const CBaseCameraSite* camera =
        doc && app && app->UserLoggedIn() ? doc->m_pLiveCamera : nullptr;
    m_nDomeKind = !camera || camera->m_Byte != CPTZCmraSite::kTypeTag ? SteeringDome::None
                  : camera->m_Word1 == CPTZCmraSite::kHelixDomeIcon   ? SteeringDome::Helix
                                                                      : SteeringDome::Plain;
    if (m_nDomeKind == SteeringDome::None) {
        return;
    }
    auto address =
        mor::devices::SetCommandAddress(camera->m_Word2, mor::devices::DomeCommandTemplate);
    if (!address.ok()) {
        return;
    }
    m_ptReference = centre;
    m_ptRubberEnd = centre;
    m_rcClip = clip;
    m_bBandDrawn = false;
    CPoint screen = centre;
    ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    SetCapture();
    m_bReleased = 0;
    Queue(m_steering.Press(button, m_nDomeKind, address.value(), {centre.x, centre.y}));
}

void CDomeBar::EndDrag() {
    const bool dragging = m_steering.button() != SteeringButton::None;
    Queue(m_steering.Release());
    m_bReleased = 1;
    if (!dragging) {
        return;
    }
    if (m_bBandDrawn) {
        // The band is erased by painting the pad again under it.
        CRect band(m_ptReference, m_ptRubberEnd);
        band.NormalizeRect();
        band.InflateRect(2, 2);
        InvalidateRect(&band);
        m_bBandDrawn = false;
    }
    if (CWnd::GetCapture() == this) {
        ReleaseCapture();
    }
}

LRESULT CDomeBar::OnCaptureChanged(WPARAM, LPARAM lParam) {
    if (reinterpret_cast<HWND>(static_cast<uintptr_t>(lParam)) != m_hWnd) {
        EndDrag();
    }
    return 0;
}

void CDomeBar::OnLButtonDown(UINT nFlags, CPoint point) {
    StartDrag(SteeringButton::PanTilt, nFlags, MK_LBUTTON,
              CPoint(m_rcPad.right / 2, m_rcPad.bottom / 2), m_rcPad);
    CDialogBar::OnLButtonDown(nFlags, point);
}

void CDomeBar::OnMButtonDown(UINT nFlags, CPoint) {
    CRect client;
    GetClientRect(&client);
    StartDrag(SteeringButton::Zoom, nFlags, MK_MBUTTON, client.CenterPoint(), client);
}

void CDomeBar::OnRButtonDown(UINT nFlags, CPoint) {
    CRect client;
    GetClientRect(&client);
    StartDrag(SteeringButton::Focus, nFlags, MK_RBUTTON, client.CenterPoint(), client);
}

void CDomeBar::OnLButtonUp(UINT nFlags, CPoint point) {
    EndDrag();
    CDialogBar::OnLButtonUp(nFlags, point);
}

void CDomeBar::OnMButtonUp(UINT, CPoint) {
    EndDrag();
}

void CDomeBar::OnRButtonUp(UINT, CPoint) {
    EndDrag();
}

void CDomeBar::OnMouseMove(UINT nFlags, CPoint point) {
    const SteeringButton button = m_steering.button();
    if (button == SteeringButton::None) {
        CDialogBar::OnMouseMove(nFlags, point);
        return;
    }
    if (CWnd::GetCapture() != this) {
        // The capture went elsewhere unannounced: the drag is over.
        EndDrag();
        return;
    }
    const UINT alone = button == SteeringButton::PanTilt ? MK_LBUTTON
                       : button == SteeringButton::Zoom  ? MK_MBUTTON
                                                         : MK_RBUTTON;
    if (nFlags != alone) {
        CDialogBar::OnMouseMove(nFlags, point);
        return;
    }
    // The pointer is held inside the drag's area, as on the system the bar was made for.
    point.x = std::clamp(point.x, m_rcClip.left, m_rcClip.right - 1);
    point.y = std::clamp(point.y, m_rcClip.top, m_rcClip.bottom - 1);
    Queue(m_steering.Move({point.x, point.y}, true));
    if (button == SteeringButton::PanTilt && m_nDomeKind == SteeringDome::Helix &&
        point != m_ptReference) {
        DrawRubberBand(point);
    }
    CDialogBar::OnMouseMove(nFlags, point);
}

void CDomeBar::DrawRubberBand(CPoint pointer) {
    CClientDC dc(this);
    dc.SetROP2(R2_NOT);
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    if (m_bBandDrawn) {
        dc.MoveTo(m_ptReference);
        dc.LineTo(m_ptRubberEnd);
    }
    dc.MoveTo(m_ptReference);
    dc.LineTo(pointer);
    dc.SelectObject(old);
    m_ptRubberEnd = pointer;
    m_bBandDrawn = true;
}
