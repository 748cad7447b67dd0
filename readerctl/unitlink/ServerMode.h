#pragma once
// Server mode: the control stands in for a recorder unit and serves the fields of a raw
// recorded file to one remote viewer, answering its requests in the unit protocol. Nothing a
// container can call starts it; tools/trevicon-probe serve FILE does, for checks. The listener
// is bound at the library's listen address, and at loopback when that is the wildcard, so that
// a viewer on another machine reaches it only where the operator chose an address.

#include "platform/base/Result.h"
#include "readerctl/core/BlockTables.h"
#include "readerctl/unitlink/clsSocketsDLL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mor::win {
class ReadOnlyFile;
}

namespace mor::readerctl {

class ControlContext;
class UnitLink;

// What a viewer's request asks: the message the container is shown ("" none) and what answers
// it.
enum class RemoteAction : uint8_t { None, SendData, NextField, PreviousField };
struct RemoteRequest {
    std::string message;
    RemoteAction action = RemoteAction::None;
    // The reply code of SendData.
    int32_t code = 0;
    // A connection request's first payload byte.
    std::optional<uint8_t> connectByte;
};
// Reads one request (8 to 13 bytes from FF FF on, as the socket holder hands them over); an
// error for bytes that are no unit packet, or a request without the payload it needs. A request
// the server does not know reads as one that asks nothing. A field request's message ends where
// the server puts the number of the field it sends.
Result<RemoteRequest> ReadRemoteRequest(std::span<const uint8_t> command);

class ServerMode : private clsSocketsDLLEvents {
public:
    static constexpr int32_t kViewerPort = 1024;
    static constexpr int32_t kCallPort = 1026;
    // The field reply's header before the field's bytes.
    static constexpr size_t kFieldReplyHeader = 17;
    // The 2 MiB block reply's payload: three leading bytes and the block.
    static constexpr size_t kBlockReplyPayload = 2'097'155;

    ServerMode(ControlContext& control, UnitLink& link);
    ~ServerMode() override;
    ServerMode(const ServerMode&) = delete;
    ServerMode& operator=(const ServerMode&) = delete;

    // The start operations. Only a listener on 1024 leads to a served viewer.
    void ListenForRemote();
    void ListenForRemoteQuiet();
    void ServeFileToRemote(const std::string& fileName);

    // One whole request of a viewer (8 to 13 bytes from FF FF on).
    void HandleRemoteRequest(const std::vector<uint8_t>& command);
    // The reply of a request code (101, 102, 104, 118, 119, 133); another code sends nothing.
    void SendRequestedData(int32_t code);
    void ServeNextField();
    void ServePreviousField();

    // The served file: open, its blocks, and the position the field servers keep.
    bool FileOpen() const { return m_file != nullptr; }
    int32_t FileBlockCount() const { return m_fileBlockCount; }
    int32_t CurrentBlockNumber() const { return m_currentBlock; }
    int32_t CurrentFieldIndex() const { return m_currentField; }
    int16_t BlockFieldCount() const { return m_block.FieldCount; }
    // Puts the position at a field of a block of the open file (as playback does); false when
    // the block cannot be read.
    bool PositionAt(int32_t block, int32_t field);
    int16_t ConnectReplyStatus() const { return m_connectReplyStatus; }
    clsSocketsDLL* Sockets() { return m_sockets.get(); }
    // The viewer connected; its connection ended (or the sockets failed).
    std::function<void(const std::string& remoteHost)> onViewerConnected;
    std::function<void()> onViewerGone;

private:
    void MakeSockets(int32_t port);
    // Opens a raw recorded file at block 0, before its first field; false (logged) when it
    // cannot be read.
    bool OpenFile(const std::string& fileName);
    bool ReadBlock(int32_t block, std::string& why);
    // The field at the position, in a reply sized to it; false and why when the field cannot
    // be served.
    bool SendCurrentField(std::string& why);
    // Tells the container the field at the position and sends it.
    void AnnounceAndSend();
    // A field that cannot be read: the operator is told, the file is closed.
    void FailServe(const std::string& why);
    void CloseFile();

    // clsSocketsDLLEvents. A viewer sends only short commands: what its packets, transfers and
    // time-outs raise is not for the server.
    void MessageDataReceived(uint8_t, uint8_t, const std::vector<uint8_t>&) override {}
    void Timeout(const std::string&) override {}
    void SendCompleted() override {}
    void ReceiveBegin() override {}
    void ReceiveCompleted() override {}
    void GenericEvent(int16_t, uint8_t) override {}
    void GenericEventLong(int16_t, int32_t) override {}
    void CommandReceived(const std::vector<uint8_t>& byteArray) override;
    void RemoteConnected(const std::string& remoteHost) override;
    void WinsockError(int16_t errorCode, const std::string& errorText,
                      const std::string& errorProcedure) override;

    ControlContext& m_control;
    UnitLink& m_link;
    std::unique_ptr<clsSocketsDLL> m_sockets;
    std::unique_ptr<win::ReadOnlyFile> m_file;
    std::vector<uint8_t> m_blockBytes;
    BlockTables m_block;
    int32_t m_fileBlockCount = 0;
    int32_t m_currentBlock = 0;
    int32_t m_currentField = -1;
    int16_t m_connectReplyStatus = 0;
};

} // namespace mor::readerctl
