/*
 * Fetches a unit's alarm images as a state machine: the caller's address is taken from the
 * incoming call, a second connection is made back to it, and the unit's status, pending actions,
 * alarm records and images are asked for in turn. tmrUpdate_Timer acts on m_state and sends at
 * most one request a tick; the reply handlers store what came and set the next state. A usual run
 * goes 1, 2, 3, 4, 13, 14, 5, 6, 7, 8, then 9 and 10 for each image, and back to 13 until the unit
 * has no more alarms. States 11 and 12 finish the download and hold the connection.
 */
#include "readerctl/calls/frmGetAlarmData.h"

#include "platform/base/Format.h"
#include "platform/codec/kelvadi.h"
#include "platform/vb/VbProgressBar.h"
#include "platform/vb/VbTimer.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsAlmDBAccess.h"

#include <algorithm>

namespace mor::readerctl {

namespace {

// The requests of a download: number, class and type. 105's type is its direction.
struct AlarmRequest {
    int16_t number;
    uint8_t messageClass;
    uint8_t messageType;
};
// SendRequest finds its request here and sends nothing for a number without a row, so a new
// request needs a row as well as any payload case there.
constexpr AlarmRequest kAlarmRequests[] = {
    {118, 5, 0},  // connection, with its priority
    {119, 5, 1},  // unit status
    {130, 6, 0},  // alarm information
    {13, 6, 1},   // unit actions
    {15, 6, 2},   // connection history
    {103, 10, 3}, // set the read pointer
    {105, 1, 0},  // next image of the camera, forward (0) or backward (1)
};

constexpr uint8_t kConnectionPriority = 3;
constexpr size_t kLogTextChars = 80;
constexpr uint8_t kSerialNumberAt = 80; // in the unit status reply

// The remainder makes the video loss kinds share the words of the plain ones: kVideoLossKind +
// kPreAlarm reads the same as kPreAlarm. A kind that is neither pre nor post counts as main.
std::string KindWord(uint8_t alarmType) {
    switch (alarmType % kVideoLossKind) {
    case kPreAlarm:
        return GetResText(TextId::PrePrefix);
    case kPostAlarm:
        return GetResText(TextId::PostPrefix);
    default:
        return GetResText(TextId::MainLower);
    }
}

} // namespace

// The three timers start disabled: nothing is sent and no time limit runs until Init switches them
// on.
const vb::VbFormTemplate frmGetAlarmData::kTemplate{
    .name = "frmGetAlarmData",
    .captionText = 6145,
    .width = 6105,
    .height = 705,
    .border = vb::VbBorderStyle::FixedSingle,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::WindowsDefault,
    .controls = {
        vb::VbLabelLine("lblStatus", {600, 60, 5400, 255}, 0),
        vb::VbProgressBarLine("prgImages", {600, 360, 5400, 255}),
        vb::VbTimerLine("tmrUpdate", 1, false),
        vb::VbTimerLine("tmrTimeout", int(kReplyTimeoutMs), false),
        vb::VbTimerLine("tmrTimeout2", int(kAnswerCloseMs), false),
    }};

// A reply's class is its request's class plus 100: request 119 goes out as class 5, type 1, and is
// answered by class 105, type 1. These are classes, so 105 here is not request 105. Request 103,
// class 10, has no route, and the download does not wait for an answer to it.
const frmGetAlarmData::ReplyRoute frmGetAlarmData::kReplyRoutes[] = {
    {105, 0, &frmGetAlarmData::ConnectionReply}, {105, 1, &frmGetAlarmData::UnitStatusReply},
    {106, 0, &frmGetAlarmData::AlarmInfoReply},  {106, 1, &frmGetAlarmData::UnitActionReply},
    {106, 2, &frmGetAlarmData::HistoryReply},    {101, 0, &frmGetAlarmData::ImageReply},
    {101, 100, &frmGetAlarmData::ImageReply},    {101, 102, &frmGetAlarmData::ImageReply},
};

frmGetAlarmData::frmGetAlarmData(Services services)
    : vb::VbForm(kTemplate), m_services(std::move(services)) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { OnLoaded(); };
    // Any unload that this code did not start itself is noted as the operator's, which
    // OnDownloadUnload later stores as capture status -2.
    onQueryUnload = [this](vb::VbUnloadMode mode) {
        if (mode != vb::VbUnloadMode::FormCode) {
            m_operatorClosed = true;
        }
        return false;
    };
    onUnload = [this] { OnDownloadUnload(); };
    wskIO.onConnect = [this] { wskIO_Connect(); };
    wskIO.onDataArrival = [this](int32_t bytes) { wskIO_DataArrival(bytes); };
    wskIO.onClose = [this] { wskIO_Close(); };
    wskIO.onError = [this](int number, const std::string& text) { wskIO_Error(number, text); };
    wskIO.onSendComplete = [this] { wskIO_SendComplete(); };
}

