#pragma once
// The bits of one AlarmState word, and what a point report does to them. The low byte is the
// report state the serial thread and the operator change; bits 8-19 and 23-31 are
// configuration that the alarm initialisation writes; bits 20-22 carry nothing.
//
// The transitions are pure functions of the old word, so the table can apply them with one
// compare-and-swap and a test can run them without a thread.

#include <cstdint>

namespace mor::devices {

namespace AlarmState {
inline constexpr uint32_t Active = 0x01;
inline constexpr uint32_t Restored = 0x02;
inline constexpr uint32_t Acknowledged = 0x04;
inline constexpr uint32_t Shunted = 0x08;
inline constexpr uint32_t ReportedOn = 0x10;
inline constexpr uint32_t ReportedOff = 0x20;
inline constexpr uint32_t ReportedOffOn = 0x40;
inline constexpr uint32_t Trouble = 0x80;
inline constexpr uint32_t IsAlarmPoint = 0x100;
inline constexpr uint32_t IsAccessPoint = 0x200;
inline constexpr uint32_t Monitored = 0x400;
inline constexpr uint32_t ShowMapOnAlarm = 0x800;
inline constexpr uint32_t PriorityMask = 0x7000;
inline constexpr int PriorityShift = 12;
inline constexpr uint32_t OnCurrentMap = 0x8000;
inline constexpr uint32_t DeferredActions = 0x10000;
inline constexpr uint32_t CallOnRestore = 0x20000;
inline constexpr uint32_t Standby = 0x40000;
inline constexpr uint32_t StatusContact = 0x80000;
inline constexpr int StatusSiteShift = 23;
inline constexpr uint32_t StatusSiteMask = 0xFF800000u;

inline constexpr uint32_t ReportState = 0xFF; // the low byte
inline constexpr uint32_t History = ReportedOn | ReportedOff | ReportedOffOn;

inline constexpr uint32_t PriorityBits(int priority) {
    return (static_cast<uint32_t>(priority) << PriorityShift) & PriorityMask;
}
inline constexpr int StatusSiteOf(uint32_t word) {
    return static_cast<int>(word >> StatusSiteShift);
}
inline constexpr uint32_t StatusSiteBits(int site) {
    return (static_cast<uint32_t>(site) << StatusSiteShift) & StatusSiteMask;
}
} // namespace AlarmState

// What a point report (S, U, V or W) did to a word.
struct PointReportChange {
    uint32_t word = 0;
    bool activated = false; // the alarm went active: it joins the active list
    bool redraw = false;    // the icon must be drawn again
};

// The report applied to `word`. Only a monitored alarm or access point changes, and only its
// low byte; any other letter changes nothing.
PointReportChange ApplyPointReportBits(uint32_t word, char letter);

// Whether bit state `set` of a group frame raises a report for a point in state `word`, and
// which: an alarm group ('L') raises V or W, a trouble group ('M') S or U; 0 for none.
char GroupReportLetter(char groupLetter, bool set, uint32_t word);

} // namespace mor::devices
