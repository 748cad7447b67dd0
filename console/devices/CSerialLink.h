#pragma once
// The serial link to the interface unit: the COM port and two threads. The serial thread
// (WriteFileS) reads the unit's frames and applies them, writes the queued commands and
// serves the application's requests; the watchdog (SerialLinkWatchdog) tells the operator
// when the unit has gone silent and when it is back.
//
// Threads: the serial thread and the watchdog change only the alarm and module tables (atomic
// words), the send queue and the link's own state, read site data only from the published
// snapshot, and reach the GUI thread by posted messages (SerialLinkMessages.h). Every wait
// has a deadline and every thread stops on its stop event, so Close ends within a bound even
// when the unit is silent or the port is stuck.
//
// Requests come through bits of m_nFlags (AppFlags.h); one pending request is served per pass
// of the serial thread, in a fixed order (About, clock, switchers, receivers, camera titles,
// one switcher), so requests set together are all served.

#include "console/devices/AlarmStateTable.h"
#include "console/devices/ModuleStateTable.h"
#include "console/devices/SendQueue.h"
#include "console/devices/SerialFrame.h"
#include "console/devices/SerialFrameReader.h"
#include "console/devices/SerialLinkHost.h"
#include "console/devices/SerialProtocolLog.h"
#include "platform/base/Result.h"
#include "platform/win/Event.h"
#include "platform/win/SerialPort.h"
#include "platform/win/WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mor::devices {

// The downloads of the switcher programming, asked for by request bits.
enum class DownloadKind {
    None = 0,
    Switchers,    // 0x80, kind 's'
    Receivers,    // 0x100, kind 'r'
    CameraTitles, // 0x200, kind 'u'
    OneSwitcher,  // 0x400, the document's m_nDownloadSwitcher
};

// Runs a download on the serial thread with the port to itself; it must end soon after `stop`
// is set, and records its own events. The link logs an error it returns.
using DownloadHandler =
    std::function<Result<void>(DownloadKind kind, win::SerialPort& port, win::CEvent& stop)>;

// Times the link waits. The defaults are the system's; tests shorten the watchdog's period.
struct SerialLinkTimings {
    unsigned watchdogPeriodMs = 3000;
    unsigned epromReplyWindowMs = 10; // after each EPROM query write
    unsigned writeTimeoutMs = 500;    // one write of one command
    int writeAttempts = 3;            // before the port counts as failed
    unsigned failedPortRetryMs = 500; // pause before trying a failed port again
    unsigned readFailurePauseMs = 50; // after a failed read, before the next
    unsigned joinTimeoutMs = 5000;    // Close: the longest wait for a thread to end
};

class CSerialLink {
public:
    static constexpr int SilenceLimitTicks = 60; // view-timer ticks (300 ms): 18 seconds
    static constexpr int TicksAfterDownload = 40;

    CSerialLink(SerialLinkHost& host, AlarmStateTable& alarms, ModuleStateTable& modules,
                SendQueue& queue, SerialLinkTimings timings = {});
    // Closes the link and empties the queue. A thread that did not end within Close's bound
    // is waited for before anything it uses goes.
    ~CSerialLink();
    CSerialLink(const CSerialLink&) = delete;
    CSerialLink& operator=(const CSerialLink&) = delete;

    // GUI thread. Opens the chosen port at the chosen speed and starts both threads; records
    // "COM port initialization\t" with "OK" or the error. The error's text is the system's,
    // for the message box. Refused while the link runs.
    Result<void> OpenSerialLink();
    // The application at exit: SerialRunning = 0, m_hCloseEvent set, both threads asked to
    // stop. Returns at once.
    void SignalClose();
    // SignalClose, then waits (bounded) for both threads and closes the port. True when both
    // threads ended.
    bool Close();
    bool IsRunning() const { return m_serialRunning.load() == 1; }

    // The system's text of the last port error.
    std::string GetCommErrorText() const;
    // The device path and settings of the last opening (empty path before any).
    std::string DevicePath() const;
    win::SerialSettings PortSettings() const;

