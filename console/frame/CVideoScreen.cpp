#include "console/frame/CVideoScreen.h"

#include "console/capture/KorStillCap.h"
#include "console/services/DisplayMode.h"
#include "platform/afx/Cursor.h"
#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/Resources.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace {

// Moves a still the card saved to where it belongs; false when it could not.
bool MoveStill(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (from == to) {
        return true;
    }
    // Written anew rather than renamed: the card makes its file as it likes, and the still in
    // the capture folder is an operator's evidence, the owner's alone when new (one saved over
    // keeps its permissions). The same across file systems.
    // The card's file goes only once the still stands in the capture folder.
    const mor::Result<std::optional<std::string>> bytes = mor::win::ReadFileIfExists(from);
    if (!bytes || !bytes.value() ||
        !mor::win::WriteFileAtomically(to, *bytes.value(), mor::win::FileAccess::NewOwnerOnly)) {
        return false;
    }
    std::error_code ignored;
    std::filesystem::remove(from, ignored);
    return true;
}

// Frames are looked for at the PAL field pace.
constexpr UINT kFrameTimerMs = 40;

using mor::afx::ResourceKind;

// The cursors are 32 x 32; the hot spot is the centre.
constexpr CSize kCursorSize{32, 32};
constexpr int kMid = 16;
constexpr COLORREF kCursorInk = RGB(255, 255, 0);

void Arrowhead(CDC& dc, CPoint tip, int dx, int dy) {
    // A small triangle pointing along (dx, dy).
    const CPoint points[] = {tip, CPoint(tip.x - dx * 5 + dy * 4, tip.y - dy * 5 + dx * 4),
                             CPoint(tip.x - dx * 5 - dy * 4, tip.y - dy * 5 - dx * 4)};
    dc.Polygon(points, 3);
}

// Draws in the cursors' ink, the shapes filled or only outlined.
void WithInk(CDC& dc, bool filled, const std::function<void()>& draw) {
    CPen pen(PS_SOLID, 2, kCursorInk);
    CBrush brush(kCursorInk);
    CPen* oldPen = dc.SelectObject(&pen);
    CGdiObject* oldBrush = filled ? dc.SelectObject(static_cast<CGdiObject*>(&brush))
                                  : dc.SelectStockObject(NULL_BRUSH);
    draw();
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// Four arrows out of the centre: the dome turns toward the pointer.
void DrawPanTilt(CDC& dc) {
    WithInk(dc, true, [&dc] {
        dc.MoveTo(3, kMid);
        dc.LineTo(29, kMid);
        dc.MoveTo(kMid, 3);
        dc.LineTo(kMid, 29);
        Arrowhead(dc, CPoint(kMid, 1), 0, -1);
        Arrowhead(dc, CPoint(30, kMid), 1, 0);
        Arrowhead(dc, CPoint(kMid, 30), 0, 1);
        Arrowhead(dc, CPoint(1, kMid), -1, 0);
    });
}

// A lens with a plus: up or right zooms in, down or left out.
void DrawZoom(CDC& dc) {
    WithInk(dc, false, [&dc] {
        dc.Ellipse(6, 6, 26, 26);
        dc.MoveTo(kMid - 5, kMid);
        dc.LineTo(kMid + 5, kMid);
        dc.MoveTo(kMid, kMid - 5);
        dc.LineTo(kMid, kMid + 5);
        dc.MoveTo(24, 24);
        dc.LineTo(31, 31);
    });
}

// Two rings about a point: up or right focuses near, down or left far.
void DrawFocus(CDC& dc) {
    WithInk(dc, false, [&dc] {
        dc.Ellipse(2, 2, 30, 30);
        dc.Ellipse(10, 10, 22, 22);
        dc.MoveTo(kMid, kMid);
        dc.LineTo(kMid + 1, kMid);
    });
}

HCURSOR DragCursor(DragSteering::Button button) {
    switch (button) {
    case DragSteering::Button::Pan:
        return mor::afx::FindImage(ResourceKind::Cursor, CVideoScreen::kPanTiltCursor);
    case DragSteering::Button::Zoom:
        return mor::afx::FindImage(ResourceKind::Cursor, CVideoScreen::kZoomCursor);
    case DragSteering::Button::Focus:
        return mor::afx::FindImage(ResourceKind::Cursor, CVideoScreen::kFocusCursor);
    case DragSteering::Button::None:
        break;
    }
    return nullptr;
}

bool IsDragCursor(HCURSOR cursor) {
    return cursor && (cursor == DragCursor(DragSteering::Button::Pan) ||
                      cursor == DragCursor(DragSteering::Button::Zoom) ||
                      cursor == DragCursor(DragSteering::Button::Focus));
}

} // namespace

