#include "readerctl/calls/frmProcessRQ9Call.h"

#include "platform/base/Format.h"
#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbWait.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/ContainerEvents.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsrqdbaccess.h"

#include <algorithm>

namespace mor::readerctl {

namespace {

// What a request carries after its header.
enum class RequestPayload : uint8_t {
    None = 0,
    Priority,    // byte 0: parameter 1, then four zero bytes
    NextImage,   // 100, 0, 15
    UnitTimeNow, // the PC's local time as a UnitTime
    ReadPointer, // the reason reply's read pointer byte and position
};

// The requests of a call. A type of kTypeFromParam is parameter 1.
constexpr int16_t kTypeFromParam = -1;
struct CallRequest {
    int16_t number;
    uint8_t messageClass;
    int16_t messageType;
    RequestPayload payload;
};
constexpr CallRequest kCallRequests[] = {
    {1, 5, 0, RequestPayload::Priority},               // connection
    {3, 5, 1, RequestPayload::None},                   // unit status
    {5, 9, 9, RequestPayload::None},                   // reason for the call
    {7, 1, kTypeFromParam, RequestPayload::NextImage}, // next image
    {9, 9, 8, RequestPayload::UnitTimeNow},            // the PC's time: upload what you hold
    {13, 1, 102, RequestPayload::ReadPointer},         // start of the alarm's images
    {15, 0, 1, RequestPayload::None},                  // camera titles
    {17, 2, 1, RequestPayload::None},                  // acknowledge
};

// One tick's step in a state: the request it sends with its parameter, and the state that
// follows (set before the send, so that a reply during the send's wait sets the state after
// it; state 13 sets its follower after the send).
struct TickStep {
    int16_t state;
    int16_t request;
    int32_t param1;
    int16_t nextState;
    bool nextAfterSend;
};
constexpr TickStep kTickSteps[] = {
    {1, 1, 2, 2, false},  {3, 3, 0, 4, false},  {5, 5, 0, 6, false},    {7, 7, 0, 8, false},
    {9, 9, 0, 10, false}, {13, 13, 0, 7, true}, {15, 15, 0, 16, false},
};

// The status text of a state; states without one leave the status as it is.
enum class StatusSuffix : uint8_t {
    None = 0,
    ImageCount, // ": " and the images received
    Dots,       // "..."
};
struct StateText {
    int16_t state;
    TextId text;
    StatusSuffix suffix;
};
constexpr StateText kStateTexts[] = {
    {1, TextId::RequestingConnectionPriority, StatusSuffix::None},
    {2, TextId::WaitingForConnectionReply, StatusSuffix::None},
    {3, TextId::RequestingUnitStatus, StatusSuffix::None},
    {4, TextId::WaitingForUnitStatus, StatusSuffix::None},
    {5, TextId::RequestingReasonForCall, StatusSuffix::None},
    {6, TextId::WaitingForReasonForCall, StatusSuffix::None},
    {7, TextId::UploadingImage, StatusSuffix::ImageCount},
    {10, TextId::UploadingImages, StatusSuffix::None},
    {12, TextId::Pending, StatusSuffix::Dots},
    {16, TextId::WaitingForCameraTitles, StatusSuffix::None},
    {frmProcessRQ9Call::kUploadStopped, TextId::MaximumFileSizeStoppedRecording,
     StatusSuffix::None},
};

// States in which the call waits for the operator, not for the unit.
bool WaitsForOperator(int16_t state) {
    return state == 12 || state == frmProcessRQ9Call::kUploadStopped;
}

// The last part of a Windows path.
std::string FileNameOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

const vb::VbFormTemplate frmProcessRQ9Call::kTemplate{
    .name = "frmProcessRQ9Call",
    .captionText = 6248,
    .width = 4680,
    .height = 600,
    .border = vb::VbBorderStyle::FixedSingle,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::WindowsDefault,
    .controls = {
        vb::VbLabelLine("lblStatus", {120, 120, 4440, 255}, 0),
        vb::VbTimerLine("tmrUpdate", int(kTickMs), false),
        vb::VbTimerLine("tmrTimeout", int(kAnswerCloseMs), false),
    }};

const frmProcessRQ9Call::ReplyRoute frmProcessRQ9Call::kReplyRoutes[] = {
    {105, 0, &frmProcessRQ9Call::ConnectionReply},
    {105, 1, &frmProcessRQ9Call::StatusReply},
    {109, 9, &frmProcessRQ9Call::ReasonReply},
    {109, 8, &frmProcessRQ9Call::UploadEndReply},
    {100, 1, &frmProcessRQ9Call::TitlesReply},
    {101, 100, &frmProcessRQ9Call::FirstLayoutImage},
    {101, 102, &frmProcessRQ9Call::SecondLayoutImage},
    {102, 1, &frmProcessRQ9Call::AckRequest},
};

std::unique_ptr<RQ9CallSession> MakeRQ9CallSession(RQ9CallServices services) {
    return std::make_unique<frmProcessRQ9Call>(std::move(services));
}

frmProcessRQ9Call::frmProcessRQ9Call(RQ9CallServices services)
    : vb::VbForm(kTemplate), m_services(std::move(services)) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] {
        Timer("tmrUpdate")->onTimer = [this] { tmrUpdate_Timer(); };
        Timer("tmrTimeout")->onTimer = [this] { tmrTimeout_Timer(); };
        if (CWnd* label = Control("lblStatus")) {
            label->SetWindowText("Label1");
        }
    };
    // Only our own code unloads the call: closing the window by hand would leave the unit
    // connected without a row.
    onQueryUnload = [this](vb::VbUnloadMode mode) {
        return mode != vb::VbUnloadMode::FormCode && !m_ended;
    };
    wskIO.onDataArrival = [this](int32_t) { wskIO_DataArrival(); };
    wskIO.onClose = [this] { wskIO_Close(); };
    wskIO.onError = [this](int number, const std::string& text) { wskIO_Error(number, text); };
    wskIO.onSendComplete = [this] { m_sendPending = false; };
}

