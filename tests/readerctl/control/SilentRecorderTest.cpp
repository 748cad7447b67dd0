// A recorder that goes silent with its link open (a cable pulled on the way, a hung recorder),
// through the control made by its class factory against tools/recorder-unit as a process of its
// own serving its recording live: the container hears the link end as when a recorder closes it,
// with the silence's text, 30 s after the first picture the recorder left unanswered; the
// recorder sees its connection closed, and its late answer changes nothing. A clip being
// recorded meanwhile ends by its own block's time-out first.

#include "readerctl/control/LiveUnit.h"
#include "readerctl/control/ScriptedControlTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using readerctltest::LiveUnit;

constexpr const char* kSilence =
    "event v.DisplayMessage(\"The unit has not answered for 30 seconds\")";
constexpr const char* kImageRequest = " request FF FF 01 00";
// The silence itself takes half a minute.
constexpr std::chrono::seconds kSilenceBound{120};

class SilentRecorderTest : public readerctltest::ScriptedControlTest {
protected:
    void SetUp() override {
        readerctltest::ScriptedControlTest::SetUp();
        fs::create_directories(root.path() / "c" / "clips");
        ASSERT_EQ(Run(readerctltest::kCreateControl), 0) << Joined();
    }
    std::unique_ptr<LiveUnit> StartUnit(const std::string& name, const Lines& more = {}) {
        const fs::path folder = root.path() / name;
        const std::string sample = readerctltest::WriteSampleRecording(folder).string();
        Lines options{"--live",          sample,       "--recording", sample, "--disk-map",
                      "--connect-reply", "01 00 00 41"};
        options.insert(options.end(), more.begin(), more.end());
        return std::make_unique<LiveUnit>(folder, options);
    }
    static size_t Count(const std::string& log, const std::string& text) {
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++n;
        }
        return n;
    }
    // The container's events from the first line starting with `from`, in order; only those
    // starting with one of `kinds` when given.
    Lines EventsFrom(const std::string& from, const Lines& kinds = {"event v."}) const {
        Lines events;
        auto at = std::find_if(m_lines.begin(), m_lines.end(),
                               [&](const std::string& line) { return line.starts_with(from); });
        for (; at != m_lines.end(); ++at) {
            if (std::any_of(kinds.begin(), kinds.end(),
                            [&](const std::string& kind) { return at->starts_with(kind); })) {
                events.push_back(*at);
            }
        }
        return events;
    }
};

TEST_F(SilentRecorderTest, LiveViewOfASilentRecorderEndsItsLinkAfterThirtySeconds) {
    std::unique_ptr<LiveUnit> unit = StartUnit("silent");
    ASSERT_NE(unit->Port(), 0);
    ASSERT_EQ(Run("call v Connect \"127.0.0.1\" | " + std::to_string(unit->Port()) +
                  "\ncall v Enter_Live_Look_In_Mode\ncall v Play\n"),
              0)
        << Joined();
    // Pictures come: a few image requests answered.
    ASSERT_TRUE(WaitFor([&] { return Count(unit->Log(), kImageRequest) >= 3; }))
        << unit->Log().substr(0, 4000);
    unit->Command("silent");
    const auto silent = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return Heard(kSilence); }, kSilenceBound)) << Joined();
    EXPECT_GE(std::chrono::steady_clock::now() - silent, std::chrono::seconds(30));
    EXPECT_EQ(EventsFrom(kSilence),
              (Lines{kSilence, "event v.GenericCommand(11)", "event v.GenericCommand(0)"}))
        << Joined();

    // The recorder sees its connection closed; asked nothing more, its late answer goes nowhere.
    ASSERT_TRUE(WaitFor([&] { return unit->Log().find(" closed\n") != std::string::npos; }))
        << unit->Log().substr(unit->Log().size() - std::min<size_t>(unit->Log().size(), 2000));
    const std::string log = unit->Log();
    const std::string afterClose = log.substr(log.find(" closed\n"));
    EXPECT_EQ(afterClose.find(" request "), std::string::npos) << afterClose;
    unit->Command("answer");
    Run("wait 1000\n");
    EXPECT_EQ(EventsFrom(kSilence),
              (Lines{kSilence, "event v.GenericCommand(11)", "event v.GenericCommand(0)"}))
        << Joined();
    EXPECT_EQ(unit->Log().find(" request ", log.find(" closed\n")), std::string::npos);

    // Connected anew, the same recorder (answering again) plays.
    std::unique_ptr<LiveUnit> again = StartUnit("again");
    ASSERT_NE(again->Port(), 0);
    ASSERT_EQ(Run("call v Connect \"127.0.0.1\" | " + std::to_string(again->Port()) +
                  "\ncall v Enter_Live_Look_In_Mode\ncall v Play\n"),
              0);
    EXPECT_TRUE(WaitFor([&] { return Count(again->Log(), kImageRequest) >= 3; }))
        << again->Log().substr(0, 4000);
}

// A clip of the recorder's disk is being recorded (which stops play); the recorder goes silent
// after the clip's first block and the container plays again meanwhile: the block's own
// time-out ends the clip (its error, then its end with the one block), and the link ends after
// it, once, 30 s after the first picture asked once the block's wait was over.
TEST_F(SilentRecorderTest, AClipRecordedMeanwhileEndsByItsOwnTimeOutFirst) {
    std::unique_ptr<LiveUnit> unit = StartUnit("clip", {"--delay", "1/103=6000"});
    ASSERT_NE(unit->Port(), 0);
    ASSERT_EQ(Run("call v Connect \"127.0.0.1\" | " + std::to_string(unit->Port()) +
                  "\ncall v Custom 125 | 1 | 0\ncall v Enter_Playback_Mode\n"
                  "call v Open_Record_File_60D \"c:\\clips\\silent.60D\" | False\n"
                  "call v Start_Recording_60D 3 | False\n"),
              0)
        << Joined();
    ASSERT_TRUE(WaitFor([&] { return HeardStart("event v.Recorded60DBlock(1, 3,"); }))
        << Joined() << unit->Log().substr(0, 4000);
    unit->Command("silent");
    ASSERT_EQ(Run("call v Play\n"), 0);
    ASSERT_TRUE(WaitFor([&] { return Heard(kSilence); }, kSilenceBound)) << Joined();
    const Lines kinds{"event v.RecordingError(", "event v.RecordingStopped60D(",
                      "event v.DisplayMessage(", "event v.GenericCommand("};
    EXPECT_EQ(EventsFrom("event v.RecordingError(10,", kinds),
              (Lines{"event v.RecordingError(10, \"The unit sent no block within 30 seconds\")",
                     "event v.RecordingStopped60D(1)", kSilence, "event v.GenericCommand(11)",
                     "event v.GenericCommand(0)"}))
        << Joined();
    EXPECT_EQ(readerctltest::ReadAll(root.path() / "c" / "clips" / "silent.60D").size(),
              size_t(2'097'152));
}

} // namespace
