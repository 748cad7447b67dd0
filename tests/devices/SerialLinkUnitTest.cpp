// The serial link against the simulated interface unit over a pseudo-terminal: commands,
// macros, frames through the whole road, the watchdog, requests and closing.
#include "devices/SerialLinkTestSupport.h"

#include "console/devices/SendMacro.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/services/AppFlags.h"
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace mor::devices;
using namespace mor::devices::AlarmState;
using CommandList = std::vector<std::string>;
namespace Msg = SerialLinkMessage;

constexpr uint32_t kWatched = Monitored | IsAlarmPoint;

void PublishSites(FakeSerialLinkHost& host, std::initializer_list<int> points) {
    auto sites = std::make_shared<SerialSiteSnapshot>();
    for (int point : points) {
        sites->alarmSites[point].mapName = "Lobby";
    }
    host.publisher.Publish(sites);
}

using SerialLinkWithUnit = SimulatedUnitLink;

// Thread t queues points 100 * t + i with value t, so thread 2's command for i = 5 is "205#02~".
// The value's last digit, at index 5, tells which thread a received command came from.
TEST_F(SerialLinkWithUnit, CommandsFromSeveralThreadsArriveWholeAndInOrder) {
    OpenLink();
    Sync();
    constexpr int kThreads = 4;
    constexpr int kEach = 60;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                m_queue.QueueSerialCommand(MakeSerialCommand(100 * t + i, '#', t));
            }
        });
    }
    for (auto& sender : senders) {
        sender.join();
    }
    ASSERT_TRUE(
        WaitForRecord([&](const CommandList&) { return Commands().size() >= kThreads * kEach; }));
    const CommandList received = Commands();
    ASSERT_EQ(received.size(), size_t(kThreads * kEach));
    // The index each thread's next command must carry. Threads may interleave freely, but a
    // command lost, repeated or swapped within one thread breaks its own sequence.
    std::vector<int> next(kThreads, 0);
    for (const std::string& command : received) {
        const int t = command[5] - '0';
        ASSERT_TRUE(t >= 0 && t < kThreads) << command;
        EXPECT_EQ(command, MakeSerialCommand(100 * t + next[t], '#', t).value().text());
        ++next[t];
    }
}

// Delay 0 adds no filler, 2 adds one and 3 adds two, after each command and so also behind the
// last. The macro's text before the tab is not sent.
TEST_F(SerialLinkWithUnit, MacroDelayDecidesTheFillers) {
    OpenLink();
    Sync();
    struct Case {
        int delay;
        CommandList arrived;
    };
    const Case cases[] = {
        {0, {"012U00~", "013D00~"}},
        {2, {"012U00~", "000 00~", "013D00~", "000 00~"}},
        {3, {"012U00~", "000 00~", "000 00~", "013D00~", "000 00~", "000 00~"}},
    };
    // The record grows over the cases, so each compares only its own tail: the first leaves 2
    // commands, and the second checks the entries from index 2 on.
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        SendMacro(m_queue, "Door\t012U00~013D00~", c.delay);
        // The test frame's answer comes behind the macro's commands and fillers, so the record
        // holds all of them when this returns.
        Sync();
        const CommandList all = Commands();
        ASSERT_EQ(all.size(), seen + c.arrived.size());
        EXPECT_EQ(CommandList(all.begin() + long(seen), all.end()), c.arrived);
        seen = all.size();
    }
}

TEST_F(SerialLinkWithUnit, ACutShortFrameDoesNotCostTheNextOne) {
    PublishSites(m_host, {12, 13, 14});
    for (int point : {12, 13, 14}) {
        m_table.Store(point, kWatched);
    }
    OpenLink();
    Sync();
    Unit("frame xx@V012");
    Unit("frame @W013");
    // A number that is not digits is not echoed; the frame behind it is taken.
    Unit("frame @V01x");
    Unit("frame @W014");
    // Point 014 belongs to the last frame sent. Its answer shows that the frames before it,
    // including the one without a valid number, have already been dealt with.
    ASSERT_TRUE(WaitForCount("014+00~", 1));
    EXPECT_EQ(Commands(), (CommandList{"012+01~", "013+00~", "014+00~"}));
    // A V adds 0x11 to the watched bits. The W for point 13, which had no alarm before it, adds
    // 0x22, and so only point 12 is on the active list.
    EXPECT_EQ(m_table.Get(12).value(), kWatched | 0x11);
    EXPECT_EQ(m_table.Get(13).value(), kWatched | 0x22);
    EXPECT_EQ(m_host.ActiveList(), std::vector<int>{12});
}