CVideoScreen::CVideoScreen() {
    const std::pair<UINT, void (*)(CDC&)> cursors[] = {
        {kPanTiltCursor, DrawPanTilt}, {kFocusCursor, DrawFocus}, {kZoomCursor, DrawZoom}};
    for (const auto& [id, draw] : cursors) {
        // Registered once: a cursor shown keeps its picture.
        if (!mor::afx::FindImage(ResourceKind::Cursor, id)) {
            mor::afx::RegisterDrawnImage(ResourceKind::Cursor, id, kCursorSize, draw);
        }
    }
}

CVideoScreen::~CVideoScreen() {
    // The capture object is the application's, shut down (source joined, buffers freed) at its
    // exit; the window may go before or after it and leaves it alone.
    if (m_host.capture) {
        Note("Calling CloseAmpCap");
    }
}

void CVideoScreen::SetHost(VideoScreenHost host) {
    m_host = std::move(host);
}

void CVideoScreen::StartPreview() {
    if (m_hWnd && m_host.capture && m_host.capture->Running()) {
        SetTimer(kFrameTimer, kFrameTimerMs);
    }
}

int CVideoScreen::SaveCaptureFile(const std::tm& when) {
    const VideoCard& card = m_host.card;
    if (card.kind == 0 || !card.saveFile) {
        return 0;
    }
    const std::filesystem::path file =
        m_host.captureFileName ? m_host.captureFileName(when) : std::filesystem::path();
    if (file.empty()) {
        AfxMessageBox("Cannot Create Capture File");
        return 0;
    }
    // The card names its file in the system's text, which cannot tell an earlier build's
    // folder from a twin of another spelling beside it: it saves beside the private temporary
    // still, and the still is then moved to the very folder of the login.
    const std::filesystem::path saved =
        m_host.temporaryStill.empty()
            ? file
            : std::filesystem::path(m_host.temporaryStill)
                  .replace_filename("fpstill" + file.extension().string());
    Note("Doing Save/capture file");
    CRect window;
    GetWindowRect(&window);
    // The frame and the caption cut off.
    if (card.saveFile(saved.string(), window.left + 5, window.top + 24, window.Width() - 10,
                      window.Height() - 30) == -1 ||
        !MoveStill(saved, file)) {
        Note("Error in Doing Save/capture file");
        return 0;
    }
    return 1;
}

void CVideoScreen::TemporaryCapture() {
    const VideoCard& card = m_host.card;
    if (card.kind != 1 || !card.saveFile || !card.videoLive || m_host.temporaryStill.empty()) {
        Note("Leaving CaptureImage\n");
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(m_host.temporaryStill, ignored);
    Note("Executing Temporary Capture\n");
    int x = 0, y = 0, width = 640, height = 480;
    if (card.getVideoRect) {
        card.getVideoRect(x, y, width, height);
    }
    card.videoLive(0);
    // Live video comes back whatever happens below: a still must never pass for live.
    struct Resume {
        const VideoCard& card;
        ~Resume() { card.videoLive(1); }
    } resume{card};
    if (card.saveFile(m_host.temporaryStill, x, y, width, height) == -1) {
        Note("Error in Temporary Save/capture file");
        return;
    }
    if (!m_hStill.Load(m_host.temporaryStill)) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    {
        CClientDC dc(this);
        m_hStill.Draw(dc, client);
    }
    m_hStill.Free();
    std::filesystem::remove(m_host.temporaryStill, ignored);
    Note("Temporary Capture Image Flashpoint 3D complete");
}

void CVideoScreen::CaptureBeforeMove() {
    if (!m_host.capture) {
        TemporaryCapture();
    }
}

void CVideoScreen::MoveToNextCorner() {
    constexpr int kWidestCornerWindow = 350;
    CRect window;
    GetWindowRect(&window);
    if (window.Width() > kWidestCornerWindow || !m_cornerArea) {
        return;
    }
    const CRect area = m_cornerArea();
    const CSize size = window.Size();
    CPoint corner;
    switch (s_nCorner) {
    case 0:
        corner = CPoint(area.left, area.top);
        break;
    case 1:
        corner = CPoint(area.right - size.cx, area.top);
        break;
    case 2:
        corner = CPoint(area.right - size.cx, area.bottom - size.cy);
        break;
    default:
        corner = CPoint(area.left, area.bottom - size.cy);
        break;
    }
    s_nCorner = (s_nCorner + 1) % 4;
    MoveWindow(CRect(corner, size));
    Invalidate();
}

void CVideoScreen::OnNcLButtonDown(UINT nHitTest, CPoint point) {
    constexpr int kWidestMovableWindow = 400;
    CRect window;
    GetWindowRect(&window);
    if (nHitTest == HTCAPTION && window.Width() > kWidestMovableWindow) {
        return;
    }
    CaptureBeforeMove();
    Default();
    Invalidate();
}

void CVideoScreen::OnNcLButtonDblClk(UINT nHitTest, CPoint point) {
    CaptureBeforeMove();
    MoveToNextCorner();
    Default();
}

int CVideoScreen::OnMouseActivate(CWnd*, UINT nHitTest, UINT) {
    return nHitTest == HTCAPTION ? MA_ACTIVATE : MA_NOACTIVATE;
}

void CVideoScreen::Note(const std::string& line) const {
    if (m_host.log) {
        m_host.log(line);
    }
}

LRESULT CVideoScreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kStillGrabbed) {
        if (m_host.capture) {
            m_host.capture->OnStillGrabbed();
        }
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CVideoScreen::OnEraseBkgnd(CDC*) {
    // The picture covers the whole client area.
    return TRUE;
}

void CVideoScreen::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kFrameTimer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    if (!m_host.capture) {
        return;
    }
    if (auto frame = m_host.capture->TakeLatestFrame()) {
        mor::Result<std::string> bitmap = BuildStillBitmap(*frame);
        if (bitmap && m_frame.LoadFromMemory(bitmap.value())) {
            Invalidate(FALSE);
        }
    }
}

