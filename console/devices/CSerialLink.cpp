#include "console/devices/CSerialLink.h"

#include "console/devices/CSerialLink_Core.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/services/AppFlags.h"
#include "console/services/CLogEntry.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>

namespace mor::devices {
namespace {

constexpr const char* kInitEvent = "COM port initialization\t";
constexpr const char* kPortNames[] = {"COM1", "COM2", "COM3", "COM4"};

// The initial setup offers COM 1 to COM 4 (choices 0-3); anything else is COM1.
const char* PortNameFor(int choice) {
    return choice >= 0 && choice < int(std::size(kPortNames)) ? kPortNames[choice] : kPortNames[0];
}

// 0 is 2400 baud; 1, and a console without an initial-setup record, 9600.
int BaudRateFor(std::optional<int> choice) {
    return choice && *choice == 0 ? 2400 : 9600;
}

// Runs `action` when the scope ends, however it ends.
template <typename Action>
class AtScopeExit {
public:
    explicit AtScopeExit(Action action) : m_action(std::move(action)) {}
    ~AtScopeExit() { m_action(); }
    AtScopeExit(const AtScopeExit&) = delete;
    AtScopeExit& operator=(const AtScopeExit&) = delete;

private:
    Action m_action;
};

} // namespace

// --- the link object: the core shared with the threads ----------------------------------------

CSerialLink::CSerialLink(SerialLinkHost& host, AlarmStateTable& alarms, ModuleStateTable& modules,
                         SendQueue& queue, SerialLinkTimings timings)
    : m_core(std::make_shared<Core>(host, alarms, modules, queue, timings)), m_queue(queue) {
    // What the protocol code refuses or drops goes to the log file.
    m_previousLogHook = SetSerialLogHook([](std::string_view line) { CLogEntry{line}; });
}

CSerialLink::~CSerialLink() {
    if (!m_core->Close()) {
        m_core->LeaveToThreads();
    }
    m_core.reset();
    m_queue.Clear();
    SetSerialLogHook(std::move(m_previousLogHook));
}

Result<void> CSerialLink::OpenSerialLink() {
    return m_core->OpenSerialLink();
}
bool CSerialLink::ReadLinkSettings() {
    return m_core->ReadLinkSettings();
}
void CSerialLink::SignalClose() {
    m_core->SignalClose();
}
bool CSerialLink::Close() {
    return m_core->Close();
}
bool CSerialLink::IsRunning() const {
    return m_core->IsRunning();
}
std::string CSerialLink::GetCommErrorText() const {
    return m_core->GetCommErrorText();
}
std::filesystem::path CSerialLink::DevicePath() const {
    return m_core->DevicePath();
}
win::SerialSettings CSerialLink::PortSettings() const {
    return m_core->PortSettings();
}
void CSerialLink::CountViewTimerTick() {
    m_core->CountViewTimerTick();
}
bool CSerialLink::DeadPortWarningDue(int ticks) const {
    return m_core->DeadPortWarningDue(ticks);
}
void CSerialLink::RestartBreachCount() {
    m_core->RestartBreachCount();
}
int CSerialLink::SilenceTicks() const {
    return m_core->SilenceTicks();
}
void CSerialLink::SetBreachBoxResult(int result) {
    m_core->SetBreachBoxResult(result);
}
int CSerialLink::BreachBoxResult() const {
    return m_core->BreachBoxResult();
}
void CSerialLink::SetIgnoreHandshaking(bool ignore) {
    m_core->SetIgnoreHandshaking(ignore);
}
bool CSerialLink::IgnoreHandshaking() const {
    return m_core->IgnoreHandshaking();
}
int CSerialLink::LinkState() const {
    return m_core->LinkState();
}
Result<win::SerialPortStatus> CSerialLink::PortStatus() const {
    return m_core->PortStatus();
}

void CSerialLink::Core::ClosePort() {
    std::lock_guard guard(m_portLock);
    m_port.Close();
}

Result<win::SerialPortStatus> CSerialLink::Core::PortStatus() const {
    std::lock_guard guard(m_portLock);
    return m_port.Status();
}
void CSerialLink::ResetLinkState() {
    m_core->ResetLinkState();
}
std::string CSerialLink::EpromReply() const {
    return m_core->EpromReply();
}
bool CSerialLink::PortFailed() const {
    return m_core->PortFailed();
}
void CSerialLink::SetDownloadHandler(DownloadHandler handler) {
    m_core->SetDownloadHandler(std::move(handler));
}
void CSerialLink::DispatchFrames(std::span<const SerialFrame> frames) {
    m_core->DispatchFrames(frames);
}
void CSerialLink::DispatchReceivedFrame(const SerialFrame& frame) {
    m_core->DispatchReceivedFrame(frame);
}
void CSerialLink::ApplyGroupReport(const GroupFrame& group) {
    m_core->ApplyGroupReport(group);
}
void CSerialLink::ApplyOutputGroupReport(const GroupFrame& group) {
    m_core->ApplyOutputGroupReport(group);
}
void CSerialLink::ApplyPointReport(int point, char letter, ReportSource source) {
    m_core->ApplyPointReport(point, letter, source);
}
void CSerialLink::ApplyStatusContactReport(int point, char letter) {
    m_core->ApplyStatusContactReport(point, letter);
}
void CSerialLink::QueueFrameAcknowledge(const SerialFrame& frame) {
    m_core->QueueFrameAcknowledge(frame);
}
void CSerialLink::FormatReportAcknowledge(int number, char letter) {
    m_core->FormatReportAcknowledge(number, letter);
}
void CSerialLink::QueueTestReply() {
    m_core->QueueTestReply();
}

void CSerialLink::QueueRelayedReport(int point, char letter, bool statusContact) {
    m_core->QueueRelayedReport(point, letter, statusContact);
}

void CSerialLink::UpdateCurrentTime() {
    m_core->UpdateCurrentTime();
}
void CSerialLink::QueryEpromVersion() {
    m_core->QueryEpromVersion();
}

// --- the core --------------------------------------------------------------------------------

CSerialLink::Core::Core(SerialLinkHost& host, AlarmStateTable& alarms, ModuleStateTable& modules,
                        SendQueue& queue, SerialLinkTimings timings)
    : m_host(host), m_alarms(alarms), m_modules(modules), m_queue(queue), m_timings(timings) {}

CSerialLink::Core::~Core() {
    // Here only once no thread runs on the core any more.
    if (m_leftToThreads.load()) {
        CLogEntry("Serial thread ended after the link was deleted");
    }
    ClosePort();
}

bool CSerialLink::Core::ReadLinkSettings() {
    if (IsRunning() || m_pWriteThread.IsRunning() || m_pWatchdogThread.IsRunning()) {
        return false;
    }
    m_settings = m_host.LinkSettings();
    return true;
}

Result<void> CSerialLink::Core::OpenSerialLink() {
    if (!IsRunning()) {
        // Threads of an earlier opening that ended (its port was lost) are on their way out,
        // told by the close event: join them before starting new ones.
        m_pWriteThread.Join(m_timings.joinTimeoutMs);
        m_pWatchdogThread.Join(m_timings.joinTimeoutMs);
    }
    if (!ReadLinkSettings()) {
        return MakeError("the serial link is running");
    }
    m_serialRunning.store(0);
    ClosePort();

    const char* name = PortNameFor(m_host.PortChoice());
    const win::SerialSettings settings{BaudRateFor(m_host.BaudChoice())};
    auto fail = [this](const Error& error) -> Result<void> {
        {
            std::lock_guard guard(m_lock);
            m_lastError = error.message;
        }
        m_host.AddEvent(std::string(kInitEvent) + "Error " + error.message);
        return error;
    };
    auto path = win::SerialDevicePath(name, m_host.PortLookup());
    if (!path) {
        return fail(path.error());
    }
    {
        std::lock_guard guard(m_lock);
        m_devicePath = path.value();
        m_portSettings = settings;
    }
    auto port = win::SerialPort::Open(path.value());
    if (!port) {
        return fail(port.error());
    }
    m_host.AddEvent(std::string(kInitEvent) + "OK");
    {
        std::lock_guard guard(m_portLock);
        m_port = std::move(port.value());
    }
    if (auto configured = m_port.Configure(settings); !configured) {
        ClosePort();
        CLogEntry("COM port not configured:", configured.error().message);
        std::lock_guard guard(m_lock);
        m_lastError = configured.error().message;
        return configured;
    }

    // Stale bytes and commands go before the thread starts, not when it gets round to it:
    // whatever arrives or is queued once this returns belongs to the running link. The state
    // request of a login that ran before the port opened (the start-up one) is not stale.
    (void)m_port.Purge(win::SerialPurge::Both);
    m_queue.ClearKeepingStateRequest();
    m_heldCommand.clear();
    m_heldSent = 0;
    m_portLost = false;
    m_writeFailing = false;
    m_hCloseEvent.Reset();
    m_portFailed.store(false);
    m_watchdogPaused.store(false);
    m_silenceTicks.store(0);
    m_breachTicks.store(0);
    m_serialRunning.store(1);
    // Each thread holds the core, so that it never outlives what it uses.
    auto serialThread = [self = shared_from_this()](win::CEvent&) {
        // However the thread ends, an exception included, the link no longer counts as
        // running (so it can be opened again) and the watchdog ends with it.
        Core* core = self.get();
        AtScopeExit ended([core] {
            core->m_serialRunning.store(0);
            core->m_hCloseEvent.Set();
        });
        core->WriteFileS();
    };
    if (auto started = m_pWriteThread.Start(serialThread); !started) {
        m_serialRunning.store(0);
        ClosePort();
        return started;
    }
    auto watchdog = [self = shared_from_this()](win::CEvent&) { self->SerialLinkWatchdog(); };
    if (auto started = m_pWatchdogThread.Start(watchdog); !started) {
        if (!Close()) {
            LeaveToThreads();
        }
        return started;
    }
    return Ok();
}

void CSerialLink::Core::SignalClose() {
    m_serialRunning.store(0);
    m_hCloseEvent.Set();
    m_pWriteThread.RequestStop();
    m_pWatchdogThread.RequestStop();
}

bool CSerialLink::Core::Close() {
    SignalClose();
    // One deadline for both threads: closing never takes longer than the join timeout.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timings.joinTimeoutMs);
    auto left = [&deadline] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return ms.count() > 0 ? unsigned(ms.count()) : 0u;
    };
    const bool writerJoined = m_pWriteThread.Join(left());
    const bool watchdogJoined = m_pWatchdogThread.Join(left());
    if (!writerJoined || !watchdogJoined) {
        // The port stays open under a thread that still uses it.
        CLogEntry("Serial thread did not end in time");
        return false;
    }
    // What was written stays in the driver to go out: the line has no flow control to hold
    // it, so closing waits no longer than the bytes take on the line.
    ClosePort();
    return true;
}

