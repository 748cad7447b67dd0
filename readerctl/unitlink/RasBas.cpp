/*
 * Keeps the last state and error of a dial where the dial loop can read them, and turns state
 * numbers into texts. The callback writes the words and, if the progress window is wanted and set,
 * shows the state there first.
 */
#include "readerctl/unitlink/RasBas.h"

#include "readerctl/unitlink/frmDialUpProgress.h"

#include <utility>

namespace mor::readerctl {

DialLinkWords& DialLink() {
    // Each thread has its own copy, so a loop sees the callback's values only when both run on the
    // same thread.
    thread_local DialLinkWords words;
    return words;
}

void RasDialCallback(uint32_t Message, uint32_t State, uint32_t Error) {
    (void)Message;
    DialLinkWords& words = DialLink();
    if (words.ShowDialProgress == 1 && words.progress != nullptr) {
        std::string text = RasStateName(State);
        if (Error != 0) {
            // State 0 with error 5 reads "OpenPort [5]".
            text += " [" + std::to_string(Error) + "]";
        }
        words.progress->ShowText(text);
    }
    words.LastRasError = Error;
    words.LastRasState = State;
}

std::string RasStateName(uint32_t State) {
    static const char* const kFirst[] = {
        "OpenPort",
        "PortOpened",
        "Connecting...",
        "DeviceConnected",
        "AllDevicesConnected",
        "Authenticate",
        "AuthNotify",
        "AuthRetry",
        "AuthCallback",
        "AuthChangePassword",
        "AuthProject",
        "AuthLinkSpeed",
        "AuthAck",
        "ReAuthenticate",
        "Authenticated",
        "PrepareForCallback",
        "WaitForModemReset",
        "WaitForCallback",
        "Projected",
        "StartAuthentication",
        "CallbackComplete",
        "LogonNetwork",
        "SubEntryConnected",
        "SubEntryDisconnected",
    };
    // The index is the state itself, so the order of the names must stay: 23 gives the last one,
    // while 24 goes on to the sparse table and ends as "Unknown Code".
    if (State < std::size(kFirst)) {
        return kFirst[State];
    }
    static const std::pair<uint32_t, const char*> kPaused[] = {
        {0x1000, "Interactive "},        {0x1001, "RetryAuthentication"},
        {0x1002, "CallbackSetByCaller"}, {0x1003, "PasswordExpired"},
        {0x2000, "Connected!"},          {0x2001, "Disconnected."},
    };
    for (const auto& [value, name] : kPaused) {
        if (value == State) {
            return name;
        }
    }
    return "Unknown Code";
}

} // namespace mor::readerctl
