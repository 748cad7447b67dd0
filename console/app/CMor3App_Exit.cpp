// ExitInstance: runs when the main frame has closed. The companions go first, then the serial
// link is told to close and deleted, each step written to the log; the site is let go last.

#include "console/app/CMor3App.h"

#include "console/app/ConsoleExitCodes.h"
#include "console/devices/CPresetPanel.h"
#include "console/devices/CSerialLink.h"
#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/frame/CTopBar.h"
#include "console/services/CLogEntry.h"
#include "platform/afx/DisplayInfo.h"

int CMor3App::ExitInstance() {
    // The companions go first, while the frame they stand beside is gone already.
    m_pTopBar.reset();
    // The bar's rows of the screen are free again.
    CRect wholeScreen;
    SystemParametersInfo(SPI_SETWORKAREA, 0, &wholeScreen, 0);
    m_pScheduleRunner.reset();
    m_pPresetPanel.reset();
    // The frame and the document have gone with the main window.
    m_pMainFrame = nullptr;
    m_pMapFrame = nullptr;
    m_pDoc = nullptr;
    NoteMainFrame(nullptr);
    // The threads get to see the close event before the link goes: they are waited for
    // (at most the link's join time) instead of being given a fixed half second.
    if (m_pSerialLink && m_pSerialLink->IsRunning()) {
        m_pSerialLink->SignalClose();
        CLogEntry("Set CloseSerial event in ExitInstance");
        static_cast<void>(m_pSerialLink->Close());
    }
    // The destructor stops the threads (bounded).
    m_pRole->BeforeSerialLinkDeleted(*this);
    m_pSerialLink.reset();
    m_pRole->AfterSerialLinkDeleted(*this);
    // No resource library was loaded (see ReadDataFileNames).
    m_hResources = nullptr;
    CLogEntry("Calling CWinApp::ExitInstance");
    const int result = CWinApp::ExitInstance();
    m_pCapture->AfterExit(*this);
    m_pCapture->CloseCard();
    // Everything this console writes is written: the next one may take the site.
    m_SiteLock.Release();
    return m_bSiteUnread ? kExitSiteNotRead : result;
}
