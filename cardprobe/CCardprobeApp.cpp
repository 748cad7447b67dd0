#include "cardprobe/CCardprobeApp.h"

#include "platform/capture/DirectXVersion.h"

#include <iostream>

BOOL CCardprobeApp::InitInstance() {
    // The devices tried go to standard error, the program's only diagnostic output.
    m_pWnd = std::make_unique<CCardprobeWnd>(
        [] { return mor::capture::ProbeDirectXVersion(std::cerr); });
    if (!m_pWnd->Create(m_nCmdShow)) {
        return FALSE;
    }
    m_pMainWnd = m_pWnd.get();
    return TRUE;
}
