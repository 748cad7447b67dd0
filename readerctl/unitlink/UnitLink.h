#pragma once
// The control's unit link: connecting to a unit and tearing the link down, the password digest,
// the request time-out and the request engine that turns request codes into unit packets. It
// owns the socket facade (made anew at every Connect) and hears its events; it is the one
// writer of LinkOptions.

#include "readerctl/core/CommandRow.h"
#include "readerctl/core/MobileUnitDatabase.h"
#include "readerctl/core/SourceCommands.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/UnitReplyHandlers.h"
#include "readerctl/unitlink/HandleUnitMessage.h"
#include "readerctl/unitlink/UnitLinkNeighbours.h"
#include "readerctl/unitlink/UnitRequestTable.h"
#include "readerctl/unitlink/UnitSilenceWatch.h"
#include "readerctl/unitlink/clsSocketsDLL.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mor::vb {
class VbTimer;
}

namespace mor::readerctl {

class ControlContext;
class MobileCallRelays;
struct ConnectionReplyFields;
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
    // Whether the unit switched disks or the user chose one, and the disk list's camera count,
    // are kept with the disk view that reads them (DiskViewState).
    // The last date a mobile unit sent, unit time.
    uint32_t unitDate = 0;
    // The badge of the current mobile-unit call, given by the container, and the text the
    // call list shows beside it.
    std::string callBadgeID;
    std::string callBadgeText;
    // The camera titles as the unit last sent them, for a ".rqb" export's title rows.
    std::vector<uint8_t> cameraTitleBytes;
};

// ---- The values the requests carry ------------------------------------------------------------
// What the container's commands and methods store for a request before they raise its flag; the
// request builder reads them when the engine sends it. Values that do not fit their field are
// refused where they are given, so that a request never names something the caller did not ask.
struct UnitRequestStore {
    // Request 137: the menu block to read (185, the identity, after a connection reply).
    uint8_t menuBlockNumber = 0;
    // Request 143.
    uint8_t keyCode = 0;
    // Request 144: the camera and event (each 0-255) and the text.
    int32_t textCamera = 0;
    int32_t textEvent = 0;
    std::string text;
    // Request 183.
    uint8_t unitOption = 0;
    // Request 149 takes the activity-grid editor's grids and camera (core/MotionSearch.h).
};
// -----------------------------------------------------------------------------------------------

// A whole link entry from the container (CustomWithManyStrings 0).
struct ConnectionSet {
    // The container's FAST setting; otherwise the link is slow.
    bool fast = false;
    // Reached by dial-up ("POTS"), else over the network.
    bool dialUp = false;
    std::string description;
    std::string dialNumber;
    std::string password;
    // The site's cameras, bit n for camera n + 1, of cameras 1-16 and 17-32.
    int32_t siteCameraMask16 = 0xFFFF;
    int32_t siteCameraMask32 = 0xFFFF;
};

class UnitLink : public UnitLinkService, private clsSocketsDLLEvents {
public:
    explicit UnitLink(ControlContext& control);
    ~UnitLink() override;
    UnitLink(const UnitLink&) = delete;
    UnitLink& operator=(const UnitLink&) = delete;

    void SetNeighbours(UnitLinkNeighbours* neighbours);
    UnitLinkNeighbours& Neighbours() { return *m_neighbours; }
    // The control's handlers of the mobile-unit call handler's, its listener's and the mobile
    // unit database's events.
    MobileCallRelays& Relays() { return *m_relays; }
    // Where the replies go beyond the link (images, disk maps, searches, clip and export). The
    // control binds both as it builds its rooms; until then the link stands alone
    // (UnitLink_Alone.cpp): no neighbour is told and no reply beyond the link is handled.
    void SetReplyHandlers(UnitReplyHandlers* handlers);
    UnitReplyHandlers& ReplyHandlers() { return *m_replyHandlers; }
    // Makes the mobile unit's database object for each connection to one.
    using MobileDatabaseFactory = std::function<std::unique_ptr<MobileUnitDatabase>()>;
    void SetMobileDatabaseFactory(MobileDatabaseFactory factory);
    // The mobile unit's database while one is open for recording; none otherwise.
    MobileUnitDatabase* MobileDatabase() { return m_mobileDatabase.get(); }
    bool RqDatabaseOpen() const { return m_rqDatabaseOpen; }
    // Closes the mobile unit's database (it refused a row: it is full).
    void CloseRqDatabase() { CloseMobileDatabase(); }
    // The path of the mobile unit's database of the current link.
    const std::string& RecordFileName() const { return m_recordFileName; }

