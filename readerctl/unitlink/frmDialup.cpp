/*
 * Dials a unit's number through the dial-up service and blocks, while still pumping messages,
 * until the call is up, has failed or has run out of time. DialNumber fills the request, and
 * DialAndWait drops this window's earlier calls, checks the phonebook entry, opens the progress
 * window and starts the call. During the wait a timer polls the service, whose news reaches the
 * shared dial words through a callback; the wait watches those words. The outcome then decides
 * whether the call is hung up and which result the caller gets.
 */
#include "readerctl/unitlink/frmDialup.h"

#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbSettings.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbWait.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/RasBas.h"
#include "readerctl/unitlink/UserSecrets.h"

#include <chrono>
#include <memory>

namespace mor::readerctl {

namespace {

constexpr const char* kEntryName = "Vorn";
constexpr const char* kCrLf = "\r\n";
// How often the service is asked for the call's news while the dial waits.
constexpr int kPollMs = 100;

// Gives the operator's text for a service error. DialAndWait puts the number behind it in
// brackets, so errors that share the general text of the default case can still be told apart.
std::string ErrorTextOf(uint32_t error) {
    switch (error) {
    case 5:
        return GetResText(TextId::AccessDenied);
    case 619:
        return GetResText(TextId::PortDisconnected);
    case 621:
        return GetResText(TextId::CannotOpenPhonebook);
    case 630:
        return GetResText(TextId::HardwareFailure);
    case 631:
        return GetResText(TextId::UserDisconnected);
    case 676:
        return GetResText(TextId::LineBusy);
    case 680:
        return GetResText(TextId::NoDialtone);
    case 681:
        return GetResText(TextId::DeviceGeneralError);
    case 692:
        return GetResText(TextId::PortOrDeviceError);
    default:
        return GetResText(TextId::ConnectionCreateProblem);
    }
}

std::string Setting(const char* name, const std::string& fallback) {
    return vb::GetSetting(kDialUpSettingsApp, kDialUpSettingsSection, name, fallback);
}

// Reads the limit from the settings and falls back to 120 seconds when the text is missing, is no
// number or lies outside 1 to 3600. So "90" gives 90, while "", "0" and "4000" all give 120.
int TimeLimitSeconds() {
    const std::string text = Setting("TimeLimitSeconds", "");
    try {
        const int seconds = std::stoi(text);
        if (seconds > 0 && seconds <= 3600) {
            return seconds;
        }
    } catch (const std::exception&) {
    }
    return kDefaultDialTimeLimitSeconds;
}

} // namespace

const vb::VbFormTemplate frmDialup::kTemplate{.name = "frmDialup",
                                              .caption = "Code Form",
                                              .width = 3000,
                                              .height = 1200,
                                              .controls = {
                                                  vb::VbTimerLine("tmrPoll", kPollMs, false),
                                              }};

frmDialup::frmDialup() : vb::VbForm(kTemplate) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] {
        DialLink().ShowDialProgress = 1;
        if (vb::VbTimer* poll = Timer("tmrPoll")) {
            // The timer is disabled in the template; DialAndWait enables it just for the time it
            // waits.
            poll->onTimer = [] { win::CurrentDialUp().Poll(); };
        }
    };
    onUnload = [this] {
        HangUpOwn();
        CloseProgress();
    };
    // Cancel and the close box of the progress window end up in HangUp, while DialAndWait is
    // usually still waiting further up the stack.
    m_progress.hangUp = [this] { HangUp(); };
}

frmDialup::~frmDialup() {
    // The progress window is a member and the shared words hold a bare pointer to it, so both
    // links are cut before it goes. The comparison leaves the pointer alone if it names another
    // window.
    m_progress.hangUp = nullptr;
    if (DialLink().progress == &m_progress) {
        DialLink().progress = nullptr;
    }
}

std::string frmDialup::Trim0(const std::string& Text) {
    // Without a NUL, find gives npos and substr keeps the whole text; "555\0xx" becomes "555".
    return Text.substr(0, Text.find('\0'));
}