void CSerialLink::Core::LeaveToThreads() {
    m_leftToThreads.store(true);
    for (win::WorkerThread* thread : {&m_pWriteThread, &m_pWatchdogThread}) {
        if (!thread->Join(0)) {
            thread->Detach();
        }
    }
}

std::string CSerialLink::Core::GetCommErrorText() const {
    std::lock_guard guard(m_lock);
    return m_lastError;
}

std::filesystem::path CSerialLink::Core::DevicePath() const {
    std::lock_guard guard(m_lock);
    return m_devicePath;
}

win::SerialSettings CSerialLink::Core::PortSettings() const {
    std::lock_guard guard(m_lock);
    return m_portSettings;
}

std::string CSerialLink::Core::EpromReply() const {
    std::lock_guard guard(m_lock);
    return m_epromReply;
}

void CSerialLink::Core::SetDownloadHandler(DownloadHandler handler) {
    std::lock_guard guard(m_lock);
    m_downloadHandler = std::move(handler);
}

void CSerialLink::Core::CountViewTimerTick() {
    // Counting stops far below overflow; only ">= 60" matters.
    if (m_silenceTicks.load() < INT_MAX / 2) {
        m_silenceTicks.fetch_add(1);
    }
    if (m_breachTicks.load() < INT_MAX / 2) {
        m_breachTicks.fetch_add(1);
    }
}

