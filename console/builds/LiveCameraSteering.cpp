/*
 * Connects the video window's mouse input to the camera and the map. Drags reach one
 * LiveDomeSteering, which is given CurrentLiveDome to find its target and a callback that queues
 * serial commands. Both returned callables keep a plain pointer to the application, so it must
 * outlive them.
 */
#include "console/builds/LiveCameraSteering.h"

#include "console/app/CMor3App.h"
#include "console/devices/SendQueue.h"
#include "console/dialogs/sites/CameraNumbers.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/LiveDomeSteering.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPTZCmraSite.h"

#include <memory>

namespace {

LiveDome CurrentLiveDome() {
    const CLocatorDoc* doc = GetLocatorDoc();
    const CBaseCameraSite* camera = doc ? doc->m_pLiveCamera : nullptr;
    // The tag check comes before m_Word1 and m_Word2 are read; anything but a PTZ site yields an
    // empty LiveDome.
    if (!camera || camera->m_Byte != CPTZCmraSite::kTypeTag) {
        return {};
    }
    return {camera->m_Word1 == kHelixIconCode ? DragSteering::Dome::Helix
                                              : DragSteering::Dome::Plain,
            camera->m_Word2};
}

} // namespace

std::function<DragSteering*()> LiveCameraSteering(CMor3App& app) {
    CMor3App* owner = &app;
    // std::function needs a copyable callable, so the shared pointer lets copies share one
    // steering state.
    auto steering = std::make_shared<LiveDomeSteering>(
        CurrentLiveDome, [owner](const mor::devices::SerialCommand& command) {
            owner->LinkSendQueue().QueueSerialCommand(command);
        });
    return [steering]() -> DragSteering* { return steering.get(); };
}

std::function<bool(UINT message, UINT flags, CPoint screen)> ProgrammingDoubleClick(CMor3App& app) {
    CMor3App* owner = &app;
    return [owner](UINT message, UINT flags, CPoint screen) {
        CLocatorView* view = owner->InProgrammingMode() != 0 ? owner->MapView() : nullptr;
        if (!view || !view->m_hWnd) {
            return false;
        }
        CRect client;
        view->GetClientRect(&client);
        // With the client origin at screen (100, 50), a click at (130, 70) becomes (30, 20).
        CPoint point = screen;
        view->ScreenToClient(&point);
        if (!client.PtInRect(point)) {
            return false;
        }
        view->SendMessage(message, flags, MAKELPARAM(point.x, point.y));
        return true;
    };
}
