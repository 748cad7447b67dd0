#include "readerctl/unitlink/UnitLink.h"

#include "platform/vb/VbTimer.h"
#include "platform/vb/VbWait.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/UserTexts.h"

#include <chrono>
#include <cmath>

namespace mor::readerctl {

namespace {

constexpr int32_t kConnectionReplyWaitMs = 3000;
constexpr int32_t kDefaultConnectTimeoutSeconds = 5;

} // namespace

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

    m_socketsDLL.reset();
    m_socketsDLL = std::make_unique<clsSocketsDLL>(static_cast<clsSocketsDLLEvents&>(*this));
    m_socketsDLL->SetOffset(-1);
    if (host.empty()) {
        return kNotConnected;
    }
    raise.DisplayMessage(GetResText(6347) + LinkDescription);

    m_socketsDLL->SetSocketTimeout(ConnectTimeoutMs());
    m_busyConnecting = true;
    SetLinkUp(m_socketsDLL->Connect(host, remotePort));
    m_busyConnecting = false;
    Requests().Clear(RequestFlag::LiveLookIn114);
    Requests().Clear(RequestFlag::PlaybackMode115);
    if (!LinkUp()) {
        raise.DisplayMessage(GetResText(6391) + LinkDescription);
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
        raise.DisplayMessage(GetResText(6391) + LinkDescription);
        return kNotConnected;
    default:
        break;
    }
    if (!LinkUp()) {
        raise.DisplayMessage(GetResText(6391) + LinkDescription);
        return kNotConnected;
    }
    if (m_connectReplyStatus == kReplyAwaited) {
        // Units that never answer the connection request are taken as having accepted it.
        win::ReportWarning("unit link: no connection reply from " + host + " within " +
                           std::to_string(kConnectionReplyWaitMs) + " ms: taken as accepted");
    }
    raise.DisplayMessage(GetResText(6345) + ": " + LinkDescription);
    SetSourceKind(SourceKind::Unit, true);
    m_neighbours->ResetActivitySearch();
    Requests().DiskMapWanted = m_storedAddressConnect || dialled;
    m_linkFlags.searchWanted = false;
    raise.GenericCommand(10);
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
    m_neighbours->HideSelectionFrame();
    m_control.Wait().Unload();
    m_neighbours->ResetConnectionTables();
    m_neighbours->StopPlaying();
    m_requestPending = false;
    if (vb::VbTimer* timeout = Timer("tmrTimeout")) {
        timeout->SetEnabled(false);
    }
    if (m_control.Settings().Bandwidth.ShowRq9Menus) {
        const bool audioOn = m_control.AudioOutput() != nullptr;
        m_control.Raise().GenericStringDataCommand(9, "", audioOn ? 2 : 1, 0, 0);
    }
    m_neighbours->CloseRecordDatabases(UnitKind());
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