bool CSerialLink::Core::DeadPortWarningDue(int ticks) const {
    return m_serialRunning.load() == 0 && m_ignoreHandshaking.load() == 0 &&
           m_silenceTicks.load() >= ticks && m_breachTicks.load() >= ticks;
}

void CSerialLink::Core::ResetLinkState() {
    std::lock_guard guard(m_stateLock);
    m_linkState.store(-1);
}

void CSerialLink::Core::SetBreachBoxResult(int result) {
    m_breachBoxResult.store(result);
    m_breachTicks.store(0);
    m_breachBoxOpen.store(false);
}

bool CSerialLink::Core::KeepRunning() const {
    return m_serialRunning.load() == 1 && !m_hCloseEvent.IsSet();
}

bool CSerialLink::Core::Pause(unsigned milliseconds) {
    return m_hCloseEvent.Wait(milliseconds) == win::WaitResult::Signalled || !KeepRunning();
}

// --- the serial thread -----------------------------------------------------------------------

void CSerialLink::Core::WriteFileS() {
    m_reader.Reset();
    m_pendingFrames.clear();
    m_notices.clear();
    m_batchOpen = false;
    m_loggedReadFailure = false;
    while (KeepRunning()) {
        if (ServeOneRequest()) {
            continue;
        }
        ApplyRelayedReports();
        ReadAndDispatch();
        DrainQueue();
    }
    if (m_portLost) {
        // Let go of the device at once: a USB adapter plugged back in gets its old name only
        // once nobody holds the old one.
        ClosePort();
    }
}

