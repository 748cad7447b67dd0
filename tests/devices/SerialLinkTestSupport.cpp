/*
 * Ties a test to the simulated unit and judges the link by what reaches the far end of the line.
 * SetUp starts the unit and maps COM2 to its pty, then OpenLink builds the link on the fixture's
 * own tables and queue. Script lines go out through Unit, and the waits reread the recorded file
 * until it meets a condition.
 */
#include "devices/SerialLinkTestSupport.h"

#include "console/services/AppFlags.h"

#include <algorithm>
#include <fstream>

using namespace std::chrono_literals;

std::vector<std::string> ReadUnitRecord(const std::string& path) {
    std::vector<std::string> texts;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first space ends the time, so a filler such as "000 00~" keeps the space inside
        // it.
        const size_t space = line.find(' ');
        if (space != std::string::npos) {
            texts.push_back(line.substr(space + 1));
        }
    }
    return texts;
}

void SimulatedUnitLink::SetUp() {
    ClearAppFlags(~0u);
    const std::string link = (m_dir / "unit").string();
    std::string message;
    // No test frames of its own: the tests count the link's answers to their frames.
    ASSERT_TRUE(m_unit.Start(
        {"--pty", "--link", link, "--record", recordPath(), "--test-frames", "0"}, message))
        << message;
    ASSERT_TRUE(WaitForPath(link, 10s));
    m_host.portChoice = 1;
    m_host.devicePaths["COM2"] = link;
}

void SimulatedUnitLink::TearDown() {
    // Null when a test failed or ended before OpenLink.
    if (m_link) {
        EXPECT_TRUE(m_link->Close());
    }
    m_link.reset();
    m_unit.CloseInput();
    m_unit.Wait(10s);
    ClearAppFlags(~0u);
}

void SimulatedUnitLink::OpenLink(mor::devices::SerialLinkTimings timings) {
    m_link =
        std::make_unique<mor::devices::CSerialLink>(m_host, m_table, m_modules, m_queue, timings);
    auto opened = m_link->OpenSerialLink();
    ASSERT_TRUE(opened.ok()) << opened.error().message;
}

void SimulatedUnitLink::Unit(const std::string& line) {
    ASSERT_TRUE(m_unit.Send(line)) << line;
}

bool SimulatedUnitLink::WaitForRecord(
    const std::function<bool(const std::vector<std::string>&)>& condition) {
    return m_host.WaitUntil([&] { return condition(Record()); }, 30s);
}

bool SimulatedUnitLink::WaitForCount(const std::string& command, size_t count) {
    return WaitForRecord([&](const std::vector<std::string>& record) {
        return size_t(std::count(record.begin(), record.end(), command)) >= count;
    });
}

void SimulatedUnitLink::Sync() {
    Unit("frame @T000");
    // The count runs over the whole test: the second Sync needs two answers, so the first one's
    // cannot satisfy it. A "@T000" sent directly through Unit adds an answer m_syncs does not know
    // of.
    ASSERT_TRUE(WaitForCount("000>00~", ++m_syncs));
}

std::vector<std::string> SimulatedUnitLink::Commands() const {
    std::vector<std::string> commands;
    for (const std::string& text : Record()) {
        if (text != "000&45~" && text != "000&55~" && text != "000>00~") {
            commands.push_back(text);
        }
    }
    return commands;
}
