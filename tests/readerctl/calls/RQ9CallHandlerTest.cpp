// The mobile units' call listener and call handler on loopback: units calling from addresses
// of their own to the listener (on a free port, where units call port 1026), the handler's
// eight slots, its relays between the calls, the call list and the control, and the call list
// that comes up once a modal window has gone.
#include "readerctl/calls/AlarmCallTestSupport.h"

#include "platform/afx/Button.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "readerctl/FakeControlContext.h"
#include "readerctl/calls/clsRQ9CallHandler.h"
#include "readerctl/calls/frmRQ9Listen.h"
#include "readerctl/unitlink/UnitLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace mor::readerctl::test {
namespace {

using alarmcalltest::CallFrom;
using alarmcalltest::ClosedByPeer;
using alarmcalltest::OwnAddress;

// What the calls and the control were told, in order.
using Journal = std::vector<std::string>;

// A call window that takes its connection and reports it, as the real one does, and notes the
// commands it receives.
class FakeCall final : public RQ9CallSession {
public:
    // The flag is copied, so changing failNextInit later affects windows made afterwards and
    // leaves this one as it was.
    FakeCall(Journal& journal, bool failInit) : m_journal(journal), m_failInit(failInit) {}

    // Slot and handler are kept before any failure is returned, so Unload can still report after a
    // failed start. Both failures return before the code 2 report, so a call that does not start
    // adds no row to the list.
    Result<void> Init(int32_t requestId, int32_t slot, RQ9CallHandlerEvents& handler) override {
        m_slot = slot;
        m_handler = &handler;
        if (m_failInit) {
            return MakeError("the unit could not be called back");
        }
        if (socket.Accept(requestId).number != vb::vbErrNone) {
            return MakeError("not accepted");
        }
        // Reported once Accept has succeeded, because the address belongs to the accepted
        // connection. This text becomes column 2 of the slot's row, which is what the tests wait
        // for through Rows().
        handler.CallbackFunction(2, slot, "IP: " + socket.RemoteHostIP());
        return Ok();
    }
    // The command is noted before it is acted on, so the journal keeps it even when it ends the
    // call. Commands 1 and 3 end the call; others, such as the 2, 4 and 5 the tests expect, leave
    // it running.
    void ControlStateMachine(int32_t command) override {
        m_journal.push_back("call " + std::to_string(m_slot) + ": " + std::to_string(command));
        if (command == 1 || command == 3) {
            Unload();
        }
    }
    void WriteAlarmSettingsToDatabase(const std::string& acknowledge, const std::string& irNumber,
                                      const std::string& comments,
                                      const std::vector<std::string>& actions,
                                      const std::vector<std::string>&) override {
        m_journal.push_back("notes " + std::to_string(m_slot) + ": " + acknowledge + "/" +
                            irNumber + "/" + comments + "/" + std::to_string(actions.size()));
    }
    // Ends the call at most once: m_ended is set before the report, so a second Unload, even from
    // inside the callback, returns at once. Without an Init there is no handler to tell.
    void Unload() override {
        if (m_ended || m_handler == nullptr) {
            return;
        }
        m_ended = true;
        socket.Close();
        // Code 0 goes out last, after the socket is closed. The handler empties the slot on a
        // call's end, so nothing after this line should touch the object.
        m_handler->CallbackFunction(0, m_slot, "");
    }

    // Public so that a test can cast a slot's session back to FakeCall and read which unit it
    // holds.
    vb::VbWinsock socket;

private:
    Journal& m_journal;
    bool m_failInit;
    int32_t m_slot = -1;
    RQ9CallHandlerEvents* m_handler = nullptr;
    bool m_ended = false;
};

// Writes into the same journal as the calls, so one comparison covers the order between the
// control's events and the commands to the calls.
class ControlJournal final : public MobileCallEvents {
public:
    explicit ControlJournal(Journal& journal) : m_journal(journal) {}
    void StopPlay() override { m_journal.push_back("StopPlay"); }
    void ClearScreen() override { m_journal.push_back("ClearScreen"); }
    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override {
        m_journal.push_back("message " + std::to_string(messageClass) + "/" +
                            std::to_string(messageType) + " of " + std::to_string(data.size()));
    }

private:
    Journal& m_journal;
};

class RQ9CallHandlerTest : public ::testing::Test {
protected:
    // The listen address is static in VbWinsock, so it has to be set before a test makes its
    // listener, and TearDown puts back the general address for whatever test runs next.
    void SetUp() override {
        afx::test::EnsureQtApp();
        vb::VbWinsock::SetListenAddress(OwnAddress(1));
    }
    // The handler goes first, while the journal and the control it points to still exist and the
    // units are still connected. The units' own ends are closed last.
    void TearDown() override {
        handler.reset();
        listener.reset();
        for (int fd : units) {
            ::close(fd);
        }
        vb::VbWinsock::SetListenAddress("0.0.0.0");
    }

