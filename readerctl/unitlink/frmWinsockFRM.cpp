/*
 * Joins three TCP sockets and two timers to one facade. Bytes from the unit go through m_reader
 * and a viewer's through m_commands; what they assemble comes back through the sink methods and is
 * passed on to m_events. Except in SendBlock, outgoing data goes through SendOn, which pumps
 * messages until the socket is done, so other events can run in the middle of a send. Detach may
 * null m_events at such a point, hence the test before it is used. Socket handlers call
 * shared_from_this, so a shared_ptr must own the window.
 */
#include "readerctl/unitlink/frmWinsockFRM.h"

#include "platform/vb/VbWait.h"
#include "platform/win/SocketErrors.h"
#include "readerctl/core/ContainerEvents.h"
#include "readerctl/core/UserTexts.h"

#include <chrono>

namespace mor::readerctl {

namespace {

constexpr uint32_t kConnectTimeoutMs = 5000;
constexpr uint32_t kReceiveTimeoutMs = 60000;
constexpr int32_t kViewerPort = 1024;
constexpr int32_t kCallPort = 1026;

} // namespace

WinsockHolderGlobals& HolderGlobals() {
    // One set per thread: a flush or a failed connect in one window changes the flags that the
    // thread's other holder windows read.
    thread_local WinsockHolderGlobals globals;
    return globals;
}

frmWinsockFRM::frmWinsockFRM(frmWinsockEvents& events)
    : vb::VbForm("Winsock Control Holder"), tmrSend(*this, kConnectTimeoutMs),
      tmrReceive(*this, kReceiveTimeoutMs), m_events(&events), m_reader(*this),
      m_commands(*this, UnitPacketStream::Commands) {
    onLoad = [this] { Form_Load(); };
    onUnload = [this] { CloseSockets(); };
    tmrSend.onTimer = [this] { tmrSend_Timer(); };
    tmrReceive.onTimer = [this] {
        if (m_events) {
            m_events->Timeout("receive");
        }
    };
    // Every handler keeps the window alive while it runs: the facade may let it go from an
    // event it raises (a container that disconnects when told the link closed).
    wskSend.onConnect = [this] {
        auto keep = shared_from_this();
        wskSend_Connect();
    };
    wskSend.onError = [this](int number, const std::string& description) {
        auto keep = shared_from_this();
        wskSend_Error(number, description);
    };
    wskSend.onClose = [this] {
        auto keep = shared_from_this();
        wskSend_Close();
    };
    wskSend.onDataArrival = [this](int32_t) {
        auto keep = shared_from_this();
        // The room of the arrival before takes the next; an arrival fed from inside this one
        // gets room of its own.
        std::vector<uint8_t> bytes = std::move(m_spareArrival);
        const size_t taken = wskSend.TakeData(bytes);
        m_reader.DataArrival(std::span<const uint8_t>(bytes.data(), taken));
        m_spareArrival = std::move(bytes);
    };
    // A block's payload is read from the socket into the memory its handler is given.
    wskSend.onRoomForNext = [this] { return m_reader.PayloadRoom(); };
    wskSend.onReceivedIntoRoom = [this](size_t bytes) {
        auto keep = shared_from_this();
        m_reader.PayloadReceived(bytes);
    };
    wskSend.onSendComplete = [this] { m_sendingToUnit = false; };
    wskReceive.onSendComplete = [this] { m_sendingToViewer = false; };
    wskReceive.onDataArrival = [this](int32_t) {
        auto keep = shared_from_this();
        const std::vector<uint8_t> bytes = wskReceive.GetData();
        m_commands.DataArrival(bytes);
    };
    wskReceive.onClose = [this] {
        auto keep = shared_from_this();
        wskReceive_Close();
    };
    wskReceive.onError = [this](int number, const std::string& description) {
        auto keep = shared_from_this();
        if (m_events) {
            m_events->SockError(int16_t(number), description, " SockErr");
        }
        CloseSockets();
    };
    wskListen.onConnectionRequest = [this](int32_t requestID) {
        auto keep = shared_from_this();
        wskListen_ConnectionRequest(requestID);
    };
}

frmWinsockFRM::~frmWinsockFRM() {
    // Events are cut off and the hook is emptied first, so that Unload tells the facade nothing
    // and does not call back into a window being destroyed.
    m_events = nullptr;
    onUnload = nullptr;
    Unload();
}

void frmWinsockFRM::Form_Load() {
    SetWindowText("Winsock Control Holder");
    m_modeFlag = false;
}

// Lowering both flags releases a SendOn that is still waiting. Both connections go together, so
// losing the viewer also ends the link to the unit; wskListen is left alone and goes on listening.
void frmWinsockFRM::CloseSockets() {
    m_sendingToUnit = false;
    m_sendingToViewer = false;
    for (vb::VbWinsock* socket : {&wskSend, &wskReceive}) {
        socket->Close();
        socket->RemoteHost.clear();
        socket->RemotePort = 0;
    }
}

void frmWinsockFRM::FlushInputBuffers() {
    m_reader.FlushInputBuffers();
    HolderGlobals().SockEnded = true;
    Waiting = false;
}

void frmWinsockFRM::GenericWSKMessage(int32_t command, int32_t, int32_t) {
    if (command == 0) {
        wskSend.Close();
    } else if (command == 1) {
        m_modeFlag = true;
    } else if (command == 2) {
        m_modeFlag = false;
    }
}

void frmWinsockFRM::SetReceivingMark(bool on) {
    if (on == m_receivingMark) {
        return;
    }
    m_receivingMark = on;
    if (m_events) {
        on ? m_events->ReceiveBegin() : m_events->ReceiveCompleted();
    }
}

// True also when the socket has left the Connected state, so a link that drops ends the wait at
// once and is not taken for a time-out. The limit is tmrSend's interval, set to 5000 ms by the
// constructor.
bool frmWinsockFRM::WaitForSend(vb::VbWinsock& socket, bool& sending) {
    // A unit that takes nothing more gets as long as a connect would.
    return vb::WaitPumping(
        [&] { return !sending || socket.State() != vb::VbSocketState::Connected; },
        std::chrono::milliseconds(tmrSend.Interval()));
}

int16_t frmWinsockFRM::SendOn(vb::VbWinsock& socket, bool& sending, std::span<const uint8_t> bytes,
                              const std::string& procedure) {
    // The pumping below can run a handler that lets the window go, and `sending` refers to one of
    // its members, so the window must live until the return.
    auto keep = shared_from_this();
    // Raised before SendData, so that a completion reported from inside that call is not
    // overwritten.
    sending = true;
    vb::VbError failure = socket.SendData(bytes);
    if (failure.number == 0 && !WaitForSend(socket, sending)) {
        failure = vb::VbError{win::kWsaTimedOut, win::WinsockErrorText(win::kWsaTimedOut)};
    }
    sending = false;
    if (failure.number != 0) {
        if (m_events) {
            m_events->SockError(int16_t(failure.number), failure.description, procedure);
        }
        CloseSockets();
    }
    // Told after a failure too, following SockError, so SendCompleted alone does not mean that the
    // bytes went out. m_events is tested again because the SockError handler may have detached the
    // facade.
    if (m_events) {
        m_events->SendCompleted();
    }
    return 0;
}

int16_t frmWinsockFRM::SendByteArray(std::span<const uint8_t> bytes) {
    // A link that is not connected is told as 10054, the Winsock code for a reset connection. This
    // path raises no SendCompleted.
    if (wskSend.State() != vb::VbSocketState::Connected) {
        CloseSockets();
        if (m_events) {
            m_events->SockError(10054, GetResText(TextId::SocketNotReady), " SockErr");
        }
        return 0;
    }
    return SendOn(wskSend, m_sendingToUnit, bytes, " SendByteArray");
}

int16_t frmWinsockFRM::SendWavelet(std::span<const uint8_t> bytes, int32_t size) {
    if (size >= 0 && size_t(size) <= bytes.size()) {
        return SendOn(wskReceive, m_sendingToViewer, bytes.first(size_t(size)), " SendWavelet");
    }
    // A size past the bytes given sends zeros after them.
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    // With 4 bytes given and a size of 6, the 4 bytes go out followed by two zeros. A negative
    // size becomes 0 and sends an empty block.
    copy.resize(size_t(std::max(size, 0)));
    return SendOn(wskReceive, m_sendingToViewer, copy, " SendWavelet");
}

int16_t frmWinsockFRM::WSCKRECSendData(std::span<const uint8_t> bytes) {
    return SendOn(wskReceive, m_sendingToViewer, bytes,
                  "WSCKRECSendData\r\n     ***Connection closed***");
}

// Hands the bytes to the socket and returns: no wait, no SendCompleted, and a failure is not told.
int16_t frmWinsockFRM::SendBlock(std::span<const uint8_t> bytes) {
    (void)wskReceive.SendData(bytes);
    return 0;
}

void frmWinsockFRM::wskSend_Connect() {
    Waiting = false;
    if (m_events) {
        m_events->RemoteConnected(wskSend.RemoteHost);
    }
}

void frmWinsockFRM::wskSend_Error(int number, const std::string& description) {
    tmrSend.SetEnabled(false);
    if (number == win::kWsaAlready) {
        HolderGlobals().SockConnected = false;
    } else if (number == win::kWsaConnectionAborted || number == win::kWsaConnectionReset) {
        // A link that dies under way is told once, as a reset.
        CloseSockets();
        if (m_events) {
            m_events->SockError(10054, description, " SockErr");
        }
    } else {
        // Other errors raise no event; a facade waiting for the connect learns of them from
        // Waiting and SockEnded, set below.
        CloseSockets();
    }
    Waiting = false;
    HolderGlobals().SockEnded = true;
}

void frmWinsockFRM::wskSend_Close() {
    CloseSockets();
    if (!m_events) {
        return;
    }
    // CloseSockets does not touch wskListen, so its state can still be read here. A listener on
    // port 1026 makes the closing code 200; otherwise it is 100.
    if (wskListen.State() == vb::VbSocketState::Listening && wskListen.LocalPort == kCallPort) {
        m_events->SockError(200, GetResText(TextId::ConnectionClosed), "");
    } else {
        m_events->SockError(100, GetResText(TextId::ConnectionClosedByServer), "");
    }
}

void frmWinsockFRM::wskReceive_Close() {
    // Told before closing, while wskReceive has not yet been reset; wskSend_Close does it the
    // other way round.
    if (m_events) {
        m_events->SockError(0, GetResText(TextId::ConnectionClosedByClient), "");
    }
    CloseSockets();
}

void frmWinsockFRM::wskListen_ConnectionRequest(int32_t requestID) {
    if (wskListen.LocalPort == kViewerPort) {
        if (wskReceive.Accept(requestID).number != 0) {
            return;
        }
    } else if (wskListen.LocalPort == kCallPort) {
        // On this port the request is not accepted here: its id goes to the facade first, and
        // RemoteConnected follows when that handler has returned.
        if (m_events) {
            m_events->GenericEventLong(NumberOf(SocketEvent::CallRequest), requestID);
        }
    } else {
        return;
    }
    if (m_events) {
        m_events->RemoteConnected(wskReceive.RemoteHostIP() + " [" +
                                  std::to_string(wskListen.LocalPort) + "]");
    }
}

void frmWinsockFRM::tmrSend_Timer() {
    // The tick closes both sockets whatever their state, and wskSend_Connect does not stop the
    // timer, so it has to be switched off once a connect has succeeded.
    CloseSockets();
    tmrSend.SetEnabled(false);
    HolderGlobals().SockEnded = true;
    Waiting = false;
}

void frmWinsockFRM::GenericEvent(int16_t number, uint8_t value) {
    if (m_events) {
        m_events->GenericEvent(number, value);
    }
}

void frmWinsockFRM::GenericEventLong(int16_t number, int32_t value) {
    if (number == 2) {
        // Stopped before the event is passed on, so a restart made by the facade's handler stands.
        tmrReceive.SetEnabled(false);
    }
    if (m_events) {
        m_events->GenericEventLong(number, value);
    }
}

void frmWinsockFRM::MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                                        const std::vector<uint8_t>& data) {
    if (m_events) {
        m_events->MessageDataReceived(messageClass, messageType, data);
    }
    SetReceivingMark(false);
}

void frmWinsockFRM::CommandReceived(const std::vector<uint8_t>& frame) {
    if (m_events) {
        m_events->CommandReceived(frame);
    }
}

} // namespace mor::readerctl
