// The capture window's drags steer the document's live camera: a dome gets its commands at
// its own address in the application's send queue; a fixed camera or no live camera gets
// nothing, and the steering follows the live camera from one drag to the next.

#include "AppTestSupport.h"

#include "console/builds/LiveCameraSteering.h"
#include "console/devices/SendQueue.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "platform/base/Format.h"

#include <gtest/gtest.h>

namespace mor::app::test {
namespace {

class LiveCameraSteeringApp : public AppTest {
protected:
    template <class Site>
    Site* FirstCamera() {
        for (const auto& [key, object] : app->SiteDocument()->m_Cameras) {
            if (auto* site = dynamic_cast<Site*>(object)) {
                return site;
            }
        }
        return nullptr;
    }
    // What the queue holds, taken out.
    std::vector<std::string> Queued() {
        std::vector<std::string> taken;
        std::string command;
        while (app->LinkSendQueue().TakeNextQueuedCommand(command)) {
            taken.push_back(command);
        }
        return taken;
    }
};

TEST_F(LiveCameraSteeringApp, DomesAreSteeredAtTheirAddressOthersGetNothing) {
    StartAsOperatorWithoutPort();
    CLocatorDoc& doc = *app->SiteDocument();
    CPTZCmraSite* dome = FirstCamera<CPTZCmraSite>();
    CFixedCmraSite* fixed = FirstCamera<CFixedCmraSite>();
    ASSERT_NE(dome, nullptr);
    ASSERT_NE(fixed, nullptr);
    const std::string at = mor::Format("%03u", unsigned(dome->m_Word2));
    const uint16_t icon = dome->m_Word1;
    struct Case {
        const char* name;
        CBaseCameraSite* live;
        uint16_t icon;
        DragSteering::Dome kind;
        std::vector<std::string> queued;
    };
    const Case cases[] = {
        {"a plain dome: one start, one stop",
         dome,
         static_cast<uint16_t>(icon == CPTZCmraSite::kHelixDomeIcon ? 0 : icon),
         DragSteering::Dome::Plain,
         {at + "R00~", at + "r00~"}},
        {"a HelixDome: a start, a speed by the distance, a stop",
         dome,
         CPTZCmraSite::kHelixDomeIcon,
         DragSteering::Dome::Helix,
         {at + "R00~", at + "R20~", at + "r00~"}},
        {"a fixed camera", fixed, fixed->m_Word1, DragSteering::Dome::None, {}},
        {"no live camera", nullptr, 0, DragSteering::Dome::None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Queued();
        if (c.live == dome) {
            dome->m_Word1 = c.icon;
        }
        doc.m_pLiveCamera = c.live;
        const auto steer = LiveCameraSteering(*app);
        DragSteering* steering = steer();
        ASSERT_NE(steering, nullptr);
        EXPECT_EQ(steering->Kind(), c.kind);
        steering->Press(DragSteering::Button::Pan, CPoint(160, 120), 6);
        steering->Move(DragSteering::Button::Pan, CPoint(260, 120), true);
        steering->Move(DragSteering::Button::Pan, CPoint(300, 120), true);
        steering->Release();
        EXPECT_EQ(Queued(), c.queued);
    }
    dome->m_Word1 = icon;

    // One steering for the window's life: it takes the live camera of each new drag.
    auto steering = LiveCameraSteering(*app);
    doc.m_pLiveCamera = dome;
    steering()->Press(DragSteering::Button::Zoom, CPoint(160, 120), 6);
    steering()->Move(DragSteering::Button::Zoom, CPoint(160, 100), true);
    steering()->Release();
    EXPECT_EQ(Queued(), (std::vector<std::string>{at + "I00~", at + "i00~"}));
    doc.m_pLiveCamera = fixed;
    steering()->Press(DragSteering::Button::Zoom, CPoint(160, 120), 6);
    steering()->Move(DragSteering::Button::Zoom, CPoint(160, 100), true);
    steering()->Release();
    EXPECT_TRUE(Queued().empty());
    doc.m_pLiveCamera = nullptr;
    Stop();
}

} // namespace
} // namespace mor::app::test
