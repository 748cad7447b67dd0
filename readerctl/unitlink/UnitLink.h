#pragma once
// The control's unit link: connecting to a unit and tearing the link down, the password digest,
// the request time-out and the request engine that turns request codes into unit packets. It
// owns the socket facade (made anew at every Connect) and hears its events; it is the one
// writer of LinkOptions.

#include "readerctl/core/CommandRow.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/unitlink/UnitLinkNeighbours.h"
#include "readerctl/unitlink/clsSocketsDLL.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mor::vb {
class VbTimer;
}

namespace mor::readerctl {

class ControlContext;
class clsDataEntry;
class frmBroadcastListen;
class frmRQ9Broadcast;

// Outcome of Connect.
enum ConnectResult : int16_t {
    kNotConnected = 0,
    kConnected = 1,
    kAlreadyConnected = 2,
    kBusyWithCriticalOperation = 3,
    kConnectionCancelled = 4,
    kBadPassword = 5,
};

// What the connection reply settled; 10 while it is awaited.
enum ConnectReplyStatus : int16_t {
    kReplyRefused = 0,
    kReplyAccepted = 1,
    kReplyAlreadyConnected = 2,
    kReplyBusy = 3,
    kReplyBadPassword = 4,
    kReplyAwaited = 10,
};

// What the link keeps of its own beside the engine's request flags (UnitLinkService::Requests):
// what the container asked for, so that the reply knows whom it is for, and what the replies
// told.
struct UnitLinkFlags {
    bool searchWanted = false;
    // Get_Status_Info asked for the status: its reply raises StatusInfo.
    bool containerAskedStatus = false;
    // Get_Menu_Block asked for a menu block: its reply raises MenuBlock.
    bool containerAskedMenuBlock = false;
    // The identity menu block (185) is awaited after the connection reply.
    bool identityPending = false;
    // On an accepted link the alarm history is to be asked for (request 130).
    bool alarmHistoryWanted = false;
    // A search started by a method: its results are not shown in a window.
    bool searchStartedByMethod = false;
    // The unit reported another disk in an image trailer; the user chose a disk at the control.
    bool diskSwitchedByUnit = false;
    bool diskChosenByUser = false;
    // The last date a mobile unit sent, unit time.
    uint32_t unitDate = 0;
};

class UnitLink : public UnitLinkService, private clsSocketsDLLEvents {
public:
    explicit UnitLink(ControlContext& control);
    ~UnitLink() override;
    UnitLink(const UnitLink&) = delete;
    UnitLink& operator=(const UnitLink&) = delete;

    void SetNeighbours(UnitLinkNeighbours* neighbours);

    // The container's methods. Connect's host gets the address actually used.
    int16_t Connect(std::string& host, int32_t remotePort);
    int16_t Connect_Live(std::string& ipAddress, int32_t port);
    int16_t Connect_Generic(std::string& ipAddress, int32_t portNumber, int16_t& socketType);
    void Disconnect() { TearDownConnection(); }
    void TearDownConnection() override;
    void Set_Password(const std::string& password);
    static int32_t PasswordDigest(const std::string& text);

    // The request time-out: armed before every request, cleared by the reply that ends it or
    // when tmrTimeout fires. An '@' unit on a slow link waits 30 s for the long ones.
    void ArmRequestTimeout(int32_t intervalMs);
    void tmrTimeout_Timer();
    bool RequestPending() const { return m_requestPending; }
    // A reply ended the request.
    void EndRequest() { m_requestPending = false; }

    // The request engine.
    int32_t SendUnitCommand(int16_t code, int32_t p1, int32_t p2);
    void SendPreparedRequest(bool forward);
    void SendDataBlk(int16_t cmdtype, const std::vector<int32_t>& bvar);
    void tmrMenuBlockUpload_Timer();
    // The discovery question, through the discovery window when there is one.
    void SendDiscoveryRequest();
    // The discovery and announcement windows, made together (SHOW_RQ9_MENUS); anew each time.
    void CreateBroadcastListeners();
    frmBroadcastListen* BroadcastListen() { return m_broadcastListen.get(); }
    frmRQ9Broadcast* RQ9Broadcast() { return m_rq9Broadcast.get(); }
    // The address book, from the control's start to its end.
    void CreateAddressBook() override;
    void ReleaseAddressBook() override;
    clsDataEntry* AddressBook() { return m_addressBook.get(); }

    // The link's rows of Custom.
    CommandRows Commands();

    // State others read.
    bool LinkUp() const { return CurrentLink().linkUp; }
    bool BusyConnecting() const { return m_busyConnecting; }
    uint8_t UnitKind() const;
    int16_t ReplyStatus() const { return m_connectReplyStatus; }
    int32_t LinkPasswordDigest() const { return m_linkPasswordDigest; }
    UnitLinkFlags& LinkFlags() { return m_linkFlags; }
    clsSocketsDLL* SocketsDLL() { return m_socketsDLL.get(); }

    // The link entry: "1" dials first; the description shown; the address (or number).
    std::string UseDialUp = "0";
    std::string LinkDescription;
    std::string LinkAddress;
    std::string LinkPassword;
    uint8_t ConnectPriority = 0;
    // The 17 bytes of a menu block staged for request 139.
    std::array<uint8_t, 21> MenuBlockUpload{};

private:
    // clsSocketsDLLEvents.
    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override;
    void CommandReceived(const std::vector<uint8_t>& byteArray) override;
    void RemoteConnected(const std::string& remoteHost) override;
    void WinsockError(int16_t errorCode, const std::string& errorText,
                      const std::string& errorProcedure) override;
    void GenericEvent(int16_t number, uint8_t value) override;
    void GenericEventLong(int16_t number, int32_t value) override;

    void ConnectionReply(const std::vector<uint8_t>& data);
    // The link went down under us: nothing more is sent, no request waits.
    void LinkLost();
    void SetLinkUp(bool up) { Options().linkUp = up; }
    void SetUnitKind(uint8_t kind);
    void SetSourceKind(SourceKind kind, bool open);
    vb::VbTimer* Timer(const char* name) const;
    int32_t ConnectTimeoutMs() const;
    // The packet of a request code for the connected unit's kind; empty when a field is out of
    // range or the code is none of the table.
    std::vector<uint8_t> BuildRequest(int16_t code, int32_t p1, int32_t p2) const;
    void ShowWaitBox();

    ControlContext& m_control;
    UnitLinkNeighbours m_noNeighbours;
    UnitLinkNeighbours* m_neighbours = &m_noNeighbours;
    std::unique_ptr<clsSocketsDLL> m_socketsDLL;
    UnitLinkFlags m_linkFlags;
    bool m_requestPending = false;
    bool m_busyConnecting = false;
    bool m_storedAddressConnect = false;
    bool m_dialUpActive = false;
    bool m_pendingSocketType1 = false;
    bool m_pendingSocketType2 = false;
    int16_t m_connectReplyStatus = kReplyRefused;
    int32_t m_linkPasswordDigest = 0;
    std::unique_ptr<frmBroadcastListen> m_broadcastListen;
    std::unique_ptr<frmRQ9Broadcast> m_rq9Broadcast;
    std::unique_ptr<clsDataEntry> m_addressBook;
};

} // namespace mor::readerctl
