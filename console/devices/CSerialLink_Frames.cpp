// The frames of the interface unit: acknowledges, point and group reports, status contacts,
// module reports and the alarm that takes the map.
#include "console/devices/CSerialLink_Core.h"

#include "console/devices/IdleAlarmScan.h"
#include "console/devices/PointEventLine.h"
#include "console/devices/SendMacro.h"
#include "console/devices/SerialAcknowledge.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/services/CLogEntry.h"
#include "platform/base/Format.h"

namespace mor::devices {
namespace {

using namespace AlarmState;

// Groups 32 to 95 hold eight points each, so group reports cover points 0 to 511: (95 - 32) * 8 +
// 7 = 511.
constexpr int kFirstPointGroup = 32;
constexpr int kLastPointGroup = 95;
// Four groups of eight outputs, for modules 0 to 31.
constexpr int kFirstOutputGroup = 96;
constexpr int kLastOutputGroup = 99;
// The access point branch of ApplyPointReport reads no priority word, so this fixed value takes
// its place when alarms compete for the map.
constexpr int kAccessPointPriority = 8;

// The event suffix of a point report's letter, as the idle scan records them; null for others.
const char* ReportEventSuffix(char letter) {
    switch (letter) {
    case FrameLetter::AlarmActive:
        return " On\t";
    case FrameLetter::AlarmNormal:
        return " Off\t";
    case FrameLetter::Trouble:
        return " Trouble\t";
    case FrameLetter::TroubleEnded:
        return " OK\t";
    default:
        return nullptr;
    }
}

} // namespace

// Handles one frame on a ladder of early returns whose order matters: link state first, then test
// frames, programming mode, group reports, and last the single reports, which are acknowledged
// before they are looked up. A frame that lacks the start byte does not count as a sign of life.
void CSerialLink::Core::DispatchReceivedFrame(const SerialFrame& frame) {
    if (frame.bytes[0] != SerialFrame::Start) {
        return;
    }
    int before = 1;
    {
        std::lock_guard guard(m_stateLock);
        m_silenceTicks.store(0);
        m_breachTicks.store(0);
        // The exchange hands the old state to one frame only, so the recovery work runs once. The
        // state starts at -1, and 0 stands for a breach; both count as "not up" below, but only 0
        // gives the "OK" event.
        before = m_linkState.exchange(1);
        if (before < 1) {
            // The link is back: whether or not the last breach box ever reached the operator,
            // the next breach shows one.
            m_breachBoxOpen.store(false);
        }
        if (before == 0) {
            // The unit is back after a breach: said at once, not only if the watchdog happens
            // to look before the first frame.
            m_host.AddEvent("Serial Link OK");
            Notify(SerialLinkMessage::LinkOk, 0, 0);
        }
    }
    // Done after the state lock is released, as the query waits for a reply and would hold up the
    // watchdog. It also returns at once unless the link state is already 1, so it has to follow
    // the exchange.
    if (before < 1) {
        QueryEpromVersion();
    }

    const char letter = frame.letter();
    // Answered ahead of the programming mode test, so the unit gets its test reply in that mode
    // too.
    if (letter == FrameLetter::Test) {
        QueueTestReply();
        return;
    }
    // In programming mode reports are dropped without an acknowledge, though they have already
    // reset the silence count above.
    if (m_host.InProgrammingMode()) {
        return;
    }
    // No acknowledge for the frame as a whole: the group handlers queue one for each point or
    // module whose state gives a report.
    if (IsGroupLetter(letter)) {
        if (const auto group = ParseGroupFrame(frame)) {
            ApplyGroupReport(*group);
        }
        return;
    }
    if (!ReportAcknowledgeCode(letter)) {
        return;
    }
    const auto number = FrameNumber(frame);
    if (!number) {
        // Never echo bytes that are not a number back to the unit.
        LogSerialProblem("Serial frame not acknowledged: \"" + PrintableBytes(frame.text()) + "\"");
        return;
    }
    // Queued before the number is checked against the tables, so a report for an unknown point or
    // module is acknowledged as well.
    QueueFrameAcknowledge(frame);
    m_host.OnReportRaised(letter, *number);
    // Here the number is a module, not a point, so this branch must come before the alarm table
    // lookup.
    if (letter == FrameLetter::ModuleDown || letter == FrameLetter::ModuleRestored) {
        ReportModule(*number, letter == FrameLetter::ModuleDown);
        return;
    }
    const int point = *number;
    const auto word = m_alarms.Get(point);
    if (!word) {
        CLogEntry("Report for a point beyond the alarm table:", std::string(frame.text()));
        RecordReportOfNoPoint(point, letter);
        return;
    }
    if (*word & StatusContact) {
        ApplyStatusContactReport(point, letter);
        return;
    }
    // Uses the word as it was before this report, because ApplyPointReport changes it only at the
    // end. Group and relayed reports do not come through here and send no call-up command.
    if ((*word & CallOnRestore) && (*word & (Standby | Shunted)) == 0) {
        const auto snapshot = m_host.SiteSnapshot();
        const AlarmSiteData* site = snapshot->FindAlarmSite(point);
        if (site == nullptr) {
            return;
        }
        if (letter == FrameLetter::AlarmNormal) {
            // The command carries one less than the stored number: a callUpNumber of 5 is sent as
            // 4.
            m_queue.QueueSerialCommand(
                SetCommandNumber(site->callUpNumber - 1, RestoreCallUpTemplate));
            SendMacroReference(snapshot->macros, site->words[SiteWord::RestoreMacro]);
        } else if (letter == FrameLetter::AlarmActive && m_settings.masterBuild) {
            m_queue.QueueSerialCommand(SetCommandNumber(site->callUpNumber - 1, SetCallUpTemplate));
            SendMacroReference(snapshot->macros, site->words[SiteWord::SetMacro]);
        }
    }
    ApplyPointReport(point, letter, ReportSource::SinglePoint);
}

// Turns one frame with eight levels into separate reports. Each bit that yields a letter is
// acknowledged and applied like a report of its own, and group characters outside 32 to 99 are
// ignored.
void CSerialLink::Core::ApplyGroupReport(const GroupFrame& group) {
    const int g = group.groupCharacter;
    if (g >= kFirstOutputGroup && g <= kLastOutputGroup) {
        ApplyOutputGroupReport(group);
        return;
    }
    if (g < kFirstPointGroup || g > kLastPointGroup) {
        return;
    }
    for (int bit = 0; bit < 8; ++bit) {
        // Group 34 with bit 3 is point (34 - 32) * 8 + 3 = 19; bit 0 is the lowest of the mask, so
        // a mask of 0x08 sets that point alone.
        const int point = (g - kFirstPointGroup) * 8 + bit;
        const auto word = m_alarms.Get(point);
        if (!word) {
            continue;
        }
        const bool set = (group.mask >> bit) & 1;
        // The letter depends on the level and on the point's present word; 0 means there is
        // nothing to report, and the point gets no acknowledge.
        const char raised = GroupReportLetter(group.letter, set, *word);
        if (raised == 0) {
            continue;
        }
        FormatReportAcknowledge(point, raised);
        m_host.OnReportRaised(raised, point);
        if (*word & StatusContact) {
            ApplyStatusContactReport(point, raised);
        } else {
            ApplyPointReport(point, raised, ReportSource::Group);
        }
    }
}

void CSerialLink::Core::ApplyOutputGroupReport(const GroupFrame& group) {
    for (int bit = 0; bit < 8; ++bit) {
        // Group 97 with bit 2 is module (97 - 96) * 8 + 2 = 10.
        const int module = (group.groupCharacter - kFirstOutputGroup) * 8 + bit;
        const auto count = m_modules.Get(module);
        if (!count) {
            continue;
        }
        const bool set = (group.mask >> bit) & 1;
        char raised = 0;
        // The frame gives levels, so they are compared with the stored count to find changes. A
        // set bit on a module already counted down, or a clear bit on one at zero, raises nothing.
        if (set && *count == 0) {
            raised = FrameLetter::ModuleDown;
        } else if (!set && *count != 0) {
            raised = FrameLetter::ModuleRestored;
        } else {
            continue;
        }
        FormatReportAcknowledge(module, raised);
        m_host.OnReportRaised(raised, module);
        ReportModule(module, raised == FrameLetter::ModuleDown);
    }
}

void CSerialLink::Core::ReportModule(int module, bool down) {
    if (!ModuleStateTable::Holds(module)) {
        // Acknowledged already; there is no such module position to count.
        CLogEntry(down ? "Module down report outside the module table:"
                       : "Module restored report outside the module table:",
                  std::to_string(module));
        return;
    }
    // Without an active view the count is left alone, so a later group frame with the same bit
    // raises the report again.
    if (!m_host.HasActiveView()) {
        return;
    }
    if (down) {
        m_modules.CountDown(module);
    } else {
        m_modules.Restore(module);
    }
    Notify(SerialLinkMessage::ModuleReport, uintptr_t(module), down ? 1 : 0);
}

// Changes the word in one Update call, then works from the before and after words it returned
// instead of reading the table again, so a change by another thread does not mix into this
// report's marks.
void CSerialLink::Core::ApplyPointReport(int point, char letter, ReportSource source) {
    const auto change = m_alarms.Update(
        point, [letter](uint32_t word) { return ApplyPointReportBits(word, letter).word; });
    if (!change) {
        return;
    }
    if ((change->before & (IsAlarmPoint | IsAccessPoint)) == 0) {
        RecordReportOfNoPoint(point, letter);
        return;
    }
    // The marks of the word that was actually replaced.
    const PointReportChange marks = ApplyPointReportBits(change->before, letter);
    const auto snapshot = m_host.SiteSnapshot();
    const AlarmSiteData* alarmSite = snapshot->FindAlarmSite(point);
    const AuxSiteData* accessPoint = snapshot->FindAccessPoint(point);
    const bool isAccess = (change->after & IsAccessPoint) != 0;

    // Must come before the map decision below, where an active count of 1 means that this alarm is
    // the only one.
    if (marks.activated) {
        m_host.AddActiveAlarm(point);
    }
    if (marks.redraw && (change->after & OnCurrentMap)) {
        // The site must be of the kind the word names; if it is gone, no redraw is sent.
        const PointSite where = isAccess ? (accessPoint ? PointSite::AccessPoint : PointSite::None)
                                         : (alarmSite ? PointSite::AlarmSite : PointSite::None);
        if (where != PointSite::None) {
            Notify(SerialLinkMessage::RedrawPoint, uintptr_t(point), intptr_t(where));
        }
    }
    uint32_t recorded = change->after;
    if (source == ReportSource::SinglePoint && letter == FrameLetter::Trouble) {
        m_alarms.ClearBits(point, Standby);
        // Keeps the copy in step with the table, so the event lines below are built from the word
        // without Standby.
        recorded &= ~Standby;
    }
    // Recorded now, in the order the unit sent them, whatever the GUI thread is busy with:
    // the idle scan that once recorded them may come after an end and a report again.
    for (const char* suffix : ReportEvents(change->before, letter)) {
        m_host.AddEvent(PointEventLine(*snapshot, point, suffix, recorded));
    }
    if (source == ReportSource::SinglePoint && letter == FrameLetter::TroubleEnded) {
        m_host.AddEvent(PointEventLine(*snapshot, point, " OK\t", recorded));
    }
    if (!marks.activated) {
        return;
    }

    bool showMap = false;
    int priority = kAccessPointPriority;
    PointSite where = PointSite::None;
    // An alarm site wins where the point has both kinds; an access point keeps the default
    // priority of 8.
    if (alarmSite) {
        showMap = alarmSite->words[SiteWord::ShowMapOnAlarm] == 1;
        priority = alarmSite->words[SiteWord::Priority];
        where = PointSite::AlarmSite;
    } else if (accessPoint) {
        showMap = accessPoint->words[SiteWord::ShowMapOnAlarm] == 1;
        where = PointSite::AccessPoint;
    } else {
        // The site was deleted since the last login: off the list, and its configuration
        // bits go, so that its next report does nothing.
        m_host.RemoveActiveAlarm(point);
        // Keeps bits 1 to 7 and clears bit 0 and all above bit 7: 0x0103 becomes 0x02.
        m_alarms.Update(point, [](uint32_t word) { return word & 0xFEu; });
        return;
    }
    // A lower number is more urgent, and a tie leaves the map where it is: with 5 on the map, a
    // new 3 takes it and another 5 does not.
    if (showMap &&
        (m_host.ActiveAlarmCount() == 1 || m_alarms.MapAlarm() == AlarmStateTable::NoMapAlarm ||
         m_alarms.MapAlarmPriority() > priority)) {
        m_alarms.SetMapAlarm(point, priority);
        Notify(SerialLinkMessage::GoToMap, uintptr_t(point), intptr_t(where));
    }
    Notify(SerialLinkMessage::AlarmActivated, uintptr_t(point), 0);
}

void CSerialLink::Core::RecordReportOfNoPoint(int point, char letter) {
    // The unit takes an acknowledged report as handled, so the operator is shown it even
    // where it raises nothing: a contact programmed without an icon, a number no site holds.
    if (const char* suffix = ReportEventSuffix(letter)) {
        // A number beyond the table has no word, so the line is built with 0.
        const uint32_t word = m_alarms.Get(point).value_or(0);
        m_host.AddEvent(PointEventLine(*m_host.SiteSnapshot(), point, suffix, word));
    }
}

// A contact with an alarm site of its own toggles Active and sends macros; otherwise the letter
// goes to the GUI as the image state of the auxiliary site named in the word. Trouble letters do
// neither.
void CSerialLink::Core::ApplyStatusContactReport(int point, char letter) {
    if (letter != FrameLetter::AlarmActive && letter != FrameLetter::AlarmNormal) {
        return;
    }
    const auto snapshot = m_host.SiteSnapshot();
    if (const AlarmSiteData* site = snapshot->FindAlarmSite(point)) {
        const bool on = letter == FrameLetter::AlarmActive;
        // Sets Active only on the first V. Otherwise an active contact loses its low four bits
        // (0x25 would become 0x20), and an inactive one stays as it is.
        const auto change = m_alarms.Update(point, [on](uint32_t word) {
            if (on && (word & Active) == 0) {
                return word | Active;
            }
            // A second V in a row ends the contact too.
            return (word & Active) ? word & ~0x0Fu : word;
        });
        if (!change) {
            return;
        }
        // Chosen by the word before the change, so a normal report on a contact that was not
        // active sends no macro.
        if (on && (change->before & Active) == 0) {
            SendMacroReference(snapshot->macros, site->words[SiteWord::SetMacro]);
        } else if (change->before & Active) {
            SendMacroReference(snapshot->macros, site->words[SiteWord::RestoreMacro]);
        }
        return;
    }
    const auto word = m_alarms.Get(point);
    if (!word) {
        return;
    }
    const int auxNumber = StatusSiteOf(*word);
    const AuxSiteData* aux = snapshot->FindAuxSite(auxNumber);
    if (aux && ImageFollowsStatusContact(aux->iconCode)) {
        Notify(SerialLinkMessage::AuxImageState, uintptr_t(auxNumber), intptr_t(letter));
    }
}

void CSerialLink::Core::QueueFrameAcknowledge(const SerialFrame& frame) {
    if (const auto answer = AnswerToFrame(frame)) {
        m_queue.QueueSerialCommand(*answer);
    }
}

void CSerialLink::Core::FormatReportAcknowledge(int number, char letter) {
    // The namespace is needed: the bare name would find this member, which returns nothing to
    // queue.
    m_queue.QueueSerialCommand(devices::FormatReportAcknowledge(number, letter));
}

void CSerialLink::Core::QueueTestReply() {
    m_queue.QueueSerialCommand(m_host.TestReplyCommand());
}

// While the link runs, the report is left for the serial thread, which owns the notice batch that
// the frame handling fills without a lock.
void CSerialLink::Core::QueueRelayedReport(int point, char letter, bool statusContact) {
    if (!IsRunning()) {
        // Nothing else runs the frame handling while the link is closed.
        ApplyRelayedReport({point, letter, statusContact});
        return;
    }
    std::lock_guard guard(m_relayLock);
    m_relayed.push_back({point, letter, statusContact});
}

// Counts as a single report, so Trouble clears Standby and its end writes the "OK" event. Nothing
// is acknowledged on this path.
void CSerialLink::Core::ApplyRelayedReport(const RelayedReport& report) {
    if (report.statusContact) {
        ApplyStatusContactReport(report.point, report.letter);
    } else {
        ApplyPointReport(report.point, report.letter, ReportSource::SinglePoint);
    }
}

void CSerialLink::Core::ApplyRelayedReports() {
    std::vector<RelayedReport> reports;
    {
        std::lock_guard guard(m_relayLock);
        // Swapped out so the lock is not held while reports are applied; any that arrive meanwhile
        // wait for the next pass.
        reports.swap(m_relayed);
    }
    if (reports.empty()) {
        return;
    }
    // From here Notify collects its messages, and PostBatch below hands them over once the whole
    // list is applied.
    m_batchOpen = true;
    for (const RelayedReport& report : reports) {
        ApplyRelayedReport(report);
    }
    m_batchOpen = false;
    PostBatch();
}

void CSerialLink::Core::SendMacroReference(const std::vector<std::string>& macros, int word) {
    // A word that refers to no macro gives null, and nothing is sent.
    if (const std::string* macro = MacroForReference(macros, word)) {
        SendMacro(m_queue, *macro, m_settings.macroDelay);
    }
}

} // namespace mor::devices