frmProcessRQ9Call::~frmProcessRQ9Call() {
    onUnload = nullptr;
    if (m_database) {
        m_database->CloseDatabase();
    }
}

// ---- Starting ----

Result<void> frmProcessRQ9Call::Init(int32_t requestId, int32_t slot,
                                     RQ9CallHandlerEvents& handler) {
    if (!Loaded()) {
        Load();
    }
    m_handler = &handler;
    m_slot = slot;
    if (const vb::VbError accepted = wskAnswer.Accept(requestId);
        accepted.number != vb::vbErrNone) {
        std::string why =
            Format("ProcessRQ9Call: %s %d", accepted.description.c_str(), int(accepted.number));
        Log(why);
        m_ended = true;
        return MakeError(std::move(why));
    }
    Timer("tmrTimeout")->SetInterval(kAnswerCloseMs);
    Timer("tmrTimeout")->SetEnabled(false);
    Timer("tmrTimeout")->SetEnabled(true);
    m_unitAddress = wskAnswer.RemoteHostIP();
    wskIO.RemoteHost = m_unitAddress;
    wskIO.RemotePort = m_services.unitPort;
    if (const vb::VbError connect = wskIO.Connect(); connect.number != vb::vbErrNone) {
        std::string why = Format("ProcessRQ9Call: no call-back to %s: %s %d", m_unitAddress.c_str(),
                                 connect.description.c_str(), int(connect.number));
        Log(why);
        m_ended = true;
        wskAnswer.Close();
        return MakeError(std::move(why));
    }
    StartCall();
    Timer("tmrUpdate")->SetEnabled(false);
    m_stepBusy = false;
    Timer("tmrUpdate")->SetEnabled(true);
    Report(2, "IP: " + m_unitAddress);
    return Ok();
}

void frmProcessRQ9Call::StartCall() {
    m_receivedText = NowGeneralDateText();
    m_dateName = MakeDateName();
    m_callFileName = readerctl::CallFileName(m_dateName, m_slot);
    m_callFilePath =
        (m_services.dataFolder ? m_services.dataFolder() : std::string()) + "\\" + m_callFileName;
    SetWindowText(GetResText(TextId::Rq9CallReceived) + " - " + m_unitAddress + "[" +
                  std::to_string(m_slot) + "]");
    m_state = 1;
    m_lastHeardMs = win::CurrentClock().TickCountMs();
}

void frmProcessRQ9Call::StartUnconnectedForTests(int32_t slot, RQ9CallHandlerEvents& handler) {
    if (!Loaded()) {
        Load();
    }
    m_handler = &handler;
    m_slot = slot;
    StartCall();
}

