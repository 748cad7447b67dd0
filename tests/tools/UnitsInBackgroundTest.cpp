// The simulated units on TCP as a script starts them: in the background with nothing on their
// input (/dev/null). The end of that input does not end them: each still answers a connection
// request after it, and ends through its shutdown (exit 0) on SIGTERM or SIGINT. The recorder's
// help tells what a script starting a second one must know.

#include "support/BackgroundProgram.h"
#include "support/TcpTestPeers.h"
#include "win/ScopedTempDir.h"

#include "tools/sample-recording/SampleRecording.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The port of the first line, "listening <port>"; 0 when it did not come within the bound or
// the program ended first.
int ListeningPort(programrunner::BackgroundProgram& unit, const std::filesystem::path& output) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && unit.Running()) {
        std::istringstream first(ReadAll(output));
        std::string word;
        int port = 0;
        if (first >> word >> port && word == "listening" && port > 0) {
            return port;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> options;
    int signal;
};

class UnitsInBackground : public ::testing::TestWithParam<Case> {};

TEST_P(UnitsInBackground, OutliveTheirInputAndEndOnASignal) {
    const Case& c = GetParam();
    ScopedTempDir dir;
    samplerecording::Options recording;
    recording.folder = dir.path();
    std::string error;
    ASSERT_TRUE(samplerecording::WriteSampleRecording(recording, error)) << error;

    std::vector<std::string> words{c.program, "--listen", "127.0.0.1:0"};
    for (const std::string& option : c.options) {
        words.push_back(option == "RECORDING" ? (dir / "sample.raw").string() : option);
    }
    const auto output = dir / "unit.txt";
    programrunner::BackgroundProgram unit(words, output);
    ASSERT_TRUE(unit.Started());
    const int port = ListeningPort(unit, output);
    ASSERT_NE(port, 0) << ReadAll(output);

    // Its input ended at once; it still answers: FF FF, class 5 type 0, 5 bytes of payload.
    tcptest::RawClient viewer;
    ASSERT_TRUE(viewer.Connect(port));
    ASSERT_TRUE(
        viewer.Write(std::string("\xFF\xFF\x05\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00", 13)));
    // The reply's header: FF FF, class 105 type 0.
    EXPECT_EQ(viewer.Read(4, 30000), std::string("\xFF\xFF\x69\x00", 4)) << ReadAll(output);
    viewer.Close();
    EXPECT_TRUE(unit.Running()) << ReadAll(output);

    EXPECT_EQ(unit.Stop(c.signal), 0) << ReadAll(output);
}

const Case kCases[] = {
    {"recorder_unit_on_sigterm", RECORDER_UNIT_PATH, {"--no-discovery"}, SIGTERM},
    {"recorder_unit_on_sigint",
     RECORDER_UNIT_PATH,
     {"--no-discovery", "--live", "RECORDING"},
     SIGINT},
    {"mobile_unit_on_sigterm", MOBILE_UNIT_PATH, {"--recording", "RECORDING"}, SIGTERM},
};

INSTANTIATE_TEST_SUITE_P(Units, UnitsInBackground, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A text option the unit's code page cannot hold stops the unit before it listens, naming the
// option and the character: nothing goes out as "?".
TEST(UnitTextOptions, ACharacterBeyond1252IsRefusedByName) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {RECORDER_UNIT_PATH, {"--unit-name", "Gate \u03A9"}},
        {RECORDER_UNIT_PATH, {"--serial", "\u03A9"}},
        {RECORDER_UNIT_PATH, {"--camera-title", "1=\u03A9"}},
        {MOBILE_UNIT_PATH, {"--vehicle", "Van \u03A9"}},
    };
    ScopedTempDir dir;
    for (const auto& [program, options] : cases) {
        SCOPED_TRACE(options.front());
        const auto output = dir / "refused.txt";
        EXPECT_EQ(programrunner::RunProgram(program, options, output), 2);
        const std::string said = ReadAll(output);
        EXPECT_NE(said.find(options.front() + ": The character \"\u03A9\" (U+03A9)"),
                  std::string::npos)
            << said;
        EXPECT_FALSE(said.starts_with("listening")) << said;
    }
}

} // namespace

namespace {

// What a user starting a second simulator must know is in the help: the options of the usage
// line the README's own examples use, that one client is served at a time, and that the
// discovery port is shared unless turned off.
TEST(RecorderUnitHelp, NamesItsMainOptionsOneClientAndTheDiscoveryPort) {
    ScopedTempDir dir;
    const auto output = dir / "help.txt";
    ASSERT_EQ(programrunner::RunProgram(RECORDER_UNIT_PATH, {"--help"}, output), 0);
    const std::string help = ReadAll(output);
    const std::string usage = help.substr(0, help.find("\n\n"));
    ASSERT_TRUE(usage.starts_with("usage: recorder-unit")) << help;
    for (const char* option : {"--listen", "--connect-reply", "--recording", "--disk-map", "--live",
                               "--search-pages", "--no-discovery"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option << " in\n" << usage;
    }
    for (const char* told : {"one client at a time", "UDP port 1024", "--no-discovery"}) {
        EXPECT_NE(help.substr(usage.size()).find(told), std::string::npos) << told << "\n" << help;
    }
}

} // namespace
