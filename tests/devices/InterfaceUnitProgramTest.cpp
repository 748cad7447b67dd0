// The interface-unit program run as the console would meet it: over a pseudo-terminal, talked
// to with the serial port class, its frames cut by the frame reader.
#include "InterfaceUnitProcess.h"
#include "win/SerialTestSupport.h"

#include "console/devices/SerialFrameReader.h"
#include "platform/win/SerialPort.h"
#include "platform/win/SerialPty.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <cstdlib>

namespace {

using namespace std::chrono_literals;
using mor::devices::SerialFrame;
using mor::devices::SerialFrameReader;
using mor::win::SerialErrorKind;
using mor::win::SerialErrorKindOf;
using mor::win::SerialPort;

struct RecordLine {
    long long ms;
    std::string text;
};

std::vector<RecordLine> ReadRecord(const std::filesystem::path& path) {
    std::vector<RecordLine> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) {
            ADD_FAILURE() << "record line without a time stamp: " << line;
            continue;
        }
        lines.push_back({std::atoll(line.substr(0, space).c_str()), line.substr(space + 1)});
    }
    return lines;
}

std::vector<std::string> Texts(const std::vector<RecordLine>& lines) {
    std::vector<std::string> texts;
    for (const RecordLine& line : lines) {
        texts.push_back(line.text);
    }
    return texts;
}

class InterfaceUnitProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/interface-unit-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }

    void TearDown() override {
        m_port.Close();
        m_unit.CloseInput();
        m_unit.Wait(5000ms);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // Starts the unit on a new pseudo-terminal and opens its far end as the console would.
    // Test frames every `testFrames` ("0": none, so that every byte read is the test's own;
    // empty: the unit's default).
    void StartOnPty(const std::string& testFrames = "0",
                    const std::vector<std::string>& more = {}) {
        const std::string link = (m_dir / "unit").string();
        std::vector<std::string> args = {"--pty", "--link", link, "--record", recordPath()};
        if (!testFrames.empty()) {
            args.insert(args.end(), {"--test-frames", testFrames});
        }
        args.insert(args.end(), more.begin(), more.end());
        std::string message;
        ASSERT_TRUE(m_unit.Start(args, message)) << message;
        ASSERT_TRUE(WaitForPath(link, 10s));
        auto port = SerialPort::Open(link);
        ASSERT_TRUE(port.ok()) << port.error().message;
        m_port = std::move(port.value());
        ASSERT_TRUE(m_port.Configure({9600}).ok());
    }

    // Script lines run in order: once the marker frame arrives, the lines before it are done.
    void SendAndSync(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            ASSERT_TRUE(m_unit.Send(line));
        }
        ASSERT_TRUE(m_unit.Send("frame @T999"));
        EXPECT_EQ(ReadText(m_port, 5, 10s), "@T999");
    }

    std::string recordPath() const { return (m_dir / "record.txt").string(); }

    // Reads frames until one equal to `text` has come; the frames read, that one included.
    std::vector<std::string> FramesUntil(const std::string& text) {
        std::vector<std::string> texts;
        std::byte buffer[64];
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while ((texts.empty() || texts.back() != text) &&
               std::chrono::steady_clock::now() < deadline) {
            std::vector<SerialFrame> frames;
            auto got = m_port.ReadSome(buffer, 100ms);
            if (!got.ok()) {
                ADD_FAILURE() << got.error().message;
                break;
            }
            m_reader.Feed(std::span(buffer, got.value()), frames);
            for (const SerialFrame& frame : frames) {
                if (texts.empty() || texts.back() != text) {
                    texts.emplace_back(frame.text());
                }
            }
        }
        return texts;
    }

    std::filesystem::path m_dir;
    InterfaceUnitProcess m_unit;
    SerialPort m_port;
    SerialFrameReader m_reader;
};

TEST_F(InterfaceUnitProgram, AnswersQueriesAndRecordsEveryCommand) {
    StartOnPty();
    ASSERT_TRUE(m_port.Write("000&45~", 1s).ok());
    EXPECT_EQ(ReadText(m_port, 5, 10s), "@R101");

    SendAndSync({"eprom 2.3", "clock 491231235960 dayfirst"});
    ASSERT_TRUE(m_port.Write("000&45~000&55~", 1s).ok());
    EXPECT_EQ(ReadText(m_port, 5, 10s), "@R2.3");
    EXPECT_EQ(ReadText(m_port, 35, 10s), "@v030@p049@q031@r012@s023@t059@u060");

    // Commands without an answer; the query behind them shows they have all been taken.
    ASSERT_TRUE(m_port.Write("012#03~000 00~000&45~", 1s).ok());
    EXPECT_EQ(ReadText(m_port, 5, 10s), "@R2.3");
    m_unit.CloseInput();
    EXPECT_EQ(m_unit.Wait(10s), 0);

    const auto record = ReadRecord(recordPath());
    EXPECT_EQ(Texts(record), (std::vector<std::string>{"000&45~", "000&45~", "000&55~", "012#03~",
                                                       "000 00~", "000&45~"}));
    for (size_t i = 1; i < record.size(); ++i) {
        EXPECT_LE(record[i - 1].ms, record[i].ms);
    }
}

