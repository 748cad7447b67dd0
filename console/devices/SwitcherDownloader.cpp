/*
 * Sends a finished plan over the serial port in lockstep with the unit: handshake, records one
 * character at a time, then the end record. SystemDownload runs the parts in order; titles share
 * one handshake and end record, each monitor has its own, and receiver commands go out without
 * either. Every step returns a Result, and the first one that is not a success unwinds the whole
 * download. Failures pass through Fail, which tells the observer, while a stop returns quietly.
 * The mailbox carries plans between threads, so a plan has to be posted before the handler runs
 * for its kind.
 */
#include "console/devices/SwitcherDownloader.h"

#include "console/devices/SwitcherDownloadRecords.h"
#include "console/services/CLogEntry.h"
#include "platform/base/Format.h"
#include "platform/win/Event.h"
#include "platform/win/SerialPort.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace mor::devices {

namespace {

constexpr char AnswerByte = 'a';
// Answer waits are cut into slices so that a stop is seen soon.
constexpr unsigned WaitSliceMs = 50;

// Unlike Fail, this leaves m_bDownloadOk and the observer alone, so a requested stop raises no
// error box.
Error Stopped() {
    return MakeError("Download stopped");
}

} // namespace

// The one argument replaces all three answer waits, including the handshake try. The number of
// tries and the write timeout keep their defaults, so with 20 ms a silent handshake takes about 6
// * 20 = 120 ms.
DownloadWaits DownloadWaits::WithoutPauses(unsigned answerMs) {
    DownloadWaits waits;
    waits.answerMs = answerMs;
    waits.titleEndAnswerMs = answerMs;
    waits.handshakeTryMs = answerMs;
    waits.beforeHandshakeMs = 0;
    waits.afterHandshakeMs = 0;
    waits.beforeSwitcherMs = 0;
    waits.afterSwitchersMs = 0;
    waits.beforeReceiverCommandMs = 0;
    waits.afterReceiverMs = 0;
    waits.afterDoneMs = 0;
    return waits;
}

// Port, stop event and observer are held by reference and must outlive the downloader. The frame
// sink may be empty; it is tested before each call.
SwitcherDownloader::SwitcherDownloader(win::SerialPort& port, win::CEvent& stop,
                                       DownloadObserver& observer, FrameByteSink frameBytes,
                                       DownloadWaits waits)
    : m_port(port), m_stop(stop), m_observer(observer), m_frameBytes(std::move(frameBytes)),
      m_waits(waits) {}

// Returns false when the stop event is set, which callers must turn into Stopped. A zero pause
// still looks at the event, so shortened waits can be stopped too.
bool SwitcherDownloader::Pause(unsigned ms) {
    if (ms == 0) {
        return !m_stop.IsSet();
    }
    return m_stop.Wait(ms) != win::WaitResult::Signalled;
}

void SwitcherDownloader::PassWaitingBytes() {
    std::array<std::byte, 256> buffer;
    // The bound of 64 reads, at most 16384 bytes, keeps a unit that sends without a break from
    // holding the download here.
    for (int reads = 0; reads < 64; ++reads) {
        auto got = m_port.Read(buffer, std::chrono::milliseconds(0));
        if (!got || got.value() == 0) {
            return;
        }
        if (m_frameBytes) {
            m_frameBytes({reinterpret_cast<const char*>(buffer.data()), got.value()});
        }
    }
}

Result<void> SwitcherDownloader::Fail(const std::string& text) {
    m_bDownloadOk = 0;
    m_observer.OnError(text);
    return MakeError(text);
}

SwitcherDownloader::Answer SwitcherDownloader::WaitForAnswer(unsigned timeoutMs,
                                                             bool framesMayCome) {
    // The deadline is fixed once, so frame bytes passed on in the loop do not lengthen the wait.
    // The steady clock keeps changes of the system time out of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (m_stop.IsSet()) {
            return Answer::Stopped;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return Answer::Silence;
        }
        std::byte byte{};
        // A wait of 3000 ms becomes about 60 reads of up to 50 ms, with the stop event checked
        // before each one.
        auto got = m_port.Read({&byte, 1}, std::min(left, std::chrono::milliseconds(WaitSliceMs)));
        if (!got) {
            return Answer::Wrong;
        }
        // An empty slice is not silence yet; the deadline test above decides that.
        if (got.value() == 0) {
            continue;
        }
        const char c = static_cast<char>(byte);
        if (c == AnswerByte) {
            return Answer::Right;
        }
        // Once records are being sent, any byte other than the answer means the two sides are out
        // of step, so the wait ends at once instead of running to its deadline.
        if (!framesMayCome) {
            return Answer::Wrong;
        }
        // Before the unit has taken the handshake it may still send a frame.
        if (m_frameBytes) {
            m_frameBytes({&c, 1});
        }
    }
}