// Both callbacks are dropped first, so that tearing down the window cannot run OnDownloadUnload on
// a half-destroyed object or call back into the owner. An object destroyed without being unloaded
// therefore reports no finish.
frmGetAlarmData::~frmGetAlarmData() {
    onUnload = nullptr;
    onFinished = nullptr;
}

void frmGetAlarmData::OnLoaded() {
    Timer("tmrUpdate")->onTimer = [this] { tmrUpdate_Timer(); };
    Timer("tmrTimeout")->onTimer = [this] { tmrTimeout_Timer(); };
    Timer("tmrTimeout2")->onTimer = [this] { tmrTimeout2_Timer(); };
    // SetStatus keeps the text in m_status even when there is no label, so a status set before
    // loading appears now.
    SetStatus(m_status);
}

// The incoming call serves only to learn the unit's address; all requests go over wskIO to the
// unit port, and tmrTimeout2 closes the answered call a little later. The address must be read
// while that call is still open.
void frmGetAlarmData::Init(int32_t requestID) {
    if (!Loaded()) {
        Load();
    }
    wskAnswer.Accept(requestID);
    Timer("tmrTimeout2")->SetInterval(kAnswerCloseMs);
    // Switching the timer off and on again starts its interval afresh, also when it was already
    // running.
    Timer("tmrTimeout2")->SetEnabled(false);
    Timer("tmrTimeout2")->SetEnabled(true);
    m_callerAddress = wskAnswer.RemoteHostIP();
    wskIO.RemoteHost = m_callerAddress;
    wskIO.RemotePort = m_services.unitPort;
    wskIO.Close();
    SetWindowText(GetResText(TextId::AlarmReceived) + " - " + m_callerAddress);
    // State 1 must be set before Connect, because wskIO_Connect ignores a connection in any other
    // state. The reply timer is started first as well, so that a connection that never completes
    // also ends the download.
    m_state = 1;
    Timer("tmrUpdate")->SetEnabled(true);
    Timer("tmrTimeout")->SetEnabled(true);
    if (wskIO.Connect().number != vb::vbErrNone) {
        win::ReportWarning("alarm download: no callback to " + m_callerAddress);
        CloseDownload();
    }
}

// Starts as if the connection request had been sent. tmrUpdate is left off, so no tick moves the
// states on by itself.
void frmGetAlarmData::StartUnconnectedForTests() {
    if (!Loaded()) {
        Load();
    }
    m_state = 2;
}