    // Every reply of the unit, the connection reply too: chosen by class and type from the
    // reply table.
    void HandleUnitMessage(uint8_t messageClass, uint8_t messageType,
                           const std::vector<uint8_t>& data);

    // The container's methods. Connect's host gets the address actually used.
    int16_t Connect(std::string& host, int32_t remotePort);
    int16_t Connect_Live(std::string& ipAddress, int32_t port);
    int16_t Connect_Generic(std::string& ipAddress, int32_t portNumber, int16_t& socketType);
    void Disconnect() { TearDownConnection(); }
    void TearDownConnection() override;
    void Set_Password(const std::string& password);
    // Takes a whole link entry: the entry, the password's digest and the site's cameras; a
    // dial-up at the FAST setting asks the operator whether to use SLOW instead.
    void TakeConnectionSet(const ConnectionSet& set);
    // The operator's answer to that question (Yes: the link is slow).
    void AskForSlowDialUp();
    static int32_t PasswordDigest(const std::string& text);

    // The request time-out: armed before every request, cleared by the reply that ends it or
    // when tmrTimeout fires. An '@' unit on a slow link waits 30 s for the long ones.
    // What arming a reply wait does with the bytes the socket holds.
    enum class InputOnArm : uint8_t { Flush = 0, Keep };
    void ArmRequestTimeout(int32_t intervalMs, InputOnArm input = InputOnArm::Flush);
    void tmrTimeout_Timer();
    bool RequestPending() const { return m_requestPending; }
    // A reply ended the request.
    void EndRequest() { m_requestPending = false; }

    // The request engine.
    int32_t SendUnitCommand(int16_t code, int32_t p1, int32_t p2);
    void SendPreparedRequest(bool forward);
    void SendDataBlk(int16_t cmdtype, const std::vector<int32_t>& bvar);
    void tmrMenuBlockUpload_Timer();

    // What the container's methods store and raise (the methods themselves are the facade's).
    // Each refuses a value that does not fit its field, and then stores and raises nothing.
    UnitRequestStore& Stored() { return m_stored; }
    // A menu block to read: its number stored, the flag raised (MenuBlock137, or
    // MenuBlock137Slow for the identity block after a connection reply).
    Result<void> AskForMenuBlock(int32_t block, RequestFlag flag);
    Result<void> SendKeyCode(int32_t key);
    // The text request; camera and event outside 0-255 are refused (overflow).
    Result<void> SendAtmText(int32_t camera, int32_t event, const std::string& text);
    // The status, for the container: its reply raises StatusInfo.
    void AskForStatus();
    // The custom camera masks: enabled with each mask outside 0-65535 taken as 65535, or
    // disabled with the stored masks kept; the mask request follows either way.
    void SetCustomCameraMask(bool enable, int32_t mask16, int32_t mask32);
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
    // Custom 131: the operator picks the unit (from the units heard on the network when the
    // settings say so and any were heard, else from the address book) and it becomes the link
    // entry. 0 chosen, 1 none, 2 as the book says.
    int32_t ConnectionDialog(int32_t slowParam);

    // The link's rows of Custom.
    CommandRows Commands();
    // Its handlers of the commands that act by source: a time or a position asked of the unit.
    SourceHandlers SourceCommands();

    // State others read.
    bool LinkUp() const { return CurrentLink().linkUp; }
    bool BusyConnecting() const { return m_busyConnecting; }
    uint8_t UnitKind() const;
    int16_t ReplyStatus() const { return m_connectReplyStatus; }
    int32_t LinkPasswordDigest() const { return m_linkPasswordDigest; }
    UnitLinkFlags& LinkFlags() { return m_linkFlags; }
    // The link was made from a stored address (the disk map then opens the disk view).
    bool StoredAddressConnect() const { return m_storedAddressConnect; }
    // This link's number among the links made on the thread; a disk map its unit sends is
    // marked with it (SharedTables::DiskMapLink).
    uint64_t LinkSerial() const { return m_linkSerial; }
    // The disk of a several-disk unit that the requests name.
    void SetSelectedDisk(uint8_t disk) { Options().selectedDisk = disk; }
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
    // Server mode marks the link up while it listens for a viewer.
    friend class ServerMode;
    // clsSocketsDLLEvents.
    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override;
    void CommandReceived(const std::vector<uint8_t>& byteArray) override;
    void RemoteConnected(const std::string& remoteHost) override;
    void WinsockError(int16_t errorCode, const std::string& errorText,
                      const std::string& errorProcedure) override;
    // What a socket error tells the operator, by the source; the link to a unit ends with a
    // lost connection, server mode's listener stays up for the next viewer.
    void ReportSocketError(int16_t errorCode, const std::string& errorText,
                           const std::string& errorProcedure, bool linkEnds);
    void GenericEvent(int16_t number, uint8_t value) override;
    void GenericEventLong(int16_t number, int32_t value) override;
    // The link does nothing at the end of a send (the send has returned by then); the receive
    // mark and the receive time-out are never raised by the sockets.
    void SendCompleted() override {}
    void Timeout(const std::string& direction) override { (void)direction; }
    void ReceiveBegin() override {}
    void ReceiveCompleted() override {}

