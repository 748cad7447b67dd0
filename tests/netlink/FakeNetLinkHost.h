/*
 * Plays the console's side of NetLinkHost in the link tests. The overrides either append a line to
 * a record list through Note or serve state that the test prepared, and the accessors give that
 * record back as copies. A test fills in the profile and sites, lets the link run, then waits for
 * an event or call before it compares lists, because links may report from their own threads.
 */
#pragma once
// A console for the links: it records what they ask of it, thread-safely, and holds a profile,
// an alarm state table and a published site snapshot set up by the test.

#include "console/netlink/NetLinkHost.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A link is given this object by reference, so it has to outlive the link.
class FakeNetLinkHost : public NetLinkHost {
public:
    FakeNetLinkHost();

    void AddEvent(const std::string& text) override { Note(m_events, text); }
    void LogLine(const std::string& text) override { Note(m_logLines, text); }
    void PostMessageBox(const std::string& text) override { Note(m_boxes, text); }
    bool AskYesNo(const std::string& text) override;
    void ShowNetworkUsers(const std::vector<std::string>& names) override;
    // Kept as a sequence of "up" and "down", so a test can check the order of changes and not just
    // the last state.
    void OnMasterLinkChanged(bool up) override { Note(m_indicator, up ? "up" : "down"); }

    int ProfileInt(const std::string& section, const std::string& entry, int defaultValue) override;
    std::string ProfileText(const std::string& section, const std::string& entry) override;
    void WriteProfileInt(const std::string& section, const std::string& entry, int value) override;

    bool InProgrammingMode() const override { return programmingMode.load(); }
    // Gives out the public member itself, so a test sees in alarms.Get() what the link stored, and
    // the link sees what the test stored.
    mor::devices::AlarmStateTable& AlarmStates() override { return alarms; }
    std::shared_ptr<const mor::devices::SerialSiteSnapshot> SiteSnapshot() const override;
    void RemoveActiveAlarm(int number) override;
    // Counted apart from Calls(), and untouched by ClearRecords.
    void CountAcknowledgedAlarm() override { acknowledgedCount.fetch_add(1); }
    void RedrawSite(int number, bool accessPoint) override;
    void ReportModule(int module, bool down) override;
    void ApplyPointReport(int point, char letter) override;
    void ApplyStatusContactReport(int point, char letter) override;
    void QueueSerialCommand(const std::string& command) override { Note(m_commands, command); }

    // The test's set-up.
    void SetProfile(const std::string& section, const std::string& entry, std::string value);
    void AddAlarmSite(int number, std::string name);
    void AddAccessPoint(int number, std::string name);

    std::vector<std::string> Events() const { return Copy(m_events); }
    std::vector<std::string> LogLines() const { return Copy(m_logLines); }
    std::vector<std::string> Boxes() const { return Copy(m_boxes); }
    std::vector<std::string> Indicator() const { return Copy(m_indicator); }
    std::vector<std::string> Commands() const { return Copy(m_commands); }
    // "remove 7", "redraw 7", "redraw access 12", "down 3", "ok 3", "point S 7", "contact V 7",
    // "users a,b".
    std::vector<std::string> Calls() const { return Copy(m_calls); }
    // Waits (within a bound) until `text` is among the events; false when it never came.
    bool WaitForEvent(const std::string& text, int times = 1) const;
    // Satisfied by one occurrence, an earlier one included; call ClearRecords first when a repeat
    // is what matters.
    bool WaitForCall(const std::string& text) const;
    int Count(const std::vector<std::string>& lines, const std::string& text) const;
    void ClearRecords();

    // Not covered by m_lock, as links reach it directly through AlarmStates().
    mor::devices::AlarmStateTable alarms;
    // Atomic, so a test can switch the mode while link threads read it.
    std::atomic<bool> programmingMode{false};
    std::atomic<int> acknowledgedCount{0};
    // A plain bool: set it before the link that will ask is started.
    bool answerYes = true;

private:
    // Both helpers below and this one expect a reference to one of the record lists of this
    // object, since m_lock guards just those.
    void Note(std::vector<std::string>& lines, std::string text);
    std::vector<std::string> Copy(const std::vector<std::string>& lines) const;
    bool WaitFor(const std::vector<std::string>& lines, const std::string& text, int times) const;

    // Mutable, so that the const accessors and waits can lock.
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    // Keyed by section and entry together; numbers are held as text, as WriteProfileInt turns them
    // into it.
    std::map<std::pair<std::string, std::string>, std::string> m_profile;
    // Writable here for the Add methods, but given to the links as pointer to const.
    std::shared_ptr<mor::devices::SerialSiteSnapshot> m_sites;
    std::vector<std::string> m_events, m_logLines, m_boxes, m_indicator, m_commands, m_calls;
};