// The result is 0 on each path and so does not tell whether anything was sent. Callers set the
// waiting state beforehand; if no reply follows, tmrTimeout ends the wait.
int16_t frmGetAlarmData::SendRequest(int16_t& request, int32_t& param1, int32_t& param2) {
    if (wskIO.State() != vb::VbSocketState::Connected) {
        return 0;
    }
    const auto row = std::find_if(std::begin(kAlarmRequests), std::end(kAlarmRequests),
                                  [&](const AlarmRequest& r) { return r.number == request; });
    if (row == std::end(kAlarmRequests)) {
        return 0;
    }
    std::vector<uint8_t> payload;
    uint8_t type = row->messageType;
    switch (request) {
    case 118:
        payload = {uint8_t(param1), 0, 0, 0, 0};
        break;
    case 103:
        // The payload is the field number, the block number in four bytes with the highest first,
        // and the disk. Block 258, field 1 gives the bytes 1, 0, 0, 1, 2, 0.
        payload.push_back(uint8_t(param2));
        PutBigEndian(payload, uint32_t(param1), 4);
        payload.push_back(0); // disk 0
        break;
    case 105:
        // The direction replaces the type from the table. The camera number has a single byte
        // here, so a larger one is sent as 255 and is not cut to its low byte: 300 goes as 255,
        // not 44.
        type = uint8_t(param1);
        payload = {m_entry.cameraNumber > 0xFF ? uint8_t(0xFF) : uint8_t(m_entry.cameraNumber), 0,
                   7};
        break;
    default:
        break;
    }
    const std::vector<uint8_t> packet = FrameUnitPacket(row->messageClass, type, payload);
    // Set before the call, so that a SendComplete raised from within SendData is not overwritten
    // afterwards. A refused send clears it again, or tmrUpdate_Timer would wait for a completion
    // that does not come.
    m_sending = true;
    if (wskIO.SendData(packet).number != vb::vbErrNone) {
        m_sending = false;
    }
    return 0;
}

// SendRequest takes its arguments by reference; the copies made here let callers pass plain
// constants.
void frmGetAlarmData::Send(int16_t request, int32_t param1, int32_t param2) {
    SendRequest(request, param1, param2);
}

std::string frmGetAlarmData::StatusText() const {
    return m_status;
}

int frmGetAlarmData::ProgressValue() const {
    vb::VbProgressBar* bar = ProgressBar("prgImages");
    return bar != nullptr ? bar->Value() : 0;
}

int frmGetAlarmData::ProgressMax() const {
    vb::VbProgressBar* bar = ProgressBar("prgImages");
    return bar != nullptr ? bar->Max() : 0;
}

void frmGetAlarmData::SetStatus(const std::string& text) {
    m_status = text;
    // tmrUpdate_Timer sets the status on each working tick, so the label is written only when its
    // text differs, which spares it constant repainting.
    if (CWnd* label = Control("lblStatus"); label != nullptr && label->GetWindowText() != text) {
        label->SetWindowText(text);
    }
}

std::string frmGetAlarmData::StatusFor(int16_t state) const {
    switch (state) {
    case 1:
        return GetResText(TextId::RequestingConnectionPriority);
    case 2:
        return GetResText(TextId::WaitingForConnectionReply);
    case 3:
        return GetResText(TextId::RequestingUnitStatus);
    case 4:
        return GetResText(TextId::WaitingForUnitStatus);
    case 5:
        return GetResText(TextId::RequestingAlarmInfo);
    case 6:
        return GetResText(TextId::WaitingForAlarmInfo);
    case 7:
        return GetResText(TextId::CheckingSiteInDatabase);
    case 8:
    case 9:
    case 10: {
        // In state 8 m_entry is still the entry before, so the text is taken from the plan by
        // index. Past the end of the plan, m_entry stands in.
        const AlarmCameraEntry& entry =
            m_entryIndex < m_plan.entries.size() ? m_plan.entries[m_entryIndex] : m_entry;
        return GetResText(TextId::Requesting) + " " + KindWord(entry.alarmType) +
               GetResText(TextId::AlarmImagesFor) + "\"" + TrimSpaces(entry.cameraTitle) + "\"...";
    }
    case 16:
        return GetResText(TextId::RequestingConnectionHistory);
    default:
        return {};
    }
}

