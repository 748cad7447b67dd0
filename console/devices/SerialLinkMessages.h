#pragma once
// The messages the serial link posts to the GUI thread (the main frame). The serial thread and
// the watchdog never touch a window, a dialog or the document's collections: whatever the
// operator is to see happens in the GUI thread's handlers of these messages. Those that frames
// raise (LinkOk, ModuleReport, GoToMap, RedrawPoint, AuxImageState, AlarmActivated) reach the
// host a read's worth at a time (SerialLinkHost::PostBatchToGui), in the order raised.
//
//   message                  wParam                        lParam
//   ShowAbout      0x8002    0                             0
//       Request 0x10 of m_nFlags: show the About box (then, with "linkisfine" set, the
//       handler calls CSerialLink::ResetLinkState).
//   LinkBreach     0x8010    1 first report of this loss   0
//                            0 the silence goes on
//       Show the system-modal box "Serial Link Breach!" and hand its result to
//       CSerialLink::SetBreachBoxResult. Not posted again while a box is open, unless the
//       link came back in between (the frame ignores it while its own box is up). The event
//       "Serial Link Breach" is already recorded (first report only); slave builds report 'B'.
//   LinkOk         0x8011    0                             0
//       Frames arrive again after a breach; "Serial Link OK" is recorded. Slave builds
//       report 'b'.
//   ModuleReport   0x8012    module position 0-31          1 down, 0 restored
//       ReportModuleDown / ReportModuleOk on the active view: the module list of the top bar
//       and the event. The module's counter in ModuleStateTable is already changed.
//   GoToMap        0x8013    point number 0-511            PointSite
//       An alarm with ShowMapOnAlarm went active and takes the map (MapAlarm is set): show
//       the map of the site (CLocatorView::GoToMap).
//   RedrawPoint    0x8014    point number 0-511            PointSite
//       The point's icon changed on the current map: invalidate it without erasing.
//   AuxImageState  0x8015    auxiliary site number 0-511   'V' or 'W'
//       A status contact changed: on an auxiliary site of icon 61, 62, 64, 65, 67 or 68 the
//       image state (high byte of word 1) goes V: 1->4, 3->2; W: 4->1, 2->3; then invalidate
//       its icon.
//   AlarmActivated 0x8016    point number 0-511            0
//       A point went active and joined the active list. When the login button is busy the
//       handler disables and enables the main frame and clears the busy flag.
//   PortState      0x8017    0 writes keep failing         0
//                            1 writes go through again
//       The port failed: commands stay queued and are retried; the idle pass warns.

#include <cstdint>

namespace mor::devices {

namespace SerialLinkMessage {
inline constexpr unsigned App = 0x8000; // WM_APP
inline constexpr unsigned ShowAbout = App + 2;
inline constexpr unsigned LinkBreach = App + 0x10;
inline constexpr unsigned LinkOk = App + 0x11;
inline constexpr unsigned ModuleReport = App + 0x12;
inline constexpr unsigned GoToMap = App + 0x13;
inline constexpr unsigned RedrawPoint = App + 0x14;
inline constexpr unsigned AuxImageState = App + 0x15;
inline constexpr unsigned AlarmActivated = App + 0x16;
inline constexpr unsigned PortState = App + 0x17;
} // namespace SerialLinkMessage

// lParam of GoToMap and RedrawPoint: where the GUI thread finds the point's site.
enum class PointSite : intptr_t {
    None = 0,
    AlarmSite = 1,   // m_AlarmSites
    AccessPoint = 2, // m_AlarmToAuxSite
};

} // namespace mor::devices
