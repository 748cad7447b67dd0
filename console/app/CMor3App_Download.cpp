// The link's download hook: the serial thread runs the plan the frame posted and tells the
// frame, through GUI tasks, what it does; the frame shows it.

#include "console/app/CMor3App.h"

#include "console/devices/CSerialLink.h"
#include "console/frame/CMainFrame.h"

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
    void OnEnd() {
        Tell([](CMainFrame& frame) { frame.EndDownloadProgress(); });
    }

private:
    // The frame is looked up when the task runs: it may be gone by then.
    void Tell(std::function<void(CMainFrame&)> show) {
        CMor3App& app = m_app;
        app.PostGuiTask([&app, show = std::move(show)] {
            if (app.m_pMainFrame) {
                show(*app.m_pMainFrame);
            }
        });
    }

    CMor3App& m_app;
};

} // namespace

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
            observer.OnEnd();
            return done;
        });
}
