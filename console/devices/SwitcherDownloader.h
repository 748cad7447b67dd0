#pragma once
// Sends a download plan (SwitcherDownloadRecords.h) to the interface unit on the serial thread:
// the camera titles, each monitor's switcher data and the dome receivers' option commands.
// Each record character is answered "a" by the unit; every answer wait has a deadline and
// every wait ends soon after the link's stop event is set.
//
// Nothing waiting on the line is thrown away: bytes that come before or during a handshake
// are the unit's frames (an alarm that came just then) and go to the frame reader, and so do
// the bytes left after a failed record. The serial thread writes the commands queued before a
// download first; those queued meanwhile wait for its end.
//
// What the operator sees (status lines, progress, the error box) goes to a DownloadObserver,
// which the application forwards to the GUI thread.

#include "console/devices/CSerialLink.h"
#include "console/devices/SerialCommand.h"
#include "platform/base/Result.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mor::win {
class SerialPort;
class CEvent;
} // namespace mor::win

namespace mor::devices {

// The fixed waits, in one place so that tests and benchmarks can shorten them. The defaults
// are the system's.
struct DownloadWaits {
    unsigned answerMs = 3000;         // each record character; the switcher end record
    unsigned titleEndAnswerMs = 1000; // each character of the titles' end record
    unsigned handshakeTryMs = 500;    // one try of the handshake's answer wait
    int handshakeTries = 6;
    unsigned beforeHandshakeMs = 2000; // lets the unit finish what it was sending
    unsigned afterHandshakeMs = 500;
    unsigned beforeSwitcherMs = 2000;
    unsigned afterSwitchersMs = 5000;
    unsigned beforeReceiverCommandMs = 500;
    unsigned afterReceiverMs = 100;
    unsigned afterDoneMs = 1000;
    unsigned writeTimeoutMs = 500;

    // The answer waits as they are, every fixed pause 0.
    static DownloadWaits WithoutPauses(unsigned answerMs);
};

// What one download sends, built on the GUI thread from the document.
struct DownloadPlan {
    struct Title {
        int camera = 0;
        std::string record;
    };
    struct Monitor {
        int index = 0; // 0-based; its handshake carries it as two digits
        std::vector<std::string> records;
    };
    struct Receiver {
        int camera = 0;
        std::vector<SerialCommand> commands;
    };
    bool titles = false;
    bool switchers = false;
    bool receivers = false;
    int cameraCount = 0;  // for the progress of titles and receivers
    int monitorCount = 0; // for the progress of switchers
    std::vector<Title> titleRecords;
    std::vector<Monitor> monitors;
    std::vector<Receiver> receiverCommands;
};

class DownloadObserver {
public:
    virtual ~DownloadObserver() = default;
    virtual void OnStatus(const std::string& text) = 0;
    virtual void OnProgress(int percent) = 0;
    // The system's error text, for a message box; the download has ended.
    virtual void OnError(const std::string& text) = 0;
    // A slave console's master hears nothing else from it during a long download: at the end
    // of each handshake, after each receiver command and after the twelve characters of each
    // end record the slave builds send it a keep-alive.
    virtual void OnKeepAlive() {}
};

class SwitcherDownloader {
public:
    SwitcherDownloader(win::SerialPort& port, win::CEvent& stop, DownloadObserver& observer,
                       FrameByteSink frameBytes, DownloadWaits waits = {});

    // The plan's parts in the order titles, switchers, receivers; the first error ends it
    // (told to the observer and returned).
    Result<void> SystemDownload(const DownloadPlan& plan);
    // One monitor: handshake, its records and the end record.
    Result<void> DownloadOneSwitcher(const DownloadPlan::Monitor& monitor);
    // The handshake with `handshake` ("085e00~" or "085q" and the monitor).
    Result<void> IniDownLoad(const SerialCommand& handshake);
    // One record, a character at a time, each answered "a".
    Result<void> send_it_out(std::string_view record);
    Result<void> SendReceiverDownload(const DownloadPlan::Receiver& receiver);
    Result<void> Send2Receiver(const SerialCommand& command);

    // 1 after a successful handshake or record, 0 after a failure.
    int m_bDownloadOk = 0;

private:
    enum class Answer { None = 0, Right, Wrong, Silence, Stopped };
    Answer WaitForAnswer(unsigned timeoutMs, bool framesMayCome);
    Result<void> SendEndRecord(unsigned charAnswerMs, const char* charError, const char* lastError);
    bool Pause(unsigned ms);
    void PassWaitingBytes();
    Result<void> Fail(const std::string& text);

    win::SerialPort& m_port;
    win::CEvent& m_stop;
    DownloadObserver& m_observer;
    FrameByteSink m_frameBytes;
    DownloadWaits m_waits;
};

// The GUI thread puts the plan here, then sets the request bit; the serial thread takes it.
class DownloadMailbox {
public:
    void Post(DownloadKind kind, DownloadPlan plan);
    std::optional<DownloadPlan> Take(DownloadKind kind);

private:
    std::mutex m_lock;
    std::map<DownloadKind, DownloadPlan> m_plans;
};

// The link's download hook: runs the plan posted for the request's kind. The observer is
// called on the serial thread.
DownloadHandler MakeDownloadHandler(DownloadMailbox& mailbox, DownloadObserver& observer,
                                    DownloadWaits waits = {});

} // namespace mor::devices