void frmGetAlarmData::tmrUpdate_Timer() {
    // A request waits until the one before it has left: the socket's SendComplete, or its
    // close or error, which end the download.
    if (m_busy || m_sending) {
        return;
    }
    // Keeps out a tick that arrives while this one is still at work, for instance from a nested
    // message loop, which would otherwise act on the same state twice.
    m_busy = true;
    SetStatus(StatusFor(m_state));
    switch (m_state) {
    case 3:
        // The waiting state is set before the request goes out, here and below, so that a state
        // set by a reply handler cannot be overwritten by this step.
        m_state = 4;
        Send(119);
        break;
    case 5:
        m_entryIndex = 0;
        if (vb::VbProgressBar* bar = ProgressBar("prgImages")) {
            bar->SetValue(0);
        }
        m_state = 6;
        Send(130);
        break;
    // The unit status is stored before any entry because StartEntry passes its index along with
    // each alarm row. A failure is shown, but the entries are still worked through.
    case 7: {
        if (m_services.database != nullptr) {
            auto added = m_services.database->AddUnitStatusToDatabase(m_unitStatus);
            if (added.ok()) {
                m_unitStatusIndex = added.value();
            } else {
                ShowAlarmDatabaseFailure("AddUnitStatusToDatabase: ", added.error());
            }
        }
        SetWindowText(GetResText(TextId::CapturingAlarm) + " - " + m_callerAddress);
        m_state = 8;
        if (vb::VbProgressBar* bar = ProgressBar("prgImages");
            bar != nullptr && m_plan.totalImages > 0) {
            bar->SetMax(int(m_plan.totalImages));
        }
        // No record number matches -1, so the first entry of a pass starts a new group.
        m_lastRecord = -1;
        break;
    }
    case 8:
        StartEntry();
        break;
    case 9:
        // One image is asked for at a time, and ImageReply leads from 10 back to 9. An entry of 3
        // images goes round three times before NextEntry is called.
        if (m_imagesReceived < m_entry.imageCount) {
            m_state = 10;
            Send(105, m_entry.backward ? 1 : 0);
        } else {
            NextEntry();
        }
        break;
    case 11:
        Finish();
        break;
    case 12:
        // While the connection is held, the control gets event 6 whenever more than kKeepAliveMs
        // have passed since the last one.
        if (win::CurrentClock().TickCountMs() - m_keepAliveTick > kKeepAliveMs) {
            m_keepAliveTick = win::CurrentClock().TickCountMs();
            if (m_services.socketEvent) {
                m_services.socketEvent(6, "0");
            }
        }
        break;
    case 13:
        m_state = 14;
        Send(13);
        break;
    case 15:
        m_state = 16;
        Send(15);
        break;
    default:
        break;
    }
    m_busy = false;
}

// Stores the entry's row first, because the images refer to it by m_lastAlarmInfoIndex, then sets
// the unit's read pointer to the entry's first block and field. The step to state 9 waits only
// until that request has left, not for a reply.
void frmGetAlarmData::StartEntry() {
    if (m_entryIndex >= m_plan.entries.size()) {
        m_state = 13;
        return;
    }
    m_entry = m_plan.entries[m_entryIndex];
    SetStatus(StatusFor(m_state));
    // Neighbouring entries of one record share a group: record numbers 4, 4, 5 give a new group,
    // the same one, then another. The number is remembered before the row is stored, so an entry
    // that fails does not split the rest of its record.
    const bool newGroup = int(m_entry.recordNumber) != m_lastRecord;
    m_lastRecord = m_entry.recordNumber;
    if (m_services.database != nullptr) {
        AlarmInfoEntry row;
        row.timeDate = m_entry.time;
        row.cameraNumber = m_entry.cameraNumber;
        row.cameraTitle = m_entry.cameraTitle;
        row.blockNumber = int32_t(m_entry.blockNumber);
        row.fieldNumber = m_entry.fieldNumber;
        row.imageTotal = m_entry.imageCount;
        row.videoFormat = m_plan.videoFormat;
        row.alarmType = m_entry.alarmType;
        row.serialNumber = m_unitSerialNumber;
        row.phoneIP = m_callerAddress;
        if (newGroup) {
            m_alarmGroup = m_services.database->NewGroup();
        }
        auto added =
            m_services.database->AddAlarmInfoToDatabase(row, m_alarmGroup, m_unitStatusIndex);
        if (!added.ok()) {
            ShowAlarmDatabaseFailure("AddAlarmInfoToDatabase: ", added.error());
            // Its images would have no row of their own: they are not fetched, and the
            // download goes on with the next entry.
            Log(Format("Alarm entry %d could not be stored; its images were not fetched",
                       int(m_entryIndex) + 1));
            NextEntry();
            return;
        }
        m_lastAlarmInfoIndex = added.value();
    }
    // An entry without images still has its row stored; only the fetching is left out.
    if (m_entry.imageCount == 0) {
        NextEntry();
        return;
    }
    m_imagesReceived = 0;
    m_state = 9;
    Send(103, int32_t(m_entry.blockNumber), m_entry.fieldNumber);
}

