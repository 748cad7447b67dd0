/*
 * Turns numbered requests into packets for the unit and sends them over the link's socket.
 * SendUnitCommand has BuildRequest look up the request's form and gather its values, then sends
 * the packet or reports the refusal, and starts whatever timer or wait box goes with that request.
 * Image requests take a shorter path through SendPreparedRequest, which frames its own small
 * payload. Menu blocks go in stages: SendDataBlk checks and stores one and raises a flag, request
 * 139 carries it, and a one-shot timer then tells the container that it may stage the next.
 */
#include "readerctl/unitlink/UnitLink.h"

#include "platform/vb/VbTimer.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/MotionSearch.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTypeCodes.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/UnitPacketReader.h"
#include "readerctl/unitlink/UnitRequestTable.h"

#include <algorithm>
#include <array>

namespace mor::readerctl {

namespace {

constexpr int32_t kImageRequestTimeoutMs = 10000;
// Sent in the camera byte when the display is not in single view, or when PlayCamera does not
// convert to a number.
constexpr uint8_t kAllCameras = 100;
constexpr int32_t kDefaultMenuBlockIntervalMs = 100;
constexpr size_t kMenuBlockBytes = 17;

// These kinds get a third payload byte in SendPreparedRequest; the others get the two-byte form.
bool TakesLongImageRequest(uint8_t kind) {
    return kind == '0' || kind == kMobileUnitKind || IsSeveralDiskUnit(kind);
}

} // namespace

// Failure is an empty packet with the reason in the refusal text, which SendUnitCommand tests for.
// Call it only when the packet will really be sent: for 142 and 190 it takes the dome message off
// its queue, so a packet built and thrown away loses that message.
BuiltRequest UnitLink::BuildRequest(int16_t code, int32_t p1, int32_t p2) {
    const UnitRequestForm* form = FindRequestForm(code, UnitKind());
    if (form == nullptr) {
        return {{}, "unit request " + std::to_string(code) + ": no such request"};
    }
    const BandwidthSettings& bandwidth = m_control.Settings().Bandwidth;
    const UnitRequests& requests = Requests();
    RequestValues values;
    values.selectedDisk = CurrentLink().selectedDisk;
    values.passwordDigest = m_linkPasswordDigest;
    values.menuBlockUpload = std::span(MenuBlockUpload).first(kMenuBlockBytes);
    values.menuBlockNumber = m_stored.menuBlockNumber;
    values.keyCode = m_stored.keyCode;
    values.textCamera = m_stored.textCamera;
    values.textEvent = m_stored.textEvent;
    values.text = m_stored.text;
    values.unitDate = m_linkFlags.unitDate;
    values.unitOption = m_stored.unitOption;
    values.audioBytesMin = requests.RawAudioBytesMin;
    values.audioBytesMax = requests.RawAudioBytesMax;
    values.chunkDelay = bandwidth.BandwidthChunkDelay;
    values.chunkSize = bandwidth.BandwidthChunkSize;
    if (code == 126 || code == 149) {
        values.search = Tables().Search; // the searches alone read it
    }
    // Request 149: the grids and the camera the activity-grid editor left (camera bit 1 when
    // none), the grids in camera order.
    std::array<uint8_t, kActivityGridBytes> activityGrid{};
    // The copy below puts camera n's grid at n * kMotionGridBytes, so the array must be exactly as
    // long as the grids of kMotionGridCameras cameras.
    static_assert(kActivityGridBytes == size_t(kMotionGridCameras) * kMotionGridBytes);
    if (code == 149) {
        const MotionSearch& motion = MotionSearchTables();
        values.searchCameraBit =
            motion.MotionSearchCameraMask != 0 ? motion.MotionSearchCameraMask : 1;
        for (size_t camera = 0; camera < motion.MotionSearchGrids.size(); ++camera) {
            std::copy(motion.MotionSearchGrids[camera].begin(),
                      motion.MotionSearchGrids[camera].end(),
                      activityGrid.begin() + std::ptrdiff_t(camera * kMotionGridBytes));
        }
    }
    values.activityGrid = activityGrid;
    if (code == 106) {
        const CameraMaskPair masks =
            ScreenCameraMasks(m_control.Display().Layout(), UnitKind(),
                              m_control.Settings().Bandwidth.ShowRq9Menus, CurrentLink());
        values.cameraMask16 = masks.mask16;
        values.cameraMask32 = masks.mask32;
    }
    // The dome message leaves the console's queue only for the request that carries it.
    std::vector<uint8_t> domeMessage;
    if (code == 142) {
        domeMessage = Dome().TakeDomeCommand();
    } else if (code == 190) {
        domeMessage = Dome().TakeMouseTrackCommand();
    }
    values.domeMessage = domeMessage;
    return BuildRequestPacket(*form, p1, p2, values);
}

// Writes the same text to the log and to the container, so the user sees why nothing happened.
void UnitLink::RefuseRequest(const std::string& why) {
    const std::string text = why + ": not sent";
    win::ReportWarning(text);
    m_control.Raise().DisplayMessage(text);
}

void UnitLink::ShowWaitBox() {
    m_control.Wait().Show(GetResText(TextId::ProcessingRequest), WaitBoxMode::Modal);
}

void UnitLink::StartMenuBlockTimer() {
    // An interval outside 20 to 1000 ms is replaced by the default, not moved to the nearest
    // limit: 10 gives 100, not 20, while 20 and 1000 are kept.
    if (vb::VbTimer* upload = Timer("tmrMenuBlockUpload")) {
        const int32_t interval = m_control.Settings().Bandwidth.MenuBlockTimerInterval;
        upload->SetInterval(
            uint32_t(interval >= 20 && interval <= 1000 ? interval : kDefaultMenuBlockIntervalMs));
        upload->SetEnabled(true);
    }
}

// Returns 0 on every path, so the result does not tell a sent request from a refused one. With the
// link down it leaves before building, which keeps a waiting dome message in its queue.
int32_t UnitLink::SendUnitCommand(int16_t code, int32_t p1, int32_t p2) {
    if (!LinkUp() || !m_socketsDLL) {
        return 0;
    }
    const BuiltRequest built = BuildRequest(code, p1, p2);
    if (built.packet.empty()) {
        // Nothing goes out, so nothing will answer: the request ends now, not at its time-out.
        RefuseRequest(built.refusal);
        m_requestPending = false;
        if (vb::VbTimer* timeout = Timer("tmrTimeout")) {
            timeout->SetEnabled(false);
        }
        return 0;
    }
    if (IsDiskOperation(code)) {
        // Armed before the send, whose wait lets a quick reply in; what came before is kept.
        m_diskOperationAwaited = code;
        ArmRequestTimeout(DiskOperationWaitMs(), InputOnArm::Keep);
    }
    m_socketsDLL->SendByteArray(built.packet);
    switch (code) {
    case 142:
    case 190:
        // The dome message repeats until the steering stops it.
        if (vb::VbTimer* ptz = Timer("tmrPTZ")) {
            ptz->SetEnabled(true);
        }
        break;
    case 139:
        StartMenuBlockTimer();
        break;
    default:
        // A disk operation's box, unless the unit answered while the request went out.
        if (IsDiskOperation(code) && m_diskOperationAwaited == code) {
            ShowWaitBox();
        }
        break;
    }
    return 0;
}

void UnitLink::SendPreparedRequest(bool forward) {
    if (m_requestPending) {
        return;
    }
    // From here a second call is turned away by the test above for as long as m_requestPending is
    // set.
    ArmRequestTimeout(kImageRequestTimeoutMs);
    if (!LinkUp() || !m_socketsDLL) {
        return;
    }
    const uint8_t kind = UnitKind();
    const bool longForm = TakesLongImageRequest(kind);
    const auto playCamera = m_control.StoredProperty("PlayCamera").ToLong();
    const bool single = m_control.Display().Layout().SingleView == 1;
    std::vector<uint8_t> payload{
        single && playCamera ? uint8_t(playCamera.value()) : kAllCameras,
        CurrentPlay().fastPlay,
    };
    if (longForm) {
        payload.push_back(kind == kMobileUnitKind && Requests().LongTimeoutUnit ? 7 : 15);
    }
    // Type 0 asks forward and type 1 backward. For camera 3 in single view on a unit of kind '0',
    // forward, the payload is 3, the fastPlay byte and 15, so the packet is FF FF 01 00, the
    // length 00 00 00 03, then those three bytes.
    m_socketsDLL->SendByteArray(FrameUnitPacket(1, uint8_t(forward ? 0 : 1), payload));
}

void UnitLink::SendDataBlk(int16_t cmdtype, const std::vector<int32_t>& bvar) {
    if (cmdtype != 0 || !LinkUp()) {
        return; // 1 is the activity-grid editor's, which is not part of the control yet
    }
    // A block that is not sent is still handled for the container, which waits for
    // GenericCommand 29 before it stages the next one.
    if (bvar.size() < kMenuBlockBytes) {
        RefuseRequest("unit link: a menu block of " + std::to_string(bvar.size()) +
                      " values, not 17");
        StartMenuBlockTimer();
        return;
    }
    if (bvar[0] == 60 && m_control.Settings().Bandwidth.SendMenuBlockNumber60 == 0 &&
        UseDialUp == "1") {
        // Block 60 never goes over a dial-up line.
        StartMenuBlockTimer();
        return;
    }
    // The whole block is checked before a byte is stored, so a bad value at index 16 leaves the
    // block staged earlier untouched. Values past the 17th are ignored.
    for (size_t i = 0; i < kMenuBlockBytes; ++i) {
        if (bvar[i] < 0 || bvar[i] > 255) {
            RefuseRequest("unit link: menu block value " + std::to_string(i) + " = " +
                          std::to_string(bvar[i]) + " out of 0-255");
            StartMenuBlockTimer();
            return;
        }
    }
    for (size_t i = 0; i < kMenuBlockBytes; ++i) {
        MenuBlockUpload[i] = uint8_t(bvar[i]);
    }
    // Nothing is sent here. The flag marks the block as ready, and SendUnitCommand starts the menu
    // block timer when 139 goes out.
    Requests().Set(RequestFlag::MenuBlockUpload139);
}

void UnitLink::tmrMenuBlockUpload_Timer() {
    if (vb::VbTimer* upload = Timer("tmrMenuBlockUpload")) {
        // Stopped before the event is raised, since the container may stage its next block from
        // inside the handler; a refused block restarts this timer, and stopping it afterwards
        // would undo that.
        upload->SetEnabled(false);
    }
    m_control.Raise().GenericCommand(ContainerCommand::MenuBlockSent);
}

} // namespace mor::readerctl
