#pragma once
// The unit link on a fake control against tools/recorder-unit as a process, with the control's
// timers on virtual time: the fixture of the link's tests.

#include "afx/AfxTestSupport.h"
#include "readerctl/FakeControlContext.h"
#include "readerctl/unitlink/LinkTestContext.h"
#include "readerctl/unitlink/RecorderPeer.h"

#include "platform/vb/VbForm.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/core/UnitReplyHandlers.h"
#include "readerctl/unitlink/UnitLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace linkfixture {

using namespace mor::readerctl;
using recorderpeer::RecorderPeer;
namespace row = mor::readerctl::test::row;

// The replies that reach the disk map and the export window, by class, type and length.
struct RecordingReplies : FakeUnitReplyHandlers {
    std::vector<std::string> replies;
    void DiskMap(std::span<const uint8_t> data) override {
        replies.push_back("100/0 " + std::to_string(data.size()));
    }
    void ExportBlock(std::span<const uint8_t> data) override {
        replies.push_back("101/101 " + std::to_string(data.size()));
    }
};

struct RecordingNeighbours : FakeUnitLinkNeighbours {
    int playStops = 0;
    void StopPlaying() override {
        ++playStops;
        playing = false;
    }
    // Live and playback modes: the steps of the dome console and of play, in order.
    bool steeringReady = false;
    std::vector<std::string> modeSteps;
    void StartPlayForward() override { modeSteps.push_back("play forward"); }
    RecordingReplies handlers;
};

// A dome console that says when its steering is reset and which camera it shows.
class RecordingDome : public FakeDomeConsole {
public:
    explicit RecordingDome(RecordingNeighbours& neighbours) : m_neighbours(neighbours) {}
    bool SteeringReady() const override { return m_neighbours.steeringReady; }
    void ResetSteering() override { m_neighbours.modeSteps.push_back("reset steering"); }
    void SetFullScreenCamera(uint8_t camera) override {
        m_neighbours.modeSteps.push_back("dome camera " + std::to_string(camera));
    }

private:
    RecordingNeighbours& m_neighbours;
};

// A link to tools/recorder-unit whose neighbours and reply handlers record what reaches them.
class UnitLinkTest : public mor::readerctl::test::LinkPeerTest {
protected:
    void SetUp() override {
        LinkPeerTest::SetUp();
        link->SetNeighbours(&neighbours);
        link->SetReplyHandlers(&neighbours.handlers);
        link->SetDomeConsole(std::make_unique<RecordingDome>(neighbours));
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

    RecordingNeighbours neighbours;
};

// Runs the link's row of a Custom command (the first of its number), or the link's handler of
// a command that acts by source: its result, -1 when it failed, -2 when the link has neither.
inline int32_t RunRow(UnitLink& link, ControlContext& control, int16_t command, int32_t p1 = 0,
                      int32_t p2 = 0) {
    for (const CommandRow& row : link.Commands()) {
        if (row.command == command) {
            mor::Result<int32_t> result = row.act(control, {command, p1, p2, {}});
            return result ? result.value() : -1;
        }
    }
    for (const SourceHandler& handler : link.SourceCommands()) {
        if (handler.command == command && handler.source == CommandSource::Unit) {
            mor::Result<int32_t> result = handler.act(control, {command, p1, p2, {}});
            return result ? result.value() : -1;
        }
    }
    return -2;
}

} // namespace linkfixture
