/*
 * Runs the unit link under test on timers that fire only when virtual time is advanced, against a
 * recorder unit in its own process. A test first calls StartUnit, then ConnectToUnit, and then
 * moves time with Pass, which takes the peer along before the control's timers get their turn. The
 * link finds its timers by name through the context, and what it shows in the wait box or warns
 * about is kept for the test to compare.
 */
#pragma once
// A control for the unit link's tests: its timers on a window of its own, and a wait box
// that says what it shows; and the fixture of a link to tools/recorder-unit as a process on
// virtual time.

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
#include <string_view>
#include <vector>

namespace mor::readerctl::test {

class LinkTestContext : public FakeControlContext {
public:
    struct ShownWaitBox : WaitBox {
        void Show(const std::string& text, WaitBoxMode mode) override {
            shown = text;
            shownMode = mode;
        }
        // Clears only the text: shownMode keeps the mode of the last Show, so an empty `shown` is
        // the sign that the box is down.
        void Unload() override { shown.clear(); }
        std::string shown;
        WaitBoxMode shownMode = WaitBoxMode::None;
    };
    WaitBox& Wait() override { return box; }
    ShownWaitBox box;
    // The names are matched exactly, case included; any other name gives null.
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
    // Declared before the timers because each is constructed with it, and members are built in
    // order of declaration.
    mor::vb::VbForm host{"control"};
    mor::vb::VbTimer tmrTimeout{host, 10000};
    mor::vb::VbTimer tmrMenuBlockUpload{host, 100};
    mor::vb::VbTimer tmrUpdate{host, 5};
    mor::vb::VbTimer tmrPTZ{host, 250};
};

// A link of its own to a recorder unit that the test starts with its options.
class LinkPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        mor::vb::VbWinsock::SetListenAddress(m_address);
        context.host.Load();
        link = std::make_unique<UnitLink>(context);
        link->LinkDescription = "Unit";
        // The handlers look `link` up when they fire, so they need it to be set whenever time
        // moves.
        context.tmrTimeout.onTimer = [this] { link->tmrTimeout_Timer(); };
        context.tmrMenuBlockUpload.onTimer = [this] { link->tmrMenuBlockUpload_Timer(); };
    }
    void TearDown() override {
        // Goes first because the hook calls through `peer`, which is null after the reset below.
        scheduler.beforeTimeMoves = nullptr;
        link.reset();
        peer.reset();
        context.host.Unload();
        mor::vb::VbWinsock::SetListenAddress("");
    }

    // Must come before ConnectToUnit, which asks the peer for its port.
    void StartUnit(std::vector<std::string> options) {
        peer = std::make_unique<recorderpeer::RecorderPeer>(m_address, std::move(options));
        scheduler.beforeTimeMoves = [this](uint64_t ms) { peer->MoveTime(ms); };
    }
    int16_t ConnectToUnit() {
        std::string host = m_address;
        return link->Connect(host, peer->Port());
    }
    void Pass(int ms) { scheduler.Advance(std::chrono::milliseconds(ms)); }

    const std::string m_address = recorderpeer::OwnLoopbackAddress();
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    // Built on the clock above it and installed by `scoped` before the context creates its timers;
    // destruction runs the other way round.
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler scoped{scheduler};
    mor::win::ScopedWarningHandler quiet{
        [this](std::string_view text) { warnings.emplace_back(text); }};
    std::vector<std::string> warnings;
    LinkTestContext context;
    std::unique_ptr<UnitLink> link;
    std::unique_ptr<recorderpeer::RecorderPeer> peer;
};

} // namespace mor::readerctl::test