void frmGetAlarmData::NextEntry() {
    ++m_entryIndex;
    // Past the last entry the unit actions are asked again: an alarm reported meanwhile starts
    // a new pass.
    m_state = m_entryIndex >= m_plan.entries.size() ? 13 : 8;
}

// Closes an entry early by counting its missing images as received: with 4 of 10 in, the bar moves
// on by 6, up to its maximum. State 9 then finds nothing left to ask for and takes the next entry.
void frmGetAlarmData::EndEntry() {
    if (vb::VbProgressBar* bar = ProgressBar("prgImages")) {
        bar->SetValue(
            std::min(bar->Max(), bar->Value() + int(m_entry.imageCount - m_imagesReceived)));
    }
    m_imagesReceived = m_entry.imageCount;
    m_state = 9;
}

// The reply timer is stopped because a held connection may stay silent for long. Clearing
// m_sending lets the ticks go on, which the keep-alive events in state 12 depend on.
void frmGetAlarmData::Finish() {
    Hide();
    Timer("tmrTimeout")->SetEnabled(false);
    m_state = 12;
    m_sending = false;
    if (m_services.autoDisconnect) {
        CloseDownload();
        return;
    }
    // Held for the control. Without a planned entry there is no place to hand over.
    if (!m_plan.entries.empty() && m_services.handOver) {
        // The control is given the place of the plan's first entry, so it gets the block and field
        // where that alarm's images begin.
        const AlarmCameraEntry& first = m_plan.entries.front();
        m_services.handOver({std::to_string(m_plan.connectionKind), m_callerAddress,
                             first.blockNumber, first.fieldNumber});
    }
    if (m_services.socketEvent) {
        m_services.socketEvent(0, m_callerAddress);
    }
    m_keepAliveTick = win::CurrentClock().TickCountMs();
}

void frmGetAlarmData::tmrTimeout_Timer() {
    Timer("tmrTimeout")->SetEnabled(false);
    Log(Format("No reply from the unit for %u seconds", unsigned(kReplyTimeoutMs / 1000)));
    CloseDownload();
}

void frmGetAlarmData::tmrTimeout2_Timer() {
    Timer("tmrTimeout2")->SetEnabled(false);
    wskAnswer.Close();
}

// Called for each whole message, so the limit applies to the silence between messages and not to
// the length of the download.
void frmGetAlarmData::RestartTimeout() {
    if (vb::VbTimer* timer = Timer("tmrTimeout")) {
        timer->SetEnabled(false);
        timer->SetEnabled(true);
    }
}

void frmGetAlarmData::wskIO_Connect() {
    if (m_state != 1) {
        return;
    }
    // Moving to state 2 before sending makes this the only place where request 118 goes out.
    m_state = 2;
    Send(118, kConnectionPriority);
}

void frmGetAlarmData::wskIO_DataArrival(int32_t bytesTotal) {
    if (m_state == 12) {
        // What the unit sends on a held connection waits for the control; a unit that sends
        // on and on would fill the memory, so past the cap the connection goes.
        if (bytesTotal > kHeldUnreadCapBytes) {
            Log(Format("The held connection had %d bytes unread; closed", int(bytesTotal)));
            if (m_services.socketEvent) {
                m_services.socketEvent(3, "0");
            }
            CloseDownload();
            return;
        }
        if (m_services.socketEvent) {
            m_services.socketEvent(2, std::to_string(bytesTotal));
        }
        return;
    }
    // Bytes are read from the socket only while downloading. In the held state above they stay
    // unread, and the control is told their number with event 2.
    const std::vector<uint8_t> bytes = wskIO.GetData();
    m_reader.DataArrival(bytes);
}