    // The control's part: the handler made at the first call, the list brought up, the call
    // handed over, and what goes wrong logged.
    // On a free port of the test's own address: another run, a console or a control on the
    // machine may hold the call port.
    void StartListening(std::vector<std::string> allowed = {}, int32_t port = 0) {
        listener = std::make_unique<frmRQ9Listen>(std::move(allowed), port);
        // Runs for a call the listener lets through. The handler is made here and not in SetUp, so
        // a test can tell from a null handler that no call got this far. The list is shown before
        // the call is handed over, so it comes up even when the call is then refused.
        listener->onCallReceived = [this](int32_t& requestID) {
            if (!handler) {
                MakeHandler();
            }
            handler->ShowCallerList();
            const Result<void> taken = handler->HandleIncomingCall(requestID, nullptr);
            if (!taken) {
                win::ReportWarning(taken.error().message);
            }
        };
    }
    void MakeHandler() {
        clsRQ9CallHandler::Wiring wiring;
        // failNextInit is read each time a session is made, so a test can switch it between two
        // calls on the same handler.
        wiring.makeSession = [this]() -> std::unique_ptr<RQ9CallSession> {
            return std::make_unique<FakeCall>(journal, failNextInit);
        };
        // A plain pointer to the fixture's member, which has to outlive the handler.
        wiring.control = &control;
        wiring.setUnitKind = [this](uint8_t kind) { unitKind = kind; };
        handler = std::make_unique<clsRQ9CallHandler>(std::move(wiring));
    }

