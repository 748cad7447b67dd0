#pragma once
// The serial link to the interface unit: the COM port and two threads. The serial thread
// (WriteFileS) reads the unit's frames and applies them, writes the queued commands and
// serves the application's requests; the watchdog (SerialLinkWatchdog) tells the operator
// when the unit has gone silent and when it is back.
//
// Threads: the serial thread and the watchdog change only the alarm and module tables (atomic
// words), the send queue and the link's own state, read site data only from the published
// snapshot, and reach the GUI thread by posted messages (SerialLinkMessages.h); what the
// frames of one read ask of the GUI thread goes in one post. Every wait has a deadline and
// every thread stops on its stop event, so Close ends within a bound even when the unit is
// silent or the port is stuck.
//
// The port and the state the threads use live in a core that the threads share: a thread
// that does not end within the bound keeps it alive, so deleting the link never waits for
// ever and never pulls anything from under a thread.
//
// A port that has gone for good (a hang-up, EIO, the device gone: SerialDeviceGone) ends the
// link: the serial thread logs "Serial port lost:" once, closes the port and ends, with the
// watchdog; a link that was up counts as breached. The idle pass then warns of the dead port,
// and OpenSerialLink ("Reinitialize Serial Comm.") opens the device again at its path. Writes
// that fail while the port stays (a peer that does not read) keep their command for a retry.
//
// Requests come through bits of m_nFlags (AppFlags.h); one pending request is served per pass
// of the serial thread, in a fixed order (About, clock, switchers, receivers, camera titles,
// one switcher), so requests set together are all served.

#include "console/devices/AlarmStateTable.h"
#include "console/devices/ModuleStateTable.h"
#include "console/devices/SendQueue.h"
#include "console/devices/SerialFrame.h"
#include "console/devices/SerialLinkHost.h"
#include "console/devices/SerialProtocolLog.h"
#include "platform/base/Result.h"
#include "platform/win/Event.h"
#include "platform/win/SerialPort.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace mor::devices {

// The downloads of the switcher programming, asked for by request bits.
enum class DownloadKind {
    None = 0,
    Switchers,    // 0x80, kind 's'
    Receivers,    // 0x100, kind 'r'
    CameraTitles, // 0x200, kind 'u'
    OneSwitcher,  // 0x400, the document's m_nDownloadSwitcher
};

// Bytes a download read that are not its answers (a frame the unit sent just then): the
// link's frame reader takes them as if read in its own pass.
using FrameByteSink = std::function<void(std::string_view bytes)>;

// Runs a download on the serial thread with the port to itself; it must end soon after `stop`
// is set, and records its own events. The link logs an error it returns. Commands queued
// before the request are written first; those queued meanwhile wait for its end.
using DownloadHandler = std::function<Result<void>(
    DownloadKind kind, win::SerialPort& port, win::CEvent& stop, const FrameByteSink& frameBytes)>;

// Times the link waits. The defaults are the system's; tests shorten the watchdog's period.
// The EPROM query's wait follows the line's speed (EpromReplyWindowMs).
struct SerialLinkTimings {
    unsigned watchdogPeriodMs = 3000;
    unsigned writeTimeoutMs = 500;    // one write of one command
    int writeAttempts = 3;            // before the port counts as failed
    unsigned failedPortRetryMs = 500; // pause before trying a failed port again
    unsigned readFailurePauseMs = 50; // after a failed read, before the next
    unsigned joinTimeoutMs = 5000;    // Close: the longest wait for both threads together
};

class CSerialLink {
public:
    static constexpr int SilenceLimitTicks = 60; // view-timer ticks (300 ms): 18 seconds
    static constexpr int TicksAfterDownload = 40;

    // The host, the tables and the queue must outlive the link's threads (the application's
    // live as long as the process).
    CSerialLink(SerialLinkHost& host, AlarmStateTable& alarms, ModuleStateTable& modules,
                SendQueue& queue, SerialLinkTimings timings = {});
    // Closes the link within Close's bound and empties the queue. A thread that did not end
    // in time is left to end by itself; it keeps the port and the link's state until then.
    ~CSerialLink();
    CSerialLink(const CSerialLink&) = delete;
    CSerialLink& operator=(const CSerialLink&) = delete;