int16_t frmDialup::DialNumber(const std::string& Number) {
    win::DialUpService& service = win::CurrentDialUp();
    if (std::string unavailable = service.Unavailable(); !unavailable.empty()) {
        vb::MsgBox(unavailable, vb::vbOKOnly | vb::vbExclamation, GetResText(TextId::Message));
        return 1;
    }
    // The length is measured before Trim0 cuts at a NUL: 128 characters pass, 129 are refused.
    if (Number.size() > kMostPhoneNumberChars) {
        vb::MsgBox("The telephone number is longer than " + std::to_string(kMostPhoneNumberChars) +
                       " characters.",
                   vb::vbOKOnly | vb::vbExclamation, GetResText(TextId::Message));
        return 1;
    }
    DialParams = win::DialRequest{};
    DialParams.entryName = "vorn";
    DialParams.phoneNumber = Trim0(Number);
    DialParams.userName = Setting("UserName", "guest");
    // A unit set up for the built-in account still expects its password.
    DialParams.password = TakeSealedSetting(kDialUpSettingsApp, kDialUpSettingsSection, "Password",
                                            "plovenur", "dial-up");
    return DialAndWait();
}

// Hangs up only ids that are both in the service's list and in m_ownCalls. With connections 4 and
// 7 and own calls 7 and 9, call 7 is hung up, 4 belongs to someone else and is left alone, and 9
// stays in the set. The 3 second wait is spent only if something was hung up.
void frmDialup::HangUpOwn() {
    win::DialUpService& service = win::CurrentDialUp();
    bool any = false;
    for (uint32_t call : service.Connections()) {
        if (m_ownCalls.erase(call) > 0) {
            service.HangUp(call);
            any = true;
        }
    }
    if (any) {
        WaitAWhile(3);
    }
}

// Returns true when dialling may go on. If the entry is new, the operator is asked twice, then
// makes it in the service's own dialog; a refusal or failure returns false, and DialAndWait gives
// 1 without opening the progress window.
bool frmDialup::CheckEntry() {
    win::DialUpService& service = win::CurrentDialUp();
    const uint32_t answer = service.ValidateEntryName(kEntryName);
    if (answer == win::kDialEntryExists || answer == win::kDialEntryInvalidName) {
        return true;
    }
    if (answer != win::kDialEntryIsNew) {
        return false;
    }
    if (vb::MsgBox(GetResText(TextId::CreateDialUpEntry) + kCrLf + GetResText(TextId::DoItNow),
                   vb::vbYesNo | vb::vbQuestion, GetResText(TextId::Message)) != vb::vbYes) {
        return false;
    }
    const std::string instructions = GetResText(TextId::TakeNoteBeforeProceeding) + kCrLf + kCrLf +
                                     GetResText(TextId::EnterComputerNameVorn) + kCrLf +
                                     GetResText(TextId::EnterPhoneNumber123) + kCrLf + kCrLf +
                                     GetResText(TextId::ReadyToProceed);
    if (vb::MsgBox(instructions, vb::vbYesNo | vb::vbInformation,
                   GetResText(TextId::Instructions)) != vb::vbYes) {
        vb::MsgBox(GetResText(TextId::NoConnectWithoutDialUpEntry), vb::vbOKCancel,
                   GetResText(TextId::Message));
        return false;
    }
    Load(); // the owner of the service's dialog
    if (service.CreateEntry() != 0) {
        vb::MsgBox(GetResText(TextId::DialUpEntryCreateError), vb::vbOKOnly | vb::vbExclamation,
                   GetResText(TextId::Message));
        return false;
    }
    // The operator types the name in the service's dialog, so success there does not prove that
    // the entry is called kEntryName; it is looked up again.
    if (service.ValidateEntryName(kEntryName) != win::kDialEntryExists) {
        vb::MsgBox(GetResText(TextId::ThereHasBeenAProblem) + kCrLf + GetResText(TextId::RedoSetup),
                   vb::vbOKOnly | vb::vbExclamation, GetResText(TextId::Message));
        return false;
    }
    return true;
}