TEST_F(SerialLinkWithUnit, SilencePostsTheBreachAndAFrameTheRecovery) {
    SerialLinkTimings timings;
    // The silence is counted in view-timer ticks that the test supplies itself, so no real minute
    // has to pass. The short period only makes the watchdog look at the count soon.
    timings.watchdogPeriodMs = 10;
    OpenLink(timings);
    Sync();
    ASSERT_EQ(m_link->LinkState(), 1);

    // 60 view-timer ticks without a frame.
    for (int i = 0; i < CSerialLink::SilenceLimitTicks; ++i) {
        m_link->CountViewTimerTick();
    }
    ASSERT_TRUE(m_host.WaitUntil([&] { return !m_host.PostsOf(Msg::LinkBreach).empty(); }));
    // wParam 1 marks a new loss. The repeated box further down carries 0.
    EXPECT_EQ(m_host.PostsOf(Msg::LinkBreach)[0].wParam, 1u);
    EXPECT_EQ(m_link->LinkState(), 0);
    // -1 means that no result has been handed back yet. The test sets one below before it expects
    // the box again.
    EXPECT_EQ(m_link->BreachBoxResult(), -1);

    // The silence goes on: once the operator closed the box, 60 more ticks show it again.
    m_link->SetBreachBoxResult(1);
    for (int i = 0; i < CSerialLink::SilenceLimitTicks; ++i) {
        m_link->CountViewTimerTick();
    }
    ASSERT_TRUE(m_host.WaitUntil([&] { return m_host.PostsOf(Msg::LinkBreach).size() == 2; }));
    EXPECT_EQ(m_host.PostsOf(Msg::LinkBreach)[1].wParam, 0u);

    Unit("frame @T000");
    ASSERT_TRUE(m_host.WaitUntil([&] { return !m_host.PostsOf(Msg::LinkOk).empty(); }));
    EXPECT_EQ(m_link->LinkState(), 1);
    EXPECT_EQ(m_link->SilenceTicks(), 0);
    const auto events = m_host.Events();
    // Two boxes were posted but only one breach is recorded, because the second box belongs to the
    // same loss.
    EXPECT_EQ(std::count(events.begin(), events.end(), "Serial Link Breach"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Serial Link OK"), 1);
}

// Unlike the test before, SetBreachBoxResult is never called here. The pending result of the first
// box must not suppress the box for a later loss once a frame has ended the first.
TEST_F(SerialLinkWithUnit, ABreachBoxThatNeverReachedTheOperatorDoesNotHoldBackTheNextBreach) {
    SerialLinkTimings timings;
    timings.watchdogPeriodMs = 10;
    OpenLink(timings);
    Sync();
    auto silence = [&] {
        for (int i = 0; i < CSerialLink::SilenceLimitTicks; ++i) {
            m_link->CountViewTimerTick();
        }
    };
    silence();
    ASSERT_TRUE(m_host.WaitUntil([&] { return m_host.PostsOf(Msg::LinkBreach).size() == 1; }));
    // The message is lost on its way: no box, no result handed back. The unit comes back.
    Sync();
    // The recovery must have been posted before the ticks start again. Otherwise they could count
    // towards the old loss instead of a new one.
    ASSERT_TRUE(m_host.WaitUntil([&] { return m_host.PostsOf(Msg::LinkOk).size() == 1; }));
    // And goes silent again: a new loss, a new box.
    silence();
    ASSERT_TRUE(m_host.WaitUntil([&] { return m_host.PostsOf(Msg::LinkBreach).size() == 2; }));
    // 1 and not 0: after the recovery this is a loss of its own, and it gets its own event too.
    EXPECT_EQ(m_host.PostsOf(Msg::LinkBreach)[1].wParam, 1u);
    const auto events = m_host.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Serial Link Breach"), 2);
}

TEST_F(SerialLinkWithUnit, RequestsSetTogetherAreAllServed) {
    // The clock starts in 2020, so the 2025 date checked below can only come from the unit's
    // reply.
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2020, 6, 1, 8, 0, 0));
    mor::win::ScopedClock scoped(clock);
    SerialLinkSettings settings;
    settings.dateDelayMs = 500;
    // Settings go in before OpenLink, since the link reads them when it opens.
    m_host.SetSettings(settings);
    Unit("clock 251224134530");
    OpenLink();
    Sync();

    // All three flags are raised in one call, so the link may find them in the same pass and must
    // not drop one while serving another.
    SetAppFlags(AppFlag::ShowAbout | AppFlag::SyncClock | AppFlag::DownloadReceivers);
    ASSERT_TRUE(m_host.WaitUntil([] { return !TestAppFlags(AppFlag::SerialRequests); }));
    EXPECT_EQ(m_host.PostsOf(Msg::ShowAbout).size(), 1u);
    EXPECT_EQ(clock.SetLocalTimeCalls(), 1);
    const std::tm now = clock.LocalTime();
    // The script's digits are year, month, day, hour, minute and second in pairs: 251224134530 is
    // 24 December 2025, 13:45:30.
    EXPECT_EQ(now.tm_year + 1900, 2025);
    EXPECT_EQ(now.tm_mon + 1, 12);
    EXPECT_EQ(now.tm_mday, 24);
    EXPECT_EQ(now.tm_hour, 13);
    EXPECT_EQ(now.tm_min, 45);
    EXPECT_EQ(now.tm_sec, 30);
    const auto events = m_host.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "Updated Current Tine"), events.end());
    // No download is built in yet: said so, not pretended.
    EXPECT_NE(std::find(events.begin(), events.end(), "Download not available"), events.end());
}

