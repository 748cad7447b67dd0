#pragma once
// The alarm monitor's settings window: how many images a download fetches for each alarm
// camera before, at and after the alarm. Done keeps the three counts, Cancel none; the
// disconnect choice is kept as it was found.

#include "platform/vb/VbForm.h"
#include "readerctl/calls/AlarmMonitor.h"

#include <functional>

namespace mor::readerctl {

class frmAlarmMonitorSettings : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;

    explicit frmAlarmMonitorSettings(AlarmMonitorSettings& settings);

    // After Done has stored the settings.
    std::function<void()> onDone;

    void ClickDone();
    void ClickCancel();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Form_Load();
    void ShowCount(int index);
    AlarmMonitorSettings& m_settings;
};

} // namespace mor::readerctl