TEST_F(InterfaceUnitProgram, FramesSurviveNoiseBytewiseWritesAndStalls) {
    StartOnPty();
    for (const char* line : {"noise 7", "frame @V012", "bytewise on", "frame @W013", "bytewise off",
                             "stall 300 2", "frame @S100", "noise 3", "frame @V0", "frame @W014"}) {
        ASSERT_TRUE(m_unit.Send(line));
    }
    SerialFrameReader reader;
    std::vector<SerialFrame> frames;
    std::byte buffer[64];
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (frames.size() < 4 && std::chrono::steady_clock::now() < deadline) {
        auto got = m_port.ReadSome(buffer, 200ms);
        ASSERT_TRUE(got.ok()) << got.error().message;
        reader.Feed(std::span(buffer, got.value()), frames);
    }
    std::vector<std::string> texts;
    for (const SerialFrame& frame : frames) {
        texts.emplace_back(frame.text());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"@V012", "@W013", "@S100", "@W014"}));
    EXPECT_EQ(reader.droppedFrames(), 1u); // "@V0", cut short by "@W014"
    EXPECT_EQ(reader.skippedBytes(), 10u);
}

TEST_F(InterfaceUnitProgram, DownloadHandshakeAndRecordsAreAnsweredPerCharacter) {
    StartOnPty();
    ASSERT_TRUE(m_port.Write("085q03~", 1s).ok());
    EXPECT_EQ(ReadText(m_port, 1, 10s), "a");
    // One camera flag record, then the end record; each character waits for its answer.
    for (std::string_view record : {"3A001C00A2A2", "3AFFFF000000"}) {
        for (char c : record) {
            ASSERT_TRUE(m_port.Write(std::string_view(&c, 1), 1s).ok());
            ASSERT_EQ(ReadText(m_port, 1, 10s), "a") << "after " << c << " of " << record;
        }
    }
    EXPECT_EQ(ReadText(m_port, 1, 10s), "a"); // the end record's closing answer
    m_unit.CloseInput();
    EXPECT_EQ(m_unit.Wait(10s), 0);
    EXPECT_EQ(Texts(ReadRecord(recordPath())),
              (std::vector<std::string>{"085q03~", "record 3A001C00A2A2", "record 3AFFFF000000"}));
}

// As a script starts it in the background: its input ends at once, and it answers on; the folder
// --memory names is made; SIGTERM ends it through its shutdown, every command recorded.
TEST_F(InterfaceUnitProgram, OutlivesItsInputMakesItsMemoryFolderAndEndsOnSigterm) {
    const std::filesystem::path memory = m_dir / "images" / "new";
    StartOnPty("0", {"--memory", memory.string()});
    EXPECT_TRUE(std::filesystem::is_directory(memory));
    m_unit.EndInput();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_port.Write("000&45~", 1s).ok());
        EXPECT_EQ(ReadText(m_port, 5, 10s), "@R101") << "query " << i;
    }
    m_unit.CloseInput();
    EXPECT_EQ(m_unit.Wait(10s), 0);
    EXPECT_EQ(Texts(ReadRecord(recordPath())), (std::vector<std::string>{"000&45~", "000&45~"}));
}

TEST_F(InterfaceUnitProgram, SilentUnitThenClosedPort) {
    StartOnPty();
    SendAndSync({"silence"});
    ASSERT_TRUE(m_port.Write("000&45~", 1s).ok());
    EXPECT_EQ(ReadText(m_port, 5, 300ms), "");

    ASSERT_TRUE(m_unit.Send("close"));
    std::byte buffer[5];
    auto read = m_port.Read(buffer, 10s);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(SerialErrorKindOf(read.error()), SerialErrorKind::SystemFailure);
    EXPECT_EQ(m_unit.Wait(10s), 0);
    // Silence answers nothing but still records.
    EXPECT_EQ(Texts(ReadRecord(recordPath())), (std::vector<std::string>{"000&45~"}));
}