void frmGetAlarmData::wskIO_Close() {
    if (m_state == 12 && m_services.socketEvent) {
        m_services.socketEvent(3, "0");
    } else if (m_state != 12) {
        Log("The unit closed the connection");
    }
    CloseDownload();
}

// An error on a held connection is passed on as event 9 and the connection is left as it is;
// before that state it is logged and ends the download.
void frmGetAlarmData::wskIO_Error(int number, const std::string& description) {
    if (m_state == 12) {
        if (m_services.socketEvent) {
            m_services.socketEvent(9, description + " (" + std::to_string(number) + ")");
        }
        return;
    }
    Log(Format("Connection error %d: %s", number, description.c_str()));
    CloseDownload();
}

// This is what lets the next tick act again while downloading. On a held connection the sends are
// the control's, so it gets event 1 instead.
void frmGetAlarmData::wskIO_SendComplete() {
    if (m_state == 12) {
        if (m_services.socketEvent) {
            m_services.socketEvent(1, "0");
        }
        return;
    }
    m_sending = false;
}

void frmGetAlarmData::MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                                          const std::vector<uint8_t>& data) {
    // After the end, or once the connection is held, a late message must neither start the reply
    // timer again nor move the state.
    if (m_finished || m_state == 12) {
        return;
    }
    // Only a whole message shows the unit is still there.
    RestartTimeout();
    // A message without a route changes nothing, though it has already restarted the timer.
    for (const ReplyRoute& route : kReplyRoutes) {
        if (route.messageClass == messageClass && route.messageType == messageType) {
            (this->*route.handle)(messageType, data);
            return;
        }
    }
}

void frmGetAlarmData::ConnectionReply(uint8_t, const std::vector<uint8_t>& payload) {
    // Only a first byte of 1 accepts the connection; an empty reply counts as a rejection.
    if (!payload.empty() && payload[0] == 1) {
        m_state = 3;
        return;
    }
    SetStatus(GetResText(TextId::ConnectionRejected));
    // The unit's own time comes with the status reply, which a rejected call does not reach, so
    // the rejection is logged under the local time.
    m_logTime = LocalUnitTimeNow().value_or(0);
    m_logTimeKnown = true;
    Log(GetResText(TextId::CallerRejectedConnection));
    m_state = 11;
}

void frmGetAlarmData::UnitStatusReply(uint8_t, const std::vector<uint8_t>& payload) {
    // The time takes bytes 29 to 32, highest first, so 33 bytes are the least that will do: bytes
    // 0, 0, 1, 0 give 256. From here on the log lines carry the unit's time.
    if (payload.size() < 33) {
        LogAndFinish(Format("unit status: %d bytes, without the unit's time at 29 to 32",
                            int(payload.size())));
        return;
    }
    m_unitStatus = payload;
    m_logTime = kelvadi::be32(payload.data() + 29);
    m_logTimeKnown = true;
    // A reply that ends before its serial number's zero byte or byte 99 holds no whole status:
    // the alarms are stored without the serial number, and the database refuses the status.
    m_unitSerialNumber.clear();
    if (const Result<std::string> serial = FixedNameFromBytes(payload, kSerialNumberAt); serial) {
        m_unitSerialNumber = serial.value();
    } else {
        Log(Format("unit status of %d bytes: serial number at 80 cut short; status not stored",
                   int(payload.size())));
    }
    // The unit actions are asked for first, because their reply decides whether alarms, the
    // history or the end comes next.
    m_state = 13;
}

void frmGetAlarmData::AlarmInfoReply(uint8_t, const std::vector<uint8_t>& payload) {
    ProcessAlarmData(payload);
}

