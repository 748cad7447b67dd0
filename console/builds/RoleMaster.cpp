// The master console: it collects the reports of its slaves and has no capture.

#include "console/app/CLogEntry.h"
#include "console/app/CMor3App.h"
#include "console/app/ConsoleSettings.h"
#include "console/builds/BuildVariants.h"
#include "console/devices/CSerialLink.h"
#include "console/netlink/MasterLink.h"
#include "platform/win/Clock.h"

namespace {

class MasterRole : public RoleVariant {
public:
    ConsoleRole Role() const override { return ConsoleRole::Master; }

    // The network first; the serial link opens after the "sleep" pause.
    void OpenSerialLinkAtStart(CMor3App& app) override {
        if (MasterNetInit()) {
            static_cast<void>(StartMasterNetThreads());
        }
        CLogEntry("InitializeNet()");
        const int pauseMs = app.Settings().Get(Profile::MasterSerialOpenDelayMs);
        mor::win::SleepMs(pauseMs > 0 ? static_cast<unsigned>(pauseMs) : 0);
        app.OpenSerialLink();
        CLogEntry("pSerial -> OpenCOMportN()");
    }

    // Each connected slave's silence grows by a tick; its reports reset it.
    void OnViewTimerTick(CMor3App&, int) override {
        for (std::atomic<int>& silence : SlaveSilenceTicks) {
            int ticks = silence.load();
            while (ticks != -1 && !silence.compare_exchange_weak(ticks, ticks + 1)) {
            }
        }
    }

    // The master asks nobody for his identity again.
    bool ChecksIdentity() const override { return false; }

    void QueueForSlaves(char code, int number) override { AppendToAlarmQueue(code, number); }

    void AfterBlinkThread(CMor3App&) override {
        CLogEntry("(CLocatorView*)pView)->StartBlinkThread()");
    }

    void AfterSerialLinkDeleted(CMor3App&) override {
        CLogEntry("Serial Deleted");
        MasterNetClose();
    }
};

} // namespace

std::unique_ptr<RoleVariant> MakeMasterRole() {
    return std::make_unique<MasterRole>();
}
