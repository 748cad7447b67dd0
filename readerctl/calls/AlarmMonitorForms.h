#pragma once
// The alarm monitor's windows as the control shows them: one alarm log window, reused from one
// opening of the monitor to the next, its events handed to the monitor, and the settings
// window run modally.

#include "readerctl/calls/AlarmMonitor.h"
#include "readerctl/calls/frmAlarmLog.h"

#include <functional>
#include <memory>
#include <string>

namespace mor::readerctl {

class AlarmMonitorForms : public AlarmLogWindows {
public:
    explicit AlarmMonitorForms(AlarmMonitor& monitor);
    ~AlarmMonitorForms() override;

    bool LogLoaded() const override;
    void ShowLog() override;
    void BringLogToFront() override;
    void UnloadLog() override;
    void ShowSettingsModal() override;

    // The log window, once it was shown.
    frmAlarmLog* Log() const { return m_log.get(); }
    // The folder File > Open starts in, asked each time the log shows.
    std::function<std::string()> fileSaveFolder;

private:
    AlarmMonitor& m_monitor;
    std::unique_ptr<frmAlarmLog> m_log;
};

} // namespace mor::readerctl
