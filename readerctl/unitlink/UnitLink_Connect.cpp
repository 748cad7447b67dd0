#include "readerctl/unitlink/UnitLink.h"

#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbWait.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTypeCodes.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/UnitIdentity.h"

#include <chrono>
#include <cmath>
#include <filesystem>

namespace mor::readerctl {

namespace {

constexpr int32_t kConnectionReplyWaitMs = 3000;
constexpr int32_t kDefaultConnectTimeoutSeconds = 5;
constexpr int kMoveAsideTries = 1000;

// A file already at the path of a new mobile-unit database holds the images of an earlier
// call: it is moved aside under a dated name with a counter, never made anew over. False when
// it could not be moved.
bool MoveAsideEarlierDatabase(const std::string& windowsPath) {
    const Result<std::filesystem::path> native = win::ToNativePath(windowsPath);
    if (!native) {
        return true; // nothing can be there; the database says what is wrong with the path
    }
    std::error_code error;
    if (!std::filesystem::exists(native.value(), error)) {
        return true;
    }
    const std::filesystem::path& file = native.value();
    // A per-call name carries its date already: only the counter is added to it.
    const std::string stamp = DateStampText(win::CurrentClock().LocalTime());
    const std::string stem = file.stem().string();
    const std::string base = stem.ends_with(stamp) ? stem : stem + "_" + stamp;
    for (int n = 1; n <= kMoveAsideTries; ++n) {
        const std::filesystem::path aside =
            file.parent_path() / (base + std::to_string(n) + file.extension().string());
        if (std::filesystem::exists(aside, error)) {
            continue;
        }
        std::filesystem::rename(file, aside, error);
        if (error) {
            win::ReportWarning("mobile unit database " + windowsPath +
                               " exists and cannot be moved aside: " + error.message());
            return false;
        }
        win::ReportWarning("mobile unit database " + windowsPath + " exists: moved aside to " +
                           win::MessageNameOf(aside.filename()));
        return true;
    }
    win::ReportWarning("mobile unit database " + windowsPath +
                       " exists and every name to move it aside to is taken");
    return false;
}

} // namespace

RequestEnd UnitLink::ConnectionReply(std::span<const uint8_t> data) {
    const Result<ConnectionReplyFields> reply = ReadConnectionReply(data);
    if (!reply) {
        win::ReportWarning("unit link: connection reply: " + reply.error().message + ": refused");
        m_connectReplyStatus = kReplyRefused;
        return RequestEnd::None;
    }
    const ConnectionReplyFields& fields = reply.value();
    SetUnitKind(fields.unitKind);
    m_control.Raise().GenericStringDataCommand(ContainerData::SourceKind, "", fields.unitKind,
                                               DiskView().UnitCameraCount, 0);
    switch (fields.result) {
    case 0:
        m_connectReplyStatus = fields.reason <= 3   ? kReplyAlreadyConnected
                               : fields.reason == 4 ? kReplyBusy
                                                    : kReplyRefused;
        return RequestEnd::None;
    case 2:
        m_connectReplyStatus = kReplyBadPassword;
        return RequestEnd::None;
    case 1:
        break;
    default:
        // Not an answer a unit gives: taken as a refusal, never as a link made.
        win::ReportWarning("unit link: connection reply with result " +
                           std::to_string(fields.result) + ": refused");
        m_connectReplyStatus = kReplyRefused;
        return RequestEnd::None;
    }
    m_connectReplyStatus = kReplyAccepted;
    ArmFirstRequests(fields);
    return RequestEnd::None;
}

namespace {
constexpr int32_t kIdentityMenuBlock = 185;
}

void UnitLink::ArmFirstRequests(const ConnectionReplyFields& fields) {
    const uint8_t kind = fields.unitKind;
    const bool ownSocket = CurrentLink().connectionRole == 0;
    VidmoraEvents& raise = m_control.Raise();
    if (IsSeveralDiskUnit(kind)) {
        Requests().Set(RequestFlag::Bandwidth192);
        // A disk chosen on the last unit means nothing to this one.
        SetSelectedDisk(0);
        if (ownSocket) {
            Requests().Set(RequestFlag::DiskList148);
        }
    }
    m_linkFlags.identityPending = false;
    if ((kind == 0x10 || kind == 'p') && ownSocket) {
        m_linkFlags.identityPending = true;
        // Request 137 reads the stored block number: the identity block.
        (void)AskForMenuBlock(kIdentityMenuBlock, RequestFlag::MenuBlock137Slow);
    } else {
        raise.GenericStringDataCommand(ContainerData::ModelFirstGroup, "", 0, 0, 0);
    }
    if (kind == 'P' || kind == 0x20 || kind == 0x21) {
        raise.GenericStringDataCommand(ContainerData::ModelFirstGroup, "", 1, 0, 0);
    }
    if (kind == kMobileUnitKind) {
        // The unit's own slow-link flag; the container's SLOW setting stays as it was.
        Requests().LongTimeoutUnit = fields.slowLink;
        Requests().Set(RequestFlag::Status171);
        Requests().Set(RequestFlag::CameraTitles102);
        m_control.SetStoredProperty("PlayCamera", com::Variant::Byte(0));
        if (!OpenMobileDatabase()) {
            return;
        }
    }
    CloseEarlierSourceWindows();
    raise.GenericStringDataCommand(ContainerData::SourceReplaced, "", 0, 0, 0);
}

bool UnitLink::OpenMobileDatabase() {
    const ControlSettings& settings = m_control.Settings();
    const std::string name = CurrentPlay().datedRq9Database
                                 ? "RQ9_" + DateStampText(win::CurrentClock().LocalTime()) + ".rqb"
                                 : settings.Registry.EventFileName;
    const std::string path = settings.Registry.EventFilePath + "\\" + name;
    m_recordFileName = path;
    CloseMobileDatabase();
    if (settings.Registry.AutoRecord != 1) {
        // Not recording: whatever lies at the path is an earlier call's and stays.
        return true;
    }
    auto fail = [&](int textNumber) {
        vb::MsgBox(GetResText(textNumber) + path, vb::vbExclamation, GetResText(TextId::Message));
        m_mobileDatabase.reset();
        return false;
    };
    if (!MoveAsideEarlierDatabase(path)) {
        return fail(6253);
    }
    // The control binds the factory; without one nothing can record the call.
    m_mobileDatabase = m_mobileDatabaseFactory ? m_mobileDatabaseFactory() : nullptr;
    if (!m_mobileDatabase || m_mobileDatabase->CreateNewDatabase(path) != 0) {
        return fail(6253);
    }
    if (m_mobileDatabase->OpenDatabase(path, "RecordStream", false) != 0) {
        return fail(6254);
    }
    m_rqDatabaseOpen = true;
    return true;
}

void UnitLink::CloseMobileDatabase() {
    if (m_mobileDatabase) {
        if (m_rqDatabaseOpen) {
            m_mobileDatabase->CloseDatabase();
        }
        m_mobileDatabase.reset();
    }
    m_rqDatabaseOpen = false;
}

void UnitLink::CloseEarlierSourceWindows() {
    for (const char* window : {"frmRetailSearch", "frmFileSearch60D"}) {
        if (m_control.FindMemberWindow(window)) {
            m_control.CloseMemberWindow(window);
        }
    }
    m_replyHandlers->ReleaseRecordDatabase();
}

int32_t UnitLink::ConnectTimeoutMs() const {
    int32_t seconds = m_control.Settings().Bandwidth.ConnectionTimeout;
    if (seconds < 5 || seconds > 60) {
        seconds = kDefaultConnectTimeoutSeconds;
    }
    return seconds * 1000;
}

int16_t UnitLink::Connect(std::string& host, int32_t remotePort) {
    VidmoraEvents& raise = m_control.Raise();
    m_neighbours->HideSelectionFrame();
    m_neighbours->ResetConnectionTables();
    // The mobile unit's identity of the last link is not this one's.
    ResetConnectionRecord();
    // Nothing a dome was told on the last link goes out on this one.
    Dome().ConnectionChanged();

    bool dialled = false;
    if (UseDialUp == "1") {
        const int16_t dial = m_neighbours->DialNumber(LinkAddress);
        if (dial != 0) {
            raise.DisplayMessage(dial == 3 ? "Connection Cancelled..."
                                           : "Modem could not Connect...");
            m_dialUpActive = false;
            return dial == 3 ? kConnectionCancelled : kNotConnected;
        }
        host = m_neighbours->DialUpRemoteAddress();
        m_dialUpActive = true;
        dialled = true;
    } else if (host.empty()) {
        host = LinkAddress;
        m_storedAddressConnect = true;
    } else {
        m_storedAddressConnect = false;
    }
    if (!m_storedAddressConnect) {
        uint8_t socketType = 0;
        if (m_pendingSocketType1) {
            m_pendingSocketType1 = false;
            socketType = 1;
        } else if (m_pendingSocketType2) {
            m_pendingSocketType2 = false;
            socketType = 2;
        }
        Options().connectionRole = socketType;
    }
    m_neighbours->ClearAtmLog();

    // A link of its own: no map an earlier link read names this unit's blocks.
    m_linkSerial = ++Tables().LinksMade;
    Requests().ShowDiskMapProgress = false;
    if (LinkUp()) {
        m_replyHandlers->LinkEnded(); // the link it replaces goes with what it carried
    }
    m_socketsDLL.reset();
    m_socketsDLL = std::make_unique<clsSocketsDLL>(static_cast<clsSocketsDLLEvents&>(*this));
    m_socketsDLL->SetOffset(-1);
    if (host.empty()) {
        return kNotConnected;
    }
    // A link without an address-book entry has no description: its messages name the unit's
    // address, so that "Unable to connect to: " never stands alone.
    const std::string linkName =
        !LinkDescription.empty() ? LinkDescription : host + ":" + std::to_string(remotePort);
    raise.DisplayMessage(GetResText(TextId::ConnectingTo) + linkName);

    m_socketsDLL->SetSocketTimeout(ConnectTimeoutMs());
    m_busyConnecting = true;
    SetLinkUp(m_socketsDLL->Connect(host, remotePort));
    m_busyConnecting = false;
    Requests().Clear(RequestFlag::LiveLookIn114);
    Requests().Clear(RequestFlag::PlaybackMode115);
    if (!LinkUp()) {
        raise.DisplayMessage(GetResText(TextId::UnableToConnectTo) + linkName);
        return kNotConnected;
    }

    m_connectReplyStatus = kReplyAwaited;
    ArmRequestTimeout(kConnectionReplyWaitMs);
    const uint8_t role = CurrentLink().connectionRole;
    const int32_t priority = ConnectPriority + (role == 1 ? 10 : role == 2 ? 20 : 0);
    SendUnitCommand(118, priority, 0);
    // The reply gets 3 s from the request, however the unit drips its bytes.
    vb::WaitPumping([this] { return m_connectReplyStatus != kReplyAwaited || !LinkUp(); },
                    std::chrono::milliseconds(kConnectionReplyWaitMs));
    ArmRequestTimeout(10);

    switch (m_connectReplyStatus) {
    case kReplyAlreadyConnected:
        raise.DisplayMessage("Already Connected");
        return kAlreadyConnected;
    case kReplyBusy:
        raise.DisplayMessage("Busy with critical operation");
        return kBusyWithCriticalOperation;
    case kReplyBadPassword:
        raise.DisplayMessage("Bad Password");
        return kBadPassword;
    case kReplyRefused:
        SetLinkUp(false);
        raise.DisplayMessage(GetResText(TextId::UnableToConnectTo) + linkName);
        return kNotConnected;
    default:
        break;
    }
    if (!LinkUp()) {
        raise.DisplayMessage(GetResText(TextId::UnableToConnectTo) + linkName);
        return kNotConnected;
    }
    if (m_connectReplyStatus == kReplyAwaited) {
        // Units that never answer the connection request are taken as having accepted it.
        win::ReportWarning("unit link: no connection reply from " + host + " within " +
                           std::to_string(kConnectionReplyWaitMs) + " ms: taken as accepted");
    }
    raise.DisplayMessage(GetResText(TextId::ConnectedTo) + ": " + linkName);
    // The connection's own requests are not the pictures' silence.
    m_silence.Clear();
    SetSourceKind(SourceKind::Unit, true);
    m_neighbours->ResetActivitySearch();
    Requests().DiskMapWanted = m_storedAddressConnect || dialled;
    // A link to the stored address shows "Building disk map..." until its map has come (the
    // map's reply takes the box down on such a link only) or the link has gone.
    Requests().ShowDiskMapProgress = m_storedAddressConnect && Requests().DiskMapWanted;
    m_linkFlags.searchWanted = false;
    raise.GenericCommand(ContainerCommand::SourceOpened);
    m_socketsDLL->SetDLPath(m_control.Settings().DataFolder);
    const LinkOptions& options = CurrentLink();
    if (vb::VbTimer* update = Timer("tmrUpdate")) {
        update->SetInterval(uint32_t(std::max<int32_t>(
            1, options.engineBaseInterval +
                   (options.useExtraInterval ? options.engineExtraInterval : 0))));
    }
    return kConnected;
}

int16_t UnitLink::Connect_Live(std::string& ipAddress, int32_t port) {
    m_pendingSocketType1 = true;
    return Connect(ipAddress, port);
}

int16_t UnitLink::Connect_Generic(std::string& ipAddress, int32_t portNumber, int16_t& socketType) {
    m_neighbours->HideSelectionFrame();
    if (socketType < 0 || socketType > 2) {
        socketType = 0;
    }
    m_pendingSocketType1 = socketType == 1;
    m_pendingSocketType2 = socketType == 2;
    return Connect(ipAddress, portNumber);
}

void UnitLink::TearDownConnection() {
    m_replyHandlers->LinkEnded();
    m_neighbours->HideSelectionFrame();
    m_control.Wait().Unload();
    m_neighbours->ResetConnectionTables();
    // The mobile unit's identity of the last link is not this one's.
    ResetConnectionRecord();
    Dome().ConnectionChanged();
    m_neighbours->StopPlaying();
    m_requestPending = false;
    m_diskOperationAwaited = 0;
    m_silence.Clear();
    if (vb::VbTimer* timeout = Timer("tmrTimeout")) {
        timeout->SetEnabled(false);
    }
    if (m_control.Settings().Bandwidth.ShowRq9Menus) {
        const bool audioOn = m_control.AudioOutput() != nullptr;
        m_control.Raise().GenericStringDataCommand(ContainerData::AudioState, "", audioOn ? 2 : 1,
                                                   0, 0);
    }
    m_neighbours->CloseRecordDatabases(UnitKind());
    CloseMobileDatabase();
    if (UnitKind() == kMobileUnitKind && m_control.AudioOutput() != nullptr) {
        // The mobile unit's live sound ends with its link, whatever is still queued.
        LibraryAudio::StopAndReset();
    }
    SetUnitKind(0);
    m_neighbours->CloseConnectionWindows();
    m_socketsDLL.reset();
    if (UseDialUp == "1") {
        m_neighbours->WaitAWhile(2);
        if (m_dialUpActive) {
            m_dialUpActive = false;
            m_neighbours->HangUp();
        }
    }
    m_control.Raise().DisplayMessage(" ");
    SetLinkUp(false);
    SetSourceKind(SourceKind::RawFile, false);
    m_neighbours->ClearPicture();
}

int32_t UnitLink::PasswordDigest(const std::string& text) {
    // The sum of each character's code raised to its position, in whole numbers: a unit
    // compares it as a signed 32-bit value, and a sum that does not fit goes out as 0.
    uint64_t sum = 0;
    for (size_t p = 1; p <= text.size(); ++p) {
        uint64_t term = 1;
        for (size_t i = 0; i < p; ++i) {
            term *= uint8_t(text[p - 1]);
            if (term > uint64_t(INT32_MAX)) {
                return 0;
            }
        }
        sum += term;
        if (sum > uint64_t(INT32_MAX)) {
            return 0;
        }
    }
    return int32_t(sum);
}

void UnitLink::Set_Password(const std::string& password) {
    m_linkPasswordDigest = 0;
    if (password.size() != 3 && password.size() != 4) {
        return;
    }
    m_linkPasswordDigest = PasswordDigest(password);
    if (m_linkPasswordDigest == 0) {
        // Its digest does not fit: the unit would see "no password".
        win::ReportWarning("unit link: the password's digest does not fit 32 bits; it is sent "
                           "as no password");
        m_control.Raise().DisplayMessage(
            "This password cannot be sent to a unit: it is sent as no password");
    }
}

} // namespace mor::readerctl