void CSerialLink::Core::EndOnLostPort(const Error& error) {
    // Nothing more passes on this port: the link ends, so that the idle pass warns of a dead
    // port and "Reinitialize Serial Comm." opens the device again once it is back.
    if (m_portLost || m_serialRunning.load() != 1) {
        return;
    }
    m_portLost = true;
    const std::string text = error.message;
    CLogEntry("Serial port lost:", text);
    {
        std::lock_guard guard(m_lock);
        m_lastError = text;
    }
    {
        std::lock_guard guard(m_stateLock);
        // Nothing will be heard from the unit: as silent as a breach, so the view does not take
        // the link for back and close the notice.
        if (m_silenceTicks.load() < SilenceLimitTicks) {
            m_silenceTicks.store(SilenceLimitTicks);
        }
        // A link that was up is breached, as the watchdog would find it; the first frame
        // after a reopening records "Serial Link OK".
        int up = 1;
        if (m_linkState.compare_exchange_strong(up, 0)) {
            m_host.AddEvent("Serial Link Breach");
            ShowBreach(true);
        }
    }
    // Last, so that whoever sees the link ended finds the loss told.
    m_serialRunning.store(0);
    m_hCloseEvent.Set();
}

bool CSerialLink::Core::ServeOneRequest() {
    const uint32_t pending = AppFlags() & AppFlag::SerialRequests;
    if (pending == 0) {
        return false;
    }
    if (pending & AppFlag::ShowAbout) {
        ClearAppFlags(AppFlag::ShowAbout);
        m_host.PostToGui(SerialLinkMessage::ShowAbout, 0, 0);
    } else if (pending & AppFlag::SyncClock) {
        UpdateCurrentTime();
        ClearAppFlags(AppFlag::SyncClock);
    } else if (pending & AppFlag::DownloadSwitchers) {
        ServeDownload(AppFlag::DownloadSwitchers, DownloadKind::Switchers);
    } else if (pending & AppFlag::DownloadReceivers) {
        ServeDownload(AppFlag::DownloadReceivers, DownloadKind::Receivers);
    } else if (pending & AppFlag::DownloadCameraTitles) {
        ServeDownload(AppFlag::DownloadCameraTitles, DownloadKind::CameraTitles);
    } else {
        ServeDownload(AppFlag::DownloadOneSwitcher, DownloadKind::OneSwitcher);
    }
    return true;
}

