// The slave consoles: they run a site and report to a master over the network.

#include "console/builds/BuildVariants.h"
#include "console/netlink/SlaveLink.h"
#include "platform/afx/Prompts.h"

namespace {

class SlaveRole : public RoleVariant {
public:
    static constexpr int kKeepAliveTicks = 15;

    ConsoleRole Role() const override { return ConsoleRole::Slave; }

    void AfterCommandTemplates(CMor3App&) override {
        // The console runs on when the master cannot be reached.
        SlaveNetConnect();
        if (!StartSlaveNetThread()) {
            AfxMessageBox("Problems establishing Network communication");
        }
    }

    // Every 15 ticks (4.5 s) the master hears from this station.
    void OnViewTimerTick(CMor3App&, int tick) override {
        if (tick % kKeepAliveTicks == 0) {
            SendKeepAliveToMaster();
        }
    }

    void ReportToMaster(char code, int number) override { SendToMaster(code, number, -1); }

    // The network closes right after the link; no "Serial Deleted" line.
    void AfterSerialLinkDeleted(CMor3App&) override { SlaveNetClose(); }
};

} // namespace

std::unique_ptr<RoleVariant> MakeSlaveRole() {
    return std::make_unique<SlaveRole>();
}
