/*
 * Wraps the alarm listener for the call port and relays its two events to the owner.
 */
#include "readerctl/calls/frmRQ9Listen.h"

#include "readerctl/core/UserTexts.h"

namespace mor::readerctl {

frmRQ9Listen::frmRQ9Listen(std::vector<std::string> allowedCallers, int32_t port)
    : m_listener(port, std::move(allowedCallers), GetResText(TextId::ListenSocketFailedOn1026)) {
    // onCallReceived is read at each event, so the owner may set it after construction.
    m_listener.onCallReceived = [this](int32_t& requestID) {
        if (onCallReceived) {
            onCallReceived(requestID);
        }
    };
    m_listener.onErrorReceived = [this](int16_t number, std::string& description) {
        if (onErrorReceived) {
            onErrorReceived(number, description);
        }
    };
}

} // namespace mor::readerctl
