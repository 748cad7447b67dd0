/*
 * Implements the console that the link tests hand to the links. What a link asks for is turned
 * into a short text line and appended by Note to one of several lists, under one mutex, and a
 * condition variable wakes whoever waits for that line. Tests read the lists as copies, or block
 * in WaitFor until a line has come often enough. The profile and the site snapshot sit behind the
 * same mutex, which is not recursive, so a method that holds it must not call another that takes
 * it.
 */
#include "netlink/FakeNetLinkHost.h"

#include <algorithm>

namespace {
// Upper limit for one wait; a wait that succeeds ends as soon as the line is there, so the limit
// costs time only when a test fails.
constexpr auto kBound = std::chrono::seconds(10);
}

// The snapshot starts empty but not null, so the Add methods can dereference it and SiteSnapshot
// has something to return from the start.
FakeNetLinkHost::FakeNetLinkHost()
    : m_sites(std::make_shared<mor::devices::SerialSiteSnapshot>()) {}

// The question lands in the same list as the message boxes, so Boxes() shows both in the order
// they came.
bool FakeNetLinkHost::AskYesNo(const std::string& text) {
    Note(m_boxes, text);
    return answerYes;
}

// A comma follows each name, the last one too: North and East give "users North,East,".
void FakeNetLinkHost::ShowNetworkUsers(const std::vector<std::string>& names) {
    std::string line = "users ";
    for (const std::string& name : names) {
        line += name + ",";
    }
    Note(m_calls, line);
}

// The default serves only a missing entry. A stored text must begin with a number, since std::stoi
// throws on one that doesn't, the empty text included.
int FakeNetLinkHost::ProfileInt(const std::string& section, const std::string& entry,
                                int defaultValue) {
    std::lock_guard guard(m_lock);
    const auto found = m_profile.find({section, entry});
    return found == m_profile.end() ? defaultValue : std::stoi(found->second);
}

// A missing entry and an entry stored as empty text look the same to the caller.
std::string FakeNetLinkHost::ProfileText(const std::string& section, const std::string& entry) {
    std::lock_guard guard(m_lock);
    const auto found = m_profile.find({section, entry});
    return found == m_profile.end() ? std::string() : found->second;
}

// Takes no lock here, because SetProfile does and a second lock on the same thread would hang.
void FakeNetLinkHost::WriteProfileInt(const std::string& section, const std::string& entry,
                                      int value) {
    SetProfile(section, entry, std::to_string(value));
}

void FakeNetLinkHost::SetProfile(const std::string& section, const std::string& entry,
                                 std::string value) {
    std::lock_guard guard(m_lock);
    m_profile[{section, entry}] = std::move(value);
}

// Hands out the shared object itself, not a copy: the lock covers the pointer, not later reads
// through it. Sites are therefore to be added before a link's threads start reading.
std::shared_ptr<const mor::devices::SerialSiteSnapshot> FakeNetLinkHost::SiteSnapshot() const {
    std::lock_guard guard(m_lock);
    return m_sites;
}

// The index operator creates the site when the number is new and renames it when it exists.
void FakeNetLinkHost::AddAlarmSite(int number, std::string name) {
    std::lock_guard guard(m_lock);
    m_sites->alarmSites[number].description = std::move(name);
}

void FakeNetLinkHost::AddAccessPoint(int number, std::string name) {
    std::lock_guard guard(m_lock);
    m_sites->accessPoints[number].description = std::move(name);
}

void FakeNetLinkHost::RemoveActiveAlarm(int number) {
    Note(m_calls, "remove " + std::to_string(number));
}

void FakeNetLinkHost::RedrawSite(int number, bool accessPoint) {
    Note(m_calls, (accessPoint ? "redraw access " : "redraw ") + std::to_string(number));
}

void FakeNetLinkHost::ReportModule(int module, bool down) {
    Note(m_calls, (down ? "down " : "ok ") + std::to_string(module));
}

// The explicit std::string matters: a literal plus a char would move a pointer instead of joining
// text.
void FakeNetLinkHost::ApplyPointReport(int point, char letter) {
    Note(m_calls, std::string("point ") + letter + " " + std::to_string(point));
}

void FakeNetLinkHost::ApplyStatusContactReport(int point, char letter) {
    Note(m_calls, std::string("contact ") + letter + " " + std::to_string(point));
}

// The lock ends before the notification, so a woken waiter can take it at once. One condition
// variable serves all the lists, hence notify_all: a waiter for another line just checks its own
// list again.
void FakeNetLinkHost::Note(std::vector<std::string>& lines, std::string text) {
    {
        std::lock_guard guard(m_lock);
        lines.push_back(std::move(text));
    }
    m_changed.notify_all();
}

std::vector<std::string> FakeNetLinkHost::Copy(const std::vector<std::string>& lines) const {
    std::lock_guard guard(m_lock);
    return lines;
}

// The list must be one of the members, not a copy, as the predicate counts it anew under the lock
// after each wake-up. Lines recorded before the call count too.
bool FakeNetLinkHost::WaitFor(const std::vector<std::string>& lines, const std::string& text,
                              int times) const {
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(
        guard, kBound, [&] { return std::count(lines.begin(), lines.end(), text) >= times; });
}

bool FakeNetLinkHost::WaitForEvent(const std::string& text, int times) const {
    return WaitFor(m_events, text, times);
}

bool FakeNetLinkHost::WaitForCall(const std::string& text) const {
    return WaitFor(m_calls, text, 1);
}

// Takes no lock, so it is meant for a list got from Events(), LogLines() or the like.
int FakeNetLinkHost::Count(const std::vector<std::string>& lines, const std::string& text) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

// Empties the six record lists only; the profile, the sites, the alarm table and acknowledgedCount
// keep their values.
void FakeNetLinkHost::ClearRecords() {
    std::lock_guard guard(m_lock);
    m_events.clear();
    m_logLines.clear();
    m_boxes.clear();
    m_indicator.clear();
    m_commands.clear();
    m_calls.clear();
}