void CSerialLink::Core::ServeDownload(uint32_t bit, DownloadKind kind) {
    DownloadHandler handler;
    {
        std::lock_guard guard(m_lock);
        handler = m_downloadHandler;
    }
    if (!handler) {
        // Said plainly rather than pretending a download ran.
        CLogEntry("Download not available");
        m_host.AddEvent("Download not available");
        ClearAppFlags(bit);
        return;
    }
    // What was queued before the request (a stop) goes out first.
    DrainQueue();
    // The watchdog would count the download's quiet line as a breach.
    m_watchdogPaused.store(true);
    const FrameByteSink frameBytes = [this](std::string_view bytes) {
        TakeFrameBytes(bytes);
        DispatchPending();
    };
    auto done = handler(kind, m_port, m_hCloseEvent, frameBytes);
    if (!done) {
        CLogEntry("Download ended with an error:", done.error().message);
    }
    ClearAppFlags(bit);
    m_silenceTicks.store(TicksAfterDownload);
    m_watchdogPaused.store(false);
}

bool CSerialLink::Core::ReadInto(std::string& bytes, unsigned timeoutMs) {
    std::array<std::byte, 256> buffer;
    auto got = m_port.ReadSome(buffer, std::chrono::milliseconds(timeoutMs));
    if (!got) {
        if (win::SerialDeviceGone(got.error())) {
            EndOnLostPort(got.error());
            return false;
        }
        if (!m_loggedReadFailure) {
            CLogEntry("Serial read failed:", got.error().message);
            m_loggedReadFailure = true;
        }
        return false;
    }
    m_loggedReadFailure = false;
    bytes.append(reinterpret_cast<const char*>(buffer.data()), got.value());
    return true;
}

void CSerialLink::Core::TakeFrameBytes(std::string_view bytes) {
    std::vector<SerialFrame> frames;
    m_reader.Feed(bytes, frames);
    m_pendingFrames.insert(m_pendingFrames.end(), frames.begin(), frames.end());
}

void CSerialLink::Core::DispatchPending() {
    // What the frames ask of the GUI thread goes in one batch at the end: one wake-up of the
    // GUI thread for a read, not one per alarm. Dispatching may read more frames (the EPROM
    // query); they queue up behind, in the same batch.
    m_batchOpen = true;
    while (!m_pendingFrames.empty()) {
        const SerialFrame frame = m_pendingFrames.front();
        m_pendingFrames.pop_front();
        DispatchReceivedFrame(frame);
    }
    m_batchOpen = false;
    PostBatch();
}

void CSerialLink::Core::DispatchFrames(std::span<const SerialFrame> frames) {
    m_pendingFrames.insert(m_pendingFrames.end(), frames.begin(), frames.end());
    DispatchPending();
}

void CSerialLink::Core::Notify(unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (m_batchOpen) {
        m_notices.push_back({message, wParam, lParam});
        return;
    }
    m_host.PostToGui(message, wParam, lParam);
}

void CSerialLink::Core::PostBatch() {
    if (m_notices.empty()) {
        return;
    }
    m_host.PostBatchToGui(m_notices);
    m_notices.clear();
}

void CSerialLink::Core::ReadAndDispatch() {
    // Wait for bytes only when nothing waits to be written.
    const int idleMs = std::max(1, m_settings.idleSleepMs);
    const unsigned timeoutMs = m_queue.Size() == 0 ? unsigned(idleMs) : 0;
    std::string bytes;
    if (!ReadInto(bytes, timeoutMs)) {
        Pause(m_timings.readFailurePauseMs);
        return;
    }
    TakeFrameBytes(bytes);
    DispatchPending();
}

