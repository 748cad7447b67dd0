#include "console/capture/KorStillCap.h"

#include "platform/afx/Wnd.h"

KorStillCap::~KorStillCap() {
    Shutdown();
}

int KorStillCap::StartCapture(HWND) {
    // No capture device can be driven yet.
    m_bRunning = false;
    return 0;
}

void KorStillCap::SetPreviewVisible(int visible) {
    if (m_bRunning) {
        m_bPreviewVisible = visible != 0;
    }
}

int KorStillCap::FitPreviewToWindow() {
    return m_bRunning ? 1 : 0;
}

void KorStillCap::FreeStillBuffer() {}

void KorStillCap::TearDownCaptureGraph() {
    m_bRunning = false;
    m_bPreviewVisible = false;
}

void KorStillCap::Shutdown() {
    FreeStillBuffer();
    TearDownCaptureGraph();
}

int ShowVideoWindow(CWnd& videoWindow, KorStillCap* capture, int nCmdShow) {
    if (nCmdShow == SW_SHOW) {
        if (!capture) {
            return 0;
        }
        videoWindow.ShowWindow(SW_SHOW);
        capture->SetPreviewVisible(1);
        return 1;
    }
    if (nCmdShow == SW_HIDE) {
        const BOOL wasVisible = videoWindow.ShowWindow(SW_HIDE);
        if (capture) {
            capture->SetPreviewVisible(0);
            capture->SetPreviewVisible(1);
        }
        return wasVisible;
    }
    return videoWindow.ShowWindow(nCmdShow);
}
