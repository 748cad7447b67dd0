// The link's download hook: the serial thread runs the plan the frame posted and tells the
// frame, through GUI tasks, what it does; the frame shows it.

#include "console/app/CMor3App.h"

#include "console/devices/CSerialLink.h"
#include "console/devices/SwitcherDownloadRecords.h"
#include "console/dialogs/switcher/SwitcherDownloadRequest.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/services/AppFlags.h"

namespace {

class FrameDownloadObserver : public mor::devices::DownloadObserver {
public:
    explicit FrameDownloadObserver(CMor3App& app) : m_app(app) {}

    void OnStatus(const std::string& text) override {
        Tell([text](CMainFrame& frame) { frame.ShowDownloadStatus(text); });
    }
    void OnProgress(int percent) override {
        Tell([percent](CMainFrame& frame) { frame.ShowDownloadProgress(percent); });
    }
    void OnError(const std::string& text) override {
        Tell([text](CMainFrame& frame) { frame.ShowDownloadError(text); });
    }
    // Sent from the serial thread: the link to the master has its own lock.
    void OnKeepAlive() override { m_app.Role().KeepMasterAlive(); }
    void OnEnd(bool finished) {
        Tell([finished](CMainFrame& frame) {
            frame.EndDownloadProgress();
            if (finished) {
                // The progress dialog goes: the operator still learns the download is over.
                frame.SetStatusText(kDownloadFinished);
            }
        });
    }
    static constexpr const char* kDownloadFinished = "Download Finished";

private:
    // The frame is looked up when the task runs: it may be gone by then.
    void Tell(std::function<void(CMainFrame&)> show) {
        CMor3App& app = m_app;
        app.PostGuiTask([&app, show = std::move(show)] {
            if (app.MainFrame()) {
                show(*app.MainFrame());
            }
        });
    }

    CMor3App& m_app;
};

// The switcher dialog's download: the records of one monitor, built here on the GUI thread,
// go to the serial thread by the mailbox and the request bit; its errors reach the frame.
class DialogDownloadRequest : public SwitcherDownloadRequest {
public:
    explicit DialogDownloadRequest(CMor3App& app) : m_app(app) {}

    Link LinkState() const override {
        const mor::devices::CSerialLink* link = m_app.SerialLink();
        if (link == nullptr || !link->IsRunning()) {
            return Link::PortClosed;
        }
        return link->LinkState() < 1 ? Link::Silent : Link::Up;
    }

    bool RequestDownload(int monitor) override {
        if (!m_app.SiteDocument() || TestAppFlags(AppFlag::Downloads)) {
            return false;
        }
        mor::devices::DownloadChoice choice;
        choice.switchers = true;
        choice.cameraCount = m_app.CameraCount();
        choice.monitorCount = m_app.MonitorCount();
        choice.only = {monitor};
        m_app.DownloadMailbox().Post(
            mor::devices::DownloadKind::OneSwitcher,
            mor::devices::BuildDownloadPlan(choice, m_app.SiteDocument()->m_Cameras,
                                            m_app.SiteDocument()->m_Switchers));
        SetAppFlags(AppFlag::DownloadOneSwitcher);
        return true;
    }

    bool DownloadPending() const override { return TestAppFlags(AppFlag::DownloadOneSwitcher); }

private:
    CMor3App& m_app;
};

} // namespace

std::unique_ptr<SwitcherDownloadRequest> CMor3App::MakeSwitcherDownloadRequest() {
    return std::make_unique<DialogDownloadRequest>(*this);
}

void CMor3App::UseDownloadWaits(const mor::devices::DownloadWaits& waits) {
    if (!m_pDownloadObserver) {
        m_pDownloadObserver = std::make_unique<FrameDownloadObserver>(*this);
    }
    auto& observer = static_cast<FrameDownloadObserver&>(*m_pDownloadObserver);
    mor::devices::DownloadHandler run =
        mor::devices::MakeDownloadHandler(m_downloadMailbox, observer, waits);
    // However the run ends (a stop at exit tells nothing), the progress dialog goes.
    m_pSerialLink->SetDownloadHandler(
        [run = std::move(run), &observer](mor::devices::DownloadKind kind,
                                          mor::win::SerialPort& port, mor::win::CEvent& stop,
                                          const mor::devices::FrameByteSink& frameBytes) {
            auto done = run(kind, port, stop, frameBytes);
            observer.OnEnd(done.ok());
            return done;
        });
}