Result<void> SwitcherDownloader::IniDownLoad(const SerialCommand& handshake) {
    if (!Pause(m_waits.beforeHandshakeMs)) {
        return Stopped();
    }
    // Draining after the pause hands what the unit sent meanwhile to the frame reader before the
    // answer is awaited.
    PassWaitingBytes();
    auto written =
        m_port.Write(handshake.text(), std::chrono::milliseconds(m_waits.writeTimeoutMs));
    if (!written) {
        CLogEntry("IniDownLoad, Error in WriteFile");
    }
    CLogEntry("IniDownLoad, Wrote istring2COM " + handshake.ToString());
    // The byte count decides whether the handshake went out; a failed write above is just logged.
    if (m_port.LastWriteCount() < SerialCommand::Size) {
        return Fail("Communications Error 52, less than 7 bytes written");
    }
    // The command is not repeated; each try is a further wait for the same answer. A read error
    // uses up a try like silence does, and at least one try is made even if the setting is 0 or
    // less.
    for (int attempt = 0; attempt < std::max(1, m_waits.handshakeTries); ++attempt) {
        const Answer answer = WaitForAnswer(m_waits.handshakeTryMs, true);
        if (answer == Answer::Stopped) {
            return Stopped();
        }
        if (answer == Answer::Right) {
            // Set before the pause, so a stop during the pause leaves the flag at 1.
            m_bDownloadOk = 1;
            if (!Pause(m_waits.afterHandshakeMs)) {
                return Stopped();
            }
            m_observer.OnKeepAlive();
            return Ok();
        }
    }
    // Six silent tries took three seconds: the master hears from us before the error box.
    m_observer.OnKeepAlive();
    return Fail("Error 55, Unsuccesful IniDownLoad");
}

// The next character goes out after the previous one has been answered. A full title record has 38
// characters and so takes 38 rounds, each with its own deadline.
Result<void> SwitcherDownloader::send_it_out(std::string_view record) {
    for (char c : record) {
        auto written = m_port.Write(std::string_view(&c, 1),
                                    std::chrono::milliseconds(m_waits.writeTimeoutMs));
        if (!written) {
            PassWaitingBytes();
            return Fail("Error 51c in send_it_out");
        }
        const Answer answer = WaitForAnswer(m_waits.answerMs, false);
        if (answer == Answer::Stopped) {
            return Stopped();
        }
        if (answer != Answer::Right) {
            // Whatever is still waiting goes to the frame reader before the error is reported.
            PassWaitingBytes();
            return Fail("Error 51");
        }
    }
    m_bDownloadOk = 1;
    return Ok();
}

// The character timeout and both error texts differ between titles and switchers. The closing
// answer uses answerMs in both cases, so by default the titles wait 1000 ms per character but 3000
// ms for that one.
Result<void> SwitcherDownloader::SendEndRecord(unsigned charAnswerMs, const char* charError,
                                               const char* lastError) {
    for (char c : DownloadEndRecord) {
        auto written = m_port.Write(std::string_view(&c, 1),
                                    std::chrono::milliseconds(m_waits.writeTimeoutMs));
        if (!written) {
            CLogEntry("Error 1 in SystemDownload, WriteFile");
        }
        const Answer answer = WaitForAnswer(charAnswerMs, false);
        if (answer == Answer::Stopped) {
            return Stopped();
        }
        if (answer != Answer::Right) {
            PassWaitingBytes();
            return Fail(charError);
        }
    }
    // The keep-alive goes out before the closing wait, which can itself last the full answerMs.
    m_observer.OnKeepAlive();
    // The unit answers once more when it has stored the data.
    const Answer answer = WaitForAnswer(m_waits.answerMs, false);
    if (answer == Answer::Stopped) {
        return Stopped();
    }
    if (answer != Answer::Right) {
        PassWaitingBytes();
        return Fail(lastError);
    }
    m_bDownloadOk = 1;
    return Ok();
}

Result<void> SwitcherDownloader::DownloadOneSwitcher(const DownloadPlan::Monitor& monitor) {
    if (!Pause(m_waits.beforeSwitcherMs)) {
        return Stopped();
    }
    // The letter is set first, then the 0-based monitor index as parameter. An error from either
    // call ends up in the same variable, so one test below covers both.
    auto handshake = SetCommandLetter('q', DownloadHandshakeTemplate);
    if (handshake) {
        handshake = SetCommandParameter(monitor.index, handshake.value());
    }
    if (!handshake) {
        return Fail(handshake.error().message);
    }
    if (auto shaken = IniDownLoad(handshake.value()); !shaken) {
        return shaken;
    }
    for (const std::string& record : monitor.records) {
        if (auto sent = send_it_out(record); !sent) {
            return sent;
        }
    }
    return SendEndRecord(m_waits.answerMs, "Error 51a", "Error 51b");
}

// No answer is read here; the pause before each command is what spaces them. With the defaults,
// nine commands and the closing pause take at least 9 * 500 + 100 = 4600 ms.
Result<void> SwitcherDownloader::Send2Receiver(const SerialCommand& command) {
    if (!Pause(m_waits.beforeReceiverCommandMs)) {
        return Stopped();
    }
    auto written = m_port.Write(command.text(), std::chrono::milliseconds(m_waits.writeTimeoutMs));
    if (!written) {
        return Fail("Error 55g in Send2Receiver");
    }
    m_observer.OnKeepAlive();
    return Ok();
}

