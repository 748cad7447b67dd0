#include "readerctl/calls/frmRQ9Listen.h"

#include "platform/base/Format.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/core/UserTexts.h"

#include <algorithm>

namespace mor::readerctl {

namespace {
// A unit knocking again and again is logged this often, then no more.
constexpr int kMostRefusalsLogged = 16;
} // namespace

frmRQ9Listen::frmRQ9Listen(std::vector<std::string> allowedCallers)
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
    wsListen.LocalPort = kCallPort;
    const vb::VbError listening = wsListen.Listen();
    if (listening.number != vb::vbErrNone) {
        win::ReportWarning(Format("mobile-unit call listener: port %d cannot be had (%s): no "
                                  "mobile unit can call",
                                  int(kCallPort), listening.description.c_str()));
        vb::MsgBox(GetResText(6220), vb::vbCritical, GetResText(6009));
    }
}

frmRQ9Listen::~frmRQ9Listen() {
    wsListen.onConnectionRequest = nullptr;
    wsListen.onError = nullptr;
    wsListen.Close();
}

void frmRQ9Listen::wsListen_ConnectionRequest(int32_t requestID) {
    if (!m_allowedCallers.empty()) {
        const std::string caller = vb::VbWinsock::OfferedAddress(requestID);
        if (std::find(m_allowedCallers.begin(), m_allowedCallers.end(), caller) ==
            m_allowedCallers.end()) {
            if (m_refusalsLogged < kMostRefusalsLogged) {
                ++m_refusalsLogged;
                win::ReportWarning(Format("mobile-unit call listener: a call from %s refused: not "
                                          "an allowed unit%s",
                                          caller.c_str(),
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