    // The connection reply's steps for an accepted link, by the unit's kind.
    void ArmFirstRequests(const ConnectionReplyFields& fields);
    // False when the database could not be made or opened (the operator was told).
    bool OpenMobileDatabase();
    void CloseMobileDatabase();
    void CloseEarlierSourceWindows();
    // The handlers the reply table binds (HandleUnitMessage.cpp). Each says whether the
    // request ends only where its row leaves that to it.
    friend std::span<const UnitReplyRow> UnitReplyRows();
    RequestEnd ConnectionReply(std::span<const uint8_t> data);
    RequestEnd DiskMapReply(std::span<const uint8_t> data);
    RequestEnd CameraTitlesReply(std::span<const uint8_t> data);
    RequestEnd SearchResultsReply(std::span<const uint8_t> data);
    RequestEnd ClassTenSearchResultsReply(std::span<const uint8_t> data);
    RequestEnd SearchProgressReply(std::span<const uint8_t> data);
    RequestEnd ImagePacketReply(std::span<const uint8_t> data);
    RequestEnd ImageWithAudioReply(std::span<const uint8_t> data);
    RequestEnd ExportBlockReply(std::span<const uint8_t> data);
    RequestEnd ClipOrExportBlockReply(std::span<const uint8_t> data);
    RequestEnd SlowLinkImagesReply(std::span<const uint8_t> data);
    RequestEnd EndOfRecordedDataReply(std::span<const uint8_t> data);
    RequestEnd MenuBlockReply(std::span<const uint8_t> data);
    RequestEnd AlarmHistoryReply(std::span<const uint8_t> data);
    RequestEnd StatusReply(std::span<const uint8_t> data);
    RequestEnd DiskMapWantedReply(std::span<const uint8_t> data);
    RequestEnd MobileDiskMapReply(std::span<const uint8_t> data);
    RequestEnd UnitLogFileReply(std::span<const uint8_t> data);
    RequestEnd WalletFileReply(std::span<const uint8_t> data);
    RequestEnd DiskOperationReply(std::span<const uint8_t> data);
    RequestEnd UnitDateReply(std::span<const uint8_t> data);
    RequestEnd DiskListReply(std::span<const uint8_t> data);
    RequestEnd VideoFormatReply(std::span<const uint8_t> data);
    // What was asked of the unit's search after the request that a page of results answers.
    enum class SearchAsked : uint8_t { Nothing = 0, NewSearch, NextPage };
    SearchAsked SearchAskedSinceTheRequest();
    // Takes a page of results unless it answers a search asked before a newer one; true when
    // nothing further was asked, so that the search's flags may be lowered.
    bool TakeSearchResults(std::span<const uint8_t> data);
    void ParseUnitIdentity(std::span<const uint8_t> data);
    void ReadCallInformation(std::span<const uint8_t> data);
    // The link went down under us: nothing more is sent, no request waits.
    void LinkLost();
    // Pictures are being asked of a unit on an open link: live view or its playback.
    bool AskingForPictures() const;
    // A unit asked for pictures that has sent nothing for the silence limit is taken as gone:
    // its sockets close and the link ends as when a unit closes it. True when it ended.
    bool EndSilentLink();
    void SetLinkUp(bool up) { Options().linkUp = up; }
    void SetUnitKind(uint8_t kind);
    void SetSourceKind(SourceKind kind, bool open);
    vb::VbTimer* Timer(const char* name) const;
    int32_t ConnectTimeoutMs() const;
    // The packet of a request code for the connected unit's kind, or why it cannot go out (a
    // value that does not fit its field, a code that is none of the table). Takes the waiting
    // dome message for 142 and 190.
    BuiltRequest BuildRequest(int16_t code, int32_t p1, int32_t p2);
    // A request that does not go out: logged, and the container told why (DisplayMessage), so
    // that none vanishes without a word.
    void RefuseRequest(const std::string& why);
    void ShowWaitBox();
    // A disk operation (156, 157, 162, 164, 165 or 173) takes the unit a while: its wait box
    // stays up, and the engine sends nothing, until the unit's class-109 reply, the link's end
    // or this bound, the connection time-out (CONNECTIONTIMEOUT of bwval.dat), never shorter
    // than the time-out the engine armed for the request.
    static bool IsDiskOperation(int16_t code);
    int32_t DiskOperationWaitMs() const;
    // The unit answered the disk operation: its box goes.
    void DiskOperationAnswered();
    // The bound passed without an answer: the operator is told.
    void DiskOperationUnanswered(int16_t code);
    // The disk view's name of a disk operation, the title of what the operator is told.
    static std::string DiskOperationName(int16_t code);
    // GenericCommand 29 after the menu-block interval: the container stages the next block.
    void StartMenuBlockTimer();
    // The unit's blocks of two entries of the disk map this link read, for protect (165),
    // unprotect (162) and erase (173); refused, and the operator told, when the entries are not
    // in such a map: nothing is then asked of the unit.
    Result<RequestParams> BlockRangeOf(int16_t code, int32_t firstEntry, int32_t lastEntry);