void CSerialLink::Core::DrainQueue() {
    while (KeepRunning()) {
        if (m_heldCommand.empty()) {
            if (!m_queue.TakeNextQueuedCommand(m_heldCommand)) {
                return;
            }
            m_heldSent = 0;
        }
        if (!WriteCommand(m_heldCommand, m_heldSent)) {
            // Kept, not dropped (a lost stop would leave a dome moving), and nothing queued
            // after it overtakes it.
            Pause(m_timings.failedPortRetryMs);
            return;
        }
        m_heldCommand.clear();
        m_heldSent = 0;
    }
}

bool CSerialLink::Core::WriteCommand(const std::string& command, size_t& sent) {
    const bool master = m_settings.masterBuild;
    const bool resumed = sent > 0;
    for (int attempt = 1; attempt <= std::max(1, m_timings.writeAttempts); ++attempt) {
        // An entry may hold several commands (macro delay 0): what went out before a failure
        // is not sent again, or those commands would run twice.
        auto written =
            m_port.Write(std::string_view(command).substr(std::min(sent, command.size())),
                         std::chrono::milliseconds(m_timings.writeTimeoutMs));
        sent = std::min(command.size(), sent + m_port.LastWriteCount());
        if (written) {
            CLogEntry(master                     ? "CommWatchProcN"
                      : attempt == 1 && !resumed ? "Wrote String"
                                                 : "2nd Write, String",
                      command);
            m_writeFailing = false;
            if (m_portFailed.exchange(false)) {
                CLogEntry("Serial port writes again");
                m_host.PostToGui(SerialLinkMessage::PortState, 1, 0);
            }
            return true;
        }
        if (win::SerialDeviceGone(written.error())) {
            EndOnLostPort(written.error());
            return false;
        }
        // Once for a run of failures: the port's state changes are logged, not each retry.
        if (!m_writeFailing) {
            CLogEntry("Error 1 in WriteFileS");
            m_writeFailing = true;
        }
        {
            std::lock_guard guard(m_lock);
            m_lastError = written.error().message;
        }
        if (Pause(m_timings.readFailurePauseMs)) {
            return false;
        }
    }
    if (!m_portFailed.exchange(true)) {
        CLogEntry("Serial port keeps failing:", GetCommErrorText());
        m_host.PostToGui(SerialLinkMessage::PortState, 0, 0);
    }
    return false;
}

// --- the watchdog ----------------------------------------------------------------------------

void CSerialLink::Core::SerialLinkWatchdog() {
    while (m_hCloseEvent.Wait(m_timings.watchdogPeriodMs) != win::WaitResult::Signalled) {
        if (m_serialRunning.load() != 1) {
            break;
        }
        if (m_ignoreHandshaking.load() != 0 || m_watchdogPaused.load()) {
            continue;
        }
        CheckLinkOnce();
    }
}

void CSerialLink::Core::CheckLinkOnce() {
    // A frame resets the silence and sets the state under the same lock, so it comes wholly
    // before this look or wholly after the change it leads to.
    std::lock_guard guard(m_stateLock);
    const bool silent = m_silenceTicks.load() >= SilenceLimitTicks;
    const int state = m_linkState.load();
    if (silent && state == 1) {
        m_linkState.store(0);
        m_host.AddEvent("Serial Link Breach");
        ShowBreach(true);
        return;
    }
    if (!silent && state == 0) {
        m_linkState.store(1);
        m_host.AddEvent("Serial Link OK");
        m_host.PostToGui(SerialLinkMessage::LinkOk, 0, 0);
        return;
    }
    if ((state == 0 || state == -1) && silent && m_breachTicks.load() >= SilenceLimitTicks) {
        ShowBreach(false);
    }
}

void CSerialLink::Core::ShowBreach(bool first) {
    // One box at a time: the next comes 60 ticks after the operator closed this one.
    if (m_breachBoxOpen.exchange(true)) {
        return;
    }
    m_breachBoxResult.store(-1);
    m_breachTicks.store(0);
    m_host.PostToGui(SerialLinkMessage::LinkBreach, first ? 1 : 0, 0);
}

} // namespace mor::devices