void CVideoScreen::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_bShowCaptureFile) {
        if (m_host.capture) {
            m_host.capture->SetPreviewVisible(1);
        } else if (m_host.card.kind != 0 && m_host.card.videoLive) {
            // The card's live picture would paint over the still.
            m_host.card.videoLive(0);
        }
        PaintStill(dc, client);
        return;
    }
    if (!m_host.capture && m_host.card.kind == 0) {
        PaintPlaceholder(dc, client);
        return;
    }
    if (m_frame.IsLoaded() && m_frame.Draw(dc, client)) {
        ++m_nPainted;
        return;
    }
    dc.FillSolidRect(&client, RGB(0, 0, 0));
}

void CVideoScreen::PaintStill(CDC& dc, const CRect& client) {
    const std::string name = GetWindowText();
    if (!m_hStill.IsLoaded() || m_rcStill != client || m_strStill != name) {
        m_hStill.Free();
        m_strStill.clear();
        if (!m_stillNotice.Load(m_hStill, name, m_host.log)) {
            dc.FillSolidRect(&client, RGB(0, 0, 0));
            return;
        }
        m_rcStill = client;
        m_strStill = name;
    }
    m_hStill.Draw(dc, client);
}

void CVideoScreen::PaintPlaceholder(CDC& dc, const CRect& client) {
    const int mode = m_host.videoMode ? m_host.videoMode() : 0;
    const std::string name =
        (mode == 1 || mode == 2) && m_host.placeholderStill ? m_host.placeholderStill(mode) : "";
    if (name.empty()) {
        m_hStill.Free();
        m_strStill.clear();
        dc.FillSolidRect(&client, RGB(0, 0, 0));
        return;
    }
    // Loaded again only when the window's height or the picture changed.
    if (!m_hStill.IsLoaded() || m_rcStill.Height() != client.Height() || m_strStill != name) {
        m_hStill.Free();
        m_strStill.clear();
        const auto file = mor::win::ToNativePath(name);
        if (!file || !m_hStill.Load(file.value())) {
            // Site data that is missing: nothing to show, nothing to tell.
            dc.FillSolidRect(&client, RGB(0, 0, 0));
            return;
        }
        m_rcStill = client;
        m_strStill = name;
    }
    m_hStill.Draw(dc, m_rcStill);
}

void CVideoScreen::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    m_hStill.Free();
    if (m_host.capture) {
        m_host.capture->FitPreviewToWindow();
    }
}

void CVideoScreen::OnClose() {
    EndDrag();
    if (m_host.capture) {
        ShowVideoWindow(*this, m_host.capture, SW_HIDE);
    } else {
        ShowWindow(SW_HIDE);
    }
    if (m_host.setVideoMode) {
        m_host.setVideoMode(0);
    }
}

