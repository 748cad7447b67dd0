#pragma once
// The serial link's core: the port, the threads and every piece of state they use. The link
// object and the threads share it, so a thread that outlives the link (it did not end within
// Close's bound) still finds all it uses; the core goes when the last of them lets go.
// Only the link's own sources include this header.

#include "console/devices/CSerialLink.h"
#include "console/devices/SerialFrameReader.h"
#include "platform/win/WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mor::devices {

class CSerialLink::Core : public std::enable_shared_from_this<CSerialLink::Core> {
public:
    Core(SerialLinkHost& host, AlarmStateTable& alarms, ModuleStateTable& modules, SendQueue& queue,
         SerialLinkTimings timings);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    Result<void> OpenSerialLink();
    bool ReadLinkSettings();
    void SignalClose();
    bool Close();
    // After a Close that did not see both threads end: they go on by themselves, holding the
    // core, and it is deleted by the last of them.
    void LeaveToThreads();
    bool IsRunning() const { return m_serialRunning.load() == 1; }

    std::string GetCommErrorText() const;
    std::filesystem::path DevicePath() const;
    win::SerialSettings PortSettings() const;

    void CountViewTimerTick();
    int SilenceTicks() const { return m_silenceTicks.load(); }
    void SetBreachBoxResult(int result);
    int BreachBoxResult() const { return m_breachBoxResult.load(); }
    bool DeadPortWarningDue(int ticks) const;
    void RestartBreachCount() { m_breachTicks.store(0); }
    void SetIgnoreHandshaking(bool ignore) { m_ignoreHandshaking.store(ignore ? 1 : 0); }
    bool IgnoreHandshaking() const { return m_ignoreHandshaking.load() != 0; }
    int LinkState() const { return m_linkState.load(); }
    // Any thread: the port's state, asked under the port's lock so that it never meets a port
    // being closed or replaced.
    Result<win::SerialPortStatus> PortStatus() const;
    void ClosePort();
    void ResetLinkState();
    std::string EpromReply() const;
    bool PortFailed() const { return m_portFailed.load(); }
    void SetDownloadHandler(DownloadHandler handler);

    void DispatchFrames(std::span<const SerialFrame> frames);
    void DispatchReceivedFrame(const SerialFrame& frame);
    void ApplyGroupReport(const GroupFrame& group);
    void ApplyOutputGroupReport(const GroupFrame& group);
    void ApplyPointReport(int point, char letter, ReportSource source);
    void ApplyStatusContactReport(int point, char letter);
    void QueueFrameAcknowledge(const SerialFrame& frame);
    void FormatReportAcknowledge(int number, char letter);
    void QueueTestReply();
    void QueueRelayedReport(int point, char letter, bool statusContact);

    void UpdateCurrentTime();
    void QueryEpromVersion();

private:
    void WriteFileS();
    void SerialLinkWatchdog();
    // One look of the watchdog: breach, recovery or the breach box again.
    void CheckLinkOnce();

    // Serial thread: the port has gone for good (SerialDeviceGone); the link ends.
    void EndOnLostPort(const Error& error);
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
    // A report of a number that is no alarm point: it changes nothing, but it was answered.
    void RecordReportOfNoPoint(int point, char letter);
    void ShowBreach(bool first);
    void SendMacroReference(const std::vector<std::string>& macros, int word);
    // Bytes read outside the frame loop (around a query's answer) go on to the frames.
    void TakeFrameBytes(std::string_view bytes);
    // Reads what arrives within `timeoutMs` into `bytes`; false on a read failure.
    bool ReadInto(std::string& bytes, unsigned timeoutMs);
    // A message for the GUI thread from the frame handling: kept for the batch while frames
    // of one read are dispatched, else posted at once. Serial thread (or a test driving the
    // frame handling); the watchdog posts by itself.
    void Notify(unsigned message, uintptr_t wParam, intptr_t lParam);
    void PostBatch();
    struct RelayedReport {
        int point;
        char letter;
        bool statusContact;
    };
    void ApplyRelayedReport(const RelayedReport& report);
    // Serial thread, each pass: the reports other threads handed over.
    void ApplyRelayedReports();

    SerialLinkHost& m_host;
    AlarmStateTable& m_alarms;
    ModuleStateTable& m_modules;
    SendQueue& m_queue;
    const SerialLinkTimings m_timings;
    // Read when the link opens, while no thread runs; the threads only read them.
    SerialLinkSettings m_settings;

    win::CEvent m_hCloseEvent{win::EventReset::Manual};

    // Owned by the serial thread while it runs; by the GUI thread while it does not.
    win::SerialPort m_port;
    SerialFrameReader m_reader;
    std::deque<SerialFrame> m_pendingFrames;
    bool m_loggedReadFailure = false;
    // The port has gone for good: the serial thread closes it as it ends.
    bool m_portLost = false;
    // Writes have failed since the last that went through.
    bool m_writeFailing = false;
    // The command being written and how many of its bytes went out; a failed write keeps it
    // here and the next pass goes on from the first byte not written.
    std::string m_heldCommand;
    size_t m_heldSent = 0;
    // The notices of the frames being dispatched, while a batch is open.
    std::vector<GuiNotice> m_notices;
    bool m_batchOpen = false;

    std::atomic<int> m_serialRunning{0};
    std::atomic<int> m_linkState{-1};
    std::atomic<int> m_silenceTicks{0};
    std::atomic<int> m_breachTicks{0};
    std::atomic<int> m_breachBoxResult{-1};
    std::atomic<bool> m_breachBoxOpen{false};
    std::atomic<int> m_ignoreHandshaking{0};
    std::atomic<bool> m_watchdogPaused{false};
    std::atomic<bool> m_portFailed{false};
    std::atomic<bool> m_leftToThreads{false};
    // The watchdog's look at the silence and its change of the link state are one step with
    // respect to a frame's reset of both, so a frame that arrives meanwhile never makes a
    // breach (and the "OK" after it) of a link that did not fail.
    std::mutex m_stateLock;

    // Held by whoever opens, closes or replaces m_port, and by PortStatus; the serial
    // thread's reads and writes need not take it, as only that thread closes the port.
    mutable std::mutex m_portLock;
    std::mutex m_relayLock; // guards m_relayed
    std::vector<RelayedReport> m_relayed;

    mutable std::mutex m_lock; // guards the members below
    std::string m_lastError;
    std::filesystem::path m_devicePath;
    win::SerialSettings m_portSettings;
    std::string m_epromReply;
    DownloadHandler m_downloadHandler;

    win::WorkerThread m_pWriteThread;
    win::WorkerThread m_pWatchdogThread;
};

} // namespace mor::devices
