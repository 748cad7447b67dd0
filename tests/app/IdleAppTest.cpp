// The console's idle work on the sample site: the alarm scan between two idle passes, fed by
// frames the unit sends through a pty, and the automatic logout on a fixed clock.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/AlarmState.h"
#include "console/devices/CSerialLink.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/site/CBaseCameraSite.h"
#include "platform/afx/Wnd.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"
#include "platform/win/CriticalSection.h"

#include <chrono>

namespace mor::app::test {
namespace {

using namespace std::chrono_literals;
namespace AlarmState = mor::devices::AlarmState;

// The sample's alarm 1, "Lobby door opened. Check camera 1.", on the ground floor.
constexpr int kLobbyDoor = 1;
// The activity lines are compared whole, with this text after the tab, so it must match the sample
// site's text exactly.
constexpr const char* kLobbyName = "Lobby door opened. Check camera 1.";

// A frame written to the pty is taken by the serial thread, which marks it in the alarm states;
// pumping the event loop then lets its line reach the activity log. The idle pass is called by
// hand, so a test can look at the states and the log before and after the reports are consumed.
class IdleScan : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnSampleSite());
        ASSERT_TRUE(app->SerialLink()->IsRunning());
    }

    // The unit reports the alarm on and then off; returns once the serial thread holds both
    // reports, before any idle pass has seen them.
    void ReportOnAndOff(int point) {
        // The frames carry the point in three digits, so point 1 is reported as "@V001" and
        // "@W001".
        const std::string number = mor::Format("%03d", point);
        ASSERT_TRUE(UnitPort().Write("@V" + number, 1s).ok());
        // Each report is waited for by its own bit before the test goes on, so the end is not sent
        // until the serial thread has taken the start.
        ASSERT_TRUE(mor::afx::test::PumpUntil(
            [&] { return (app->AlarmStates().Get(point).value() & AlarmState::ReportedOn) != 0; }));
        ASSERT_TRUE(UnitPort().Write("@W" + number, 1s).ok());
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
            return (app->AlarmStates().Get(point).value() & AlarmState::ReportedOff) != 0;
        }));
    }

    bool Listed(int point) const {
        // The lock is a local object, so it is held while the list is searched and released on
        // return.
        mor::win::CSingleLock lock(AlarmLock());
        return app->SiteDocument()->IsActiveAlarm(static_cast<uint16_t>(point)) == 1;
    }

    // The lines of the user's activity log without their stamps.
    std::vector<std::string> Events() const { return ActivityLines(*app->SiteDocument()); }

    // The events after the first `before`.
    std::vector<std::string> EventsSince(size_t before) const {
        std::vector<std::string> all = Events();
        // The cap keeps the iterator within the vector: with 7 lines and `before` at 5 the last
        // two come back, and with a log shorter than `before` the result is empty.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
    }

    // The events the next idle pass 0 records.
    std::vector<std::string> EventsOfOnePass() {
        // Counted immediately before the pass, so lines recorded earlier are left out of the
        // result.
        const size_t before = Events().size();
        app->OnIdle(0);
        return EventsSince(before);
    }
};

TEST_F(IdleScan, AReportAndItsEndAreRecordedAsTheyComeAndConsumedByOnePass) {
    // One pass ahead of the count, so that work left over from starting up does not mix with the
    // lines of the two reports.
    app->OnIdle(0);
    const size_t before = Events().size();
    ReportOnAndOff(kLobbyDoor);
    const std::vector<std::string> lines{std::string("ALARM 1 On\t") + kLobbyName,
                                         std::string("ALARM 1 Off\t") + kLobbyName};
    // Compares the whole list, so a missing line, an extra one or the wrong order makes the wait
    // fail. No idle pass is called up to here.
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return EventsSince(before) == lines; }));
    EXPECT_NE(app->AlarmStates().Get(kLobbyDoor).value() & AlarmState::History, 0u)
        << "recorded before any pass";
    // The pass consumes the reports and records nothing more; the alarm stays pending.
    EXPECT_TRUE(EventsOfOnePass().empty());
    // The mask is tested as a whole, so one report bit left behind would fail it.
    EXPECT_EQ(app->AlarmStates().Get(kLobbyDoor).value() & AlarmState::History, 0u);
    EXPECT_TRUE(EventsOfOnePass().empty());
    EXPECT_TRUE(Listed(kLobbyDoor));
}

