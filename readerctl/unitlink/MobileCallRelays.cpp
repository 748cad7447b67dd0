/*
 * Turns events from a mobile-unit call, the call listener and the playing unit database into
 * actions on the control and its unit link. Packets go to the link's reply handlers, while titles,
 * layout and positions go to the display or the container. The only state kept is the call
 * handler, made at the first accepted call and used again for later ones.
 */
#include "readerctl/unitlink/MobileCallRelays.h"

#include "platform/vb/VbPictureBox.h"
#include "platform/win/Warning.h"
#include "readerctl/core/BlockTables.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/unitlink/UnitLink.h"

#include <cmath>

namespace mor::readerctl {

MobileCallRelays::MobileCallRelays(ControlContext& control, UnitLink& link)
    : m_control(control), m_link(link) {}

void MobileCallRelays::StopPlay() {
    m_link.Neighbours().StopPlaying();
    m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
}

void MobileCallRelays::ClearScreen() {
    m_control.Picture1().Cls();
    m_control.Display().ShowLayout(m_control.Display().Layout().ScreenMode);
}

void MobileCallRelays::MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                                           const std::vector<uint8_t>& data) {
    UnitReplyHandlers& handlers = m_link.ReplyHandlers();
    // A class and type pair not tested here is ignored. The results of the image handlers are
    // dropped, as no request of this link waits on them here.
    if (messageClass == 100 && messageType == 1) {
        SetCameraTitles(data, m_control.CameraTitles());
        m_control.Display().DrawCameraNumber(m_control.Display().Layout().ScreenMode);
    } else if (messageClass == 101 && messageType == 100) {
        (void)handlers.HandleImagePacket(data);
    } else if (messageClass == 101 && messageType == 102) {
        handlers.RefreshTimeOverlay();
        (void)handlers.HandleImageWithAudio(data, 2);
    }
}

void MobileCallRelays::CallReceived(int32_t requestId) {
    // With this setting off a call is ignored without a warning, and no call handler is made for
    // it.
    if (!m_control.Settings().Bandwidth.ShowRq9Menus) {
        return;
    }
    if (!m_callHandler) {
        if (!m_makeCallHandler) {
            win::ReportWarning("mobile unit call " + std::to_string(requestId) +
                               ": no call handler to take it");
            return;
        }
        m_callHandler = m_makeCallHandler();
    }
    m_callHandler->ShowCallerList();
    const Result<void> taken = m_callHandler->HandleIncomingCall(requestId, m_link.SocketsDLL());
    if (!taken) {
        win::ReportWarning("mobile unit call " + std::to_string(requestId) + ": " +
                           taken.error().message);
    }
}

// Under the default rounding mode 2.5 is reported as 2 and 3.5 as 4.
void MobileCallRelays::PositionAsPercentage(float value) {
    // To the nearest whole number, a half to the even neighbour.
    m_control.Raise().New2MBBlockLoaded(int32_t(std::nearbyint(value)), 0, 0);
}

void MobileCallRelays::PositionFilePlay() {
    UnitReplyHandlers& handlers = m_link.ReplyHandlers();
    // While play runs the step is left out, so a picked hit moves the picture only when play is
    // stopped.
    if (!handlers.Playing()) {
        handlers.StepOneField(true);
    }
}

} // namespace mor::readerctl
