#pragma once
// The hidden window that listens for the alarm calls of recorders on the alarm port. It takes
// no call itself: every connection request is told to the control (CallReceived), whose alarm
// download window accepts it on a socket of its own. A recorder outside the allowed list is
// not told of: its connection is closed and the refusal logged.

#include "platform/vb/VbWinsock.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mor::readerctl {

class frmAlarmListen {
public:
    // Listens on `port` at the listen address; a message when it cannot, and nothing retried.
    // `allowedCallers` empty: any recorder may call. `listenFailure`: the message of a listener
    // of another kind of call, when it cannot listen (then logged as well); empty: the alarm
    // port's own.
    frmAlarmListen(int32_t port, std::vector<std::string> allowedCallers,
                   std::string listenFailure = {});
    frmAlarmListen(const frmAlarmListen&) = delete;
    frmAlarmListen& operator=(const frmAlarmListen&) = delete;

    bool Listening() const { return wsListen.State() == vb::VbSocketState::Listening; }
    int32_t LocalPort() const { return wsListen.LocalPort; }
    const std::string& Caption() const { return m_caption; }

    // One connection request on the alarm port; the handler accepts it by the identifier while
    // the event runs, or the connection is closed.
    std::function<void(int32_t& requestID)> onCallReceived;
    std::function<void(int16_t number, std::string& description)> onErrorReceived;

private:
    void wsListen_ConnectionRequest(int32_t requestID);

    vb::VbWinsock wsListen;
    std::vector<std::string> m_allowedCallers;
    std::string m_caption = "Form1";
    int m_refusalsLogged = 0;
};

} // namespace mor::readerctl