// ---- The tick ----

void frmProcessRQ9Call::tmrUpdate_Timer() {
    if (m_stepBusy || m_ended) {
        return;
    }
    m_stepBusy = true;
    const std::weak_ptr<bool> alive = m_alive;
    ShowStatus();
    if (alive.expired()) {
        return;
    }
    if (!WaitsForOperator(m_state) &&
        win::CurrentClock().TickCountMs() - m_lastHeardMs > kReplyTimeoutMs) {
        EndCall(Format("no reply from the unit for %u seconds in state %d",
                       unsigned(kReplyTimeoutMs / 1000), int(m_state)));
    }
    if (m_state == 11) {
        m_unloadWanted = true;
    }
    const auto step = std::find_if(std::begin(kTickSteps), std::end(kTickSteps),
                                   [&](const TickStep& s) { return s.state == m_state; });
    if (step != std::end(kTickSteps) && !m_unloadWanted) {
        if (!step->nextAfterSend) {
            m_state = step->nextState;
        }
        const int32_t sent = SendRequest(step->request, step->param1, 0);
        if (alive.expired()) {
            return;
        }
        if (step->state == 1 && sent == 1) {
            m_state = 1; // not connected yet: the next tick tries again
        } else if (step->nextAfterSend) {
            m_state = step->nextState;
        }
    }
    m_stepBusy = false;
    if (m_unloadWanted && m_depth == 0) {
        FinishUnload();
    }
}

void frmProcessRQ9Call::ShowStatus() {
    const auto row = std::find_if(std::begin(kStateTexts), std::end(kStateTexts),
                                  [&](const StateText& t) { return t.state == m_state; });
    if (row == std::end(kStateTexts)) {
        return;
    }
    std::string text = GetResText(row->text);
    if (row->suffix == StatusSuffix::ImageCount) {
        text += ": " + std::to_string(m_imageCount);
    } else if (row->suffix == StatusSuffix::Dots) {
        text += "...";
    }
    if (text != m_status) {
        SetStatus(text);
        Report(1, text);
    }
}

void frmProcessRQ9Call::SetStatus(const std::string& text) {
    m_status = text;
    if (CWnd* label = Control("lblStatus")) {
        label->SetWindowText(text);
    }
}

// ---- Sending ----

int32_t frmProcessRQ9Call::SendRequest(int16_t request, int32_t param1, int32_t param2) {
    (void)param2;
    if (wskIO.State() != vb::VbSocketState::Connected) {
        return 1;
    }
    const auto row = std::find_if(std::begin(kCallRequests), std::end(kCallRequests),
                                  [&](const CallRequest& r) { return r.number == request; });
    if (row == std::end(kCallRequests)) {
        return 0;
    }
    std::vector<uint8_t> payload;
    switch (row->payload) {
    case RequestPayload::Priority:
        payload = {uint8_t(param1), 0, 0, 0, 0};
        break;
    case RequestPayload::NextImage:
        payload = {100, 0, 15};
        break;
    case RequestPayload::UnitTimeNow:
        PutBigEndian(payload, LocalUnitTimeNow().value_or(0), 4);
        break;
    case RequestPayload::ReadPointer:
        payload.push_back(m_version.ReadPointerByte);
        PutBigEndian(payload, m_version.ReadPosition, 4);
        break;
    case RequestPayload::None:
        break;
    }
    const uint8_t type =
        row->messageType == kTypeFromParam ? uint8_t(param1) : uint8_t(row->messageType);
    const std::vector<uint8_t> frame = FrameUnitPacket(row->messageClass, type, payload);

    m_sendPending = true;
    if (const vb::VbError sent = wskIO.SendData(frame); sent.number != vb::vbErrNone) {
        m_sendPending = false;
        EndCall(Format("request %d could not be sent: %s", int(request), sent.description.c_str()));
        return 0;
    }
    // Other windows, this call's replies and the operator's commands run meanwhile; the wait
    // ends when the request has left, the call ends or the connection goes.
    const std::weak_ptr<bool> alive = m_alive;
    const bool left = vb::WaitPumping(
        [&] {
            return alive.expired() || !m_sendPending || m_ended || m_unloadWanted ||
                   wskIO.State() != vb::VbSocketState::Connected;
        },
        std::chrono::milliseconds(m_services.sendTimeoutMs));
    if (alive.expired()) {
        return 0;
    }
    if (!left) {
        m_sendPending = false;
        EndCall(Format("request %d did not leave within %u ms", int(request),
                       unsigned(m_services.sendTimeoutMs)));
    }
    return 0;
}