    // GUI thread, every view-timer tick (300 ms).
    void CountViewTimerTick();
    int SilenceTicks() const { return m_silenceTicks.load(); }
    // GUI thread: the result of the "Serial Link Breach!" box (message LinkBreach).
    void SetBreachBoxResult(int result);
    int BreachBoxResult() const { return m_breachBoxResult.load(); }
    // "Ignore Serial Handshaking" (33022): while set the watchdog checks nothing.
    void SetIgnoreHandshaking(bool ignore) { m_ignoreHandshaking.store(ignore ? 1 : 0); }
    bool IgnoreHandshaking() const { return m_ignoreHandshaking.load() != 0; }
    // -1 not yet known, 0 lost, 1 up.
    int LinkState() const { return m_linkState.load(); }
    // The About box with "linkisfine" set: the state is not known again.
    void ResetLinkState();
    // The unit's last EPROM reply ("@W000" style, 5 bytes; empty before the first).
    std::string EpromReply() const;
    // The port's writes keep failing (commands stay queued).
    bool PortFailed() const { return m_portFailed.load(); }

    void SetDownloadHandler(DownloadHandler handler);

    // The frame handling of the serial thread. Public so that the frame and state logic can
    // be driven without a port; only the serial thread calls them while the link runs.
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

    // Serial thread (request 0x20): sets the PC's clock from the unit's.
    void UpdateCurrentTime();
    // Serial thread (first frame after a loss): asks the unit's EPROM version.
    void QueryEpromVersion();

private:
    void WriteFileS();
    void SerialLinkWatchdog();
    // One look of the watchdog: breach, recovery or the breach box again.
    void CheckLinkOnce();

    bool KeepRunning() const;
    // Waits on the close event; true when the link is to end.
    bool Pause(unsigned milliseconds);
    bool ServeOneRequest();
    void ServeDownload(uint32_t bit, DownloadKind kind);
    void ReadAndDispatch();
    void DispatchPending();
    void DrainQueue();
    // Writes `command` from its byte `sent` on; on failure `sent` counts what went out, so a
    // later try goes on from there and nothing is sent twice.
    bool WriteCommand(const std::string& command, size_t& sent);
    void ReportModule(int module, bool down);
    void ShowBreach(bool first);
    void SendMacroReference(const std::vector<std::string>& macros, int word);
    // Bytes read outside the frame loop (around a query's answer) go on to the frames.
    void TakeFrameBytes(std::string_view bytes);
    // Reads what arrives within `timeoutMs` into `bytes`; false on a read failure.
    bool ReadInto(std::string& bytes, unsigned timeoutMs);

    SerialLinkHost& m_host;
    AlarmStateTable& m_alarms;
    ModuleStateTable& m_modules;
    SendQueue& m_queue;
    const SerialLinkTimings m_timings;
    SerialLogHook m_previousLogHook;

    win::CEvent m_hCloseEvent{win::EventReset::Manual};

    // Owned by the serial thread while it runs; by the GUI thread while it does not.
    win::SerialPort m_port;
    SerialFrameReader m_reader;
    std::deque<SerialFrame> m_pendingFrames;
    bool m_loggedReadFailure = false;
    // The command being written and how many of its bytes went out; a failed write keeps it
    // here and the next pass goes on from the first byte not written.
    std::string m_heldCommand;
    size_t m_heldSent = 0;

    std::atomic<int> m_serialRunning{0};
    std::atomic<int> m_linkState{-1};
    std::atomic<int> m_silenceTicks{0};
    std::atomic<int> m_breachTicks{0};
    std::atomic<int> m_breachBoxResult{-1};
    std::atomic<bool> m_breachBoxOpen{false};
    std::atomic<int> m_ignoreHandshaking{0};
    std::atomic<bool> m_watchdogPaused{false};
    std::atomic<bool> m_portFailed{false};
    // The watchdog's look at the silence and its change of the link state are one step with
    // respect to a frame's reset of both, so a frame that arrives meanwhile never makes a
    // breach (and the "OK" after it) of a link that did not fail.
    std::mutex m_stateLock;

    mutable std::mutex m_lock; // guards the members below
    std::string m_lastError;
    std::string m_devicePath;
    win::SerialSettings m_portSettings;
    std::string m_epromReply;
    DownloadHandler m_downloadHandler;

    // Last, so destroyed first: a thread still running when the link goes is joined while
    // everything it uses is still there.
    win::WorkerThread m_pWriteThread;
    win::WorkerThread m_pWatchdogThread;
};

} // namespace mor::devices
