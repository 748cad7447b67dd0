/*
 * Runs the waiting side of a unit link: a request is armed with a time-out, arriving bytes restart
 * that time-out, and its expiry either gives up the one request or ends the whole link. Socket
 * events enter here and go on to the neighbours, the reply handlers or the container. The pending
 * flag, the armed interval, the awaited disk operation and the silence watch are shared by these
 * paths, so a path that ends the link resets the pending flag, the awaited operation and the watch
 * together. A lost link is handled in ReportSocketError, whether the socket reported it or the
 * silence watch found it.
 */
#include "readerctl/unitlink/UnitLink.h"

#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbTimer.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/MobileCallRelays.h"
#include "readerctl/unitlink/clsDataEntry.h"
#include "readerctl/unitlink/frmBroadcastListen.h"
#include "readerctl/unitlink/frmRQ9Broadcast.h"

#include <algorithm>
#include <utility>

namespace mor::readerctl {

namespace {

constexpr int32_t kSlowLinkTimeoutMs = 30000;

// The engine's requests go out through the link that holds them.
class LinkRequests final : public UnitRequests {
public:
    explicit LinkRequests(UnitLink& link) : m_link(link) {}

    bool RequestPending() const override { return m_link.RequestPending(); }
    bool BusyConnecting() const override { return m_link.BusyConnecting(); }
    void ArmRequestTimeout(int32_t intervalMs) override { m_link.ArmRequestTimeout(intervalMs); }
    // Keep leaves received bytes in the socket and the awaited disk operation's code in place, so
    // a longer wait for a request already sent loses neither its reply nor its report.
    void ArmReplyWait(int32_t intervalMs) override {
        m_link.ArmRequestTimeout(intervalMs, UnitLink::InputOnArm::Keep);
    }
    void SendUnitCommand(int16_t code, int32_t param1, int32_t param2) override {
        m_link.SendUnitCommand(code, param1, param2);
    }
    // Only kForward becomes true; another direction value is sent as not forward.
    void SendPreparedRequest(int16_t direction) override {
        m_link.SendPreparedRequest(direction == kForward);
    }
    void SendDiscoveryRequest() override { m_link.SendDiscoveryRequest(); }

private:
    UnitLink& m_link;
};

} // namespace

UnitLink::UnitLink(ControlContext& control)
    : m_control(control), m_relays(std::make_unique<MobileCallRelays>(control, *this)) {
    // The order matters below: the stand-alone parts must exist before the two pointers take their
    // addresses. From then on neither pointer is null, and the other methods use them without a
    // check.
    SetRequests(std::make_unique<LinkRequests>(*this));
    MakeAloneParts();
    m_neighbours = m_aloneNeighbours.get();
    m_replyHandlers = m_aloneReplyHandlers.get();
}

UnitLink::~UnitLink() {
    // The sockets report events to this object, so they go first, while the members those events
    // touch still exist. Left to member order, they would outlive the relays and the request
    // store.
    m_socketsDLL.reset();
}

// The link doesn't own what it is given, so the neighbours must stay alive until they are
// replaced; null brings back the stand-alone ones.
void UnitLink::SetNeighbours(UnitLinkNeighbours* neighbours) {
    m_neighbours = neighbours ? neighbours : m_aloneNeighbours.get();
}

uint8_t UnitLink::UnitKind() const {
    return m_control.Source().unitKind;
}

void UnitLink::SetUnitKind(uint8_t kind) {
    // The source state is written back whole, so it is copied first and the other fields keep
    // their values.
    SourceState source = m_control.Source();
    source.unitKind = kind;
    m_control.SetSource(source);
}

void UnitLink::SetSourceKind(SourceKind kind, bool open) {
    SourceState source = m_control.Source();
    source.kind = kind;
    source.open = open;
    m_control.SetSource(source);
}

vb::VbTimer* UnitLink::Timer(const char* name) const {
    return m_control.Timer(name);
}

void UnitLink::ArmRequestTimeout(int32_t intervalMs, InputOnArm input) {
    vb::VbTimer* timeout = Timer("tmrTimeout");
    if (timeout) {
        timeout->SetEnabled(false);
    }
    // Short waits keep their own interval on such a unit: 999 stays 999 ms, while 1000 becomes
    // 30000 ms.
    if (UnitKind() == kMobileUnitKind && Requests().LongTimeoutUnit && intervalMs >= 1000) {
        intervalMs = kSlowLinkTimeoutMs;
    }
    m_requestPending = true;
    ++m_requestsArmed;
    if (AskingForPictures()) {
        m_silence.RequestSent();
    } else {
        m_silence.Clear(); // nothing watched while no pictures are asked
    }
    m_armedIntervalMs = intervalMs;
    if (input == InputOnArm::Flush) {
        m_diskOperationAwaited = 0; // a new request: no disk operation's answer is awaited
    }
    // While Connect waits for the socket, a flush would end that wait as a failure.
    if (m_socketsDLL && !m_busyConnecting && input == InputOnArm::Flush) {
        m_socketsDLL->FlushInputBuffers();
    }
    if (timeout) {
        // Zero or less becomes 1 ms; without the bound, -1 cast to unsigned would be a wait of
        // 4294967295 ms.
        timeout->SetInterval(uint32_t(std::max(intervalMs, 1)));
        timeout->SetEnabled(true);
    }
}

void UnitLink::tmrTimeout_Timer() {
    // When the silence ends the link, LinkLost has already cleared the request and stopped the
    // timer, and the handlers have heard LinkEnded, so RequestTimedOut is not sent as well.
    if (EndSilentLink()) {
        return;
    }
    m_requestPending = false;
    // No reply came: a wait box put up for the request goes.
    m_control.Wait().Unload();
    if (vb::VbTimer* timeout = Timer("tmrTimeout")) {
        timeout->SetEnabled(false);
    }
    // The code is taken and zeroed in one step before the message box opens, so one unanswered
    // operation is reported once.
    if (const int16_t code = std::exchange(m_diskOperationAwaited, int16_t(0)); code != 0) {
        DiskOperationUnanswered(code);
    }
    m_replyHandlers->RequestTimedOut();
}

bool UnitLink::IsDiskOperation(int16_t code) {
    switch (code) {
    case 156:
    case 157:
    case 162:
    case 164:
    case 165:
    case 173:
        return true;
    default:
        return false;
    }
}

int32_t UnitLink::DiskOperationWaitMs() const {
    // Depends on the latest arming, so the request must be armed before this is asked: with 5000
    // ms armed and a connection time-out of 20000 ms the wait is 20000 ms.
    return std::max(m_armedIntervalMs, ConnectTimeoutMs());
}

void UnitLink::DiskOperationAnswered() {
    m_diskOperationAwaited = 0;
    m_control.Wait().Unload();
}

void UnitLink::DiskOperationUnanswered(int16_t code) {
    // Rounds up to whole seconds, so 1500 ms reads as 2 and 30000 ms as 30.
    const std::string seconds = std::to_string((m_armedIntervalMs + 999) / 1000);
    std::string text = "The unit did not answer within " + seconds + " seconds.";
    // 156 only fetches a log, so its failure is certain; the others may have been carried out
    // although no answer came.
    text += code == 156 ? " No log was received."
                        : " Whether it did what was asked is not known: look at its disk map "
                          "again before you go on.";
    win::ReportWarning("unit link: " + DiskOperationName(code) + " (" + std::to_string(code) +
                       "): " + text);
    vb::MsgBox(text, vb::vbExclamation, DiskOperationName(code));
}

bool UnitLink::AskingForPictures() const {
    const SourceState& source = m_control.Source();
    return source.kind == SourceKind::Unit && source.open && LinkUp() && !m_busyConnecting &&
           m_neighbours->Playing();
}

// Called from the request timer, so silence is noticed when a time-out fires, not at the moment
// the limit passes.
bool UnitLink::EndSilentLink() {
    if (!m_silence.Running()) {
        return false;
    }
    if (!AskingForPictures()) {
        m_silence.Clear();
        return false;
    }
    // A clip's block has a time-out of its own, which tells the container how the clip ended;
    // the link ends at a later request's time-out, after it.
    if (m_replyHandlers->ClipRecording()) {
        return false;
    }
    const int32_t limitMs = UnitSilenceWatch::LimitMs(Requests().LongTimeoutUnit);
    if (!m_silence.Passed(limitMs)) {
        return false;
    }
    // Read before the watch is cleared. The log gets this measured silence, while the operator's
    // text names the limit.
    const uint32_t silentMs = m_silence.SilentMs();
    m_silence.Clear();
    const std::string text =
        "The unit has not answered for " + std::to_string(limitMs / 1000) + " seconds";
    win::ReportWarning("unit link: nothing came from the unit for " + std::to_string(silentMs) +
                       " ms while pictures were asked of it: the link ends");
    // Closed first, as a unit that closes the link: a late reply revives nothing.
    if (m_socketsDLL) {
        m_socketsDLL->Holder().CloseSockets();
    }
    ReportSocketError(100, text, "", true);
    return true;
}

// The link flag, the pending flag and the timer are settled before the reply handlers hear of the
// end, so a handler that looks at the link finds it down with no request waiting.
void UnitLink::LinkLost() {
    m_silence.Clear();
    SetLinkUp(false);
    m_requestPending = false;
    Dome().ConnectionChanged();
    if (vb::VbTimer* timeout = Timer("tmrTimeout")) {
        timeout->SetEnabled(false);
    }
    // A wait box put up for a request that will not be answered now; the operator hears of
    // the link's end.
    m_diskOperationAwaited = 0;
    m_control.Wait().Unload();
    m_replyHandlers->LinkEnded();
}

void UnitLink::MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                                   const std::vector<uint8_t>& data) {
    HandleUnitMessage(messageClass, messageType, data);
}

