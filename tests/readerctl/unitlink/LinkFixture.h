#pragma once
// The unit link on a fake control against tools/recorder-unit as a process, with the control's
// timers on virtual time: the fixture of the link's tests.

#include "afx/AfxTestSupport.h"
#include "readerctl/FakeControlContext.h"
#include "readerctl/unitlink/RecorderPeer.h"

#include "platform/vb/VbForm.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "readerctl/unitlink/UnitLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace linkfixture {

using namespace mor::readerctl;
using recorderpeer::RecorderPeer;
namespace row = mor::readerctl::test::row;

// A control with the link's timers on a window of its own, and a wait box that says what it
// shows.
class LinkContext : public mor::readerctl::test::FakeControlContext {
public:
    struct ShownWaitBox : WaitBox {
        void Show(const std::string& text) override { shown = text; }
        void Unload() override { shown.clear(); }
        std::string shown;
    };
    WaitBox& Wait() override { return box; }
    ShownWaitBox box;
    mor::vb::VbTimer* Timer(std::string_view name) override {
        if (name == "tmrTimeout") {
            return &tmrTimeout;
        }
        if (name == "tmrMenuBlockUpload") {
            return &tmrMenuBlockUpload;
        }
        if (name == "tmrUpdate") {
            return &tmrUpdate;
        }
        if (name == "tmrPTZ") {
            return &tmrPTZ;
        }
        return nullptr;
    }
    mor::vb::VbForm host{"control"};
    mor::vb::VbTimer tmrTimeout{host, 10000};
    mor::vb::VbTimer tmrMenuBlockUpload{host, 100};
    mor::vb::VbTimer tmrUpdate{host, 5};
    mor::vb::VbTimer tmrPTZ{host, 250};
};

struct RecordingNeighbours : UnitLinkNeighbours {
    std::vector<std::string> replies;
    int playStops = 0;
    void HandleUnitMessage(uint8_t messageClass, uint8_t messageType,
                           const std::vector<uint8_t>& data) override {
        replies.push_back(std::to_string(messageClass) + "/" + std::to_string(messageType) + " " +
                          std::to_string(data.size()));
    }
    void StopPlaying() override { ++playStops; }
    // Live and playback modes.
    bool steeringReady = false;
    std::vector<std::string> modeSteps;
    bool PtzSteeringReady() override { return steeringReady; }
    void ResetPtzSteering() override { modeSteps.push_back("reset steering"); }
    void SetDomeFullScreenCamera(uint8_t camera) override {
        modeSteps.push_back("dome camera " + std::to_string(camera));
    }
    void StartPlayForward() override { modeSteps.push_back("play forward"); }
};

class UnitLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        mor::vb::VbWinsock::SetListenAddress(m_address);
        context.host.Load();
        link = std::make_unique<UnitLink>(context);
        link->SetNeighbours(&neighbours);
        link->LinkDescription = "Unit";
        context.tmrTimeout.onTimer = [this] { link->tmrTimeout_Timer(); };
        context.tmrMenuBlockUpload.onTimer = [this] { link->tmrMenuBlockUpload_Timer(); };
    }
    void TearDown() override {
        scheduler.beforeTimeMoves = nullptr;
        link.reset();
        peer.reset();
        context.host.Unload();
        mor::vb::VbWinsock::SetListenAddress("");
    }

    void StartUnit(std::vector<std::string> options) {
        peer = std::make_unique<RecorderPeer>(m_address, std::move(options));
        scheduler.beforeTimeMoves = [this](uint64_t ms) { peer->MoveTime(ms); };
    }
    int16_t ConnectToUnit() {
        std::string host = m_address;
        return link->Connect(host, peer->Port());
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const row::DisplayMessage& m : context.events.Of<row::DisplayMessage>()) {
            texts.push_back(m.message);
        }
        return texts;
    }
    std::vector<int16_t> Commands() const {
        std::vector<int16_t> numbers;
        for (const row::GenericCommand& c : context.events.Of<row::GenericCommand>()) {
            numbers.push_back(c.command);
        }
        return numbers;
    }
    void Pass(int ms) { scheduler.Advance(std::chrono::milliseconds(ms)); }

    const std::string m_address = recorderpeer::OwnLoopbackAddress();
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler scoped{scheduler};
    mor::win::ScopedWarningHandler quiet{
        [this](std::string_view text) { warnings.emplace_back(text); }};
    std::vector<std::string> warnings;
    LinkContext context;
    RecordingNeighbours neighbours;
    std::unique_ptr<UnitLink> link;
    std::unique_ptr<RecorderPeer> peer;
};

// Runs the link's row of a Custom command (the first of its number): its result, -1 when it
// failed, -2 when the link has no row of that number.
inline int32_t RunRow(UnitLink& link, ControlContext& control, int16_t command, int32_t p1 = 0,
                      int32_t p2 = 0) {
    for (const CommandRow& row : link.Commands()) {
        if (row.command == command) {
            mor::Result<int32_t> result = row.act(control, {command, p1, p2, {}});
            return result ? result.value() : -1;
        }
    }
    return -2;
}

} // namespace linkfixture
