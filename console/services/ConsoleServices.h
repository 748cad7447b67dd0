#pragma once
// What a dialog may ask of the application. The dialogs are libraries below the application:
// they are given this interface (or constructor arguments) and never include CMor3App.h.
// CMor3App implements it; tests give a fake (tests/support/FakeConsoleServices.h), as the
// serial link has SerialLinkHost.
//
// Members are called on the GUI thread unless they say "any thread". The current user and
// his rights are the user's record (m_Rights, m_Cameras, m_Monitors, m_Maps).

#include "console/services/ConsoleSettings.h"
#include "console/services/DisplayMode.h"

#include <ctime>
#include <string>

class CLocatorDoc;
class CUserSetup;
class LoginBrake;

namespace mor::devices {
class AlarmStateTable;
class SendQueue;
} // namespace mor::devices

namespace mor::win {
class Clock;
} // namespace mor::win

class ConsoleServices {
public:
    virtual ~ConsoleServices() = default;

    // The site's limits: from the initial-setup record, else the defaults.
    virtual int MonitorCount() const = 0;
    virtual int CameraCount() const = 0;
    virtual int AlarmCount() const = 0;
    // After the initial-setup record changed: the limits and settings from it, by the rule of
    // the start-up.
    virtual void ApplyInitialSetup() = 0;

    // The open site-map document; null before the site is opened and once exit let it go.
    virtual CLocatorDoc* Document() const = 0;
    // The user logged in (a record of the document's m_Users), or null.
    virtual CUserSetup* CurrentUser() const = 0;
    // Logs the user out, as the Log-Out command does; nothing when nobody is logged in. The
    // identity check's way out when it is not answered.
    virtual void LogOut() = 0;

    // The live video stopped, the capture card switched to NTSC (ntsc 1) or PAL (0) and the
    // video started again; nothing without a card.
    virtual void SwitchVideoStandard(int ntsc) = 0;

    // Any thread: the one queue of commands for the interface unit.
    virtual mor::devices::SendQueue& LinkSendQueue() const = 0;
    // The monitor this console calls its cameras to, as the commands carry it (the parameter
    // of a camera call-up).
    virtual int ConsoleMonitor() const = 0;
    // After a change to the document's sites or macros: the serial thread's copy anew.
    virtual void PublishSiteSnapshot() = 0;
    // Any thread: the alarm state words, shared with the serial thread (atomic bit changes only).
    virtual mor::devices::AlarmStateTable& AlarmStates() = 0;

    // The console's profile settings.
    virtual ConsoleSettings Settings() const = 0;

    // Any thread: an event for the event list, the activity log and, with the long log, the
    // log file, stamped when it happened.
    virtual void AddEvent(const std::string& text) = 0;
    // A line of the event list and the activity log, stamped `when` (0: now).
    virtual void AddActivity(const std::string& text, std::time_t when) = 0;
    // GUI thread: a failed login or identity check (the name tried, never the password),
    // recorded as an event whatever the long log; while nobody is logged in, also while the
    // login box of the start or of a closed station is up, it waits in the event list for the
    // next user's activity log.
    virtual void AddLoginFailure(const std::string& text) = 0;

    // Any thread: the clock in force.
    virtual mor::win::Clock& ConsoleClock() const = 0;

    // The failed logins in a row of this console and the wait they put on the next entry,
    // shared by every login box the console opens.
    virtual LoginBrake& LoginFailures() = 0;

    // The display mode (m_nVideoMode, DisplayMode). Setting it changes the value alone; no
    // window is shown or hidden.
    virtual int VideoMode() const = 0;
    virtual void SetVideoMode(int mode) = 0;

    // Pane 0 of the main frame's status bar: a message that stays until the next one.
    virtual void SetStatusText(const std::string& text) = 0;

    // The dome preset panel shown (1) or gone (0). While it shows, the top bar's buttons and
    // the dialog bar are held; they follow at once when it goes. Showing it also enables the
    // video window.
    virtual void ShowPresetPanel(int show) = 0;
    // Map mode: the video window hidden, the map window shown.
    virtual void ShowMapWindow() = 0;
};
