#pragma once
// The report window "Cardprobe 32": the probes run when it is created, painting draws their
// report with its advice, and the OK button (or the close box) ends the program.

#include "cardprobe/CardReport.h"

#include "platform/afx/Button.h"
#include "platform/afx/Wnd.h"

class CCardprobeWnd : public CWnd {
public:
    static constexpr UINT kOkCommand = 1;
    static constexpr UINT kExitCommand = 105;
    static constexpr UINT kAboutCommand = 104;

    // directX answers the DirectX version when no card is found.
    explicit CCardprobeWnd(DirectXProbe directX);

    // The window at (50, 50), 500 by 225, shown and painted; FALSE when it cannot be made.
    BOOL Create(int nCmdShow);
    using CWnd::Create;

    const CCardReport& Report() const { return m_report; }
    CButton& OkButton() { return m_wndOk; }

protected:
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    DirectXProbe m_directX;
    CCardReport m_report;
    CButton m_wndOk;
};