void frmGetAlarmData::ProcessAlarmData(const std::vector<uint8_t>& payload) {
    if (vb::VbTimer* timer = Timer("tmrTimeout")) {
        timer->SetEnabled(true);
    }
    Result<AlarmInfoPlan> plan = ParseAlarmInfo(payload, m_services.imageCounts);
    if (!plan.ok()) {
        LogAndFinish(plan.error().message);
        return;
    }
    if (plan.value().recordsLeftOut > 0) {
        // The total is rebuilt from the limit and the rest: the plan keeps kMostRecords, and those
        // left out come on top.
        Log(Format("Alarm information of %d records: the last %d not fetched",
                   int(AlarmInfoPlan::kMostRecords + plan.value().recordsLeftOut),
                   int(plan.value().recordsLeftOut)));
    }
    if (plan.value().entries.empty()) {
        // With index 0, OnDownloadUnload has no alarm row to update and writes no capture status.
        m_lastAlarmInfoIndex = 0;
        m_state = 11;
        return;
    }
    m_plan = std::move(plan.value());
    m_state = 7;
}

// Takes the next state from the unit's actions. m_alarmPending is kept for HistoryReply, which
// goes on to the alarms when it is set.
void frmGetAlarmData::UnitActionReply(uint8_t, const std::vector<uint8_t>& payload) {
    Result<UnitActionResult> actions = ProcessUnitAction(payload);
    if (!actions.ok()) {
        LogAndFinish(actions.error().message);
        return;
    }
    for (const std::string& line : actions.value().logLines) {
        Log(line);
    }
    if (!actions.value().statusLabel.empty()) {
        SetStatus(actions.value().statusLabel);
    }
    m_alarmPending = actions.value().alarmPending;
    m_historyWanted = actions.value().historyWanted;
    m_state = actions.value().nextState;
    // State 15 with an alarm pending also leads to 5, by way of the history, so both routes are
    // counted here. The check must follow the assignment of m_state, because LogAndFinish replaces
    // it with 11 and so ends a unit that keeps reporting alarms.
    if (m_state == 5 || (m_state == 15 && m_alarmPending)) {
        if (++m_alarmPasses > kMostAlarmPasses) {
            LogAndFinish(Format("The unit reported new alarms %d times in one call; the call ends",
                                kMostAlarmPasses));
        }
    }
}

void frmGetAlarmData::HistoryReply(uint8_t, const std::vector<uint8_t>& payload) {
    const ConnectionHistoryLines history = ProcessConnectionHistory(payload);
    // Lines read before an error are still logged; the error then ends the download.
    for (const std::string& line : history.lines) {
        Log(line);
    }
    if (!history.error.empty()) {
        LogAndFinish(history.error);
        return;
    }
    m_state = m_alarmPending ? 5 : 11;
}