TEST_F(SerialLinkWithUnit, TheClockIsSetOnlyFromAWholeReplyInRangeAndARefusalIsRecorded) {
    struct Case {
        const char* name;
        const char* clock;
        const char* stall;   // the unit's pause inside its reply, or null
        const char* refusal; // the system's refusal to set the clock, or null
        int sets;            // clock settings tried
        const char* event;   // recorded, or null
    };
    // A whole reply has 35 bytes. The first case holds back the last byte for 1300 ms, longer than
    // the 1000 ms date delay set below, and the clock must still be set. Minute 60 is out of
    // range, so no setting is tried and no event is recorded.
    const Case cases[] = {
        {"34 bytes, a stall, the 35th", "clock 251224134530", "stall 1300 34", nullptr, 1,
         "Updated Current Tine"},
        {"minute 60 three times", "clock 251224136030", nullptr, nullptr, 0, nullptr},
        {"a refused setting", "clock 251224134530", nullptr, "Operation not permitted", 1,
         "Clock Not Set\tOperation not permitted"},
    };
    SerialLinkSettings settings;
    settings.dateDelayMs = 1000;
    m_host.SetSettings(settings);
    OpenLink();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock for each case starts again at 2020 with no settings counted, so c.sets holds
        // for that case alone.
        mor::win::FakeClock clock(mor::win::MakeLocalTime(2020, 6, 1, 8, 0, 0));
        mor::win::ScopedClock scoped(clock);
        if (c.refusal) {
            clock.FailSetLocalTime(c.refusal);
        }
        Unit(c.clock);
        Sync();
        if (c.stall) {
            Unit(c.stall);
        }
        // Events pile up over the cases on the one open link. Only those recorded after this point
        // belong to the current request.
        const size_t before = m_host.Events().size();
        SetAppFlags(AppFlag::SyncClock);
        ASSERT_TRUE(m_host.WaitUntil([] { return !TestAppFlags(AppFlag::SyncClock); }));
        EXPECT_EQ(clock.SetLocalTimeCalls(), c.sets);
        const auto events = m_host.Events();
        const std::vector<std::string> recorded(events.begin() + static_cast<long>(before),
                                                events.end());
        // A refused setting still counts as tried, so sets == 1 alone does not mean that the date
        // moved. In the third case the clock stays in 2020.
        const bool set = c.sets == 1 && !c.refusal;
        EXPECT_EQ(clock.LocalTime().tm_year + 1900, set ? 2025 : 2020);
        if (c.event) {
            EXPECT_EQ(recorded, std::vector<std::string>{c.event});
        } else {
            EXPECT_TRUE(recorded.empty());
        }
    }
}

// The link reads its settings once, when it opens: the serial thread's passes, its clock
// request and its macros use what was read then, and a change takes effect at the next
// opening.
TEST_F(SerialLinkWithUnit, SettingsAreReadOnceWhenTheLinkOpens) {
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2020, 6, 1, 8, 0, 0));
    mor::win::ScopedClock scoped(clock);
    auto sites = std::make_shared<SerialSiteSnapshot>();
    // Point 30's set macro leads to entry 1 of the macros below, so a V for the point sends
    // "001U00~" behind its acknowledgement.
    sites->alarmSites[30].words[SiteWord::SetMacro] = 512 + 1;
    sites->alarmSites[30].words[SiteWord::RestoreMacro] = 512 + 1;
    sites->macros = {"", "Set\t001U00~"};
    m_host.publisher.Publish(sites);
    m_table.Store(30, StatusContact);
    SerialLinkSettings settings;
    settings.macroDelay = 0;
    settings.dateDelayMs = 500;
    m_host.SetSettings(settings);
    Unit("clock 251224134530");
    OpenLink();
    EXPECT_EQ(m_host.LinkSettingsReads(), 1);

    // Changed while the link runs: not seen, and not to be read meanwhile.
    settings.macroDelay = 2;
    m_host.SetSettings(settings);
    // Reading is refused while the link runs, which keeps the values fixed under the serial
    // thread.
    EXPECT_FALSE(m_link->ReadLinkSettings());
    Sync();
    SetAppFlags(AppFlag::SyncClock);
    ASSERT_TRUE(m_host.WaitUntil([] { return !TestAppFlags(AppFlag::SerialRequests); }));
    Unit("frame @V030");
    Sync();
    // No filler follows "001U00~": the macro still ran with delay 0, although the host already
    // offers 2.
    EXPECT_EQ(Commands(), (CommandList{"030+01~", "001U00~"}));
    EXPECT_EQ(m_host.LinkSettingsReads(), 1);

    // Opened again, the link takes the new value.
    ASSERT_TRUE(m_link->Close());
    ASSERT_TRUE(m_link->OpenSerialLink().ok());
    EXPECT_EQ(m_host.LinkSettingsReads(), 2);
    Unit("frame @V030");
    Sync();
    // The record goes on across the reopening, so the first two commands are those of the first
    // run. The one filler at the end shows delay 2 in use.
    EXPECT_EQ(Commands(), (CommandList{"030+01~", "001U00~", "030+01~", "001U00~", "000 00~"}));
    EXPECT_EQ(m_host.LinkSettingsReads(), 2);
}