// ---- The socket ----

void frmProcessRQ9Call::tmrTimeout_Timer() {
    Timer("tmrTimeout")->SetEnabled(false);
    wskAnswer.Close();
}

void frmProcessRQ9Call::wskIO_DataArrival() {
    HandArrival(wskIO.GetData());
}

void frmProcessRQ9Call::HandArrival(const std::vector<uint8_t>& bytes) {
    if (m_ended) {
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    ++m_depth;
    m_reader.DataArrival(bytes);
    if (alive.expired()) {
        return;
    }
    --m_depth;
    if (m_depth == 0 && !m_stepBusy && m_unloadWanted) {
        FinishUnload();
    }
}

void frmProcessRQ9Call::wskIO_Close() {
    Log("the unit closed the connection");
    Unload();
}

void frmProcessRQ9Call::wskIO_Error(int number, const std::string& description) {
    Log(Format("connection error %d: %s", number, description.c_str()));
    Unload();
}

// ---- The replies ----

void frmProcessRQ9Call::MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                                            const std::vector<uint8_t>& data) {
    if (m_ended || m_unloadWanted) {
        return;
    }
    m_lastHeardMs = win::CurrentClock().TickCountMs();
    for (const ReplyRoute& route : kReplyRoutes) {
        if (route.messageClass == messageClass && route.messageType == messageType) {
            (this->*route.handle)(data);
            return;
        }
    }
}

void frmProcessRQ9Call::GenericEventLong(int16_t number, int32_t) {
    // A slow unit is not a silent one: any packet bytes put the reply time-out off.
    if (number == NumberOf(SocketEvent::BytesArrived)) {
        m_lastHeardMs = win::CurrentClock().TickCountMs();
    }
}

void frmProcessRQ9Call::ConnectionReply(const std::vector<uint8_t>& body) {
    const Result<uint8_t> kind = ReadCallUnitKind(body);
    if (!kind.ok()) {
        EndCall("connection reply: " + kind.error().message);
        return;
    }
    m_version.UnitKind = kind.value();
    m_ackFlag = ((body[1] | body[2]) & 0x10) != 0;
    m_state = 3;
}

void frmProcessRQ9Call::StatusReply(const std::vector<uint8_t>& body) {
    if (body.size() < kStatusReplyBytes) {
        Log(Format("status reply of %d bytes, under %d: the fields it holds are taken",
                   int(body.size()), int(kStatusReplyBytes)));
    }
    // Built afresh from every reply: a second one replaces the identity, never appends to it.
    GetRQ9VersionInfo(body, m_version);
    m_version.identity.VehicleID = ReadFixedText(body, kVehicleIdStart, kVehicleIdBytes);
    // Once the call's recording is made its name stays: a later status names no other file.
    if (m_database == nullptr) {
        m_callFileName = readerctl::CallFileName(m_dateName, m_slot, m_version.identity.VehicleID);
        m_callFilePath = (m_services.dataFolder ? m_services.dataFolder() : std::string()) + "\\" +
                         m_callFileName;
    }
    m_state = 5;
}

