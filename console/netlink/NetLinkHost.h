#pragma once
// What the slave and master links need from the console. CMor3App's role objects implement
// it; tests use a fake. The links call it from their own threads: every member says from
// which thread it may be called, and none of them may wait for the operator.

#include "console/devices/AlarmStateTable.h"
#include "console/devices/SerialSiteSnapshot.h"

#include <memory>
#include <string>
#include <vector>

class NetLinkHost {
public:
    virtual ~NetLinkHost() = default;

    // Any thread: CMor3App::AddEvent (stamped, to the event list and the events file).
    virtual void AddEvent(const std::string& text) = 0;
    // Any thread: one log line (CLogEntry), written only with the long log on.
    virtual void LogLine(const std::string& text) = 0;
    // Any thread: a message box shown on the GUI thread; the caller goes on at once.
    virtual void PostMessageBox(const std::string& text) = 0;
    // GUI thread (start-up): a Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // GUI thread: the list dialog of the connected slaves ("Network Users").
    virtual void ShowNetworkUsers(const std::vector<std::string>& names) = 0;
    // Any thread: the session with the master went up or down (the indicator, the
    // "Connected To Master" line of the dialog bar).
    virtual void OnMasterLinkChanged(bool up) {}

    // Any thread: the profile (the application's registry key).
    virtual int ProfileInt(const std::string& section, const std::string& entry,
                           int defaultValue) = 0;
    virtual std::string ProfileText(const std::string& section, const std::string& entry) = 0;
    virtual void WriteProfileInt(const std::string& section, const std::string& entry,
                                 int value) = 0;

    // Any thread.
    virtual bool InProgrammingMode() const = 0;
    virtual mor::devices::AlarmStateTable& AlarmStates() = 0;
    // The snapshot the GUI thread published last (never null).
    virtual std::shared_ptr<const mor::devices::SerialSiteSnapshot> SiteSnapshot() const = 0;
    // The document's active-alarm list, under its alarm lock.
    virtual void RemoveActiveAlarm(int number) = 0;
    // The blink pass's count of acknowledged alarms, raised by one.
    virtual void CountAcknowledgedAlarm() = 0;
    // Posted to the GUI thread: the site of alarm `number` (or of access point `number`) is
    // drawn again.
    virtual void RedrawSite(int number, bool accessPoint) = 0;
    // Posted to the GUI thread: ReportModuleDown / ReportModuleOk of the map view.
    virtual void ReportModule(int module, bool down) = 0;
    // A point report relayed by the master, applied as the serial link applies a frame's.
    virtual void ApplyPointReport(int point, char letter) = 0;
    virtual void ApplyStatusContactReport(int point, char letter) = 0;
    // Queues one 7-character command on the serial link (SendQueue).
    virtual void QueueSerialCommand(const std::string& command) = 0;
};