TEST_F(IdleScan, AStandbyPointsEndTakesItOffTheActiveList) {
    // Set before the reports, because both lines are expected to carry the "(Standby)" suffix. The
    // test above sends the same two reports without this bit, and there the alarm stays listed.
    app->AlarmStates().SetBits(kLobbyDoor, AlarmState::Standby);
    const size_t before = Events().size();
    ReportOnAndOff(kLobbyDoor);
    // The point has to be seen on the list first; otherwise its absence after the pass would also
    // fit a point that was never added.
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Listed(kLobbyDoor); }));
    const std::vector<std::string> lines{std::string("ALARM 1 On\t") + kLobbyName + "(Standby)",
                                         std::string("ALARM 1 Off\t") + kLobbyName + "(Standby)"};
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return EventsSince(before) == lines; }));
    EXPECT_TRUE(EventsOfOnePass().empty());
    EXPECT_FALSE(Listed(kLobbyDoor));
    // The state must be cleared along with the list entry: a point still active but not listed is
    // put back by a later round, as the test of the missing alarm shows.
    EXPECT_EQ(app->AlarmStates().Get(kLobbyDoor).value() &
                  (AlarmState::Active | AlarmState::Restored),
              0u);
}

TEST_F(IdleScan, EachReportLeavesItsLineByWhatThePointIs) {
    struct Case {
        const char* name;
        int point;
        uint32_t bits; // besides the login's
        const char* frame;
        // The lines expected ahead of the marker's; empty where the report must leave none.
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"a shunted point's end",
         kLobbyDoor,
         AlarmState::Shunted | AlarmState::Active,
         "@W001",
         {}},
        {"a shunted point's report", kLobbyDoor, AlarmState::Shunted, "@V001", {}},
        {"an access point", 10, AlarmState::Monitored, "@V010", {"Access 10 On\tLoading bay door"}},
        {"no site", 100, 0, "@W100", {"ALARM 100 Off\tNot Valid Alarm Site"}},
        {"trouble of no site", 100, 0, "@S100", {"ALARM 100 Trouble\tNot Valid Alarm Site"}},
    };
    // The unit's next report, whose line says every report before it was taken.
    const std::string marker = "ALARM 99 On\tNot Valid Alarm Site";
    // The cases and the marker use points up to 100, so the state table has to reach at least that
    // far.
    ASSERT_GT(app->AlarmCount(), 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->AlarmStates().SetBits(c.point, c.bits);
        const size_t before = Events().size();
        ASSERT_TRUE(UnitPort().Write(c.frame, 1s).ok());
        // A line that must not appear cannot be waited for. Point 99 therefore reports after each
        // case: once its line is the last, the case's own report has been dealt with, and whatever
        // it recorded stands before the marker.
        ASSERT_TRUE(UnitPort().Write("@V099", 1s).ok());
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
            const std::vector<std::string> since = EventsSince(before);
            // The empty check comes first because back() on an empty vector is undefined.
            return !since.empty() && since.back() == marker;
        }));
        std::vector<std::string> lines = EventsSince(before);
        // Only the marker is removed. For a shunted point the lines were just the marker, which
        // leaves the empty list the case expects.
        lines.pop_back();
        EXPECT_EQ(lines, c.events);
        EXPECT_TRUE(EventsOfOnePass().empty());
        EXPECT_EQ(app->AlarmStates().Get(c.point).value() & AlarmState::History, 0u);
        // Takes back the case's bits and the report state and leaves the point's other bits alone.
        // The first two cases share point 1, so the Active bit of the first would otherwise carry
        // over into the second.
        app->AlarmStates().Update(
            c.point, [&](uint32_t word) { return word & ~(c.bits | AlarmState::ReportState); });
    }
}

