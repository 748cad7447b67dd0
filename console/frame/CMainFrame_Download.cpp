// The download commands "Camera Titles Only", "Switchers Only" and "Receivers Only": the frame
// asks, checks the link, builds the records from the document and hands them to the serial
// thread, which sends them; its status, progress and errors come back to the frame.

#include "console/frame/CMainFrame.h"

#include "console/app/CMor3App.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SwitcherDownloadRecords.h"
#include "console/devices/SwitcherDownloader.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/AppFlags.h"
#include "platform/afx/Prompts.h"

namespace {

using mor::devices::DownloadKind;

struct DownloadCommand {
    UINT id;
    DownloadKind kind;
    uint32_t flag;
};

constexpr DownloadCommand kDownloads[] = {
    {33016, DownloadKind::CameraTitles, AppFlag::DownloadCameraTitles},
    {33017, DownloadKind::Switchers, AppFlag::DownloadSwitchers},
    {33018, DownloadKind::Receivers, AppFlag::DownloadReceivers},
};

// What the operator is told when the plan holds nothing to send; null when it does.
const char* NothingToDownload(const mor::devices::DownloadPlan& plan) {
    if (plan.switchers && plan.monitors.empty()) {
        return "Nothing To Download: no switcher of the system's monitors is programmed";
    }
    if (plan.receivers && plan.receiverCommands.empty()) {
        return "Nothing To Download: the system has no dome receiver to program";
    }
    return nullptr;
}

} // namespace

void CMainFrame::OnDownload(UINT id) {
    const DownloadCommand* command = nullptr;
    for (const DownloadCommand& c : kDownloads) {
        if (c.id == id) {
            command = &c;
        }
    }
    CMor3App* app = GetMor3App();
    if (!command || !app || !app->SiteDocument() || !app->SerialLink() ||
        !SetupCommandEnabled(id)) {
        return;
    }
    // One download at a time: the serial thread takes one plan per kind.
    if (m_pDownloadProgress || TestAppFlags(AppFlag::Downloads)) {
        return;
    }
    if (AfxMessageBox("Do You Really Want To Download ?", MB_YESNO) != IDYES) {
        return;
    }
    EnterMapMode();
    if (!app->SerialLink()->IsRunning() || app->SerialLink()->LinkState() < 1) {
        AfxMessageBox("COM port NOT Initialized");
        return;
    }
    mor::devices::DownloadChoice choice;
    choice.titles = command->kind == DownloadKind::CameraTitles;
    choice.switchers = command->kind == DownloadKind::Switchers;
    choice.receivers = command->kind == DownloadKind::Receivers;
    choice.cameraCount = app->CameraCount();
    choice.monitorCount = app->MonitorCount();
    mor::devices::DownloadPlan plan = mor::devices::BuildDownloadPlan(
        choice, app->SiteDocument()->m_Cameras, app->SiteDocument()->m_Switchers);
    // Switchers and receivers get nothing at all when none is programmed: the operator is told
    // so rather than shown a download that "finished". (Titles always send the handshake and
    // the end record, which clear the unit's titles.)
    if (const char* nothing = NothingToDownload(plan)) {
        SetStatusText(nothing);
        AfxMessageBox(std::string(nothing) + ".");
        return;
    }
    app->DownloadMailbox().Post(command->kind, std::move(plan));
    m_pDownloadProgress = std::make_unique<CProgressDlg>();
    if (!m_pDownloadProgress->Create(this)) {
        m_pDownloadProgress.reset();
    } else {
        m_pDownloadProgress->SetPos(0);
    }
    SetAppFlags(command->flag);
}

void CMainFrame::ShowDownloadStatus(const std::string& text) {
    if (m_pDownloadProgress) {
        m_pDownloadProgress->m_Status.SetWindowText(text);
    }
}

void CMainFrame::ShowDownloadProgress(int percent) {
    if (m_pDownloadProgress) {
        m_pDownloadProgress->SetPos(percent);
    }
}

void CMainFrame::ShowDownloadError(const std::string& text) {
    // The box comes over the frame, which the progress dialog no longer disables.
    EndDownloadProgress();
    AfxMessageBox(text);
}

void CMainFrame::EndDownloadProgress() {
    m_pDownloadProgress.reset();
}