    void MakeAloneParts();

    // The rows of Custom (UnitLink_Commands.cpp).
    Result<int32_t> RaiseRequest(RequestFlag flag);
    Result<int32_t> AskForBlockRange(RequestFlag flag, const CommandCall& call);
    Result<int32_t> AskForDiskMap(ControlContext& control, const CommandCall& call);
    Result<int32_t> SendAtOnce(ControlContext& control, const CommandCall& call);
    Result<int32_t> FlushOrCheckDialUp(ControlContext& control, const CommandCall& call);
    Result<int32_t> SetConnectPriority(ControlContext& control, const CommandCall& call);
    Result<int32_t> SetConnectionRole(ControlContext& control, const CommandCall& call);
    Result<int32_t> SetSlowLink(ControlContext& control, const CommandCall& call);
    Result<int32_t> EnterLiveLookIn(ControlContext& control, const CommandCall& call);
    Result<int32_t> EnterPlayback(ControlContext& control, const CommandCall& call);
    Result<int32_t> SetImageQuality(ControlContext& control, const CommandCall& call);
    Result<int32_t> OpenConnectionDialog(ControlContext& control, const CommandCall& call);
    Result<int32_t> GetMenuBlock(ControlContext& control, const CommandCall& call);
    Result<int32_t> SendKeyCodeCommand(ControlContext& control, const CommandCall& call);
    Result<int32_t> AskForUnitLog(ControlContext& control, const CommandCall& call);
    Result<int32_t> AskForUnitLogWhileLinked(ControlContext& control, const CommandCall& call);
    Result<int32_t> AskForOrShowUnitLog(ControlContext& control, const CommandCall& call);
    Result<int32_t> AskForOrShowWallet(ControlContext& control, const CommandCall& call);
    Result<int32_t> SetUnitDate(ControlContext& control, const CommandCall& call);
    Result<int32_t> SetUnitOption(ControlContext& control, const CommandCall& call);
    Result<int32_t> ChooseDisk(ControlContext& control, const CommandCall& call);

    ControlContext& m_control;
    class AloneNeighbours;
    class AloneReplyHandlers;
    std::unique_ptr<UnitLinkNeighbours> m_aloneNeighbours;
    UnitLinkNeighbours* m_neighbours = nullptr;
    std::unique_ptr<clsSocketsDLL> m_socketsDLL;
    std::unique_ptr<UnitReplyHandlers> m_aloneReplyHandlers;
    UnitReplyHandlers* m_replyHandlers = nullptr;
    std::unique_ptr<MobileCallRelays> m_relays;
    MobileDatabaseFactory m_mobileDatabaseFactory;
    std::unique_ptr<MobileUnitDatabase> m_mobileDatabase;
    bool m_rqDatabaseOpen = false;
    std::string m_recordFileName;
    UnitLinkFlags m_linkFlags;
    UnitRequestStore m_stored;
    bool m_requestPending = false;
    UnitSilenceWatch m_silence;
    // Requests armed so far: a reply's handler that sent one is told apart.
    uint64_t m_requestsArmed = 0;
    // The time-out the last request was armed with, and the disk operation awaited (0: none).
    int32_t m_armedIntervalMs = 0;
    int16_t m_diskOperationAwaited = 0;
    bool m_busyConnecting = false;
    bool m_storedAddressConnect = false;
    uint64_t m_linkSerial = 0;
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
