#pragma once
// The capture object of the DirectShow builds: a capture graph on a video device with a live
// preview window and a frame grabber for stills. The graph itself (V4L2 devices or the
// synthetic source) comes with the DirectShow back-end; until then the object exists, starts
// nothing and says so: StartCapture answers 0 and the console runs without live video.

#include "platform/afx/AfxTypes.h"

class CWnd;

class KorStillCap {
public:
    KorStillCap() = default;
    ~KorStillCap();
    KorStillCap(const KorStillCap&) = delete;
    KorStillCap& operator=(const KorStillCap&) = delete;

    // Builds and runs the capture graph into `videoWindow`; non-zero when it runs.
    int StartCapture(HWND videoWindow);
    // Shows (non-zero) or hides (0) the live preview; nothing without a preview window.
    void SetPreviewVisible(int visible);
    // Fits the preview to the video window's client area; 0 without a preview window.
    int FitPreviewToWindow();
    // Deletes the still buffer, when there is one.
    void FreeStillBuffer();
    // Stops and releases the graph; nothing when there is none.
    void TearDownCaptureGraph();
    // Exit: the graph and the buffer go.
    void Shutdown();

    bool Running() const { return m_bRunning; }

private:
    bool m_bRunning = false;
    bool m_bPreviewVisible = false;
};

// Shows (5) or hides (0) the video window and, with a capture object, its live preview; any
// other command goes to the window's plain show call.
int ShowVideoWindow(CWnd& videoWindow, KorStillCap* capture, int nCmdShow);