void frmGetAlarmData::ImageReply(uint8_t type, const std::vector<uint8_t>& payload) {
    // State 10 is set for one request and left by the first reply to it, so a second image for the
    // same request ends here and is neither stored nor counted.
    if (m_state != 10) {
        win::ReportWarning("alarm download: an image from " + m_callerAddress +
                           " that was not asked for, dropped");
        return;
    }
    Result<AlarmImageReply> reply = ReadAlarmImage(type, payload);
    if (!reply.ok()) {
        // Skipped, and counted, so that a unit sending nothing readable cannot keep the entry
        // open for ever.
        Log(reply.error().message);
        ++m_imagesReceived;
        if (vb::VbProgressBar* bar = ProgressBar("prgImages")) {
            bar->SetValue(std::min(bar->Max(), bar->Value() + 1));
        }
        m_state = 9;
        return;
    }
    const AlarmImageReply& image = reply.value();
    // For a main alarm, an image that does not belong to the entry's time shows that its images
    // have run out. It is not stored, and the rest of the entry is given up.
    if (m_entry.alarmType == kMainAlarm && !BelongsToMainAlarm(image, m_entry.time)) {
        EndEntry();
        return;
    }
    // Images fetched backward are numbered from the top down: of 5, the first to arrive gets 4 and
    // the last 0. The numbers thus follow the order of recording in both directions.
    const int32_t imageNumber = m_entry.backward
                                    ? int32_t(m_entry.imageCount) - int32_t(m_imagesReceived) - 1
                                    : int32_t(m_imagesReceived);
    if (m_services.database != nullptr) {
        AlarmDataEntry row;
        row.blockNumber = int32_t(image.blockNumber);
        row.fieldNumber = image.fieldNumber;
        row.image = image.image;
        row.imageNumber = imageNumber;
        row.time = image.time;
        row.videoFormat = image.videoFormat;
        row.flags = image.flagsValue;
        row.alarmInfoIndex = m_lastAlarmInfoIndex;
        row.direction = m_entry.backward ? 1 : 0;
        if (auto added = m_services.database->AddAlarmDataToDatabase(row); !added.ok()) {
            ShowAlarmDatabaseFailure("AddAlarmDataToDatabase: ", added.error());
        }
    }
    // An image that could not be stored is counted as well, so a failing database does not make
    // the entry ask for more than imageCount images.
    ++m_imagesReceived;
    if (vb::VbProgressBar* bar = ProgressBar("prgImages")) {
        bar->SetValue(std::min(bar->Max(), bar->Value() + 1));
    }
    m_state = 9;
}

// Without a time from the unit, the first line fixes the local time, and later lines keep that one
// until a status reply replaces it.
void frmGetAlarmData::Log(const std::string& text) {
    if (!m_logTimeKnown) {
        m_logTime = LocalUnitTimeNow().value_or(0);
        m_logTimeKnown = true;
    }
    if (m_services.database != nullptr) {
        // The log's column holds 80 characters; a longer reason is told whole as a warning.
        AddTextToLog(*m_services.database, m_callerAddress, text.substr(0, kLogTextChars),
                     m_logTime);
    }
}

// Does not close the connection itself: state 11 makes the next tick call Finish, which closes or
// holds it as the settings say.
void frmGetAlarmData::LogAndFinish(const std::string& text) {
    win::ReportWarning("alarm download from " + m_callerAddress + ": " + text);
    Log(text);
    m_state = 11;
}

// A loaded window reaches OnDownloadUnload through its onUnload; one that is not loaded has no
// unload to run, so the clean-up is called directly and onFinished still comes.
void frmGetAlarmData::CloseDownload() {
    if (Loaded()) {
        Unload();
    } else {
        OnDownloadUnload();
    }
}

void frmGetAlarmData::OnDownloadUnload() {
    // The clean-up can be reached by more than one path, so the flag is set before anything else
    // and makes the capture status and onFinished happen once.
    if (m_finished) {
        return;
    }
    m_finished = true;
    if (vb::VbTimer* timer = Timer("tmrUpdate")) {
        timer->SetEnabled(false);
    }
    if (vb::VbTimer* timer = Timer("tmrTimeout")) {
        timer->SetEnabled(false);
    }
    if (vb::VbTimer* timer = Timer("tmrTimeout2")) {
        timer->SetEnabled(false);
    }
    if (m_lastAlarmInfoIndex > 0 && m_services.database != nullptr) {
        // The socket's state must be read before Close below changes it. The operator's closing is
        // stored as -2 whatever the socket says, a state of 0 as -1, and any other state as it is.
        int32_t status = int32_t(wskIO.State());
        if (m_operatorClosed) {
            status = -2;
        } else if (status == 0) {
            status = -1;
        }
        if (auto updated = m_services.database->UpdateCaptureStatus(m_lastAlarmInfoIndex, status);
            !updated.ok()) {
            ShowAlarmDatabaseFailure("UpdateCaptureStatus: ", updated.error());
        }
    }
    wskIO.Close();
    wskAnswer.Close();
    m_state = 0;
    // This can run from inside tmrUpdate_Timer, which still writes m_busy afterwards, so the
    // callback must not destroy this object on the spot.
    if (onFinished) {
        onFinished();
    }
}

} // namespace mor::readerctl
