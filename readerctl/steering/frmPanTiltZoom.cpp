/*
 * Queues dome messages until the unit link asks for them. Short messages for motors and presets
 * and track messages for the mouse have a queue each; offering one raises the matching request
 * flag, and the Take methods hand out one message at a time, raising the flag again while more
 * wait. Taking a message also restarts the steering pump, which stopped itself when it sent.
 * Starts may be dropped when newer commands replace them or room runs out. A changed connection
 * empties both queues.
 */
#include "readerctl/steering/frmPanTiltZoom.h"

#include "platform/vb/VbTimer.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/UnitRequests.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace mor::readerctl {

namespace {

constexpr uint8_t kStartCommands = 0x30;
constexpr uint8_t kStopCommands = 0x40;
constexpr uint8_t kFullScreenCamera = 0x00;

// The high half of the byte tells the group and the low half the motor. The preset commands 0x50
// and 0x51 are neither start nor stop, so the replacement rule in OfferShort leaves them waiting.
bool IsStart(uint8_t command) {
    return (command & 0xF0) == kStartCommands;
}
bool IsStop(uint8_t command) {
    return (command & 0xF0) == kStopCommands;
}
uint8_t Motor(uint8_t command) {
    return command & 0x0F;
}

template <class Message>
std::string Hex(const Message& message) {
    std::string text;
    for (uint8_t b : message) {
        // Two digits, a space and the terminating zero fill the four characters exactly.
        char two[4];
        std::snprintf(two, sizeof two, "%02X ", b);
        text += two;
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

} // namespace

frmPanTiltZoom::frmPanTiltZoom(ControlContext& control) : m_control(control) {}

void frmPanTiltZoom::OnScreen_Send_PTZ_Hook(uint8_t command, uint8_t parameter) {
    m_work[0] = command;
    m_work[1] = parameter;
    Send_PTZ_Message();
}

void frmPanTiltZoom::OnScreen_Send_PTZ_MT_Hook(uint8_t command, uint8_t x, uint8_t y,
                                               uint8_t width) {
    m_work = {command, x, y, width};
    Send_PTZ_MouseTrack_Message();
}

Result<void> frmPanTiltZoom::Remote_Send_PTZ_Hook(std::span<const uint8_t> values) {
    // Three values are required although only two are used: Send_PTZ_Message works out the third
    // byte anew.
    if (values.size() < 3) {
        return MakeError("a dome command of " + std::to_string(values.size()) +
                         " values; it takes 3");
    }
    m_work[0] = values[0];
    m_work[1] = values[1];
    Send_PTZ_Message();
    return Ok();
}

void frmPanTiltZoom::RemoteSendPtz(std::span<const uint8_t> data) {
    if (Result<void> sent = Remote_Send_PTZ_Hook(data); !sent) {
        win::ReportWarning("dome console: " + sent.error().message);
    }
}

void frmPanTiltZoom::SetFullScreenCamera(uint8_t camera) {
    OnScreen_Send_PTZ_Hook(kFullScreenCamera, camera);
}

void frmPanTiltZoom::Send_PTZ_Message() {
    // The third byte is a checksum, the exclusive or of the first two: 0x35 and 0x09 give 0x3C.
    m_work[2] = uint8_t(m_work[0] ^ m_work[1]);
    OfferShort({m_work[0], m_work[1], m_work[2]});
}

void frmPanTiltZoom::Send_PTZ_MouseTrack_Message() {
    OfferTrack(m_work);
}

void frmPanTiltZoom::OfferShort(const ShortMessage& message) {
    const uint8_t command = message[0];
    if (IsStop(command) || IsStart(command)) {
        // The motion the stop or the newer start replaces is not started any more.
        std::erase_if(m_short, [&](const ShortMessage& waiting) {
            return IsStart(waiting[0]) && Motor(waiting[0]) == Motor(command);
        });
    }
    // An equal message still waiting has already raised the request flag, so nothing more is
    // needed. A repeated start does not get here as a duplicate: the step above removed it, and it
    // joins again at the end.
    if (std::find(m_short.begin(), m_short.end(), message) != m_short.end()) {
        return;
    }
    // Starts give way first, because a lost start only leaves the dome still, while a lost stop
    // would leave a motor running. Only when no start is waiting and the new message is none
    // either does the oldest message go.
    if (m_short.size() >= kQueueLength) {
        auto oldestStart = std::find_if(m_short.begin(), m_short.end(),
                                        [](const ShortMessage& m) { return IsStart(m[0]); });
        if (oldestStart != m_short.end()) {
            win::ReportWarning("dome console: queue full, the start " + Hex(*oldestStart) +
                               " is dropped");
            m_short.erase(oldestStart);
        } else if (IsStart(command)) {
            win::ReportWarning("dome console: queue full, the start " + Hex(message) +
                               " is dropped");
            return;
        } else {
            win::ReportWarning("dome console: queue full, the oldest message " +
                               Hex(m_short.front()) + " is dropped");
            m_short.pop_front();
        }
    }
    m_short.push_back(message);
    m_control.UnitLink().Requests().Set(RequestFlag::Ptz142);
}

void frmPanTiltZoom::OfferTrack(const TrackMessage& message) {
    if (std::find(m_track.begin(), m_track.end(), message) != m_track.end()) {
        return;
    }
    if (m_track.size() >= kQueueLength) {
        // Track messages have no start and stop pairs to protect, so the oldest simply makes room.
        win::ReportWarning("dome console: queue full, the track message " + Hex(m_track.front()) +
                           " is dropped");
        m_track.pop_front();
    }
    m_track.push_back(message);
    m_control.UnitLink().Requests().Set(RequestFlag::PtzTrack190);
}

// An empty queue gives an empty result and leaves the pump as it is.
std::vector<uint8_t> frmPanTiltZoom::TakeDomeCommand() {
    if (m_short.empty()) {
        return {};
    }
    const ShortMessage message = m_short.front();
    m_short.pop_front();
    if (!m_short.empty()) {
        // Each request carries one message, so the flag has to be raised again for the rest, or
        // they would wait until another message is offered.
        m_control.UnitLink().Requests().Set(RequestFlag::Ptz142);
    }
    RequestBuilt();
    return {message.begin(), message.end()};
}

std::vector<uint8_t> frmPanTiltZoom::TakeMouseTrackCommand() {
    if (m_track.empty()) {
        return {};
    }
    const TrackMessage message = m_track.front();
    m_track.pop_front();
    if (!m_track.empty()) {
        m_control.UnitLink().Requests().Set(RequestFlag::PtzTrack190);
    }
    RequestBuilt();
    return {message.begin(), message.end()};
}

// The counterpart of StopPump in the steering: without it the pump would stay off after its first
// message.
void frmPanTiltZoom::RequestBuilt() {
    if (vb::VbTimer* pump = m_control.Timer("tmrPTZ")) {
        pump->SetEnabled(true);
    }
}

void frmPanTiltZoom::ConnectionChanged() {
    if (!m_short.empty() || !m_track.empty()) {
        win::ReportWarning("dome console: " + std::to_string(m_short.size() + m_track.size()) +
                           " dome messages of the last connection are dropped");
    }
    // The flags are cleared along with the queues, so that no request is left standing for
    // messages that are gone.
    m_short.clear();
    m_track.clear();
    UnitRequests& requests = m_control.UnitLink().Requests();
    requests.Clear(RequestFlag::Ptz142);
    requests.Clear(RequestFlag::PtzTrack190);
}

} // namespace mor::readerctl