void UnitLink::SetReplyHandlers(UnitReplyHandlers* handlers) {
    m_replyHandlers = handlers ? handlers : m_aloneReplyHandlers.get();
}

void UnitLink::SetMobileDatabaseFactory(MobileDatabaseFactory factory) {
    m_mobileDatabaseFactory = std::move(factory);
}

void UnitLink::CommandReceived(const std::vector<uint8_t>& byteArray) {
    m_neighbours->HandleRemoteRequest(byteArray);
}

void UnitLink::RemoteConnected(const std::string& remoteHost) {
    m_control.Raise().DisplayMessage(GetResText(TextId::ConnectedTo) + " " + remoteHost);
}

void UnitLink::GenericEvent(int16_t number, uint8_t value) {
    if (number == NumberOf(SocketEvent::BlockReplyFlags)) {
        m_neighbours->DiskViewDataFlags(value);
    }
}

void UnitLink::GenericEventLong(int16_t number, int32_t) {
    if (number != NumberOf(SocketEvent::BytesArrived)) {
        return;
    }
    // Data is coming: a slow link's reply gets its time, and the unit is not silent.
    m_silence.Clear();
    if (vb::VbTimer* timeout = Timer("tmrTimeout")) {
        timeout->SetEnabled(false);
        timeout->SetEnabled(true);
    }
    if (UseDialUp == "1") {
        m_control.Raise().GenericCommand(ContainerCommand::DialUpDataArriving);
    }
}