    // Returns once the unit has connected, which may be before the listener has dealt with the
    // call, so tests pump events before looking at rows or slots. The check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    int Call(int from) {
        const int fd = CallFrom(OwnAddress(from), OwnAddress(1), listener->LocalPort());
        EXPECT_GE(fd, 0);
        units.push_back(fd);
        return fd;
    }
    // Zero while no handler exists, so it can be polled before the first call has arrived.
    int Rows() const { return handler ? handler->CallList().CallRows()->ItemCount() : 0; }
    // Needs a handler, unlike Rows(). Each text is the row's key and its column 2, such as "Rec0
    // IP: " and the address; sorting makes the result independent of the order in which rows were
    // added.
    std::vector<std::string> RowTexts() const {
        std::vector<std::string> rows;
        vb::VbListView* list = handler->CallList().CallRows();
        for (int i = 0; i < list->ItemCount(); ++i) {
            rows.push_back(list->ItemKey(i) + " " + list->ItemText(i, 2));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    afx::ScriptedPrompts prompts;
    Journal journal;
    ControlJournal control{journal};
    uint8_t unitKind = 0;
    bool failNextInit = false;
    std::unique_ptr<frmRQ9Listen> listener;
    std::unique_ptr<clsRQ9CallHandler> handler;
    std::vector<int> units;
    std::vector<std::string> warnings;
    win::ScopedWarningHandler collect{
        [this](std::string_view text) { warnings.emplace_back(text); }};
};

TEST_F(RQ9CallHandlerTest, TwoUnitsCallingAtOnceTakeSlotsZeroAndOne) {
    StartListening();
    ASSERT_TRUE(listener->Listening());
    EXPECT_EQ(listener->Caption(), "RQ9 Listen Form");
    Call(2);
    Call(3);
    ASSERT_TRUE(afx::test::PumpUntil([&] { return Rows() == 2; }));
    ASSERT_NE(handler->Session(0), nullptr);
    ASSERT_NE(handler->Session(1), nullptr);
    EXPECT_EQ(handler->Session(2), nullptr);
    // Whichever came first, each row is its slot's and names its unit.
    std::vector<std::string> expected;
    // Built in slot order, which is also the sorted order of RowTexts(), since "Rec0" sorts before
    // "Rec1" whatever address follows.
    for (int slot : {0, 1}) {
        const auto* call = static_cast<FakeCall*>(handler->Session(slot));
        expected.push_back("Rec" + std::to_string(slot) + " IP: " + call->socket.RemoteHostIP());
    }
    EXPECT_EQ(RowTexts(), expected);
    std::vector<std::string> from{
        static_cast<FakeCall*>(handler->Session(0))->socket.RemoteHostIP(),
        static_cast<FakeCall*>(handler->Session(1))->socket.RemoteHostIP()};
    std::sort(from.begin(), from.end());
    EXPECT_EQ(from, (std::vector<std::string>{OwnAddress(2), OwnAddress(3)}));
    EXPECT_TRUE(handler->CallList().IsWindowVisible());
    EXPECT_TRUE(listener->Listening());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(RQ9CallHandlerTest, ANinthCallIsAcceptedAndClosedAndLoggedAndAFreedSlotIsTakenAgain) {
    StartListening();
    // Each call is waited for before the next is made: unit 2 brings the count to 1 and unit 9 to
    // 8, which fills the slots.
    for (int unit = 2; unit < 10; ++unit) {
        Call(unit);
        ASSERT_TRUE(afx::test::PumpUntil([&] { return Rows() == unit - 1; }));
    }
    EXPECT_EQ(handler->BusySlots(), 8);
    // Hidden on purpose, so that the visibility check below shows that the refused call itself
    // brought the list up.
    handler->CallList().Hide();

    const int ninth = Call(10);
    EXPECT_TRUE(ClosedByPeer(ninth));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("busy"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(OwnAddress(10)), std::string::npos) << warnings[0];
    EXPECT_EQ(Rows(), 8);
    EXPECT_EQ(handler->BusySlots(), 8);
    // The list came to the front all the same.
    EXPECT_TRUE(handler->CallList().IsWindowVisible());

    // The call in slot 3 ends (disconnected from the list); slots 0-2 and 4-7 stay busy.
    handler->CallList().CallRows()->ClickItem(handler->CallList().CallRows()->IndexOfKey("Rec3"));
    // The hang-up takes effect within the click: the session ends, reports code 0, and slot and
    // row are gone without pumping events.
    handler->CallList().Button("cmdHangup")->Click();
    EXPECT_EQ(handler->Session(3), nullptr);
    EXPECT_EQ(Rows(), 7);
    const int next = Call(11);
    ASSERT_TRUE(afx::test::PumpUntil([&] { return Rows() == 8; }));
    // Slot 3 is the one free slot, so the new call landing there shows that it was really given
    // back.
    ASSERT_NE(handler->Session(3), nullptr);
    EXPECT_EQ(static_cast<FakeCall*>(handler->Session(3))->socket.RemoteHostIP(), OwnAddress(11));
    (void)next;
}

TEST_F(RQ9CallHandlerTest, ACallWhoseWindowFailsToStartLeavesItsSlotFree) {
    StartListening();
    failNextInit = true;
    Call(2);
    // Waits for the warning, not for a row, because a call that fails to start gets none.
    ASSERT_TRUE(afx::test::PumpUntil([&] { return !warnings.empty(); }));
    EXPECT_NE(warnings[0].find("could not start"), std::string::npos) << warnings[0];
    EXPECT_EQ(handler->BusySlots(), 0);
    EXPECT_EQ(Rows(), 0);
    failNextInit = false;
    Call(3);
    ASSERT_TRUE(afx::test::PumpUntil([&] { return Rows() == 1; }));
    EXPECT_NE(handler->Session(0), nullptr);
}

TEST_F(RQ9CallHandlerTest, AUnitOutsideTheAllowedListIsClosedAndLogged) {
    StartListening({OwnAddress(2)});
    const int stranger = Call(3);
    EXPECT_TRUE(ClosedByPeer(stranger));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(OwnAddress(3)), std::string::npos) << warnings[0];
    // The stranger was turned away by the listener before onCallReceived ran, so no handler was
    // made. The allowed unit's call below shows that listening goes on after a refusal.
    EXPECT_EQ(handler, nullptr);
    Call(2);
    ASSERT_TRUE(afx::test::PumpUntil([&] { return Rows() == 1; }));
}

TEST_F(RQ9CallHandlerTest, ViewLiveStopsPlayThenEveryCallThenClearsThenStartsTheChosenOne) {
    StartListening();
    for (int unit : {2, 3, 4}) {
        Call(unit);
        ASSERT_TRUE(afx::test::PumpUntil([&] { return Rows() == unit - 1; }));
    }
    frmRQ9CallList& list = handler->CallList();
    // SelectItem picks the row without the stop commands that ClickItem leads to further down; the
    // journal compared next must hold command 2 alone.
    list.CallRows()->SelectItem(list.CallRows()->IndexOfKey("Rec1"));
    list.Button("cmdAccept")->Click();
    EXPECT_EQ(journal, Journal{"call 1: 2"});
    // The call answers with its database's name; View Live is open from then on.
    handler->CallbackFunction(100, 1, "V1.rqb");
    journal.clear();
    list.Button("cmdView")->Click();
    // The chosen call gets the stop, 5, like the others, and only afterwards its start, 4. The
    // comparison is exact, so an extra or reordered entry fails.
    EXPECT_EQ(journal, (Journal{"StopPlay", "call 0: 5", "call 1: 5", "call 2: 5", "ClearScreen",
                                "call 1: 4"}));

    // A click in the list only stops every live view.
    journal.clear();
    list.CallRows()->ClickItem(list.CallRows()->IndexOfKey("Rec2"));
    EXPECT_EQ(journal, (Journal{"call 0: 5", "call 1: 5", "call 2: 5", "ClearScreen"}));
}

TEST_F(RQ9CallHandlerTest, ProgressAndMessagesOfACallGoByTheirTables) {
    // No listener and no session here: reports are passed straight to the handler, and the one for
    // slot 4 is enough to make a row.
    MakeHandler();
    frmRQ9CallList& list = handler->CallList();
    handler->CallbackFunction(2, 4, "IP: 10.1.1.4");
    handler->CallbackFunction(3, 4, "V12");
    handler->CallbackFunction(1, 4, "Uploading");
    handler->CallbackFunction(101, 4, "1/2/2026 3:04:05 AM");
    handler->CallbackFunction(100, 4, "V12_20260102.rqb");
    // An unknown code and a slot beyond 0-7 are both ignored, so the count below stays at 1.
    handler->CallbackFunction(55, 4, "ignored");
    handler->CallbackFunction(1, 9, "no such slot");
    vb::VbListView* rows = list.CallRows();
    ASSERT_EQ(rows->ItemCount(), 1);
    EXPECT_EQ(rows->ItemKey(0), "Rec4");
    EXPECT_EQ(rows->ItemText(0, 1), "V12");
    EXPECT_EQ(rows->ItemText(0, 2), "IP: 10.1.1.4");
    EXPECT_EQ(rows->ItemText(0, 3), "Uploading");
    EXPECT_EQ(list.Entry(4).Triggered, "1/2/2026 3:04:05 AM");
    EXPECT_EQ(list.Entry(4).FileName, "V12_20260102.rqb");
    handler->CallbackFunction(0, 4, "");
    EXPECT_EQ(rows->ItemCount(), 0);

    struct Case {
        int32_t code;
        const char* shown; // empty: nothing
    };
    for (const Case c : {Case{0, "message 101/100 of 3"}, Case{1, "message 101/102 of 3"},
                         Case{2, "message 100/1 of 3"}, Case{7, ""}}) {
        SCOPED_TRACE(c.code);
        journal.clear();
        // Reset for each case, so that 64 afterwards proves this message set the kind, and 0
        // proves that the unknown code 7 did not.
        unitKind = 0;
        handler->RQ9Callback(c.code, 0, {1, 2, 3});
        if (*c.shown != 0) {
            EXPECT_EQ(journal, Journal{c.shown});
            EXPECT_EQ(unitKind, 64);
        } else {
            EXPECT_TRUE(journal.empty());
            EXPECT_EQ(unitKind, 0);
        }
    }
}

TEST_F(RQ9CallHandlerTest, ReleasingTheHandlerEndsEveryCall) {
    StartListening();
    const int first = Call(2);
    const int second = Call(3);
    ASSERT_TRUE(afx::test::PumpUntil([&] { return Rows() == 2; }));
    handler.reset();
    EXPECT_TRUE(ClosedByPeer(first));
    EXPECT_TRUE(ClosedByPeer(second));
}

TEST_F(RQ9CallHandlerTest, ATakenCallPortIsToldOnceLoggedAndNoCallComes) {
    vb::VbWinsock holder;
    // Takes a free port and keeps it while holder is in scope, so the listener made next on that
    // same port must fail.
    ASSERT_EQ(holder.Listen().number, vb::vbErrNone);
    StartListening({}, holder.LocalPort);
    EXPECT_FALSE(listener->Listening());
    afx::test::Pump();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text,
              "Unable to open a listen socket to monitor incoming alarm calls on port 1026!");
    EXPECT_EQ(prompts.Messages()[0].caption, "Message");
    ASSERT_EQ(warnings.size(), 1u);
    // The log names the port really tried, while the message to the user has 1026 as fixed text.
    EXPECT_NE(warnings[0].find("port " + std::to_string(holder.LocalPort)), std::string::npos)
        << warnings[0];
    EXPECT_EQ(handler, nullptr);
}

TEST_F(RQ9CallHandlerTest, TheCallListComesUpWithinTwoSecondsOfAModalWindowsEnd) {
    win::FakeClock clock(win::MakeLocalTime(2026, 1, 2, 3, 4, 5));
    win::ScopedClock useClock(clock);
    vb::VirtualScheduler scheduler(clock);
    vb::ScopedScheduler useScheduler(scheduler);
    MakeHandler();
    frmRQ9CallList& list = handler->CallList();

    vb::VbForm dialog("a container's modal window");
    dialog.Load();
    // On virtual time the ticks fall at 500, 1000 and so on, so the seventh comes at 7 x 500 =
    // 3500 ms, the value checked for endedAt.
    vb::VbTimer step(dialog, 500);
    bool hiddenWhileModal = false;
    uint64_t endedAt = 0;
    int ticks = 0;
    step.onTimer = [&] {
        ++ticks;
        if (ticks == 1) {
            // A call comes while the window runs: the list cannot show.
            handler->ShowCallerList();
            hiddenWhileModal = !list.IsWindowVisible() && list.RecoverTimer()->Enabled();
        } else if (ticks == 7) {
            // Several retries later the list is still hidden; the window then closes.
            hiddenWhileModal = hiddenWhileModal && !list.IsWindowVisible();
            endedAt = scheduler.ElapsedMs();
            step.SetEnabled(false);
            dialog.Unload();
        }
    };
    // Has to run before ShowModal, because it is this timer's seventh tick that closes the dialog.
    step.SetEnabled(true);
    ASSERT_TRUE(dialog.ShowModal());
    EXPECT_TRUE(hiddenWhileModal);
    EXPECT_EQ(endedAt, 3500u);
    // Within 2000 ms of the end it shows, and stops retrying.
    scheduler.Advance(std::chrono::milliseconds(2000));
    EXPECT_TRUE(list.IsWindowVisible());
    EXPECT_FALSE(list.RecoverTimer()->Enabled());
}

TEST_F(RQ9CallHandlerTest, Custom185ShowsTheListOnceAHandlerExists) {
    MobileCallHandler* current = nullptr;
    // The lambda reads current by reference when the command runs, so rows built before any
    // handler exists find the one assigned later.
    CommandRows rows = CallListCommands([&] { return current; });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].command, 185);
    FakeControlContext context;
    CommandCall call{185, 0, 0, {}};
    EXPECT_EQ(rows[0].act(context, call).value(), 0); // no handler: nothing
    MakeHandler();
    current = handler.get();
    EXPECT_EQ(rows[0].act(context, call).value(), 0);
    EXPECT_TRUE(handler->CallList().IsWindowVisible());
}

TEST_F(RQ9CallHandlerTest, TheControlsHandlerReadsCallsAsACallingUnitsAndListsTheBadge) {
    FakeControlContext context;
    UnitLink link(context);
    link.LinkFlags().callBadgeID = "B-17";
    link.LinkFlags().callBadgeText = "Sgt Moss";
    std::unique_ptr<clsRQ9CallHandler> made = MakeCallHandler(
        context, link, [this] { return std::make_unique<FakeCall>(journal, false); });
    // The badge is taken from the link flags set above: ID "B-17" and text "Sgt Moss" are listed
    // as "B-17 [Sgt Moss]".
    made->CallbackFunction(2, 0, "IP: 10.0.0.7");
    EXPECT_EQ(made->CallList().Entry(0).Badge, "B-17 [Sgt Moss]");
    made->RQ9Callback(7, 0, {});
    // Code 7 is not in the message table, so the unit kind stays as it was; code 2 below sets it
    // to 64.
    EXPECT_NE(context.Source().unitKind, 64);
    made->RQ9Callback(2, 0, std::vector<uint8_t>(16 * 32, ' '));
    EXPECT_EQ(context.Source().unitKind, 64);
}

} // namespace
} // namespace mor::readerctl::test
