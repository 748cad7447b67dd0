/*
 * Answers a remote viewer's requests over sockets, either for the control's own source or for a
 * recorder file opened here. Bytes from the viewer are first read into a RemoteRequest, which
 * changes nothing, and then acted on: fixed replies go out by code, and field steps move through
 * the file and send one field. The file, the current block's bytes and tables, and the block and
 * field position are shared by these steps and must describe the same block. A file must be open
 * before a field is served; a step that fails closes it.
 */
#include "readerctl/unitlink/ServerMode.h"

#include "platform/codec/kelvadi.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbWinsock.h"
#include "platform/win/ReadOnlyFile.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/UnitLink.h"
#include "readerctl/unitlink/UnitPacketReader.h"

#include <array>

namespace mor::readerctl {

namespace {

constexpr const char* kListeningMessage = "Listening for remote connection request";
// Followed by the number of the field sent.
constexpr const char* kSendingField = "Sending Wavelet number: ";

// The listener never takes the wildcard: a viewer elsewhere reaches it only at an address the
// operator set.
class LoopbackUnlessSet {
public:
    // The listen address belongs to the socket class, not to one socket, so the old value is kept
    // and put back once listening has begun. An address other than the wildcard is left as it is.
    LoopbackUnlessSet() : m_previous(vb::VbWinsock::ListenAddress()) {
        if (m_previous == "0.0.0.0") {
            vb::VbWinsock::SetListenAddress("127.0.0.1");
        }
    }
    ~LoopbackUnlessSet() { vb::VbWinsock::SetListenAddress(m_previous); }
    LoopbackUnlessSet(const LoopbackUnlessSet&) = delete;
    LoopbackUnlessSet& operator=(const LoopbackUnlessSet&) = delete;

private:
    std::string m_previous;
};

// A request that carries no connection byte.
RemoteRequest Asking(std::string message, RemoteAction action = RemoteAction::None,
                     int32_t code = 0) {
    RemoteRequest request;
    request.message = std::move(message);
    request.action = action;
    request.code = code;
    return request;
}

} // namespace

ServerMode::ServerMode(ControlContext& control, UnitLink& link)
    : m_control(control), m_link(link) {}

ServerMode::~ServerMode() = default;

// The old sockets object is destroyed before the new one is made, so two never exist side by side.
// The inner scope holds the changed listen address for the Listen call alone.
void ServerMode::MakeSockets(int32_t port) {
    m_sockets.reset();
    clsSocketsDLLEvents& events = *this;
    m_sockets = std::make_unique<clsSocketsDLL>(events);
    {
        LoopbackUnlessSet loopback;
        m_sockets->Listen(port);
    }
    m_sockets->SetDLPath(m_control.Settings().DataFolder);
}

void ServerMode::ListenForRemote() {
    MakeSockets(kCallPort);
    m_control.Raise().DisplayMessage(kListeningMessage);
    m_link.SetLinkUp(true);
    // The state is copied, changed and written back, so its other members keep their values.
    SourceState source = m_control.Source();
    source.open = true;
    source.kind = SourceKind::ServerRemote;
    m_control.SetSource(source);
    m_link.Requests().DiskMapWanted = true;
    m_control.Raise().GenericCommand(ContainerCommand::SourceOpened);
}

// Differs from ListenForRemote in what the container hears: the alarm play command in place of the
// listening message. It also leaves the request for a disk map unset.
void ServerMode::ListenForRemoteQuiet() {
    MakeSockets(kCallPort);
    m_control.Raise().GenericCommand(ContainerCommand::AlarmPlayStarted);
    m_link.SetLinkUp(true);
    SourceState source = m_control.Source();
    source.open = true;
    source.kind = SourceKind::ServerRemote;
    m_control.SetSource(source);
    m_control.Raise().GenericCommand(ContainerCommand::SourceOpened);
}

void ServerMode::ServeFileToRemote(const std::string& fileName) {
    MakeSockets(kViewerPort);
    m_control.Raise().DisplayMessage(kListeningMessage);
    OpenFile(fileName);
    // Read after OpenFile, which sets the open flag itself on success; a copy taken earlier would
    // overwrite that flag here.
    SourceState source = m_control.Source();
    source.kind = SourceKind::ServerLocalFile;
    m_control.SetSource(source);
}

// Closes the previous file first, so a failure leaves no file open rather than the old one.
// Success means block 0 has been read and its tables hold at least one field.
bool ServerMode::OpenFile(const std::string& fileName) {
    CloseFile();
    const Result<std::filesystem::path> native = win::ToNativePath(fileName);
    if (!native) {
        win::ReportWarning("server mode: " + fileName + ": " + native.error().message);
        return false;
    }
    auto opened = win::ReadOnlyFile::Open(native.value());
    if (!opened) {
        win::ReportWarning("server mode: " + fileName + ": " + opened.error().message);
        return false;
    }
    m_file = std::move(opened.value());
    const Result<uint64_t> size = m_file->Size();
    // Whole blocks only: a file of two and a half blocks counts as 2, and the rest is never read.
    // A size that cannot be had counts as 0 and is refused below.
    const uint64_t blocks = size ? size.value() / kRecorderBlockBytes : 0;
    std::string why;
    if (blocks == 0 || blocks > uint64_t(INT32_MAX)) {
        why = "it holds no whole block";
    } else {
        // Must be set before ReadBlock, which refuses a block number at or above this count.
        m_fileBlockCount = int32_t(blocks);
        if (ReadBlock(0, why)) {
            m_currentBlock = 0;
            // One before the first field, since ServeNextField adds 1 before it sends.
            m_currentField = -1;
            SourceState source = m_control.Source();
            source.open = true;
            m_control.SetSource(source);
            return true;
        }
    }
    win::ReportWarning("server mode: " + fileName + ": " + why);
    CloseFile();
    return false;
}

// Leaves the control's source state alone; FailServe clears the open flag itself.
void ServerMode::CloseFile() {
    m_file.reset();
    m_blockBytes.clear();
    m_block = BlockTables{};
    m_fileBlockCount = 0;
    m_currentBlock = 0;
    m_currentField = -1;
}

// Reads one block into m_blockBytes and builds its tables. The position is left to the caller, who
// moves it only after success; why is filled on each failure.
bool ServerMode::ReadBlock(int32_t block, std::string& why) {
    if (!m_file || block < 0 || block >= m_fileBlockCount) {
        why = "block " + std::to_string(block) + " is not in the file";
        return false;
    }
    m_blockBytes.resize(kRecorderBlockBytes);
    // The block number is widened before the multiplication, so the offset of a late block does
    // not overflow 32 bits.
    if (Result<void> read = m_file->ReadAt(uint64_t(block) * kRecorderBlockBytes, m_blockBytes);
        !read) {
        why = "block " + std::to_string(block) + ": " + read.error().message;
        return false;
    }
    // Built in a local, so m_block changes only once the tables are good and hold a field.
    BlockTables tables;
    if (!MakeBlockCurrent(m_blockBytes, tables, m_control.CameraTitles(), why)) {
        why = "block " + std::to_string(block) + ": " + why;
        return false;
    }
    // Because a block without fields is refused, FieldCount - 1 in the serving steps is never
    // negative.
    if (tables.FieldCount <= 0) {
        why = "block " + std::to_string(block) + " holds no field";
        return false;
    }
    m_block = std::move(tables);
    return true;
}

// The field is not checked here but when it is sent. A next-field request after PositionAt(4, 2)
// serves field 3 of block 4, or moves on if that block has only three fields.
bool ServerMode::PositionAt(int32_t block, int32_t field) {
    std::string why;
    if (!ReadBlock(block, why)) {
        return false;
    }
    m_currentBlock = block;
    m_currentField = field;
    return true;
}

void ServerMode::CommandReceived(const std::vector<uint8_t>& byteArray) {
    HandleRemoteRequest(byteArray);
}

void ServerMode::RemoteConnected(const std::string& remoteHost) {
    m_control.Raise().DisplayMessage(GetResText(TextId::ConnectedTo) + " " + remoteHost);
    if (onViewerConnected) {
        onViewerConnected(remoteHost);
    }
}

void ServerMode::WinsockError(int16_t errorCode, const std::string& errorText,
                              const std::string& errorProcedure) {
    // Code 0 is the viewer's own close: the end of its session, no fault of the link.
    if (errorCode != 0) {
        win::ReportWarning("server mode: socket error " + std::to_string(errorCode) + " " +
                           errorText + errorProcedure);
    }
    // The link is told of code 0 as well, and onViewerGone runs for an error and a close alike.
    m_link.ReportSocketError(errorCode, errorText, errorProcedure, false);
    if (onViewerGone) {
        onViewerGone();
    }
}

// Reads only the bytes it is given and touches no state. An error means a malformed or short
// request; a request that is well formed but unknown comes back empty, which the caller carries
// out as nothing.
Result<RemoteRequest> ReadRemoteRequest(std::span<const uint8_t> command) {
    if (command.size() < 8 || command[0] != 0xFF || command[1] != 0xFF) {
        return MakeError("a request of " + std::to_string(command.size()) +
                         " bytes that is not a unit packet");
    }
    const uint8_t messageClass = command[2];
    const uint8_t messageType = command[3];
    const std::span<const uint8_t> payload = command.subspan(8);
    RemoteRequest request;
    // Each case that reads payload bytes calls this first, so the reads behind it stay inside the
    // span.
    auto needs = [&](size_t bytes) -> Result<void> {
        if (payload.size() >= bytes) {
            return {};
        }
        return MakeError("request " + std::to_string(messageClass) + "/" +
                         std::to_string(messageType) + " carries " +
                         std::to_string(payload.size()) + " bytes, not " + std::to_string(bytes));
    };
    // Class and type become one number, the class in the high byte: 1/3 is 0x103 and 5/0 is 0x500.
    switch (messageClass * 256 + messageType) {
    case 0x000:
        return Asking("Received Miniheader Request", RemoteAction::SendData, 101);
    case 0x001:
        return Asking("Camera Titles Request", RemoteAction::SendData, 102);
    case 0x100:
        return Asking(kSendingField, RemoteAction::NextField);
    case 0x101:
        return Asking(kSendingField, RemoteAction::PreviousField);
    case 0x102:
        if (Result<void> ok = needs(3); !ok) {
            return ok.error();
        }
        // Only announced, as no action is set. Payload bytes 2, 1, 44 show as "2 300", the last
        // two being big-endian.
        return Asking("Position read pointer: " + std::to_string(payload[0]) + " " +
                      std::to_string(kelvadi::be16(payload.data() + 1)));
    case 0x103:
        if (Result<void> ok = needs(2); !ok) {
            return ok.error();
        }
        return Asking("Send 2MB block: " + std::to_string(kelvadi::be16(payload.data())),
                      RemoteAction::SendData, 104);
    case 0x104:
        return Asking("Multiscreen Camera Mask:");
    case 0x500:
        if (Result<void> ok = needs(1); !ok) {
            return ok.error();
        }
        request = Asking("Connection Request", RemoteAction::SendData, 118);
        // Carried back rather than stored, as this function has no access to the server;
        // HandleRemoteRequest keeps it.
        request.connectByte = payload[0];
        return request;
    case 0x501:
        return Asking("Status Request", RemoteAction::SendData, 119);
    case 0x600:
        return Asking("Alarm History Request", RemoteAction::SendData, 133);
    default:
        // Requests the tables do not name are dropped without a word.
        return RemoteRequest{};
    }
}

void ServerMode::HandleRemoteRequest(const std::vector<uint8_t>& command) {
    const Result<RemoteRequest> read = ReadRemoteRequest(command);
    if (!read) {
        win::ReportWarning("server mode: " + read.error().message + ": dropped");
        return;
    }
    const RemoteRequest& request = read.value();
    const bool fieldStep =
        request.action == RemoteAction::NextField || request.action == RemoteAction::PreviousField;
    // A field is announced by the server once it knows which one it sends.
    if (!request.message.empty() && !fieldStep) {
        m_control.Raise().DisplayMessage(request.message);
    }
    // Stored before the action runs, because the reply for code 118 tests it.
    if (request.connectByte) {
        m_connectReplyStatus = *request.connectByte;
    }
    switch (request.action) {
    case RemoteAction::SendData:
        SendRequestedData(request.code);
        break;
    case RemoteAction::NextField:
        ServeNextField();
        break;
    case RemoteAction::PreviousField:
        ServePreviousField();
        break;
    case RemoteAction::None:
        break;
    }
}

// The codes are those set by ReadRemoteRequest, not the class and type on the wire. An unknown
// code sends nothing.
void ServerMode::SendRequestedData(int32_t code) {
    if (!m_sockets) {
        return;
    }
    std::vector<uint8_t> reply;
    switch (code) {
    case 101: {
        // The map is sent only when it comes from a clip; with another source the request gets no
        // answer.
        if (m_control.Source().diskMap != DiskMapSource::Clip) {
            return;
        }
        const std::vector<uint8_t>& map = Tables().DiskMapBytes;
        // The header goes first and announces the map's length, so the two sends must stay in this
        // order and use the same map.
        m_sockets->SendRequestedData(UnitPacketHeader(100, 0, uint32_t(map.size())));
        m_sockets->SendRequestedData(map);
        return;
    }
    case 102:
        reply = FrameUnitPacket(100, 1, std::vector<uint8_t>(256, 0));
        break;
    case 104:
        reply = UnitPacketHeader(101, 1, uint32_t(kBlockReplyPayload));
        reply.resize(reply.size() + kBlockReplyPayload, 0);
        break;
    case 118:
        // Only the connection bytes 0, 1 and 10 are answered.
        if (m_connectReplyStatus != 0 && m_connectReplyStatus != 1 && m_connectReplyStatus != 10) {
            return;
        }
        reply = FrameUnitPacket(105, 0, std::vector<uint8_t>{1, 2, 2});
        break;
    case 119:
        reply = FrameUnitPacket(105, 1, std::vector<uint8_t>{1, 0});
        break;
    case 133:
        reply = UnitPacketHeader(106, 0, 0);
        break;
    default:
        return;
    }
    m_sockets->SendRequestedData(reply);
}

// Moves one field on and sends it. In a block of 3 fields, a step from field 2 makes 3, which is
// past the end, so field 0 of the next block is served.
void ServerMode::ServeNextField() {
    if (!m_file) {
        FailServe("no file is open");
        return;
    }
    std::string why;
    ++m_currentField;
    if (m_currentField >= m_block.FieldCount) {
        if (m_currentBlock + 1 < m_fileBlockCount) {
            // The block number moves only after the read succeeds, so it keeps naming the block
            // whose tables are loaded.
            if (!ReadBlock(m_currentBlock + 1, why)) {
                FailServe(why);
                return;
            }
            ++m_currentBlock;
            m_currentField = 0;
        } else {
            // No further block: the last field goes again.
            m_currentField = m_block.FieldCount - 1;
        }
    }
    AnnounceAndSend();
}

// Mirrors ServeNextField: from field 0 of block 4 it goes to the last field of block 3. At the
// start of the file, before or on field 0, it serves field 0.
void ServerMode::ServePreviousField() {
    if (!m_file) {
        FailServe("no file is open");
        return;
    }
    std::string why;
    if (m_currentField > 0) {
        --m_currentField;
    } else if (m_currentBlock > 0) {
        if (!ReadBlock(m_currentBlock - 1, why)) {
            FailServe(why);
            return;
        }
        --m_currentBlock;
        // Uses the tables ReadBlock has just loaded, so it is the earlier block's count.
        m_currentField = m_block.FieldCount - 1;
    } else {
        m_currentField = 0;
    }
    AnnounceAndSend();
}

void ServerMode::AnnounceAndSend() {
    // The first forward step of a file sends field 0 (its position starts before it): the
    // viewer sees every field, and the message names the one it gets.
    m_control.Raise().DisplayMessage(kSendingField + std::to_string(m_currentField));
    if (std::string why; !SendCurrentField(why)) {
        FailServe(why);
    }
}

// Finds the current field in the loaded block, checks its bounds and sends it behind a reply
// header. False means nothing was sent and why holds the reason.
bool ServerMode::SendCurrentField(std::string& why) {
    const int32_t h = m_currentField;
    // The entry after the field's own is needed too, since it marks where the field's place ends.
    if (h < 0 || size_t(h) + 1 >= m_block.FieldStart.size()) {
        why = "field " + std::to_string(h) + " is not in block " + std::to_string(m_currentBlock);
        return false;
    }
    // The reply has one byte for the field number, so 256 would arrive as 0.
    if (h > 255) {
        why = "field " + std::to_string(h) + " does not fit the reply's field number";
        return false;
    }
    const uint64_t start = uint64_t(m_block.FieldStart[size_t(h)]);
    const uint64_t next = uint64_t(m_block.FieldStart[size_t(h) + 1]);
    // Refused before the subtraction below, which would wrap round to a huge offset in unsigned
    // arithmetic.
    if (start < 2 || next < start) {
        why = "field " + std::to_string(h) + " has no place in its block";
        return false;
    }
    // Table entries count sectors from 2, so entry 2 is byte 0 of the block. Entries 2 and 10 give
    // a place of eight sectors from byte 0, cut short where the block information begins.
    const uint64_t first = (start - 2) * kelvadi::kSectorBytes;
    const uint64_t end = std::min<uint64_t>((next - 2) * kelvadi::kSectorBytes, kBlockInfoAt);
    kelvadi::FieldHeader header;
    if (first >= end ||
        kelvadi::read_wavelet_header(m_blockBytes, size_t(first), header) != kelvadi::Status::Ok) {
        why = "the header of field " + std::to_string(h) + " cannot be read";
        return false;
    }
    // The header counts 4-byte words: 1500 words are 6000 bytes.
    const uint64_t length = uint64_t(header.fieldWords) * 4;
    // The field must lie inside its own place in the block: a longer one would be the next
    // field's bytes, or the block information's.
    if (length == 0 || first + length > end) {
        why = "field " + std::to_string(h) + " of " + std::to_string(length) +
              " bytes runs past its place in block " + std::to_string(m_currentBlock);
        return false;
    }
    // The header is written on its own and the field goes from the block where it lies.
    std::array<uint8_t, kFieldReplyHeader> buffer{};
    buffer[0] = 0xFF;
    buffer[1] = 0xFF;
    buffer[2] = 101;
    buffer[3] = 0;
    // The length covers what follows the first 8 bytes: the nine header bytes 8 to 16 and the
    // field. A field of 6000 bytes is announced as 6009.
    kelvadi::put_be32(buffer.data() + 4, uint32_t(length + 9));
    // The standard the field was recorded in, not this control's display setting: the viewer
    // takes its own standard from this byte (its layout, the field's decoding, the video format
    // of what it records), so a PAL field announced as NTSC would be drawn and kept wrongly.
    buffer[8] = m_block.Info.videoStandard == 0 ? 0 : 1;
    buffer[9] = uint8_t(h);
    // Only the low 16 bits fit the reply, so block 65537 is sent as 1.
    kelvadi::put_be16(buffer.data() + 10, uint16_t(m_currentBlock & 0xFFFF));
    kelvadi::put_be32(buffer.data() + 12, FieldTimeOf(m_block, size_t(h)));
    buffer[16] = 0;
    if (m_sockets) {
        // The span points into m_blockBytes, so the block must not be read anew until this call
        // returns.
        m_sockets->SendFieldReply(buffer, std::span(m_blockBytes).subspan(size_t(first), length));
    }
    return true;
}

// The common end of a failed step. The exact reason goes to the warning log, while the user gets a
// general text asking for another choice of file.
void ServerMode::FailServe(const std::string& why) {
    win::ReportWarning("server mode: " + why);
    vb::MsgBox(GetResText(TextId::ProblemReadingFileReselect), vb::vbOKOnly | vb::vbExclamation,
               GetResText(TextId::WarningMessage));
    CloseFile();
    // CloseFile does not touch the source, so the flag is cleared here to stop the control from
    // showing a closed file as open.
    SourceState source = m_control.Source();
    source.open = false;
    m_control.SetSource(source);
    m_control.Picture1().Cls();
}

} // namespace mor::readerctl
