#pragma once
// The alarm calls of recorders as the alarm monitor holds them: the listener on the alarm port
// and one download window per call. A call makes the alarm log visible first (made when none
// is loaded), then its download window; finished downloads are dropped at the next call or
// when the monitor stops, never from inside their own events.

#include "readerctl/calls/frmAlarmListen.h"
#include "readerctl/calls/frmGetAlarmData.h"
#include "readerctl/core/AlarmCallWindows.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mor::readerctl {

class AlarmMonitor;
class AlarmLogWindows;
class ControlContext;

class AlarmCalls final : public AlarmCallWindows {
public:
    struct Wiring {
        // The alarm port and the recorders allowed to call, read when the listener loads.
        std::function<int32_t()> listenPort;
        std::function<std::vector<std::string>()> allowedCallers;
        // Makes the alarm log visible, loading it when none is.
        std::function<void()> showAlarmLog;
        // What a new download stores into and how it ends.
        std::function<frmGetAlarmData::Services()> downloadServices;
    };

    explicit AlarmCalls(Wiring wiring) : m_wiring(std::move(wiring)) {}
    ~AlarmCalls() override;

    bool ListenerLoaded() const override { return m_listener != nullptr; }
    void LoadListener() override;
    void UnloadListener() override;
    void CloseAllDownloads() override;

    // AlmListen_CallReceived: one download window for the call.
    void CallReceived(int32_t& requestID);
    // Downloads still running (held ones included).
    size_t RunningDownloads() const;
    frmAlarmListen* Listener() const { return m_listener.get(); }
    const std::vector<std::unique_ptr<frmGetAlarmData>>& Downloads() const { return m_downloads; }

private:
    void DropFinished();

    Wiring m_wiring;
    std::unique_ptr<frmAlarmListen> m_listener;
    std::vector<std::unique_ptr<frmGetAlarmData>> m_downloads;
};

// The monitor's alarm calls: the listener on the control's alarm port and allowed callers,
// downloads into the monitor's database with its settings, the monitor's log made visible at
// each call. `handOver` takes the place a held call leaves for the control.
std::unique_ptr<AlarmCalls> MakeAlarmCalls(AlarmMonitor& monitor, ControlContext& control,
                                           std::function<AlarmLogWindows*()> logWindows,
                                           std::function<void(const AlarmHandOver&)> handOver,
                                           AlarmSocketEventHandler socketEvent = {});

} // namespace mor::readerctl