// "unplug" is a pulled cable: the console's end hangs up and the linked path goes, while the
// unit keeps what it holds; "plug" makes the device again at the same path, where the console
// opens it anew and meets the same unit.
TEST_F(InterfaceUnitProgram, UnplugHangsUpAndRemovesThePathAndPlugMakesItAgain) {
    StartOnPty();
    SendAndSync({"eprom 2.3"});
    const std::filesystem::path link = m_dir / "unit";
    ASSERT_TRUE(m_unit.Send("unplug"));
    std::byte buffer[5];
    auto read = m_port.Read(buffer, 10s);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(mor::win::SerialDeviceGone(read.error())) << read.error().message;
    // The path goes before the hang-up.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    m_port.Close();

    ASSERT_TRUE(m_unit.Send("plug"));
    ASSERT_TRUE(WaitForPath(link.string(), 10s));
    auto port = SerialPort::Open(link);
    ASSERT_TRUE(port.ok()) << port.error().message;
    m_port = std::move(port.value());
    ASSERT_TRUE(m_port.Configure({9600}).ok());
    ASSERT_TRUE(m_port.Write("000&45~", 1s).ok());
    EXPECT_EQ(ReadText(m_port, 5, 10s), "@R2.3");
    EXPECT_EQ(Texts(ReadRecord(recordPath())), (std::vector<std::string>{"000&45~"}));
}

TEST_F(InterfaceUnitProgram, RunsOnANamedDevice) {
    auto pty = mor::win::SerialPty::Create();
    ASSERT_TRUE(pty.ok()) << pty.error().message;
    std::string message;
    ASSERT_TRUE(m_unit.Start(
        {"--device", pty.value().slavePath(), "--baud", "2400", "--test-frames", "0"}, message))
        << message;
    // The unit opens the device after it starts: repeat the query until it answers.
    SerialPort& console = pty.value().master();
    std::string reply;
    for (int i = 0; i < 100 && reply.empty(); ++i) {
        ASSERT_TRUE(console.Write("000&45~", 1s).ok());
        reply = ReadText(console, 5, 100ms);
    }
    EXPECT_EQ(reply.substr(0, 5), "@R101");
}

TEST_F(InterfaceUnitProgram, AQuietUnitSendsTestFramesUnlessSilenced) {
    StartOnPty("20");
    // Several, one after the other, with nothing asked of the unit.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FramesUntil("@T000"), std::vector<std::string>{"@T000"});
    }
    // Once the marker behind "silence" has come, no test frame follows while it lasts.
    ASSERT_TRUE(m_unit.Send("silence"));
    ASSERT_TRUE(m_unit.Send("frame @V012"));
    const std::vector<std::string> before = FramesUntil("@V012");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back(), "@V012");
    EXPECT_EQ(ReadText(m_port, 5, 300ms), ""); // fifteen intervals
    ASSERT_TRUE(m_unit.Send("silence off"));
    EXPECT_EQ(FramesUntil("@T000"), std::vector<std::string>{"@T000"});
}

TEST_F(InterfaceUnitProgram, TestFramesAreOnByDefault) {
    StartOnPty("");
    EXPECT_EQ(FramesUntil("@T000"), std::vector<std::string>{"@T000"});
}

TEST_F(InterfaceUnitProgram, NoTestFrameComesBetweenADownloadsAnswers) {
    StartOnPty("1");
    ASSERT_TRUE(m_port.Write("085q03~", 1s).ok());
    // Test frames sent before the handshake arrived come first; then only answers.
    std::string got;
    while (got.find('a') == std::string::npos) {
        const std::string more = ReadText(m_port, 1, 10s);
        ASSERT_FALSE(more.empty());
        got += more;
    }
    std::string frames = got.substr(0, got.size() - 1);
    while (frames.rfind("@T000", 0) == 0) {
        frames.erase(0, 5);
    }
    EXPECT_EQ(frames, "") << got;
    for (std::string_view record :
         {"3A001C00A2A2", "3A001C00A2A2", "3A001C00A2A2", "3AFFFF000000"}) {
        for (char c : record) {
            ASSERT_TRUE(m_port.Write(std::string_view(&c, 1), 1s).ok());
            ASSERT_EQ(ReadText(m_port, 1, 10s), "a") << "after " << c << " of " << record;
        }
    }
    EXPECT_EQ(ReadText(m_port, 1, 10s), "a");
    // The download is over: the unit keeps the line alive again.
    EXPECT_EQ(FramesUntil("@T000"), std::vector<std::string>{"@T000"});
}

TEST_F(InterfaceUnitProgram, HelpListsTheOptionsAndABadValueIsRefused) {
    const std::string output = (m_dir / "help.txt").string();
    std::string message;
    ASSERT_TRUE(m_unit.Start({"--help"}, message, output)) << message;
    EXPECT_EQ(m_unit.Wait(10s), 0);
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    for (const char* option : {"--pty", "--link PATH", "--device PATH", "--baud N", "--record FILE",
                               "--script FILE", "--test-frames MS", "(3000)"}) {
        EXPECT_NE(text.str().find(option), std::string::npos) << option;
    }

    for (const char* value : {"x", "-5", ""}) {
        SCOPED_TRACE(value);
        InterfaceUnitProcess unit;
        ASSERT_TRUE(unit.Start({"--pty", "--test-frames", value}, message)) << message;
        EXPECT_EQ(unit.Wait(10s), 2);
    }
}

} // namespace
