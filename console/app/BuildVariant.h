#pragma once
// What differs between the seven console programs, as two small interfaces that the
// application calls at fixed points of its start-up and exit. Each program takes one role
// source and one capture source (console/builds/Role*.cpp, console/builds/Capture*.cpp) and
// hands the objects they make to CMor3App; nothing inside a function asks which build it is.

#include "console/dialogs/about/AboutText.h"
#include "platform/afx/AfxTypes.h"
#include "platform/afx/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

class CMor3App;

// The capture kinds of m_nCaptureKind.
namespace CaptureKind {
inline constexpr int None = 0;
inline constexpr int FlashPoint3D = 1;
inline constexpr int FlashPointVga = 2;
} // namespace CaptureKind

class RoleVariant {
public:
    virtual ~RoleVariant() = default;

    virtual ConsoleRole Role() const = 0;

    // Start-up, after the login: opens the serial link (the master brings its network up
    // first and logs around the opening).
    virtual void OpenSerialLinkAtStart(CMor3App& app);
    // Start-up, after the command templates are addressed (slaves connect to their master).
    virtual void AfterCommandTemplates(CMor3App& app) {}
    // Start-up, after the blink thread started.
    virtual void AfterBlinkThread(CMor3App& app) {}
    // Each tick of the view timer, after the schedules' step (the slave's keep-alive, the
    // master's count of its slaves' silence).
    virtual void OnViewTimerTick(CMor3App& app, int tick) {}
    // An operator's alarm command for the master (slave builds: SendToMaster with this
    // station as the sender); nothing elsewhere.
    virtual void ReportToMaster(char code, int number) {}
    // An operator's alarm command for the slaves (the master's AlarmQueue); nothing elsewhere.
    virtual void QueueForSlaves(char code, int number) {}
    // Whether the view timer asks the logged-in user for his name and password again.
    virtual bool ChecksIdentity() const { return true; }
    // Whether the Pending button first saves a still of the card's live picture (the slave
    // consoles keep one of what the operator turns away from).
    virtual bool SavesStillAtPending() const { return false; }
    // Exit, before the serial link object is deleted: other threads stop handing it work.
    virtual void BeforeSerialLinkDeleted(CMor3App& app) {}
    // Exit, right after the serial link object is deleted: logs "Serial Deleted" and closes
    // the role's network.
    virtual void AfterSerialLinkDeleted(CMor3App& app);

    // Serial thread: the answer to a test frame (a slave's tells the unit of its master link).
    virtual std::string SerialTestReply() const { return "000>00~"; }
    // Serial thread: a report raised by a frame (the master queues it for its slaves).
    virtual void OnReportRaised(char letter, int number) {}
    // Serial thread, during a switcher download: the slave's keep-alive to its master.
    virtual void KeepMasterAlive() {}
    // GUI thread: the serial link was lost (ok false, its first report) or is fine again.
    virtual void OnSerialLinkState(CMor3App& app, bool ok) {}
    // Command 32784 "Reconnect Net/List Slaves": only the consoles of a network have it.
    virtual bool HasNetworkCommand() const { return false; }
    virtual void OnNetworkCommand(CMor3App& app) {}
    // GUI thread: the link to the master as the dialog bar shows it (slave builds only).
    virtual void ShowMasterLink(CMor3App& app) {}
};

// The FlashPoint calls the application makes beyond the probes; each answers -1 when there is
// no card, as the card library does on failure.
class CaptureVariant {
public:
    virtual ~CaptureVariant() = default;

    // The back-end the About box names.
    virtual CaptureBackEnd BackEnd() const = 0;

    // Start-up: whether the FlashPoint cards are probed at all.
    virtual bool ProbesCards() const = 0;
    // The message that ends the program when the probes found `captureKind`, or null.
    virtual const char* CardRefusal(int captureKind) const = 0;
    // Whether a screen height other than 600 pixels ends the program.
    virtual bool RequiresScreenHeight600() const = 0;

    // Makes the card of `captureKind` ready for the calls below (the card library of this
    // build, initialised); false when it cannot be, and the calls then answer -1.
    virtual bool OpenCard(int captureKind) { return false; }
    // Exit: lets the card go.
    virtual void CloseCard() {}

    virtual int16_t SetVideoConfig(int16_t input, int16_t standard, int16_t param3,
                                   int16_t param4) {
        return -1;
    }
    virtual int16_t SetVideoAdjustments(int16_t adjustment, int16_t value) { return -1; }
    // The card's current value of an adjustment (0 to 63).
    virtual int16_t GetVideoAdjustments(int16_t adjustment) { return -1; }
    virtual int16_t SetVideoWindow(int16_t left, int16_t top, int16_t width, int16_t height,
                                   int16_t show) {
        return -1;
    }
    // The flags of FPV_AutoWindow differ per card (0x1040E on the 3D card, 0x40E on the VGA
    // card); 0 makes no call.
    virtual int32_t AutoWindowFlags() const { return 0; }
    virtual int16_t AutoWindow(HWND window, int32_t flags) { return -1; }
    virtual int16_t VideoLive(int16_t on, int16_t source) { return -1; }
    // A 24-bit still of a screen rectangle, and the video's rectangle (selector 2).
    virtual int16_t SaveFile(const char* path, int16_t x, int16_t y, int16_t width,
                             int16_t height) {
        return -1;
    }
    virtual int16_t GetVideoRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
        return -1;
    }

    // Start-up, after the profile values are written back: the DirectShow builds log the font
    // width and start their capture object.
    virtual void AfterStartupSettings(CMor3App& app) {}
    // Exit, after the last log line: the DirectShow builds shut their capture object down.
    virtual void AfterExit(CMor3App& app) {}
};
