#pragma once
// The hidden window that carries the TCP sockets of one unit link ("Winsock Control Holder"):
// wskSend, the connection to the unit, whose arrivals the packet reader assembles; wskListen,
// listening for viewers; wskReceive, a viewer's accepted connection, read as short requests;
// and the timers tmrSend (the connect time-out) and tmrReceive. Everything it sees it tells
// its facade, clsSocketsDLL, through frmWinsockEvents.

#include "platform/vb/VbForm.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbWinsock.h"
#include "readerctl/unitlink/UnitPacketReader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mor::readerctl {

class frmWinsockEvents {
public:
    virtual ~frmWinsockEvents() = default;
    virtual void RemoteConnected(const std::string& remoteHost) = 0;
    virtual void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                                     const std::vector<uint8_t>& data) = 0;
    virtual void CommandReceived(const std::vector<uint8_t>& frame) = 0;
    virtual void GenericEvent(int16_t number, uint8_t value) = 0;
    virtual void GenericEventLong(int16_t number, int32_t value) = 0;
    virtual void SendCompleted() = 0;
    virtual void SockError(int16_t errorCode, const std::string& errorText,
                           const std::string& errorProcedure) = 0;
    virtual void ReceiveBegin() = 0;
    virtual void ReceiveCompleted() = 0;
    virtual void Timeout(const std::string& direction) = 0;
};

// What every holder window of the thread shares.
struct WinsockHolderGlobals {
    bool SockConnected = false; // the last outgoing connect succeeded
    bool SockEnded = false;     // the outgoing connect attempt ended without a connection
    std::string DownloadFolder; // stored only
    int16_t Offset = 0;         // stored only
};
WinsockHolderGlobals& HolderGlobals();

class frmWinsockFRM : public vb::VbForm,
                      public std::enable_shared_from_this<frmWinsockFRM>,
                      private UnitPacketSink {
public:
    explicit frmWinsockFRM(frmWinsockEvents& events);
    ~frmWinsockFRM() override;

    // The facade goes: nothing more is told, also from an event under way.
    void Detach() { m_events = nullptr; }

    vb::VbTimer tmrSend;
    vb::VbTimer tmrReceive;
    vb::VbWinsock wskReceive;
    vb::VbWinsock wskSend;
    vb::VbWinsock wskListen;

    // An outgoing connect is in progress; the facade sets it and waits for it to fall.
    bool Waiting = false;

    void CloseSockets();
    // The rest of the reply being read is not wanted; a connect being waited for ends.
    void FlushInputBuffers();
    void GenericWSKMessage(int32_t command, int32_t param1, int32_t param2);
    // Requests to the unit. Waits (pumping) until the bytes are out, at most the connect
    // time-out; a failure closes the link and is told as SockError. Always 0.
    int16_t SendByteArray(std::span<const uint8_t> bytes);
    // Replies to a viewer on wskReceive.
    int16_t SendWavelet(std::span<const uint8_t> bytes, int32_t size);
    // A field reply as its header and the field's bytes where they lie, in one send.
    int16_t SendFieldReply(std::span<const uint8_t> header, std::span<const uint8_t> field);
    int16_t WSCKRECSendData(std::span<const uint8_t> bytes);
    int16_t SendBlock(std::span<const uint8_t> bytes);

    bool ModeFlag() const { return m_modeFlag; }
    const UnitPacketReader& Reader() const { return m_reader; }

private:
    void Form_Load();
    void wskSend_Connect();
    void wskSend_Error(int number, const std::string& description);
    void wskSend_Close();
    void wskReceive_Close();
    void wskListen_ConnectionRequest(int32_t requestID);
    void tmrSend_Timer();
    void SetReceivingMark(bool on);
    // Waits for one socket's send to end; false when the connect time-out passed first.
    bool WaitForSend(vb::VbWinsock& socket, bool& sending);
    int16_t SendOn(vb::VbWinsock& socket, bool& sending,
                   std::span<const std::span<const uint8_t>> pieces, const std::string& procedure);

    // UnitPacketSink: the reader's events, told on.
    void GenericEvent(int16_t number, uint8_t value) override;
    void GenericEventLong(int16_t number, int32_t value) override;
    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override;
    void CommandReceived(const std::vector<uint8_t>& frame) override;

    frmWinsockEvents* m_events;
    UnitPacketReader m_reader;
    std::vector<uint8_t> m_spareArrival; // room for the unit's next arrival
    UnitPacketReader m_commands;
    std::vector<uint8_t> m_spareCommands; // room for the viewer's next arrival
    // One send state per socket, so a send completing on one never ends the other's wait.
    bool m_sendingToUnit = false;
    bool m_sendingToViewer = false;
    bool m_receivingMark = false;
    bool m_modeFlag = false;
};

} // namespace mor::readerctl
