// The time schedules in the running console, with the simulated interface unit on the far end
// of a pty: a camera's function and a macro with its fillers reach the unit, nothing goes
// without a current map, and point frames that arrive while a group is being shunted all land.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/AlarmState.h"
#include "console/devices/SendQueue.h"
#include "console/devices/SerialCommand.h"
#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/AlarmCounters.h"
#include "console/site/CTimeofDaySchedule.h"
#include "devices/InterfaceUnitProcess.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/win/Clock.h"
#include "tools/sample-site/SampleSite.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace mor::app::test {
namespace {

using namespace std::chrono_literals;
namespace sch = mor::schedules;
namespace State = mor::devices::AlarmState;

// A record of `dayType` with events (function, hour, minute) and site function `function`.
void AddRecord(CLocatorDoc& doc, uint16_t owner, int dayType,
               std::initializer_list<std::tuple<uint16_t, int, int>> events, uint16_t function) {
    CMapWordToOb& dayMap = sch::DayMapFor(doc, owner);
    delete dayMap.Get(static_cast<uint16_t>(dayType));
    CTimeofDaySchedule* record = sch::NewScheduleRecord();
    record->m_Word1 = static_cast<uint16_t>(dayType);
    record->SetWord(function, sch::kSiteFunctionWord);
    int n = 1;
    for (const auto& [action, hour, minute] : events) {
        sch::SetEventFunction(*record, n, action);
        sch::SetEventTime(*record, n, static_cast<uint16_t>(sch::MinuteValue(hour, minute)));
        ++n;
    }
    dayMap.SetAt(static_cast<uint16_t>(dayType), record);
}

class SchedulesOnTheLink : public AppTest {
protected:
    void TearDown() override {
        unit.CloseInput();
        unit.Wait(5000ms);
        AppTest::TearDown();
    }

    // The unit on a pty, the console's ports leading to it, the sample site with `change`.
    void StartConsole(const std::function<void(CLocatorDoc&)>& change) {
        const std::string link = (folder() / "unit").string();
        std::string message;
        ASSERT_TRUE(unit.Start(
            {"--pty", "--link", link, "--record", RecordPath(), "--test-frames", "0"}, message))
            << message;
        ASSERT_TRUE(WaitForPath(link, 10s));
        for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) {
            WriteProfile("SerialPorts", port, link);
        }
        m_siteTimeSchedules = true;
        WriteSite(change);
        LogInAs(samplesite::kOperator.m_user, samplesite::kOperator.m_password);
        ASSERT_TRUE(Start(Build::Standalone3D));
        ASSERT_TRUE(app->SerialLink() != nullptr);
    }

    std::string RecordPath() const { return (folder() / "record.txt").string(); }
    // The commands the unit received, in order.
    std::vector<std::string> Received() const {
        std::vector<std::string> commands;
        std::ifstream in(RecordPath());
        std::string line;
        while (std::getline(in, line)) {
            const size_t space = line.find(' ');
            if (space != std::string::npos) {
                commands.push_back(line.substr(space + 1));
            }
        }
        return commands;
    }
    // Queues a marker and waits until the unit has it: every command queued before has gone.
    std::vector<std::string> ReceivedThrough(const std::string& marker) {
        app->LinkSendQueue().QueueSerialCommand(marker);
        EXPECT_TRUE(mor::afx::test::PumpUntil([&] { return Contains(Received(), marker); }));
        return Received();
    }
    // The runner's pass at `at`, as after a login.
    void CheckAt(const std::tm& at) {
        clock.SetLocal(at);
        app->ScheduleRunner()->ForgetLastPass();
        app->ScheduleRunner()->CheckTimeSchedules();
    }

    mor::win::FakeClock clock{mor::win::MakeLocalTime(2024, 3, 5, 6, 0, 0)};
    mor::win::ScopedClock scopedClock{clock};
    InterfaceUnitProcess unit;
};

// The commands from `first` on, up to the marker.
std::vector<std::string> Between(const std::vector<std::string>& commands, const std::string& first,
                                 const std::string& marker) {
    auto from = std::find(commands.begin(), commands.end(), first);
    auto to = std::find(from, commands.end(), marker);
    return {from, to};
}

TEST_F(SchedulesOnTheLink, ACameraFunctionAndAMacroReachTheUnitOnce) {
    // Camera 1 runs function 1 at 08:10; the sample's dome, camera 3, macro 1 at 08:00.
    StartConsole([](CLocatorDoc& doc) {
        AddRecord(doc, sch::CameraOwnerKey(1), sch::kAllDays, {{0, 8, 10}}, 1);
    });
    CheckAt(mor::win::MakeLocalTime(2024, 3, 5, 8, 30, 0));
    // A login later in the day repeats neither.
    CheckAt(mor::win::MakeLocalTime(2024, 3, 5, 9, 0, 0));
    const auto commands = ReceivedThrough("000>00~");
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "001R00~"), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "001M02~"), 1);
    // Cameras in their order: the function, then the macro with its fillers.
    EXPECT_EQ(Between(commands, "001R00~", "000>00~"),
              (std::vector<std::string>{"001R00~", "001R01~", "000 00~", "000 00~", "001M02~",
                                        "000 00~", "000 00~"}));
}

TEST_F(SchedulesOnTheLink, WithoutACurrentMapNothingIsSent) {
    StartConsole([](CLocatorDoc& doc) {
        AddRecord(doc, sch::CameraOwnerKey(1), sch::kAllDays, {{0, 8, 10}}, 1);
    });
    app->SiteDocument()->m_pCurrentMap = nullptr;
    CheckAt(mor::win::MakeLocalTime(2024, 3, 5, 8, 30, 0));
    const auto commands = ReceivedThrough("000>00~");
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "001R00~"), 0);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "001R01~"), 0);
}

TEST_F(SchedulesOnTheLink, PointFramesDuringAShuntAllLandAndTheCountersAgree) {
    WriteProfile("Settings", "ShuntActiveAlarm", 1);
    // "Offices" (group 2: alarms 1 and 3) is shunted at 08:00.
    StartConsole([](CLocatorDoc& doc) { AddRecord(doc, 1, sch::kAllDays, {{1, 8, 0}}, 0); });
    const std::vector<std::string> frames = {"@V001", "@V003", "@W001", "@V001", "@W003", "@V003"};
    // The unit sends while the GUI thread shunts.
    std::thread sender([&] {
        for (const std::string& frame : frames) {
            unit.Send("frame " + frame);
        }
    });
    CheckAt(mor::win::MakeLocalTime(2024, 3, 5, 8, 30, 0));
    sender.join();
    // Each frame is acknowledged ("+01" for V, "+00" for W) once it has been applied.
    auto acks = [&] {
        const auto commands = Received();
        return std::count_if(commands.begin(), commands.end(), [](const std::string& c) {
            return c.rfind("001+", 0) == 0 || c.rfind("003+", 0) == 0;
        });
    };
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return acks() >= 6; }))
        << ::testing::PrintToString(Received());
    for (int point : {1, 3}) {
        SCOPED_TRACE(point);
        EXPECT_NE(app->AlarmStates().Get(point).value() & State::Shunted, 0u);
    }
    int shuntedWords = 0;
    for (int point = 0; point < mor::devices::AlarmStateTable::Size; ++point) {
        shuntedWords += (app->AlarmStates().Get(point).value() & State::Shunted) != 0 ? 1 : 0;
    }
    EXPECT_EQ(NoOfShuntedAlarms().load(), shuntedWords);
}

} // namespace
} // namespace mor::app::test
