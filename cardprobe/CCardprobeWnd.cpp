/*
 * Shows the card report in a window of its own and ends the program when that window goes. Create
 * makes the window, and OnCreate runs the probes during that call, so the report is complete
 * before the first painting. OnPaint only draws the stored lines, and a closing command leads
 * through DestroyWindow to OnDestroy, which posts the quit message.
 */
#include "cardprobe/CCardprobeWnd.h"

#include "platform/afx/DC.h"
#include "platform/afx/Resources.h"
#include "platform/afx/WinApp.h"

#include <utility>

namespace {

// The report's text background, also the window's (the scroll-bar colour).
constexpr COLORREF kReportGrey = RGB(192, 192, 192);

} // namespace

CCardprobeWnd::CCardprobeWnd(DirectXProbe directX) : m_directX(std::move(directX)) {}

BOOL CCardprobeWnd::Create(int nCmdShow) {
    const std::string className = AfxRegisterWndClass(
        CS_HREDRAW | CS_VREDRAW, mor::afx::StandardCursor(IDC_ARROW), kReportGrey, nullptr);
    if (!CreateEx(0, className.c_str(), "Cardprobe 32", WS_OVERLAPPEDWINDOW,
                  CRect(50, 50, 550, 275), nullptr, 0)) {
        return FALSE;
    }
    ShowWindow(nCmdShow);
    UpdateWindow();

    CRect client;
    GetClientRect(&client);
    // For a client area 492 wide, left is 246 - 63 = 183, so the button spans 183 to 273.
    const int left = client.Width() / 2 - 63;
    const int top = client.top + 155;
    return m_wndOk.Create("OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                          CRect(left, top, left + 90, top + 23), this, kOkCommand);
}

int CCardprobeWnd::OnCreate(CREATESTRUCT* lpCreateStruct) {
    // A failed base creation stops here, before any card library is loaded.
    if (CWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    // The whole report, DirectX included, is made once here, so that every painting shows the
    // same lines and none waits on a probe.
    m_report.Make(m_directX);
    return 0;
}

void CCardprobeWnd::OnPaint() {
    CPaintDC dc(this);
    // Text is drawn opaque in the grey of the window class, so no differently coloured box shows
    // around a line.
    dc.SetBkColor(kReportGrey);
    dc.SetBkMode(OPAQUE);
    for (const ReportLine& line : m_report.Lines()) {
        dc.TextOut(CCardReport::kLeft, line.y, line.text);
    }
}

BOOL CCardprobeWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kOkCommand:
    case kExitCommand:
        DestroyWindow();
        return TRUE;
    // Taken as handled, with no action.
    case kAboutCommand:
        return TRUE;
    default:
        return CWnd::OnCommand(wParam, lParam);
    }
}

void CCardprobeWnd::OnDestroy() {
    CWnd::OnDestroy();
    AfxPostQuitMessage(0);
}