void CVideoScreen::OnShowWindow(BOOL bShow, UINT nStatus) {
    CWnd::OnShowWindow(bShow, nStatus);
    if (!bShow) {
        EndDrag();
        // The next showing of a missing still is told again.
        m_stillNotice = StillFileNotice();
    }
}

void CVideoScreen::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    EndDrag();
}

void CVideoScreen::OnDestroy() {
    EndDrag();
    CWnd::OnDestroy();
}

void CVideoScreen::Press(DragSteering::Button button, UINT flags, UINT alone, CPoint point) {
    DragSteering* steering = m_host.steering ? m_host.steering() : nullptr;
    const DragSteering::Dome kind = steering ? steering->Kind() : DragSteering::Dome::None;
    if (button == DragSteering::Button::Pan) {
        m_nDomeKind = kind;
        if (m_nDomeKind == DragSteering::Dome::None) {
            return;
        }
    }
    if (flags != alone || !steering || Dragging()) {
        // Another button or key with it: a release.
        EndDrag();
        return;
    }
    m_nSpeedDivisor = m_host.videoMode && m_host.videoMode() == DisplayMode::ThirdVideo ? 4 : 6;
    // The pointer cannot be put at the centre here: the press point is the reference.
    m_ptLast = point;
    m_button = button;
    m_clamp = !(button == DragSteering::Button::Pan && kind == DragSteering::Dome::Helix);
    m_bReleased = 0;
    SetCapture();
    ::SetCursor(DragCursor(button));
    steering->Press(button, point, m_nSpeedDivisor);
}

void CVideoScreen::EndDrag() {
    // The window's own arrow again, unless someone else's cursor shows.
    if (IsDragCursor(::GetCursor())) {
        ::SetCursor(nullptr);
    }
    if (!Dragging()) {
        return;
    }
    m_button = DragSteering::Button::None;
    m_bReleased = 1;
    if (DragSteering* steering = m_host.steering ? m_host.steering() : nullptr) {
        steering->Release();
    }
    // The mouse goes back to the windows under it.
    if (CWnd::GetCapture() == this) {
        ReleaseCapture();
    }
}

void CVideoScreen::OnLButtonDown(UINT nFlags, CPoint point) {
    Press(DragSteering::Button::Pan, nFlags, MK_LBUTTON, point);
}

void CVideoScreen::OnLButtonDblClk(UINT nFlags, CPoint point) {
    CPoint screen = point;
    ClientToScreen(&screen);
    if (m_host.passDoubleClick && m_host.passDoubleClick(WM_LBUTTONDBLCLK, nFlags, screen)) {
        m_bPassingRelease = true;
        return;
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CVideoScreen::OnMButtonDown(UINT nFlags, CPoint point) {
    Press(DragSteering::Button::Zoom, nFlags, MK_MBUTTON, point);
}

void CVideoScreen::OnRButtonDown(UINT nFlags, CPoint point) {
    Press(DragSteering::Button::Focus, nFlags, MK_RBUTTON, point);
}

void CVideoScreen::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bPassingRelease) {
        m_bPassingRelease = false;
        CPoint screen = point;
        ClientToScreen(&screen);
        if (m_host.passDoubleClick && m_host.passDoubleClick(WM_LBUTTONUP, nFlags, screen)) {
            return;
        }
    }
    EndDrag();
}

void CVideoScreen::OnMButtonUp(UINT, CPoint) {
    EndDrag();
}

void CVideoScreen::OnRButtonUp(UINT, CPoint) {
    EndDrag();
}

void CVideoScreen::OnMouseMove(UINT nFlags, CPoint point) {
    CWnd::OnMouseMove(nFlags, point);
    if (!Dragging() || m_bShowCaptureFile) {
        return;
    }
    if (CWnd::GetCapture() != this) {
        // The capture went elsewhere: the drag is over.
        EndDrag();
        return;
    }
    DragSteering* steering = m_host.steering ? m_host.steering() : nullptr;
    if (!steering) {
        EndDrag();
        return;
    }
    CRect client;
    GetClientRect(&client);
    bool inside = client.PtInRect(point);
    if (!inside && m_clamp) {
        // Held at the edge, as a pointer kept inside the window would be.
        point.x = std::clamp(point.x, client.left, client.right - 1);
        point.y = std::clamp(point.y, client.top, client.bottom - 1);
        inside = true;
    }
    // The drag's cursor stays up while it runs, whatever showed in between.
    ::SetCursor(DragCursor(m_button));
    steering->Move(m_button, point, inside);
}
