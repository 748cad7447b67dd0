#pragma once
// The hidden window that listens for the calls of mobile units on port 1026, as the alarm
// listener does for recorders: it takes no call itself, every connection request is told
// (CallReceived) and the call handler's session accepts it on a socket of its own. A unit
// outside the allowed list is not told of: its connection is closed and the refusal logged.

#include "readerctl/calls/frmAlarmListen.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mor::readerctl {

class frmRQ9Listen {
public:
    static constexpr int32_t kCallPort = 1026;

    // Listens on the call port (`port`: another, 0 a free one) at the listen address; when it
    // cannot, message 6220 once, logged, and nothing retried. `allowedCallers` empty: any unit
    // may call.
    explicit frmRQ9Listen(std::vector<std::string> allowedCallers, int32_t port = kCallPort);
    frmRQ9Listen(const frmRQ9Listen&) = delete;
    frmRQ9Listen& operator=(const frmRQ9Listen&) = delete;

    bool Listening() const { return m_listener.Listening(); }
    // The port it listens on.
    int32_t LocalPort() const { return m_listener.LocalPort(); }
    const std::string& Caption() const { return m_caption; }

    // One connection request; the handler accepts it by the identifier while the event runs,
    // or the connection is closed.
    std::function<void(int32_t& requestID)> onCallReceived;
    std::function<void(int16_t number, std::string& description)> onErrorReceived;

private:
    frmAlarmListen m_listener;
    std::string m_caption = "RQ9 Listen Form";
};

} // namespace mor::readerctl
