// ExitInstance: runs when the main frame has closed. The companions go first, then the serial
// link is told to close and deleted, each step written to the log.

#include "console/core/CMor3App.h"

#include "console/core/CLogEntry.h"
#include "console/core/CTopBar.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/diprsstst.h"
#include "console/dialogs/CTimeScheduleRunner.h"
#include "platform/win/Clock.h"

namespace {

// What the serial thread gets to see its close event before the link is deleted.
constexpr unsigned kCloseGraceMs = 500;

} // namespace

int CMor3App::ExitInstance() {
    // 1
    m_pTopBar.reset();
    m_pScheduleRunner.reset();
    m_pPresetPanel.reset();
    // The frame and the document have gone with the main window.
    m_pMainFrame = nullptr;
    m_pMapFrame = nullptr;
    m_pDoc = nullptr;
    NoteMainFrame(nullptr);
    // 2
    if (m_pSerialLink && m_pSerialLink->IsRunning()) {
        m_pSerialLink->SignalClose();
        CLogEntry("Set CloseSerial event in ExitInstance");
        mor::win::SleepMs(kCloseGraceMs);
    }
    // 3: the destructor stops the threads (bounded).
    m_pSerialLink.reset();
    m_pRole->AfterSerialLinkDeleted(*this);
    // 4: no resource library was loaded (see ReadDataFileNames).
    m_hResources = nullptr;
    // 5
    CLogEntry("Calling CWinApp::ExitInstance");
    const int result = CWinApp::ExitInstance();
    m_pCapture->AfterExit(*this);
    m_pCapture->CloseCard();
    return result;
}
