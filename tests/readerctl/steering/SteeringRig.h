#pragma once
// Dome steering as it runs in a control, without the facade: the steering with its marks and
// its pump timer (ticked by hand), the dome console it makes, the real engine's request phase
// on a connected unit, and a unit link that sends what the console hands it, as bytes.

#include "afx/AfxTestSupport.h"
#include "readerctl/FakeControlContext.h"

#include "platform/vb/VbForm.h"
#include "platform/vb/VbMenu.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbTimer.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/UnitRequests.h"
#include "readerctl/display/ScreenLayout.h"
#include "readerctl/playback/Playback.h"
#include "readerctl/steering/PtzSteering.h"
#include "readerctl/steering/frmPanTiltZoom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace mor::readerctl::test {

// One dome request as the unit would receive it: its code and its bytes.
struct DomeSent {
    int16_t code = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const DomeSent&) const = default;
};

inline void PrintTo(const DomeSent& sent, std::ostream* os) {
    *os << sent.code << ":";
    for (uint8_t b : sent.bytes) {
        char two[4];
        std::snprintf(two, sizeof two, " %02X", b);
        *os << two;
    }
}

// The unit link's part in dome requests: building 142 or 190 takes the next message of the
// console; the reply comes at once.
class DomeRequests : public FakeUnitRequests {
public:
    explicit DomeRequests(UnitLinkService& link) : m_link(link) {}
    void SendUnitCommand(int16_t code, int32_t, int32_t) override {
        if (code == 142) {
            sent.push_back({code, m_link.Dome().TakeDomeCommand()});
        } else if (code == 190) {
            sent.push_back({code, m_link.Dome().TakeMouseTrackCommand()});
        } else {
            sent.push_back({code, {}});
        }
    }
    std::vector<DomeSent> sent;

private:
    UnitLinkService& m_link;
};

// The link options are the unit link's to write; the rig writes them as it would.
struct LinkWriter : FakeUnitLinkService {
    static void Set(bool linkUp, bool liveMode, uint8_t role) {
        Options().linkUp = linkUp;
        Options().liveMode = liveMode;
        Options().connectionRole = role;
    }
};

class SteeringContext : public FakeControlContext {
public:
    vb::VbTimer* Timer(std::string_view name) override {
        return name == "tmrPTZ" ? &tmrPTZ : nullptr;
    }
    DisplayService& Display() override { return screen; }
    ScreenLayout screen{*this};
    vb::VbForm form{"SteeringRig"};
    vb::VbTimer tmrPTZ{form, 250};
};

class SteeringRig : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLibraryStateForTests();
        ResetCameraTable();
        control.screen.InitArrays();
        Tables().SelectedCamera = -1;
        afx::test::EnsureQtApp();
        auto made = std::make_unique<DomeRequests>(control.unitLink);
        requests = made.get();
        control.unitLink.SetRequests(std::move(made));
        line1 = &control.picture1.AddLine({.borderWidth = 5, .visible = false});
        shape1 = &control.picture1.AddShape({.width = 30,
                                             .height = 30,
                                             .shape = 1,
                                             .borderColor = 0x000000FF,
                                             .borderWidth = 4,
                                             .filled = true,
                                             .visible = false});
        lblSpeed = &control.picture1.AddLabel(
            {.width = 16, .height = 15, .caption = "", .bold = true, .visible = false});
        shape2 = &control.picture1.AddShape({.borderColor = 0x0000FFFF, .visible = false});
        steering.reset();
        control.unitLink.SetDomeConsole(nullptr);
        steering =
            std::make_unique<PtzSteering>(control, SteeringMarks{line1, shape1, lblSpeed, shape2});
        steering->PanTiltZoom();
        SourceState source;
        source.kind = SourceKind::Unit;
        source.open = true;
        source.unitKind = 'P';
        source.isPal = true;
        control.SetSource(source);
    }
    void TearDown() override {
        steering.reset();
        ResetLibraryStateForTests();
    }

    // Live mode of a connection of role 0, the pump started by the reset as entering live
    // mode starts it.
    void GoLive() {
        LinkWriter::Set(true, true, 0);
        steering->ResetPtzSteering();
    }

    frmPanTiltZoom& Console() { return steering->PanTiltZoom(); }

    // One pass of the pump when it runs, then engine ticks until nothing of the dome waits;
    // what went out.
    std::vector<DomeSent> Pass() {
        const size_t before = requests->sent.size();
        control.tmrPTZ.Tick();
        SendWaiting();
        return {requests->sent.begin() + std::ptrdiff_t(before), requests->sent.end()};
    }
    void SendWaiting() {
        for (int i = 0; i < 40 && (requests->IsSet(RequestFlag::Ptz142) ||
                                   requests->IsSet(RequestFlag::PtzTrack190));
             ++i) {
            engine.EngineTick();
        }
    }

    SteeringContext control;
    DomeRequests* requests = nullptr;
    vb::VbLine* line1 = nullptr;
    vb::VbShape* shape1 = nullptr;
    vb::VbLabel* lblSpeed = nullptr;
    vb::VbShape* shape2 = nullptr;
    std::unique_ptr<PtzSteering> steering;
    Playback engine{control};
};

inline DomeSent Short(uint8_t command, uint8_t parameter) {
    return {142, {command, parameter, uint8_t(command ^ parameter)}};
}
inline DomeSent Track(uint8_t command, uint8_t x = 0, uint8_t y = 0, uint8_t width = 0) {
    return {190, {command, x, y, width}};
}

} // namespace mor::readerctl::test
