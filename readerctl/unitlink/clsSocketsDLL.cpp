/*
 * Passes the owner's calls down to one holder window and the window's events back up. Most methods
 * only forward; the logic lies in connecting, listening and tear-down. Connect turns an
 * asynchronous connection into a plain call: it sets the wait flags, starts the socket and timer,
 * then pumps messages until `Waiting` is cleared. Messages handled meanwhile can call back into
 * the owner, so Connect holds its own reference to the window.
 */
#include "readerctl/unitlink/clsSocketsDLL.h"

#include "platform/afx/WinApp.h"
#include "platform/vb/VbWait.h"
#include "platform/win/SocketErrors.h"

#include <chrono>
#include <cstdlib>

namespace mor::readerctl {

clsSocketsDLL::clsSocketsDLL(clsSocketsDLLEvents& events)
    : m_events(events),
      frmholder(std::make_shared<frmWinsockFRM>(static_cast<frmWinsockEvents&>(*this))) {
    // Loaded in the body, once m_events is set, so that an event raised from here on can be told
    // to the owner.
    frmholder->Load();
}

clsSocketsDLL::~clsSocketsDLL() {
    // The window closes its sockets as it unloads; an event under way keeps it until it ends.
    frmholder->Detach();
    frmholder->Unload();
    frmholder.reset();
    AfxPumpPendingMessages();
}

void clsSocketsDLL::SetSocketTimeout(int32_t valueMs) {
    // Zero and negative values become 1 ms; cast straight to unsigned, -1 would be a wait of about
    // 49 days.
    frmholder->tmrSend.SetInterval(uint32_t(std::max(valueMs, 1)));
}

void clsSocketsDLL::FlushInputBuffers() {
    frmholder->FlushInputBuffers();
}

void clsSocketsDLL::GenericWSKMessage(int32_t command, int32_t param1, int32_t param2) {
    frmholder->GenericWSKMessage(command, param1, param2);
}

int16_t clsSocketsDLL::SendWavelet(std::span<const uint8_t> bytes, int32_t size) {
    return frmholder->SendWavelet(bytes, size);
}

int16_t clsSocketsDLL::SendFieldReply(std::span<const uint8_t> header,
                                      std::span<const uint8_t> field) {
    return frmholder->SendFieldReply(header, field);
}

int16_t clsSocketsDLL::SendRequestedData(std::span<const uint8_t> bytes) {
    return frmholder->WSCKRECSendData(bytes);
}

int16_t clsSocketsDLL::SendBlock(std::span<const uint8_t> bytes) {
    return frmholder->SendBlock(bytes);
}

int16_t clsSocketsDLL::SendByteArray(std::span<const uint8_t> bytes) {
    // The local reference keeps the window alive until the send returns, even if this object is
    // destroyed meanwhile.
    auto holder = frmholder;
    return holder->SendByteArray(bytes);
}

void clsSocketsDLL::SetOffset(int16_t offset) {
    m_offset = offset;
    // The sign is kept in m_offset only: -3 is shared as 30. The product fits int16_t for offsets
    // up to 3276 either way.
    HolderGlobals().Offset = int16_t(10 * std::abs(int(offset)));
}

void clsSocketsDLL::Listen(int32_t localPort) {
    vb::VbWinsock& listen = frmholder->wskListen;
    // Closing first lets Listen be called again, with the same port or another.
    if (listen.State() != vb::VbSocketState::Closed) {
        listen.Close();
    }
    listen.LocalPort = localPort;
    const vb::VbError failure = listen.Listen();
    // An attempt already under way is not taken as a failure. After any other error the sockets
    // are closed before the owner hears of it.
    if (failure.number != 0 && failure.number != win::kWsaAlready) {
        frmholder->CloseSockets();
        m_events.WinsockError(int16_t(failure.number), failure.description, "Listen method");
    }
}

bool clsSocketsDLL::Connect(const std::string& remoteHost, int32_t remotePort) {
    auto holder = frmholder;
    WinsockHolderGlobals& globals = HolderGlobals();
    // The flags are set before the socket starts, so an answer that comes at once is not
    // overwritten.
    globals.SockConnected = false;
    globals.SockEnded = false;
    holder->Waiting = true;
    holder->wskSend.Close();
    holder->wskSend.RemotePort = remotePort;
    holder->wskSend.RemoteHost = remoteHost;
    // Off and on again starts the interval afresh; a timer still running from before could end
    // this wait early.
    holder->tmrSend.SetEnabled(false);
    holder->tmrSend.SetEnabled(true);
    const vb::VbError failure = holder->wskSend.Connect();
    if (failure.number != 0) {
        m_events.WinsockError(int16_t(failure.number), failure.description, "Connect[send] method");
        holder->CloseSockets();
        return false;
    }
    // tmrSend ends the wait at the latest; the deadline only guards against a stopped timer.
    vb::WaitPumping([&] { return !holder->Waiting; },
                    std::chrono::milliseconds(holder->tmrSend.Interval()) +
                        std::chrono::seconds(1));
    // The end of the wait does not mean success, since a refusal or time-out ends it too;
    // SockEnded tells them apart. `Waiting` still set means the deadline passed, at 6000 ms for an
    // interval of 5000.
    if (globals.SockEnded || holder->Waiting) {
        holder->Waiting = false;
        return false;
    }
    globals.SockConnected = true;
    holder->tmrSend.SetEnabled(false);
    return true;
}

// The handlers from here on run the owner's code inside the window's own call, which can happen
// while Connect is still pumping.
void clsSocketsDLL::RemoteConnected(const std::string& remoteHost) {
    m_events.RemoteConnected(remoteHost);
}
void clsSocketsDLL::MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                                        const std::vector<uint8_t>& data) {
    m_events.MessageDataReceived(messageClass, messageType, data);
}
void clsSocketsDLL::CommandReceived(const std::vector<uint8_t>& frame) {
    m_events.CommandReceived(frame);
}
void clsSocketsDLL::GenericEvent(int16_t number, uint8_t value) {
    m_events.GenericEvent(number, value);
}
void clsSocketsDLL::GenericEventLong(int16_t number, int32_t value) {
    m_events.GenericEventLong(number, value);
}
void clsSocketsDLL::SendCompleted() {
    m_events.SendCompleted();
}
// The one event told on under another name. Listen and Connect raise the same WinsockError
// themselves, with their own method named as the procedure.
void clsSocketsDLL::SockError(int16_t errorCode, const std::string& errorText,
                              const std::string& errorProcedure) {
    m_events.WinsockError(errorCode, errorText, errorProcedure);
}
void clsSocketsDLL::ReceiveBegin() {
    m_events.ReceiveBegin();
}
void clsSocketsDLL::ReceiveCompleted() {
    m_events.ReceiveCompleted();
}
void clsSocketsDLL::Timeout(const std::string& direction) {
    m_events.Timeout(direction);
}

} // namespace mor::readerctl
