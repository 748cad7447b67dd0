// The master console: it collects the reports of its slaves and has no capture.

#include "console/app/CMor3App.h"
#include "console/builds/BuildVariants.h"
#include "console/builds/ConsoleNetLinkHost.h"
#include "console/devices/CSerialLink.h"
#include "console/netlink/MasterLink.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleSettings.h"
#include "platform/win/Clock.h"

#include <memory>

namespace {

class MasterRole : public RoleVariant {
public:
    ConsoleRole Role() const override { return ConsoleRole::Master; }

    // The network first; the serial link opens after the "sleep" pause.
    void OpenSerialLinkAtStart(CMor3App& app) override {
        m_host = std::make_unique<ConsoleNetLinkHost>(app);
        AttachMasterLinkHost(m_host.get());
        if (MasterNetInit()) {
            static_cast<void>(StartMasterNetThreads());
        }
        CLogEntry("InitializeNet()");
        const int pauseMs = app.Settings().Get(Profile::MasterSerialOpenDelayMs);
        mor::win::SleepMs(pauseMs > 0 ? static_cast<unsigned>(pauseMs) : 0);
        app.OpenSerialLink();
        CLogEntry("pSerial -> OpenCOMportN()");
    }

    // Each connected slave's silence grows by a tick; its reports reset it. A slave silent
    // too long is marked, then hung up.
    void OnViewTimerTick(CMor3App&, int) override {
        for (std::atomic<int>& silence : SlaveSilenceTicks()) {
            int ticks = silence.load();
            while (ticks != -1 && !silence.compare_exchange_weak(ticks, ticks + 1)) {
            }
        }
        SuperviseSlaveSilence();
    }

    // The master asks nobody for his identity again.
    bool ChecksIdentity() const override { return false; }

    void QueueForSlaves(char code, int number) override { AppendToAlarmQueue(code, number); }

    void AfterBlinkThread(CMor3App&) override {
        CLogEntry("(CLocatorView*)pView)->StartBlinkThread()");
    }

    // Every report of the unit goes to the slaves.
    void OnReportRaised(char letter, int number) override { QueueAlarmForSlaves(number, letter); }

    bool HasNetworkCommand() const override { return true; }
    void OnNetworkCommand(CMor3App&) override { ListConnectedSlaves(); }

    void BeforeSerialLinkDeleted(CMor3App&) override {
        if (m_host) {
            m_host->DetachSerialLink();
        }
    }

    void AfterSerialLinkDeleted(CMor3App&) override {
        CLogEntry("Serial Deleted");
        MasterNetClose();
        AttachMasterLinkHost(nullptr);
        m_host.reset();
    }

private:
    std::unique_ptr<ConsoleNetLinkHost> m_host;
};

} // namespace

std::unique_ptr<RoleVariant> MakeMasterRole() {
    return std::make_unique<MasterRole>();
}
