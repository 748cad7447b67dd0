#pragma once
// The console's live-video window. In the DirectShow builds it paints the capture's newest
// frame, or a stored still when its caption names one, saves the stills the capture grabbed,
// and turns mouse drags into steering of the live camera's dome.

#include "console/frame/DragSteering.h"
#include "console/frame/StillFileNotice.h"
#include "platform/afx/Wnd.h"
#include "platform/imaging/Picture.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

class KorStillCap;

// The capture card's calls the window makes (each -1 on failure), in the card builds.
struct VideoCard {
    int kind = 0; // 0 none, 1 the FlashPoint 3D card, 2 the FlashPoint VGA card
    std::function<int(int on)> videoLive;
    // A 24-bit still of a screen rectangle.
    std::function<int(const std::string& path, int x, int y, int width, int height)> saveFile;
    std::function<int(int& x, int& y, int& width, int& height)> getVideoRect;
};

// What the window asks of the application.
struct VideoScreenHost {
    VideoCard card = {};
    // The still's file for a time, as it lies on disk; empty when none can be made (nobody
    // logged in).
    std::function<std::filesystem::path(const std::tm&)> captureFileName = {};
    // Where the frozen picture of a temporary capture goes: a private file, not the current
    // folder.
    std::string temporaryStill = {};
    KorStillCap* capture = nullptr;
    // Without card and capture: the still that stands in for live video in a video mode
    // (1 full size, 2 small), in the system's form; empty for none.
    std::function<std::string(int videoMode)> placeholderStill = {};
    std::function<int()> videoMode = {};
    std::function<void(int)> setVideoMode = {};
    // The steering of the live camera; null when it is no dome.
    std::function<DragSteering*()> steering = {};
    std::function<void(const std::string&)> log = {};
    // A double click on the window (and the button's release after it), offered first to the
    // window below (the map); true when it was taken there.
    std::function<bool(UINT message, UINT flags, CPoint screen)> passDoubleClick = {};
};

class CVideoScreen : public CWnd {
public:
    // The message of a still grabbed by the capture (WM_APP + 1).
    static constexpr UINT kStillGrabbed = 0x8001;
    static constexpr UINT_PTR kFrameTimer = 1;
    static constexpr const char* kNoSuchFile = StillFileNotice::kNoSuchFile;
    // The drag cursors: pan/tilt, focus (right button), zoom (middle button).
    static constexpr UINT kPanTiltCursor = 1394;
    static constexpr UINT kFocusCursor = 1395;
    static constexpr UINT kZoomCursor = 1396;

    // Registers the drag cursors when they are not there yet.
    CVideoScreen();
    ~CVideoScreen() override;

    void SetHost(VideoScreenHost host);
    // Starts painting the capture's frames (a timer while video runs).
    void StartPreview();
    // Card builds: saves the live picture as the still for `when`; 1 when saved, 0 otherwise
    // (no card included: nothing was saved).
    int SaveCaptureFile(const std::tm& when);
    // Card builds: paints a frozen copy of the live picture and resumes live video, whatever
    // fails on the way.
    void TemporaryCapture();
    // The area the small window goes round in (the video rectangle below the site-type tool
    // bar, in the parent's coordinates).
    void SetCornerArea(std::function<CRect()> area) { m_cornerArea = std::move(area); }
    // A window at most 350 pixels wide goes to the next corner of that area: top left, top
    // right, bottom right, bottom left, round again; one count for the whole program.
    void MoveToNextCorner();
    static int NextCorner() { return s_nCorner; }
    static void ResetCorners() { s_nCorner = 0; }

    int m_bShowCaptureFile = 0;
    int m_nSpeedDivisor = 0;
    CPoint m_ptLast;
    int m_bReleased = 1;
    DragSteering::Dome m_nDomeKind = DragSteering::Dome::None;
    mor::imaging::Picture m_hStill;
    CRect m_rcStill;

    // Frames painted since the preview started.
    int PaintedFrames() const { return m_nPainted; }
    bool Dragging() const { return m_button != DragSteering::Button::None; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnClose() override;
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnMButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // The caption: a click on the large window's caption is swallowed (it cannot be dragged);
    // other presses freeze a copy of the picture first, as the window moves over the card's
    // live area. A double click sends the small window to its next corner.
    void OnNcLButtonDown(UINT nHitTest, CPoint point) override;
    void OnNcLButtonDblClk(UINT nHitTest, CPoint point) override;
    // Only a click on the caption activates the window; the picture leaves the focus alone.
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;

private:
    void Press(DragSteering::Button button, UINT flags, UINT alone, CPoint point);
    void EndDrag();
    void PaintStill(CDC& dc, const CRect& client);
    void PaintPlaceholder(CDC& dc, const CRect& client);
    void Note(const std::string& line) const;

    // The card builds freeze the live picture before the window moves; the DirectShow window
    // has no such capture.
    void CaptureBeforeMove();

    VideoScreenHost m_host;
    // The map took a double click: the button's release goes there too.
    bool m_bPassingRelease = false;
    std::function<CRect()> m_cornerArea;
    static inline int s_nCorner = 0;
    DragSteering::Button m_button = DragSteering::Button::None;
    bool m_clamp = false;
    mor::imaging::Picture m_frame;
    int m_nPainted = 0;
    // A still that cannot be loaded is told once, not on every repaint.
    StillFileNotice m_stillNotice;
    // The file m_hStill holds.
    std::string m_strStill;
};