TEST_F(SerialLinkWithUnit, ADownloadGetsThePortAndQuietensTheWatchdog) {
    OpenLink();
    Sync();
    std::vector<DownloadKind> kinds;
    // The handler writes to the port directly and not through the send queue. Its return value is
    // the result of that write.
    m_link->SetDownloadHandler([&kinds](DownloadKind kind, mor::win::SerialPort& port,
                                        mor::win::CEvent&, const FrameByteSink&) {
        kinds.push_back(kind);
        return port.Write(std::string_view("085e00~"), 1s);
    });
    SetAppFlags(AppFlag::DownloadOneSwitcher | AppFlag::DownloadSwitchers);
    ASSERT_TRUE(m_host.WaitUntil([] { return !TestAppFlags(AppFlag::SerialRequests); }));
    // Both flags are set at once, and the link serves all switchers before the single one,
    // whatever the order in which the flags are written above.
    EXPECT_EQ(kinds,
              (std::vector<DownloadKind>{DownloadKind::Switchers, DownloadKind::OneSwitcher}));
    // No view-timer tick is counted in this test, so the value the link sets after a download is
    // still there unchanged.
    EXPECT_EQ(m_link->SilenceTicks(), CSerialLink::TicksAfterDownload);
    ASSERT_TRUE(WaitForCount("085e00~", 2));
}

TEST_F(SerialLinkWithUnit, TheFirstFrameAsksTheEpromAndKeepsFramesAroundTheAnswer) {
    PublishSites(m_host, {12, 13});
    m_table.Store(12, kWatched);
    m_table.Store(13, kWatched);
    // The answer is set up before the link opens, and there is no Sync, so that V012 is the first
    // frame the link sees and W013 can arrive around the EPROM answer.
    Unit("eprom 2.3");
    OpenLink();
    Unit("frame @V012");
    Unit("frame @W013");
    ASSERT_TRUE(m_host.WaitUntil([&] { return m_link->EpromReply() == "@R2.3"; }));
    ASSERT_TRUE(WaitForCount("013+00~", 1));
    // Both frames are answered once and in order, so neither was swallowed in the search for the
    // reply. Commands leaves out the query itself.
    EXPECT_EQ(Commands(), (CommandList{"012+01~", "013+00~"}));
    EXPECT_EQ(m_table.Get(13).value(), kWatched | 0x22);
}

TEST_F(SerialLinkWithUnit, ClosingEndsWhileTheUnitIsSilent) {
    SerialLinkSettings settings;
    settings.dateDelayMs = 1500;
    m_host.SetSettings(settings);
    Unit("silence on");
    OpenLink();
    // The serial thread waits for a clock answer that never comes.
    SetAppFlags(AppFlag::SyncClock);
    // The query in the record shows that the serial thread has sent it and is now within its 1500
    // ms wait, which is where Close has to end it.
    ASSERT_TRUE(WaitForCount("000&55~", 1));
    EXPECT_TRUE(m_link->Close());
    EXPECT_FALSE(m_link->IsRunning());
}

TEST_F(SerialLinkWithUnit, ClosingEndsWhenTheUnitHasGone) {
    SerialLinkSettings settings;
    settings.dateDelayMs = 1500;
    m_host.SetSettings(settings);
    Unit("silence on");
    OpenLink();
    // The unit goes while the serial thread waits for its clock answer, and a command waits
    // to be written to the line that is no more.
    SetAppFlags(AppFlag::SyncClock);
    ASSERT_TRUE(WaitForCount("000&55~", 1));
    Unit("close");
    // Waiting for the process to end makes sure the far side is gone before the command is queued,
    // so that the command cannot still be delivered.
    EXPECT_EQ(m_unit.Wait(10s), 0);
    m_queue.QueueSerialCommand("012#03~");
    EXPECT_TRUE(m_link->Close());
    EXPECT_FALSE(m_link->IsRunning());
}

} // namespace