TEST_F(IdleScan, AnActiveAlarmMissingFromTheListIsAddedWithinOneRound) {
    constexpr int point = 4;
    // Sets the state directly, with no report from the unit, which gives an active alarm that the
    // list does not hold.
    app->AlarmStates().SetBits(point, AlarmState::Active);
    ASSERT_FALSE(Listed(point));
    // Allows one pass more than there are alarms, enough for a scan that looks at a single point
    // per pass to get all the way round. It ends early once the alarm is listed.
    for (int pass = 0; pass <= app->AlarmCount() && !Listed(point); ++pass) {
        app->OnIdle(0);
    }
    EXPECT_TRUE(Listed(point));
    // Acknowledged, it no longer counts as active and leaves the list within a round too.
    app->AlarmStates().SetBits(point, AlarmState::Acknowledged);
    for (int pass = 0; pass <= app->AlarmCount() && Listed(point); ++pass) {
        app->OnIdle(0);
    }
    EXPECT_FALSE(Listed(point));
}

// Time moves only where a test sets it. The members are built before SetUp runs, so the fake clock
// is already in force when the console starts. The clock must be declared ahead of its scope,
// which refers to it and has to be destroyed first.
class AutomaticLogout : public AppTest {
protected:
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2003, 4, 18, 14, 0, 0)};
    mor::win::ScopedClock scopedClock{clock};
};

TEST_F(AutomaticLogout, ComesAfterTheWholeMinutesWithoutInput) {
    WriteSite();
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->UserLoggedIn());
    AppTestAccess::AutoLogoutMinutes(*app) = 15;
    // 14 minutes and 59 seconds after the start. Only whole minutes count, so this is 14 and still
    // below the limit of 15.
    clock.SetLocal(mor::win::MakeLocalTime(2003, 4, 18, 14, 14, 59));
    app->OnIdle(1);
    EXPECT_TRUE(app->UserLoggedIn()) << "14 whole minutes";
    // A key press puts it off.
    MSG key;
    key.message = WM_KEYDOWN;
    app->PreTranslateMessage(&key);
    // The key press came at 14:14:59, so this is again 14 minutes and 59 seconds of silence,
    // though nearly half an hour after the start.
    clock.SetLocal(mor::win::MakeLocalTime(2003, 4, 18, 14, 29, 58));
    app->OnIdle(1);
    EXPECT_TRUE(app->UserLoggedIn());
    // One second later the 15 minutes since the key press are full.
    clock.SetLocal(mor::win::MakeLocalTime(2003, 4, 18, 14, 29, 59));
    app->OnIdle(1);
    EXPECT_FALSE(app->UserLoggedIn());
}

TEST_F(AutomaticLogout, NeverWithoutAConfiguredTime) {
    WriteSite();
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    AppTestAccess::AutoLogoutMinutes(*app) = 0;
    // A whole day without input. If 0 were taken as a limit, this pass would log the user out.
    clock.SetLocal(mor::win::MakeLocalTime(2003, 4, 19, 14, 0, 0));
    app->OnIdle(1);
    EXPECT_TRUE(app->UserLoggedIn());
}

// Idle pass 2 on a console whose port could not be opened.
class IdleWarnings : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
        ASSERT_FALSE(app->SerialLink()->IsRunning());
    }
    // Counts over all prompts given so far, so the tests compare the numbers before and after a
    // step. Only a prompt with exactly this text counts, which keeps the other warnings of the
    // same pass out.
    int Count(const std::string& text) const {
        const std::vector<std::string> texts = prompts->Texts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
    // Counts the view timer's ticks by hand, so the port's silence grows without real time going
    // by.
    void Ticks(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            app->SerialLink()->CountViewTimerTick();
        }
    }
};

constexpr const char* kPortWarning = "COM port initialization error";

