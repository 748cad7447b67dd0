#pragma once
// What the serial link needs from the application. CMor3App implements it; tests use a fake.
// Each member says from which thread it is called: "any thread" members must be safe to
// call from the serial thread and the watchdog while the GUI thread runs.

#include "console/devices/SerialSiteSnapshot.h"
#include "platform/win/SerialPort.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace mor::devices {

// Profile values the link reads (section "settings"), once each time it opens.
struct SerialLinkSettings {
    int macroDelay = 2;       // "macrodelay": filler commands after each macro command, plus one
    int idleSleepMs = 1;      // "sleep": the serial thread's pause when nothing comes or waits
    int dateDelayMs = 1500;   // "datedelay": wait for the unit's date and time reply
    bool masterBuild = false; // the master console: log and alarm-queue differences
};

// One message for the main frame (SerialLinkMessages.h).
struct GuiNotice {
    unsigned message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    bool operator==(const GuiNotice&) const = default;
};

class SerialLinkHost {
public:
    virtual ~SerialLinkHost() = default;

    // Any thread: posts a message (SerialLinkMessages.h) to the main frame and returns.
    virtual void PostToGui(unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
    // Serial thread: the messages of the frames of one read, in order. The main frame must
    // handle each, in this order; how they get there is the host's choice (one post for the
    // lot spares the GUI thread a wake-up per alarm). By default each is posted.
    virtual void PostBatchToGui(std::span<const GuiNotice> notices) {
        for (const GuiNotice& notice : notices) {
            PostToGui(notice.message, notice.wParam, notice.lParam);
        }
    }
    // Any thread: CMor3App::AddEvent; the host hands the text to the GUI thread.
    virtual void AddEvent(const std::string& text) = 0;

    // GUI thread, when the link opens: the initial-setup choices. Port choice 0-3 is COM1 to
    // COM4 (1 without the record); baud choice 1 is 9600 and 0 is 2400 baud, nullopt without
    // the record (9600).
    virtual int PortChoice() const = 0;
    virtual std::optional<int> BaudChoice() const = 0;
    // GUI thread, when the link opens: COM name to device path from the settings.
    virtual win::SerialPortLookup PortLookup() const = 0;
    // GUI thread, when the link opens (CSerialLink::ReadLinkSettings).
    virtual SerialLinkSettings LinkSettings() const = 0;

    // Any thread: the document's active-alarm list, under its alarm lock. Add returns false
    // when the number is listed already; the count is NoOfActiveAlarms.
    virtual bool AddActiveAlarm(int point) = 0;
    virtual void RemoveActiveAlarm(int point) = 0;
    virtual int ActiveAlarmCount() const = 0;

    // Any thread: the snapshot the GUI thread published last (never null).
    virtual std::shared_ptr<const SerialSiteSnapshot> SiteSnapshot() const = 0;
    // Any thread: the console is in programming mode (frames other than T are dropped).
    virtual bool InProgrammingMode() const = 0;
    // Any thread: a map view is active (module reports go to it).
    virtual bool HasActiveView() const = 0;

    // Serial thread, master build: one report raised by a frame ('P' 'Q' 'S' 'U' 'V' 'W' and
    // its point or module number) for the slaves' alarm queue.
    virtual void OnReportRaised(char letter, int number) {}
    // Serial thread: the answer to a test frame. A slave's tells the unit whether its master
    // is connected.
    virtual std::string TestReplyCommand() const { return "000>00~"; }
};

} // namespace mor::devices
