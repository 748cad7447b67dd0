// The application tests that run against the interface-unit program (built only into the
// programs that link it).
#include "app/AppTestSupport.h"

#include "console/devices/CSerialLink.h"
#include "devices/InterfaceUnitProcess.h"

#include <charconv>
#include <fstream>

namespace mor::app::test {

// Starts the interface unit on a pty, then the console connected to it, and reads back the unit's
// record of commands. The order matters: the link path must exist before beforeStart and the
// console use it, and the profile and login must be set before Start. The caller owns the unit and
// must keep it alive while the console runs.
void AppTest::StartAsOperatorOnUnit(InterfaceUnitProcess& unit,
                                    const std::vector<std::string>& args,
                                    const std::function<void(const std::string&)>& beforeStart) {
    using namespace std::chrono_literals;
    WriteSite();
    const std::string link = (folder() / "unit-port").string();
    std::vector<std::string> all = {"--pty", "--link", link};
    all.insert(all.end(), args.begin(), args.end());
    std::string message;
    ASSERT_TRUE(unit.Start(all, message)) << message;
    ASSERT_TRUE(WaitForPath(link, 10s));
    if (beforeStart) {
        ASSERT_NO_FATAL_FAILURE(beforeStart(link));
    }
    // All four ports lead to the same link, so the console reaches the unit whichever it opens.
    for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) {
        WriteProfile("SerialPorts", port, link);
    }
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->SerialLink()->IsRunning());
}

std::vector<std::string> RecordedCommands(const std::filesystem::path& record) {
    std::vector<std::string> commands;
    for (TimedCommand& timed : TimedRecordedCommands(record)) {
        commands.push_back(std::move(timed.command));
    }
    return commands;
}

// "1520 003#00~" gives 1520 and "003#00~". A line without a space is kept whole with time -1, and
// a record that cannot be opened gives an empty list.
std::vector<TimedCommand> TimedRecordedCommands(const std::filesystem::path& record) {
    std::vector<TimedCommand> commands;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) {
            commands.push_back({-1, line});
            continue;
        }
        long long ms = -1;
        const char* end = line.data() + space;
        const auto [stop, error] = std::from_chars(line.data(), end, ms);
        // The number must fill everything before the space: "15x 003#00~" gets time -1 but keeps
        // its command.
        commands.push_back({error == std::errc() && stop == end ? ms : -1, line.substr(space + 1)});
    }
    return commands;
}

} // namespace mor::app::test
