/*
 * Listens on one port and passes the connection requests that clear the caller list on to
 * onCallReceived. Both socket events are wired before Listen runs, while the owner can set its own
 * handlers only once the constructor has returned. This class never accepts a request itself: that
 * is left to the owner's handler, during the event.
 */
#include "readerctl/calls/frmAlarmListen.h"

#include "platform/base/Format.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/core/UserTexts.h"

#include <algorithm>

namespace mor::readerctl {

namespace {
// A caller knocking again and again is logged this often, then no more.
constexpr int kMostRefusalsLogged = 16;
} // namespace

frmAlarmListen::frmAlarmListen(int32_t port, std::vector<std::string> allowedCallers,
                               std::string listenFailure)
    : m_allowedCallers(std::move(allowedCallers)) {
    wsListen.onConnectionRequest = [this](int32_t requestID) {
        wsListen_ConnectionRequest(requestID);
    };
    wsListen.onError = [this](int number, const std::string& description) {
        if (onErrorReceived) {
            std::string text = description;
            onErrorReceived(int16_t(number), text);
        }
    };
    wsListen.LocalPort = port;
    // A failure comes back as the result and is told in a message box, since onErrorReceived is
    // still empty at this point.
    const vb::VbError listening = wsListen.Listen();
    if (listening.number == vb::vbErrNone) {
        return;
    }
    if (listenFailure.empty()) {
        vb::MsgBox(GetResText(TextId::ListenSocketFailedOnPort) + " " + std::to_string(port) + "!",
                   vb::vbCritical, GetResText(TextId::Message));
        return;
    }
    win::ReportWarning(Format("call listener: port %d cannot be had (%s): no call can come",
                              int(port), listening.description.c_str()));
    vb::MsgBox(listenFailure, vb::vbCritical, GetResText(TextId::Message));
}

void frmAlarmListen::wsListen_ConnectionRequest(int32_t requestID) {
    if (!m_allowedCallers.empty()) {
        const std::string caller = vb::VbWinsock::OfferedAddress(requestID);
        // Compared as exact text, so an entry must be written just as OfferedAddress gives the
        // address.
        if (std::find(m_allowedCallers.begin(), m_allowedCallers.end(), caller) ==
            m_allowedCallers.end()) {
            // The count is never reset: refusals 1 to 16 are logged, the 16th with the closing
            // note, and from the 17th on callers are turned away unlogged.
            if (m_refusalsLogged < kMostRefusalsLogged) {
                ++m_refusalsLogged;
                win::ReportWarning(Format("call listener on port %d: a call from %s refused: not "
                                          "an allowed caller%s",
                                          int(wsListen.LocalPort), caller.c_str(),
                                          m_refusalsLogged == kMostRefusalsLogged
                                              ? "; further refusals are not logged"
                                              : ""));
            }
            return; // not taken: the socket kit closes it
        }
    }
    if (onCallReceived) {
        onCallReceived(requestID);
    }
}

} // namespace mor::readerctl