void frmProcessRQ9Call::ReasonReply(const std::vector<uint8_t>& body) {
    const Result<uint8_t> reason = ReadCallReason(body, m_version);
    if (!reason.ok()) {
        EndCall("reason reply: " + reason.error().message);
        return;
    }
    if (reason.value() == 0) {
        m_state = 9;
        return;
    }
    if (reason.value() != kCallReasonAlarm) {
        Log(Format("reason for the call %d: the call ends", int(reason.value())));
        m_state = 11;
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    Report(3, m_version.identity.VehicleID);
    Report(101, GeneralDateText(m_version.AlarmTime));
    if (!alive.expired()) {
        m_state = 12;
    }
}

void frmProcessRQ9Call::UploadEndReply(const std::vector<uint8_t>&) {
    m_state = 11;
}

void frmProcessRQ9Call::TitlesReply(const std::vector<uint8_t>& body) {
    m_titlesCopy = body;
    // Titles before the accept are kept and stored once the database exists; the images are
    // asked for only after the accept.
    if (m_database == nullptr) {
        return;
    }
    StoreTitles(body);
    m_state = 13;
}

bool frmProcessRQ9Call::StoreTitles(const std::vector<uint8_t>& titles) {
    if (m_database == nullptr) {
        return false;
    }
    if (m_database->StoreCameraTitles(titles) != 0) {
        Log("the camera titles could not be stored");
        return false;
    }
    return true;
}

void frmProcessRQ9Call::FirstLayoutImage(const std::vector<uint8_t>& body) {
    ImageReply(body, ImageLayout::First);
}

void frmProcessRQ9Call::SecondLayoutImage(const std::vector<uint8_t>& body) {
    ImageReply(body, ImageLayout::Second);
}

void frmProcessRQ9Call::ImageReply(const std::vector<uint8_t>& body, ImageLayout layout) {
    if (m_state == kUploadStopped) {
        return; // the database is full: nothing more is asked for or stored
    }
    ++m_imageCount;
    if (m_viewingLive && m_handler != nullptr) {
        // The display gets its own copy with byte 10 cleared; the row is read from the body as
        // the unit sent it, so a second-layout image keeps the flags of its byte 10.
        std::vector<uint8_t> shown = body;
        if (shown.size() > 10) {
            shown[10] = 0;
        }
        const std::weak_ptr<bool> alive = m_alive;
        m_handler->RQ9Callback(layout == ImageLayout::First ? 0 : 1, 0, shown);
        if (alive.expired() || m_ended) {
            return;
        }
    }
    if (m_database == nullptr) {
        // Not accepted (or its database could not be made): no upload to go on with.
        return;
    }
    switch (StoreCallImage(body, layout, m_version, m_database.get())) {
    case StoreImageResult::Refused:
        Log(Format("image %d refused by %s: the upload stops", int(m_imageCount),
                   m_callFileName.c_str()));
        m_state = kUploadStopped;
        return;
    case StoreImageResult::Skipped: // logged where it was read; the upload goes on
    case StoreImageResult::NoDatabase:
    case StoreImageResult::Stored:
    case StoreImageResult::None:
        break;
    }
    m_state = 7;
}

void frmProcessRQ9Call::AckRequest(const std::vector<uint8_t>&) {
    if (m_ackFlag) {
        SendRequest(17, 0, 0);
    }
}

// ---- The operator ----

void frmProcessRQ9Call::ControlStateMachine(int32_t command) {
    switch (command) {
    case 1:
    case 3:
        Unload();
        break;
    case 2:
        Accept();
        break;
    case 4:
        m_viewingLive = true;
        if (m_handler != nullptr) {
            m_handler->RQ9Callback(2, 0, m_titlesCopy);
        }
        break;
    case 5:
        m_viewingLive = false;
        break;
    default:
        break;
    }
}

void frmProcessRQ9Call::Accept() {
    if (m_ended || m_database != nullptr) {
        return; // accepted already: the call has its database
    }
    const std::string folder = m_services.dataFolder ? m_services.dataFolder() : std::string();
    const Result<std::string> path = readerctl::CallFilePath(folder, m_callFileName);
    if (!path.ok()) {
        Log("accepting: " + path.error().message);
        MessageBox(GetResText(TextId::ProblemCreatingColon) + m_callFilePath, vb::vbExclamation);
        return;
    }
    m_callFilePath = path.value();
    m_callFileName = FileNameOf(m_callFilePath);
    // The database maps the path to this machine's itself: a native path handed on as text
    // would be read as the system's text once more, an accented name encoded twice.
    const Result<std::filesystem::path> native = win::ToNativePath(m_callFilePath);
    if (!native.ok()) {
        Log("accepting: " + native.error().message);
        MessageBox(GetResText(TextId::ProblemCreatingColon) + m_callFilePath, vb::vbExclamation);
        return;
    }
    const std::string& file = m_callFilePath;
    const std::weak_ptr<bool> alive = m_alive;
    Report(100, m_callFileName);
    if (alive.expired() || m_ended) {
        return;
    }
    auto database = std::make_unique<clsrqdbaccess>();
    if (database->CreateNewDatabase(file) != 0) {
        Log("accepting: " + m_callFilePath + " could not be made");
        MessageBox(GetResText(TextId::ProblemCreatingColon) + m_callFilePath, vb::vbExclamation);
        return;
    }
    uint8_t videoFormat = 0;
    if (database->OpenDatabase(file, "RecordStream", videoFormat, false) != 0) {
        Log("accepting: " + m_callFilePath + " could not be opened");
        MessageBox(GetResText(TextId::ProblemOpeningColon) + m_callFilePath, vb::vbExclamation);
        return;
    }
    database->SetDatabaseProperty("Video Format", m_version.identity.PAL != 0 ? "0" : "1");
    database->VideoFormatUpdated = true;
    if (m_services.databaseOpened) {
        m_services.databaseOpened(*database);
    }
    m_database = std::move(database);
    if (!m_titlesCopy.empty()) {
        StoreTitles(m_titlesCopy);
    }
    m_lastHeardMs = win::CurrentClock().TickCountMs();
    m_state = 15;
}

void frmProcessRQ9Call::WriteAlarmSettingsToDatabase(const std::string& acknowledge,
                                                     const std::string& irNumber,
                                                     const std::string& comments,
                                                     const std::vector<std::string>& actions,
                                                     const std::vector<std::string>& actionTimes) {
    m_recordWritten = true;
    if (m_database != nullptr) {
        RqAlarmRecord alarm;
        alarm.timeTriggered = m_version.AlarmTime;
        alarm.timeReceived = m_receivedText;
        alarm.timeAck = acknowledge;
        alarm.badgeId = m_services.badgeText ? m_services.badgeText() : std::string();
        alarm.irNumber = irNumber;
        alarm.comment = comments;
        alarm.alarmType = 0;
        if (m_database->AddAlarmSettings(alarm, actions, actionTimes, m_version.identity) != 0) {
            Log("the alarm settings could not be written to " + m_callFileName);
        }
    }
    ResetCameraTable();
    ClearIdentityFields(m_version);
}

// ---- The end ----

void frmProcessRQ9Call::EndCall(const std::string& why) {
    Log(why);
    m_state = 11;
}

void frmProcessRQ9Call::Unload() {
    if (m_ended) {
        return;
    }
    // Inside a tick, a send's wait or a reply, the call ends once that has run to its end.
    if (m_depth > 0 || m_stepBusy) {
        m_unloadWanted = true;
        return;
    }
    FinishUnload();
}

void frmProcessRQ9Call::FinishUnload() {
    if (m_ended) {
        return;
    }
    m_ended = true;
    m_unloadWanted = false;
    if (m_database != nullptr && !m_recordWritten) {
        // Ended by the unit or the link, not by the operator's disconnection: the call keeps
        // its record all the same, with the operator's notes so far (none when the handler
        // has none to give).
        if (m_handler != nullptr) {
            m_handler->CallEndingUnnoted(m_slot);
        }
        if (!m_recordWritten) {
            WriteAlarmSettingsToDatabase("", "", "", {""}, {""});
        }
    }
    if (m_database != nullptr) {
        m_database->CloseDatabase();
        m_database.reset();
    }
    if (vb::VbTimer* timer = Timer("tmrUpdate")) {
        timer->SetEnabled(false);
    }
    if (vb::VbTimer* timer = Timer("tmrTimeout")) {
        timer->SetEnabled(false);
    }
    wskIO.Close();
    wskAnswer.Close();
    if (Loaded()) {
        vb::VbForm::Unload();
    }
    // Last: the handler frees the slot and may drop this window.
    Report(0, "");
}

// ---- Telling ----

void frmProcessRQ9Call::Report(int32_t code, const std::string& text) {
    if (m_handler != nullptr) {
        m_handler->CallbackFunction(code, m_slot, text);
    }
}

void frmProcessRQ9Call::Log(const std::string& text) const {
    win::ReportWarning(Format("mobile-unit call [%d] from %s: %s", int(m_slot),
                              m_unitAddress.c_str(), text.c_str()));
}

void frmProcessRQ9Call::MessageBox(const std::string& text, unsigned style) const {
    vb::MsgBox(text, style, GetResText(TextId::Message));
}

} // namespace mor::readerctl
