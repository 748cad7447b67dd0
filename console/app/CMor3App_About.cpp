// The About box, shown on the GUI thread for the About command; the serial thread's About
// request (WM_APP+2) comes here too.

#include "console/app/CMor3App.h"

#include "console/devices/CSerialLink.h"
#include "console/dialogs/about/AboutText.h"
#include "console/dialogs/about/CAboutDlg.h"
#include "console/frame/CMainFrame.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleSettings.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/capture/DirectXVersion.h"

#include <algorithm>
#include <sstream>

std::atomic<int>& ConsoleModal() {
    // One for the process: every modal window of the console sets it, the blink thread reads it.
    static std::atomic<int> value{0};
    return value;
}

namespace {

// The stations a slave or master is set up for; the link replaces a value above 20 by 4.
unsigned NumberOfClients(const ConsoleSettings& settings) {
    const int clients = settings.Get(Profile::NumberOfClients);
    return clients >= 0 && clients <= 20 ? static_cast<unsigned>(clients) : 4u;
}

} // namespace

void CMor3App::ShowAboutBox() {
    if (m_nVideoMode != DisplayMode::Map) {
        m_nVideoMode = DisplayMode::Map;
        if (m_pMapFrame && m_pMapFrame->m_hWnd) {
            m_pMapFrame->ShowWindow(SW_SHOWMAXIMIZED);
        }
    }
    const ConsoleSettings settings = Settings();
    AboutFacts facts;
    facts.role = m_pRole->Role();
    facts.capture = m_pCapture->BackEnd();
    const std::string eprom = m_pSerialLink ? m_pSerialLink->EpromReply() : std::string();
    facts.epromReply = eprom;
    m_EpromReply.fill(0);
    std::copy_n(eprom.begin(), std::min(eprom.size(), m_EpromReply.size()), m_EpromReply.begin());
    facts.captureKind = m_nCaptureKind;
    if (facts.capture == CaptureBackEnd::DirectShow) {
        std::ostringstream devices;
        facts.directXCaptureFound =
            mor::capture::ProbeDirectXVersion(devices) >= mor::capture::kDirectX8;
        std::string tried = devices.str();
        std::replace(tried.begin(), tried.end(), '\r', ' ');
        std::replace(tried.begin(), tried.end(), '\n', ';');
        CLogEntry("About, DirectX probe:", tried);
    }
    facts.machineName = settings.Get(Profile::MachineName);
    facts.slaves = NumberOfClients(settings);

    CAboutDlg about(m_pMainFrame);
    about.m_strText = BuildAboutText(facts);
    ConsoleModal().store(1);
    about.DoModal();
    ConsoleModal().store(0);
}

void CMor3App::OnAppAbout() {
    ShowAboutBox();
    if (Settings().Get(Profile::LinkIsFine) != 0 && m_pSerialLink) {
        m_pSerialLink->ResetLinkState();
    }
}
