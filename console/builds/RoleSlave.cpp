// The slave consoles: they run a site and report to a master over the network.

#include "console/app/CMor3App.h"
#include "console/builds/BuildVariants.h"
#include "console/builds/ConsoleNetLinkHost.h"
#include "console/frame/CMainFrame.h"
#include "console/netlink/SlaveLink.h"
#include "platform/afx/Prompts.h"

#include <memory>

namespace {

class SlaveRole : public RoleVariant {
public:
    static constexpr int kKeepAliveTicks = 15;

    ConsoleRole Role() const override { return ConsoleRole::Slave; }

    void AfterCommandTemplates(CMor3App& app) override {
        m_host = std::make_unique<ConsoleNetLinkHost>(app);
        AttachSlaveLinkHost(m_host.get());
        // The console runs on when the master cannot be reached.
        SlaveNetConnect();
        if (!StartSlaveNetThread()) {
            AfxMessageBox("Problems establishing Network communication");
        }
        ShowMasterLink(app);
    }

    // The dialog bar follows the link on the view's timer: repainted only when it changed.
    void ShowMasterLink(CMor3App& app) override {
        if (app.MainFrame()) {
            app.MainFrame()->m_wndDialogBar.ShowMasterLink(MasterLinkUp().load() != 0);
        }
    }

    // Every 15 ticks (4.5 s) the master hears from this station.
    void OnViewTimerTick(CMor3App& app, int tick) override {
        ShowMasterLink(app);
        if (tick % kKeepAliveTicks == 0) {
            SendKeepAliveToMaster();
        }
    }

    // A download holds the serial thread for minutes; the master must not drop us meanwhile.
    void KeepMasterAlive() override { SendKeepAliveToMaster(); }

    void ReportToMaster(char code, int number) override { SendToMaster(code, number, -1); }

    bool SavesStillAtPending() const override { return true; }

    // The unit learns from the test reply whether the master is connected.
    std::string SerialTestReply() const override { return ::SerialTestReply(); }

    void OnSerialLinkState(CMor3App&, bool ok) override { SendToMaster(ok ? 'b' : 'B', 0, -1); }

    bool HasNetworkCommand() const override { return true; }
    void OnNetworkCommand(CMor3App&) override { ReconnectToServer(); }

    void BeforeSerialLinkDeleted(CMor3App&) override {
        if (m_host) {
            m_host->DetachSerialLink();
        }
    }

    // The network closes right after the link; no "Serial Deleted" line.
    void AfterSerialLinkDeleted(CMor3App&) override {
        SlaveNetClose();
        AttachSlaveLinkHost(nullptr);
        m_host.reset();
    }

private:
    std::unique_ptr<ConsoleNetLinkHost> m_host;
};

} // namespace

std::unique_ptr<RoleVariant> MakeSlaveRole() {
    return std::make_unique<SlaveRole>();
}
