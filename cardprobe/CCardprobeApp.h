#pragma once
// cardprobe: tells the installer which console build fits this PC by the capture card it
// finds, or, without one, whether DirectShow-style capture has a source.

#include "cardprobe/CCardprobeWnd.h"

#include "platform/afx/WinApp.h"

#include <memory>

class CCardprobeApp : public CWinApp {
public:
    // Makes the report window; FALSE ends the program at once.
    BOOL InitInstance() override;

private:
    std::unique_ptr<CCardprobeWnd> m_pWnd;
};