TEST_F(IdleWarnings, ADeadPortIsToldEvery40TicksUnlessHandshakingIsIgnoredOrThePlanIsEdited) {
    struct Case {
        const char* name;
        bool ignoreHandshaking;
        int programming;
        int warnings; // over 40, then 39, then 1 more ticks, a pass after each
    };
    const Case cases[] = {
        {"dead port", false, 0, 2},
        {"handshaking ignored", true, 0, 0},
        {"programming mode", false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->SerialLink()->SetIgnoreHandshaking(c.ignoreHandshaking);
        app->SetProgrammingMode(c.programming);
        const int before = Count(kPortWarning);
        Ticks(CMor3App::kPortWarningTicks);
        app->OnIdle(2);
        // No tick has come since the pass before, so a dead port must not be told again. The two
        // warnings expected are one for the first 40 ticks and one when the 39 and the 1 below
        // make up 40 again.
        app->OnIdle(2);
        Ticks(CMor3App::kPortWarningTicks - 1);
        app->OnIdle(2);
        Ticks(1);
        app->OnIdle(2);
        EXPECT_EQ(Count(kPortWarning) - before, c.warnings);
        // The next case starts with the breach count at 0.
        app->SerialLink()->SetIgnoreHandshaking(false);
        app->SetProgrammingMode(0);
        // With both settings restored, these ticks make the warning due and the pass gives it,
        // which starts the count over. This happens after the comparison, and the next case takes
        // its own starting number.
        Ticks(CMor3App::kPortWarningTicks);
        app->OnIdle(2);
    }
}

TEST_F(IdleWarnings, AUserWithoutMapsIsToldAtTheFirstPassAndEveryHundredth) {
    constexpr const char* kNoMaps =
        "For Proper Operation Maps Must Be Assigned.\nPlease, Setup At Least One Map For This "
        "User.";
    app->SiteDocument()->m_pCurrentMap = nullptr;
    std::vector<int> warnedAt;
    // 201 passes are just enough to see the first warning and two repeats, each 100 passes after
    // the one before.
    for (int pass = 1; pass <= 201; ++pass) {
        const int before = Count(kNoMaps);
        app->OnIdle(2);
        if (Count(kNoMaps) != before) {
            warnedAt.push_back(pass);
        }
    }
    EXPECT_EQ(warnedAt, (std::vector<int>{1, 101, 201}));
}

TEST_F(IdleWarnings, ThirdScreenVideoWithoutAMapOpensAtItsCorner) {
    app->SiteDocument()->m_pCurrentMap = nullptr;
    // The video commands show a live camera.
    app->SiteDocument()->m_pLiveCamera =
        dynamic_cast<CBaseCameraSite*>(app->SiteDocument()->m_Cameras.Get(1));
    // The cast gives null if camera 1 is missing or of another type, and the video commands below
    // need a live camera.
    ASSERT_NE(app->SiteDocument()->m_pLiveCamera, nullptr);
    // SendMessage returns only when the command has been handled, so the mode and the window can
    // be checked at once.
    app->MainFrame()->SendMessage(WM_COMMAND, CMor3App::kThirdScreenCommand, 0);
    EXPECT_EQ(app->VideoMode(), 2);
    CWnd& video = app->MainFrame()->m_wndVideo;
    EXPECT_TRUE(video.IsWindowVisible());
    CRect rect;
    video.GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates; converted to the frame's client area, the result no
    // longer depends on where the frame stands.
    app->MainFrame()->ScreenToClient(&rect);
    // Left, top, right and bottom: a window 320 wide and 241 high.
    EXPECT_EQ(rect, CRect(350, 79, 670, 320));
    app->MainFrame()->SendMessage(WM_COMMAND, CMor3App::kFullScreenCommand, 0);
    EXPECT_EQ(app->VideoMode(), 1);
    // Must leave the video and go back to mode 0 even though there is still no current map.
    app->ShowMapWindow();
    EXPECT_EQ(app->VideoMode(), 0);
    EXPECT_FALSE(video.IsWindowVisible());
}

} // namespace
} // namespace mor::app::test