void UnitLink::WinsockError(int16_t errorCode, const std::string& errorText,
                            const std::string& errorProcedure) {
    ReportSocketError(errorCode, errorText, errorProcedure, true);
}

void UnitLink::ReportSocketError(int16_t errorCode, const std::string& errorText,
                                 const std::string& errorProcedure, bool linkEnds) {
    // Read before LinkLost runs its handlers, so the choices below rest on the source as it was
    // when the error came.
    const bool serving = m_control.Source().kind == SourceKind::ServerRemote;
    VidmoraEvents& raise = m_control.Raise();
    auto defaultMessage = [&] {
        raise.DisplayMessage("ERROR: " + std::to_string(errorCode) + errorText + errorProcedure);
    };
    switch (errorCode) {
    case 50:
        return;
    // Also the code EndSilentLink passes. A served viewer's loss brings only the general message;
    // for other sources playing stops and the container clears its display.
    case 100:
        if (linkEnds) {
            LinkLost();
        }
        if (serving) {
            defaultMessage();
            return;
        }
        raise.DisplayMessage(errorText);
        m_neighbours->StopPlaying();
        m_neighbours->HideSelectionFrame();
        raise.GenericCommand(ContainerCommand::DisplayCleared);
        raise.GenericCommand(ContainerCommand::LinkLost);
        return;
    case 200:
        raise.DisplayMessage(errorText);
        return;
    // The Winsock code for a connection reset by the other side. Playing stops for a served viewer
    // too, but the container's display and link commands are raised only for other sources.
    case 10054:
        if (linkEnds) {
            LinkLost();
        }
        raise.DisplayMessage(errorText);
        m_neighbours->StopPlaying();
        if (!serving) {
            raise.GenericCommand(ContainerCommand::DisplayCleared);
            raise.GenericCommand(ContainerCommand::LinkClosed);
        }
        return;
    default:
        // Other codes are shown and leave the link up, even when linkEnds is true.
        defaultMessage();
        return;
    }
}

} // namespace mor::readerctl