    // GUI thread. Reads the link's settings (ReadLinkSettings), opens the chosen port at the
    // chosen speed and starts both threads; records "COM port initialization\t" with "OK" or
    // the error. The error, the event and GetCommErrorText are the system's text, naming the
    // device as every message names a file. Refused while the link runs. A changed setting
    // takes effect at the next opening.
    Result<void> OpenSerialLink();
    // GUI thread, while the link is closed: takes the host's LinkSettings for what the link
    // does from now on, so the serial thread never reads the profile. OpenSerialLink does
    // this; code that drives the frame handling without a port calls it itself. Refused
    // (false) while the link runs.
    bool ReadLinkSettings();
    // The application at exit: SerialRunning = 0, m_hCloseEvent set, both threads asked to
    // stop. Returns at once.
    void SignalClose();
    // SignalClose, then waits for both threads (together at most the join timeout) and closes
    // the port. True when both threads ended.
    bool Close();
    bool IsRunning() const;

    // The system's text of the last port error.
    std::string GetCommErrorText() const;
    // The device path (native) and settings of the last opening (empty path before any).
    std::filesystem::path DevicePath() const;
    win::SerialSettings PortSettings() const;

    // GUI thread, every view-timer tick (300 ms).
    void CountViewTimerTick();
    int SilenceTicks() const;
    // GUI thread: the result of the "Serial Link Breach!" box (message LinkBreach).
    void SetBreachBoxResult(int result);
    int BreachBoxResult() const;
    // GUI thread, the idle pass's warning of a dead port: true when the link does not run,
    // handshaking is not ignored and neither count is below `ticks`.
    bool DeadPortWarningDue(int ticks) const;
    // The warning was answered: the breach count starts over, so it comes again `ticks`
    // ticks after the answer, not after it showed.
    void RestartBreachCount();
    // "Ignore Serial Handshaking" (33022): while set the watchdog checks nothing.
    void SetIgnoreHandshaking(bool ignore);
    bool IgnoreHandshaking() const;
    // -1 not yet known, 0 lost, 1 up.
    int LinkState() const;
    // Any thread: the port's queues, hold states and line errors; an error when the port is
    // not open or cannot be asked.
    Result<win::SerialPortStatus> PortStatus() const;
    // The About box with "linkisfine" set: the state is not known again.
    void ResetLinkState();
    // The unit's last EPROM reply ("@R101" style, 5 bytes; empty before the first).
    std::string EpromReply() const;
    // The port's writes keep failing (commands stay queued).
    bool PortFailed() const;

    void SetDownloadHandler(DownloadHandler handler);

    // The frame handling of the serial thread. Public so that the frame and state logic can
    // be driven without a port; only the serial thread calls them while the link runs.
    //
    // The frames of one read, in order; what they ask of the GUI thread goes to the host in
    // one batch at the end (PostBatchToGui). The single-frame calls below post at once.
    void DispatchFrames(std::span<const SerialFrame> frames);
    void DispatchReceivedFrame(const SerialFrame& frame);
    void ApplyGroupReport(const GroupFrame& group);
    void ApplyOutputGroupReport(const GroupFrame& group);
    enum class ReportSource {
        None = 0,
        SinglePoint, // a V, W, S or U frame
        Group,       // raised by an L or M frame
    };
    void ApplyPointReport(int point, char letter, ReportSource source);
    void ApplyStatusContactReport(int point, char letter);
    void QueueFrameAcknowledge(const SerialFrame& frame);
    void FormatReportAcknowledge(int number, char letter);
    void QueueTestReply();
    // Any thread: a point report ('S' 'U' 'V' 'W') relayed from another console, applied by
    // the serial thread on its next pass as a frame's would be (a status contact's through
    // ApplyStatusContactReport); at once while the link is closed.
    void QueueRelayedReport(int point, char letter, bool statusContact);

    // Serial thread (request 0x20): sets the PC's clock from the unit's.
    void UpdateCurrentTime();
    // Serial thread (first frame after a loss): asks the unit's EPROM version.
    void QueryEpromVersion();

private:
    class Core;
    std::shared_ptr<Core> m_core;
    SendQueue& m_queue;
    SerialLogHook m_previousLogHook;
};

} // namespace mor::devices
