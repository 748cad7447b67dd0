#pragma once
// The console as the slave and master links see it: events and log lines go to the
// application, what the operator is to see is posted to the GUI thread, relayed point reports
// go to the serial thread, and the profile is the application's.

#include "console/netlink/NetLinkHost.h"

#include <mutex>

class CMor3App;

class ConsoleNetLinkHost : public NetLinkHost {
public:
    explicit ConsoleNetLinkHost(CMor3App& app) : m_app(app) {}

    // Exit, before the serial link is deleted: relayed reports are dropped from here on.
    void DetachSerialLink();

    void AddEvent(const std::string& text) override;
    void LogLine(const std::string& text) override;
    void PostMessageBox(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void ShowNetworkUsers(const std::vector<std::string>& names) override;
    void OnMasterLinkChanged(bool up) override;
    int ProfileInt(const std::string& section, const std::string& entry, int defaultValue) override;
    std::string ProfileText(const std::string& section, const std::string& entry) override;
    void WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
    bool InProgrammingMode() const override;
    mor::devices::AlarmStateTable& AlarmStates() override;
    std::shared_ptr<const mor::devices::SerialSiteSnapshot> SiteSnapshot() const override;
    void RemoveActiveAlarm(int number) override;
    void CountAcknowledgedAlarm() override;
    void RedrawSite(int number, bool accessPoint) override;
    void ReportModule(int module, bool down) override;
    void ApplyPointReport(int point, char letter) override;
    void ApplyStatusContactReport(int point, char letter) override;
    void QueueSerialCommand(const std::string& command) override;

private:
    void RelayReport(int point, char letter, bool statusContact);

    CMor3App& m_app;
    std::mutex m_linkLock; // held while a relayed report is handed to the serial link
    bool m_linkDetached = false;
};