Result<void> SwitcherDownloader::SendReceiverDownload(const DownloadPlan::Receiver& receiver) {
    for (const SerialCommand& command : receiver.commands) {
        if (auto sent = Send2Receiver(command); !sent) {
            return sent;
        }
    }
    if (!Pause(m_waits.afterReceiverMs)) {
        return Stopped();
    }
    return Ok();
}

Result<void> SwitcherDownloader::SystemDownload(const DownloadPlan& plan) {
    // The counts divide the progress below, and a plan may carry 0, so both are raised to at least
    // 1.
    const int cameraCount = std::max(1, plan.cameraCount);
    const int monitorCount = std::max(1, plan.monitorCount);
    m_observer.OnProgress(0);
    if (plan.titles) {
        if (auto shaken = IniDownLoad(DownloadHandshakeTemplate); !shaken) {
            return shaken;
        }
        m_observer.OnStatus("Downloading universal data...");
        for (const DownloadPlan::Title& title : plan.titleRecords) {
            if (auto sent = send_it_out(title.record); !sent) {
                return sent;
            }
            // Progress follows the camera number, not the position in the list, so it jumps over
            // cameras without a title. Camera 5 of 32 gives 500 / 32 = 15.
            m_observer.OnProgress(title.camera * 100 / cameraCount);
            m_observer.OnStatus(
                Format("Downloading Camera %u. Please wait.", static_cast<unsigned>(title.camera)));
        }
        m_observer.OnStatus("Done with the universal data download.");
        if (auto ended = SendEndRecord(m_waits.titleEndAnswerMs,
                                       "Error 51c, SystemDownLoad, Wrong Return", "Error 51d");
            !ended) {
            return ended;
        }
    }
    if (plan.switchers) {
        m_observer.OnStatus("Downloading switcher(s)...");
        for (const DownloadPlan::Monitor& monitor : plan.monitors) {
            m_observer.OnStatus(
                Format("Downloading data for switcher %02d. Please wait.", monitor.index + 1));
            // Each part counts from its own numbers, so the percentage can fall back when the next
            // part starts.
            m_observer.OnProgress(monitor.index * 100 / monitorCount);
            if (auto done = DownloadOneSwitcher(monitor); !done) {
                return done;
            }
        }
        if (!Pause(m_waits.afterSwitchersMs)) {
            return Stopped();
        }
        m_observer.OnStatus("Done with the addressed switcher download.");
    }
    if (plan.receivers) {
        m_observer.OnStatus("Downloading receiver data...");
        for (const DownloadPlan::Receiver& receiver : plan.receiverCommands) {
            m_observer.OnStatus(
                Format("Downloading data for receiver %03d. Please wait.", receiver.camera));
            m_observer.OnProgress(receiver.camera * 100 / cameraCount);
            if (auto done = SendReceiverDownload(receiver); !done) {
                return done;
            }
        }
    }
    // Reached when every chosen part has succeeded; an error or a stop returns earlier and leaves
    // the last percentage standing.
    m_observer.OnProgress(100);
    m_observer.OnStatus("Done");
    if (!Pause(m_waits.afterDoneMs)) {
        return Stopped();
    }
    return Ok();
}

void DownloadMailbox::Post(DownloadKind kind, DownloadPlan plan) {
    std::lock_guard guard(m_lock);
    // There is one place per kind, so a newer plan replaces one that has not been taken yet.
    m_plans[kind] = std::move(plan);
}

std::optional<DownloadPlan> DownloadMailbox::Take(DownloadKind kind) {
    std::lock_guard guard(m_lock);
    auto found = m_plans.find(kind);
    if (found == m_plans.end()) {
        return std::nullopt;
    }
    // The plan is moved out before the erase destroys its entry. Taking removes it, so one post
    // serves one download.
    DownloadPlan plan = std::move(found->second);
    m_plans.erase(found);
    return plan;
}

DownloadHandler MakeDownloadHandler(DownloadMailbox& mailbox, DownloadObserver& observer,
                                    DownloadWaits waits) {
    // Mailbox and observer are captured by reference and must outlive the returned handler; the
    // waits are copied.
    return [&mailbox, &observer, waits](DownloadKind kind, win::SerialPort& port, win::CEvent& stop,
                                        const FrameByteSink& frameBytes) -> Result<void> {
        // The mailbox lock is released when Take returns, so the GUI thread can post another plan
        // during a long download.
        auto plan = mailbox.Take(kind);
        if (!plan) {
            return MakeError("No download data was handed over");
        }
        SwitcherDownloader downloader(port, stop, observer, frameBytes, waits);
        if (kind != DownloadKind::OneSwitcher) {
            return downloader.SystemDownload(*plan);
        }
        // The switcher dialog's monitor: its handshake, records and end record, nothing more.
        for (const DownloadPlan::Monitor& monitor : plan->monitors) {
            if (auto done = downloader.DownloadOneSwitcher(monitor); !done) {
                return done;
            }
        }
        return Ok();
    };
}

} // namespace mor::devices
