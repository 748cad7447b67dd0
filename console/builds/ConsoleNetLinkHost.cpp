/*
 * Passes what the network links ask for on to the console. Calls go straight to the application,
 * open a dialog on the spot, are posted to the GUI thread as a task or message, or, for relayed
 * point reports, enter the serial link's queue. That last way is tied to shutdown by a lock and a
 * flag: DetachSerialLink has to run before the link is deleted.
 */
#include "console/builds/ConsoleNetLinkHost.h"

#include "console/app/CMor3App.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SendQueue.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/dialogs/alarms/CAlarmGroupsDlg.h"
#include "console/mapview/AlarmCounters.h"
#include "console/netlink/SlaveLink.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleSettings.h"
#include "platform/afx/Prompts.h"
#include "platform/archive/StringArray.h"

using mor::devices::PointSite;
namespace Msg = mor::devices::SerialLinkMessage;

// Taking the lock waits for a report that is just being handed over; once this returns, later ones
// see the flag and are dropped.
void ConsoleNetLinkHost::DetachSerialLink() {
    std::lock_guard guard(m_linkLock);
    m_linkDetached = true;
}

void ConsoleNetLinkHost::AddEvent(const std::string& text) {
    m_app.AddEvent(text);
}

void ConsoleNetLinkHost::LogLine(const std::string& text) {
    CLogEntry{text};
}

void ConsoleNetLinkHost::PostMessageBox(const std::string& text) {
    // The text is captured by value because the task may run after the caller's string is gone.
    m_app.PostGuiTask([text] { AfxMessageBox(text); });
}

// The answer is the return value, so this box is not posted as in PostMessageBox: the calling
// thread waits here for it.
bool ConsoleNetLinkHost::AskYesNo(const std::string& text) {
    return AfxMessageBox(text, MB_YESNO) == IDYES;
}

void ConsoleNetLinkHost::ShowNetworkUsers(const std::vector<std::string>& names) {
    CStringArray lines;
    for (const std::string& name : names) {
        lines.Add(name);
    }
    CAlarmGroupsDlg dialog;
    // The dialog gets only a pointer to the list, which stays valid because DoModal returns before
    // lines goes out of scope.
    dialog.m_pStrings = &lines;
    dialog.m_nListKind = CAlarmGroupsDlg::NetworkUsers;
    dialog.DoModal();
}

void ConsoleNetLinkHost::OnMasterLinkChanged(bool up) {
    m_app.PostGuiTask([up] { ShowMasterLinkState(up); });
}

int ConsoleNetLinkHost::ProfileInt(const std::string& section, const std::string& entry,
                                   int defaultValue) {
    return m_app.Settings().Get(Setting{section.c_str(), entry.c_str(), defaultValue});
}

std::string ConsoleNetLinkHost::ProfileText(const std::string& section, const std::string& entry) {
    return m_app.Settings().Get(TextSetting{section.c_str(), entry.c_str(), ""});
}

void ConsoleNetLinkHost::WriteProfileInt(const std::string& section, const std::string& entry,
                                         int value) {
    static_cast<void>(m_app.Settings().Write(Setting{section.c_str(), entry.c_str(), 0}, value));
}

bool ConsoleNetLinkHost::InProgrammingMode() const {
    return m_app.InProgrammingMode();
}

mor::devices::AlarmStateTable& ConsoleNetLinkHost::AlarmStates() {
    return m_app.AlarmStates();
}

std::shared_ptr<const mor::devices::SerialSiteSnapshot> ConsoleNetLinkHost::SiteSnapshot() const {
    return m_app.SiteSnapshot();
}

void ConsoleNetLinkHost::RemoveActiveAlarm(int number) {
    m_app.RemoveActiveAlarm(number);
}

void ConsoleNetLinkHost::CountAcknowledgedAlarm() {
    NoOfAckedAlarms().fetch_add(1);
}

void ConsoleNetLinkHost::RedrawSite(int number, bool accessPoint) {
    m_app.PostToGui(
        Msg::RedrawPoint, static_cast<uintptr_t>(number),
        static_cast<intptr_t>(accessPoint ? PointSite::AccessPoint : PointSite::AlarmSite));
}

void ConsoleNetLinkHost::ReportModule(int module, bool down) {
    // Module 5 going down is posted as (5, 1), its return as (5, 0).
    m_app.PostToGui(Msg::ModuleReport, static_cast<uintptr_t>(module), down ? 1 : 0);
}

void ConsoleNetLinkHost::ApplyPointReport(int point, char letter) {
    RelayReport(point, letter, false);
}

void ConsoleNetLinkHost::ApplyStatusContactReport(int point, char letter) {
    RelayReport(point, letter, true);
}

// The lock stays held through the queue call, so the link cannot be detached between the test and
// its use. A null link drops the report as well.
void ConsoleNetLinkHost::RelayReport(int point, char letter, bool statusContact) {
    std::lock_guard guard(m_linkLock);
    if (!m_linkDetached && m_app.SerialLink()) {
        m_app.SerialLink()->QueueRelayedReport(point, letter, statusContact);
    }
}

void ConsoleNetLinkHost::QueueSerialCommand(const std::string& command) {
    m_app.LinkSendQueue().QueueSerialCommand(command);
}