int16_t frmDialup::DialAndWait() {
    win::DialUpService& service = win::CurrentDialUp();
    int16_t result = 1;
    HangUpOwn();
    if (!CheckEntry()) {
        return result;
    }
    Load();
    DialLinkWords& words = DialLink();
    m_progress.Load();
    m_progress.SetWindowText(GetResText(TextId::DialupTo) + " [" + DialParams.phoneNumber + "]");
    words.progress = &m_progress;
    words.ShowDialProgress = 1;
    m_progress.Show();

    // Cleared before Dial, or a state or error left from the previous call would end the wait
    // below at once.
    hRasConn = 0;
    words.LastRasState = 0;
    words.LastRasError = 0;
    if (service.Dial(
            DialParams,
            // A call given up earlier may still report its end: only this dial's news count.
            [this, dial = ++m_dialSerial](uint32_t state, uint32_t error) {
                // The serial is raised and captured as the callback is built. Once a second dial
                // has made m_dialSerial 2, the first callback still holds 1 and its news is
                // dropped.
                if (dial == m_dialSerial) {
                    RasDialCallback(0, state, error);
                }
            },
            hRasConn) != 0) {
        return result; // the window stays until the operator closes it
    }
    m_ownCalls.insert(hRasConn);

    vb::VbTimer* poll = Timer("tmrPoll");
    if (poll) {
        poll->SetEnabled(true);
    }
    // Pumping lets tmrPoll fire, and its polling brings the news that ends this wait. The result
    // is false when the time limit passes first.
    const bool ended = vb::WaitPumping(
        [&] {
            return words.LastRasError != 0 || words.LastRasState == win::kDialStateConnected ||
                   words.LastRasState == win::kDialStateDisconnected;
        },
        std::chrono::seconds(TimeLimitSeconds()));
    if (poll) {
        poll->SetEnabled(false);
    }
    if (!ended) {
        // The service went quiet: the call is given up.
        CloseProgress();
        HangUp();
        return 1;
    }
    if (words.LastRasError != 0) {
        const uint32_t error = words.LastRasError;
        result = 3;
        CloseProgress();
        vb::MsgBox(ErrorTextOf(error) + " [" + std::to_string(error) + "]",
                   vb::vbOKOnly | vb::vbExclamation, "Error Message");
        // After the user-disconnected error there is no second hang-up and no further 3 second
        // wait; the id is merely struck from the own calls.
        if (error != win::kDialErrorUserDisconnected) {
            HangUp();
        } else {
            m_ownCalls.erase(hRasConn);
        }
    } else if (words.LastRasState == win::kDialStateConnected) {
        result = 0;
        CloseProgress();
        if (!CheckLineSpeed()) {
            HangUp();
            result = 3;
        }
    } else {
        HangUp();
        CloseProgress();
        result = 1;
    }
    return result;
}

// Returns true to keep the call. Only the three systems named here are checked, and 19200 itself
// counts as slow: at that speed the operator is asked, and Yes to disconnecting returns false,
// which makes DialAndWait hang up and return 3.
bool frmDialup::CheckLineSpeed() {
    const std::string os = OsVersionName();
    if (os != "Windows NT 3.51" && os != "Windows NT 4.0" && os != "Windows 2000") {
        return true;
    }
    const uint32_t speed = win::CurrentDialUp().LineSpeedBps(hRasConn);
    if (speed > 19200) {
        return true;
    }
    const std::string text = GetResText(TextId::LineTooSlowForVideo) + kCrLf +
                             GetResText(TextId::DisconnectAndRetry) + kCrLf +
                             GetResText(TextId::DisconnectNow);
    return vb::MsgBox(text, vb::vbYesNo | vb::vbExclamation, GetResText(TextId::Warning)) !=
           vb::vbYes;
}

// When Cancel calls this, its 3 seconds run nested inside DialAndWait's wait, which can go on only
// after they are over. hRasConn keeps its number; only m_ownCalls forgets the call.
void frmDialup::HangUp() {
    win::CurrentDialUp().HangUp(hRasConn);
    m_ownCalls.erase(hRasConn);
    WaitAWhile(3);
}

void frmDialup::WaitAWhile(int16_t Seconds) {
    // The condition is never true, so the full time passes while windows go on handling messages;
    // a negative count is taken as 0.
    vb::WaitPumping([] { return false; }, std::chrono::seconds(std::max<int16_t>(Seconds, 0)));
}

std::string frmDialup::RemoteAddress() const {
    return win::CurrentDialUp().RemoteAddress(hRasConn);
}

// May be called again when the window is already gone: both steps test first, so the unload
// handler can run it after a finished dial.
void frmDialup::CloseProgress() {
    if (m_progress.Loaded()) {
        m_progress.UnloadMyself();
    }
    if (DialLink().progress == &m_progress) {
        DialLink().progress = nullptr;
    }
}

frmDialup& DialWindow() {
    // One window per thread, made at that thread's first call and destroyed when the thread ends.
    thread_local std::unique_ptr<frmDialup> window = std::make_unique<frmDialup>();
    return *window;
}

} // namespace mor::readerctl
